// The window during a slow transfer, against a scripted server that sends file data one byte at
// a time: the user can switch tabs while the data arrive, a close request ends the transfer and
// the program (the older copy of the file kept, no half file left), a second click on
// "Sprawdź" is ignored; and the status text of a session that broke off, read through the
// accessibility tree.

#include "support/New32Program.h"

#include <HostileFtpServer.h>
#include <TestSupport.h>

#include <QColor>
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

using new32test::New32Program;
using vltest::AccessibleNode;
using vltest::FtpMisbehaviour;
using Clock = std::chrono::steady_clock;

const char* kInstalled = "[Program]\r\nWersja=8.10\r\nLastUpd=2003/05/12\r\n";
const std::string kNews = "[Program]\r\nWersja=8.20\r\nLastUpd=2003/06/01\r\n";

long long msSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

class TransferTest : public ::testing::Test {
  protected:
    void SetUp() override {
        VLTEST_PRIVATE_NETWORK();
        ASSERT_TRUE(program.Display().Started()) << program.Display().Why();
    }

    // Starts the program for an Orvena 8 against `server` and waits for its window.
    std::string start(const vltest::HostileFtpServer& server) {
        program.Write("orv.ini", kInstalled);
        program.Write("vl_new32.ini", "[FTP]\r\nHost=127.0.0.1\r\nHostPort=" + std::to_string(server.Port()) +
                                          "\r\nUseProxy=Nie\r\n");
        EXPECT_TRUE(program.Start());
        const std::string w = program.ReadyWindow("Wykryj nowości: Orvena 8");
        EXPECT_NE(w, "") << program.Log();
        return w;
    }

    // True once the host edit of tab "Parametry" shows on the screen.
    bool hostEditShowing(AccessibleNode* found) {
        for (const auto& n : program.Tree())
            if (n.role == "text" && n.text == "127.0.0.1" && n.showing) {
                *found = n;
                return true;
            }
        return false;
    }

    // The colour of the screen at (x, y), as the X server has it.
    QColor screenAt(int x, int y) {
        const std::string file = shots.File("screen.png");
        if (!program.Display().Screenshot("root", file))
            return QColor();
        return QImage(QString::fromStdString(file)).pixelColor(x, y);
    }

    // The files of the program's folder.
    std::vector<std::string> files() {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(program.Folder()))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    New32Program program;
    vltest::TempDir shots{"vlnew32shots"};
};

TEST_F(TransferTest, TheTabsSwitchWhileFileDataArrive) {
    vltest::HostileFtpServer server(FtpMisbehaviour::Trickles, 0, kNews);
    server.SetByteInterval(500); // the news file takes about 20 s
    const std::string w = start(server);
    ASSERT_NE(w, "");
    // Where the host edit of tab "Parametry" shows. The accessibility tree answers slowly while
    // the program waits for the network, so what the test needs of it is read beforehand.
    AccessibleNode parametry, coNowego, host;
    ASSERT_TRUE(program.WaitForNamed("page tab", "Parametry", &parametry));
    ASSERT_TRUE(program.WaitForNamed("page tab", "Co nowego", &coNowego));
    ASSERT_TRUE(program.Display().Click(w, parametry));
    ASSERT_TRUE(vltest::WaitUntil([&] { return hostEditShowing(&host); }, 10000, 100));
    // A point of the edit right of its text: white on "Parametry", the news view's grey on
    // "Co nowego".
    const int x = host.x + host.width - 8, y = host.y + host.height / 2;
    ASSERT_EQ(screenAt(x, y), QColor(Qt::white));
    ASSERT_TRUE(program.Display().Click(w, coNowego));
    ASSERT_TRUE(vltest::WaitUntil([&] { return screenAt(x, y) != QColor(Qt::white); }, 10000, 100));

    ASSERT_TRUE(program.Display().PressKey(w, "alt+s"));
    ASSERT_TRUE(vltest::WaitUntil([&] { return server.Transferring(); }, 15000, 20));
    const auto clicked = Clock::now();
    ASSERT_TRUE(program.Display().Click(w, parametry));
    ASSERT_TRUE(vltest::WaitUntil([&] { return screenAt(x, y) == QColor(Qt::white); }, 60000, 20));
    const long long took = msSince(clicked);
    // The tab changed while the file was still coming, not once it had come.
    EXPECT_TRUE(server.Transferring());
    EXPECT_EQ(server.TransfersDone(), 0);
    std::cout << "tab shown " << took << " ms after the click, with the transfer still running\n";
    program.Display().Screenshot(w, new32test::ScreenshotFile("parametry-during-transfer"));

    ASSERT_TRUE(program.Display().PressKey(w, "alt+k"));
    EXPECT_TRUE(program.WaitForEnd(15000));
}

