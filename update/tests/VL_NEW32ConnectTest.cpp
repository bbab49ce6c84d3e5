// Getting to the server as a user meets it: the boxes of a failed connection attempt in their
// order, a port that is no number, and the proxy settings (through Debian's ftp-proxy, with the
// box unchecked after a failed proxy attempt, with the box checked but no proxy named); the
// server's log tells whether an attempt reached it.

#include "support/New32Program.h"

#include <FtpServer.h>
#include <TestSupport.h>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using new32test::New32Program;
using vltest::AccessibleNode;

// These are the error texts the program shows, compared byte for byte, newline included.
const std::string kNoServer = "Nie znaleziono serwera.\nSprawdź adres FTP, modem, itp.";
const std::string kNoConnection = "Nie mogę połączyć się z serwerem.\nSprawdź adres FTP, modem, itp.";
// The version here is newer than the 8.10 that start() writes to orv.ini, and expectVerdict checks
// that the fetched copy equals this text.
const char* kNews = "[Program]\r\nWersja=8.20\r\nLastUpd=2003/06/01\r\n";

class ConnectTest : public ::testing::Test {
  protected:
    // The server and proxy are shared by every test of the suite and freed once after the last
    // one, the proxy first.
    static void TearDownTestSuite() {
        proxy.reset();
        server.reset();
    }

    void SetUp() override {
        VLTEST_PRIVATE_NETWORK();
        // They are made on the first SetUp and then reused, so each test takes counts and logs
        // before it acts and checks only the change.
        if (!server) {
            server = std::make_unique<vltest::FtpServer>();
            proxy = std::make_unique<vltest::FtpProxy>();
        }
        ASSERT_TRUE(server->Started());
        ASSERT_TRUE(proxy->Started());
        server->AddFile("pub/news/ox8_news.inf", kNews);
        server->AddFile("pub/news/ox8_news.rtf", "{\\rtf1\\ansi Nowa wersja\\par}");
        // The display is checked last, so that a failure prints Why().
        ASSERT_TRUE(program.Display().Started()) << program.Display().Why();
    }

    // Writes the installed version and the given settings, starts the program and waits for its
    // main window; an empty id is reported with the program's log and still returned, for the
    // caller's ASSERT_NE.
    std::string start(const std::string& settings) {
        program.Write("orv.ini", "[Program]\r\nWersja=8.10\r\nLastUpd=2003/05/12\r\n");
        program.Write("vl_new32.ini", settings);
        EXPECT_TRUE(program.Start());
        const std::string w = program.ReadyWindow("Wykryj nowości: Orvena 8");
        EXPECT_NE(w, "") << program.Log();
        return w;
    }

    // An ASSERT failing here returns only from this helper, not from the calling test.
    void clickNode(const std::string& w, const std::string& role, const std::string& name) {
        AccessibleNode n;
        ASSERT_TRUE(program.WaitForNamed(role, name, &n)) << name;
        ASSERT_TRUE(program.Display().Click(w, n)) << name;
    }

    // The check that ends in the update verdict, the news files fetched through the session.
    void expectVerdict(int downloadsBefore) {
        // Two more downloads than before, one for each news file that SetUp adds.
        EXPECT_TRUE(server->WaitForCount("OK DOWNLOAD", downloadsBefore + 2, 20000)) << server->Log();
        EXPECT_TRUE(program.WaitForNamed("label",
                                         "\nZaktualizuj program!\nInformacje o aktualizacji znajdziesz w "
                                         "internecie:\n\nwww.velt.example/serwis/"));
        EXPECT_EQ(vltest::ReadFile(program.File("ox8_news.inf")), kNews);
    }

    // The check from window `w` reached the verdict straight from the host, nothing through the
    // proxy; then the program closes, leaving `settings` as its settings file.
    void expectStraightToTheHostThenClose(const std::string& w, int loginsBefore, int downloadsBefore,
                                          const std::string& proxyLogBefore, const std::string& settings) {
        expectVerdict(downloadsBefore);
        EXPECT_EQ(server->Logins(), loginsBefore + 1);
        // The proxy log is compared whole with the snapshot, so any line added fails the test.
        EXPECT_EQ(proxy->Log(), proxyLogBefore) << "nothing went through the proxy";
        ASSERT_TRUE(program.Display().PressKey(w, "alt+k"));
        EXPECT_TRUE(program.WaitForEnd());
        EXPECT_EQ(vltest::ReadFile(program.File("vl_new32.ini")), settings);
    }

    static std::unique_ptr<vltest::FtpServer> server;
    static std::unique_ptr<vltest::FtpProxy> proxy;
    New32Program program;
};

std::unique_ptr<vltest::FtpServer> ConnectTest::server;
std::unique_ptr<vltest::FtpProxy> ConnectTest::proxy;

// One failed attempt: the test name, the settings file, and the boxes expected in order.
struct FailedCase {
    const char* what;
    std::string settings;
    std::vector<std::pair<std::string, std::string>> boxes; // title, text (UTF-8), in order
};

// gtest prints a parameter through this, so failure messages show only the case name.
void PrintTo(const FailedCase& c, std::ostream* os) {
    *os << c.what;
}

class FailedAttemptTest : public ConnectTest, public ::testing::WithParamInterface<FailedCase> {};

TEST_P(FailedAttemptTest, BoxesInOrderAndNothingFetched) {
    const FailedCase& fc = GetParam();
    // Snapshots are taken because the shared server's counts carry over from earlier tests.
    const int connects = server->Count("CONNECT"), logins = server->Logins();
    const std::string w = start(fc.settings);
    ASSERT_NE(w, "");
    ASSERT_TRUE(program.Display().PressKey(w, "alt+s"));
    // Each box is confirmed in list order, and a mismatch reports the text and the reason.
    for (const auto& [title, text] : fc.boxes) {
        std::string why;
        EXPECT_TRUE(program.ConfirmBox(title, text, &why)) << text << ": " << why;
    }
    // No more boxes: the window is alone again, no verdict, nothing fetched.
    EXPECT_TRUE(vltest::WaitUntil([&] { return program.OnlyWindow(w); }, 5000, 100));
    AccessibleNode komunikat;
    // A short wait is enough here, because the verdict label must not appear at all.
    EXPECT_FALSE(program.WaitForNode("label", "Zaktualizuj", &komunikat, 500));
    EXPECT_FALSE(vltest::PathExists(program.File("ox8_news.inf")));
    EXPECT_EQ(server->Logins(), logins);
    // Only the cases whose first box is titled VL_NEW32 (a port value that did not parse as an
    // integer) require that no CONNECT reached the server; the cases with a bad host or an
    // unreachable port check no count.
    if (fc.boxes.front().first == "VL_NEW32") {
        EXPECT_EQ(server->Count("CONNECT"), connects) << "no attempt was made";
    }
    ASSERT_TRUE(program.Display().PressKey(w, "alt+k"));
    EXPECT_TRUE(program.WaitForEnd());
}

// Port 70000 is above the 16-bit range and is expected to give the same two boxes as the refused
// port 2999; the empty ProxyPort gives a parse error that quotes an empty value.
INSTANTIATE_TEST_SUITE_P(
    Attempts, FailedAttemptTest,
    ::testing::Values(
        FailedCase{"unresolvable_host",
                   "[FTP]\r\nHost=nie-ma-takiego-serwera.example\r\nHostPort=21\r\n",
                   {{"Błąd", kNoServer}, {"Błąd", kNoConnection}}},
        FailedCase{"refused_connection",
                   "[FTP]\r\nHost=127.0.0.1\r\nHostPort=2999\r\n",
                   {{"Błąd", kNoConnection}, {"Błąd", kNoConnection}}},
        FailedCase{"port_out_of_range",
                   "[FTP]\r\nHost=127.0.0.1\r\nHostPort=70000\r\n",
                   {{"Błąd", kNoConnection}, {"Błąd", kNoConnection}}},
        FailedCase{"port_not_a_number",
                   "[FTP]\r\nHost=127.0.0.1\r\nHostPort=dwa\r\n",
                   {{"VL_NEW32", "'dwa' is not a valid integer value."}}},
        FailedCase{
            "proxy_port_not_a_number",
            "[FTP]\r\nHost=127.0.0.1\r\nHostPort=21\r\nUseProxy=Tak\r\nProxy=127.0.0.1\r\nProxyPort=\r\n",
            {{"VL_NEW32", "'' is not a valid integer value."}}}),
    [](const ::testing::TestParamInfo<FailedCase>& info) { return std::string(info.param.what); });