struct CloseCase {
    const char* what;
    const char* key; // "alt+k" presses "Koniec"; alt+F4 asks the window manager, as the close box does
};

void PrintTo(const CloseCase& c, std::ostream* os) {
    *os << c.what;
}

class CloseDuringTransferTest : public TransferTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseDuringTransferTest, EndsTheTransferAndTheProgramKeepingTheOlderCopy) {
    // One byte every two seconds: every read comes well within the time-out, and the whole
    // file would take more than a minute.
    vltest::HostileFtpServer server(FtpMisbehaviour::Trickles, 0, kNews);
    server.SetByteInterval(2000);
    program.Write("ox8_news.inf", "stara kopia");
    const std::string w = start(server);
    ASSERT_NE(w, "");
    ASSERT_TRUE(program.Display().PressKey(w, "alt+s"));
    ASSERT_TRUE(vltest::WaitUntil([&] { return server.Transferring(); }, 15000, 20));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    const auto asked = Clock::now();
    ASSERT_TRUE(program.Display().PressKey(w, GetParam().key));
    const bool ended = program.WaitForEnd(60000);
    const long long took = msSince(asked);
    ASSERT_TRUE(ended);
    EXPECT_EQ(server.TransfersDone(), 0) << "the program ended only after the file had come";
    std::cout << "program ended " << took << " ms after " << GetParam().key << "\n";

    EXPECT_EQ(vltest::ReadFile(program.File("ox8_news.inf")), "stara kopia");
    EXPECT_EQ(files(), (std::vector<std::string>{"VL_NEW32", "orv.ini", "ox8_news.inf", "program.log",
                                                 "vl_new32.ini"}));
    // The settings were saved on the way out.
    EXPECT_EQ(vltest::ReadFile(program.File("vl_new32.ini")),
              "[FTP]\r\nHost=127.0.0.1\r\nHostPort=" + std::to_string(server.Port()) +
                  "\r\nUseProxy=Nie\r\nProxy=\r\nProxyPort=\r\n");
    EXPECT_EQ(server.CommandCount("RETR "), 1);
}

INSTANTIATE_TEST_SUITE_P(Requests, CloseDuringTransferTest,
                         ::testing::Values(CloseCase{"koniec", "alt+k"}, CloseCase{"close_box", "alt+F4"}),
                         [](const ::testing::TestParamInfo<CloseCase>& info) {
                             return std::string(info.param.what);
                         });

TEST_F(TransferTest, AClickOnSprawdzDuringTheCheckIsIgnored) {
    vltest::HostileFtpServer server(FtpMisbehaviour::Trickles, 0, kNews);
    server.SetByteInterval(400); // about 18 s a file
    const std::string w = start(server);
    ASSERT_NE(w, "");
    AccessibleNode sprawdz;
    ASSERT_TRUE(program.WaitForNamed("push button", "Sprawdź", &sprawdz));
    ASSERT_TRUE(program.Display().Click(w, sprawdz));
    ASSERT_TRUE(vltest::WaitUntil([&] { return server.Transferring(); }, 15000, 20));
    ASSERT_TRUE(program.Display().Click(w, sprawdz));
    EXPECT_EQ(server.TransfersDone(), 0) << "the click came during the first transfer";

    EXPECT_TRUE(vltest::WaitUntil([&] { return server.TransfersDone() >= 2; }, 90000, 50));
    EXPECT_TRUE(program.WaitForStatus("Zakończono pobieranie"));
    // A click held back until the check ended would start the next one at once.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    EXPECT_EQ(server.CommandCount("RETR "), 2);
    EXPECT_EQ(server.CommandCount("RETR pub/news/ox8_news.inf"), 1);
    EXPECT_EQ(server.CommandCount("RETR pub/news/ox8_news.rtf"), 1);
    EXPECT_EQ(server.Sessions(), 1);

    ASSERT_TRUE(program.Display().PressKey(w, "alt+k"));
    EXPECT_TRUE(program.WaitForEnd(15000));
}

TEST_F(TransferTest, ABrokenSessionShowsItsStatusText) {
    vltest::HostileFtpServer server(FtpMisbehaviour::ClosesMidTransfer, 0, kNews);
    program.Write("ox8_news.inf", "stara kopia");
    const std::string w = start(server);
    ASSERT_NE(w, "");
    ASSERT_TRUE(program.Display().PressKey(w, "alt+s"));
    std::string why;
    EXPECT_TRUE(program.ConfirmBox("VL_NEW32", "Connection Closed Gracefully.", &why)) << why;
    EXPECT_EQ(program.StatusText(), "Przerwano połączenie");
    EXPECT_EQ(vltest::ReadFile(program.File("ox8_news.inf")), "stara kopia");
    ASSERT_TRUE(program.Display().PressKey(w, "alt+k"));
    EXPECT_TRUE(program.WaitForEnd(15000));
}

} // namespace