// Port 2121 is the proxy's port, and the server must see exactly one login, passed on by the
// proxy.
TEST_F(ConnectTest, ThroughTheProxyTheProxyLogsInToTheServer) {
    const int logins = server->Logins(), downloads = server->Downloads();
    const std::string w = start(
        "[FTP]\r\nHost=127.0.0.1\r\nHostPort=21\r\nUseProxy=Tak\r\nProxy=127.0.0.1\r\nProxyPort=2121\r\n");
    ASSERT_NE(w, "");
    ASSERT_TRUE(program.Display().PressKey(w, "alt+s"));
    expectVerdict(downloads);
    EXPECT_EQ(server->Logins(), logins + 1);
    // The proxy took the login "anonymous@127.0.0.1" and passed it on to the server's port 21.
    EXPECT_NE(proxy->Log().find("'USER anonymous' dest 127.0.0.1:21"), std::string::npos) << proxy->Log();
    // The rtf download must also appear in the proxy's log, which shows that files as well as the
    // login went through it.
    EXPECT_NE(proxy->Log().find("completed: RETR 'pub/news/ox8_news.rtf'"), std::string::npos)
        << proxy->Log();
    ASSERT_TRUE(program.Display().PressKey(w, "alt+k"));
    EXPECT_TRUE(program.WaitForEnd());
}

// Nothing listens on proxy port 2999, so two error boxes come and no login happens; the test then
// unchecks the proxy box on the Parametry tab and checks again from the Co nowego tab.
TEST_F(ConnectTest, UncheckingTheProxyAfterAFailedProxyAttemptGoesStraightToTheHost) {
    const int logins = server->Logins(), downloads = server->Downloads();
    const std::string proxyLog = proxy->Log();
    const std::string w = start(
        "[FTP]\r\nHost=127.0.0.1\r\nHostPort=21\r\nUseProxy=Tak\r\nProxy=127.0.0.1\r\nProxyPort=2999\r\n");
    ASSERT_NE(w, "");
    ASSERT_TRUE(program.Display().PressKey(w, "alt+s"));
    EXPECT_TRUE(program.ConfirmBox("Błąd", kNoConnection));
    EXPECT_TRUE(program.ConfirmBox("Błąd", kNoConnection));
    EXPECT_EQ(server->Logins(), logins);

    clickNode(w, "page tab", "Parametry");
    AccessibleNode box;
    ASSERT_TRUE(program.WaitForNamed("check box", "Użyj Proxy", &box));
    // The box must be showing, so that its screen position is real; Click refuses a node with no
    // size.
    ASSERT_TRUE(box.showing);
    ASSERT_TRUE(program.Display().Click(w, box));
    clickNode(w, "page tab", "Co nowego");
    clickNode(w, "push button", "Sprawdź");
    // The saved settings are expected to have UseProxy=Nie and empty Proxy and ProxyPort values.
    expectStraightToTheHostThenClose(
        w, logins, downloads, proxyLog,
        "[FTP]\r\nHost=127.0.0.1\r\nHostPort=21\r\nUseProxy=Nie\r\nProxy=\r\nProxyPort=\r\n");
}

// The proxy box is checked but Proxy is empty, and the settings file is expected to stay exactly
// as written.
TEST_F(ConnectTest, AnEmptyProxyWithTheBoxCheckedGoesStraightToTheHost) {
    const int logins = server->Logins(), downloads = server->Downloads();
    const std::string proxyLog = proxy->Log();
    const std::string w =
        start("[FTP]\r\nHost=127.0.0.1\r\nHostPort=21\r\nUseProxy=Tak\r\nProxy=\r\nProxyPort=2121\r\n");
    ASSERT_NE(w, "");
    // The check is started with the button's click rather than alt+s.
    clickNode(w, "push button", "Sprawdź");
    expectStraightToTheHostThenClose(
        w, logins, downloads, proxyLog,
        "[FTP]\r\nHost=127.0.0.1\r\nHostPort=21\r\nUseProxy=Tak\r\nProxy=\r\nProxyPort=2121\r\n");
}

} // namespace
