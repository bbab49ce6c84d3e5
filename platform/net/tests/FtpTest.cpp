// TNMFTP against vsftpd and Debian's ftp-proxy on loopback in a private network namespace, and
// against a scripted server for what real servers will not do on demand.

#include <net/IdAntiFreeze.h>
#include <net/IdException.h>
#include <net/NMFTP.h>

#include <runtime/MessagePump.h>

#include "NewsFtpFixture.h"
#include <HostileFtpServer.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <thread>

using namespace net;
using vltest::FtpMisbehaviour;

namespace {

using vltest::kNews;

// Records every notification as one line; consecutive progress notifications count as one.
struct Recorder {
    // Wires every notification of the given client into this recorder. `local` must name the file
    // a download writes, because the success handler reads it. The handlers capture `this`, so the
    // recorder has to outlive any call on the client that can raise them.
    explicit Recorder(TNMFTP& ftp, std::string localFile = {}) : local(std::move(localFile)) {
        // `add` captures `this`, so every handler holding a copy appends to the same `events`
        // list.
        auto add = [this](std::string e) { events.push_back(std::move(e)); };
        ftp.OnHostResolved = [add](void*) { add("HostResolved"); };
        ftp.OnInvalidHost = [add](void*, bool& handled) {
            // The "handled?" suffix appears only if the flag already arrives true. An expected
            // list without it therefore shows the client called the handler with handled false.
            add(handled ? "InvalidHost handled?" : "InvalidHost");
        };
        ftp.OnConnectionFailed = [add](void*) { add("ConnectionFailed"); };
        ftp.OnConnect = [add](void*) { add("Connect"); };
        ftp.OnDisconnect = [add](void*) { add("Disconnect"); };
        // Status texts go to their own list, so event order checks do not change with the report
        // level.
        ftp.OnStatus = [this](void*, const std::string& s) { statuses.push_back(s); };
        ftp.OnTransactionStart = [add](void*) { add("TransactionStart"); };
        ftp.OnTransactionStop = [add](void*) { add("TransactionStop"); };
        // Every packet adds a (received, total) pair to `progress`, but only the first of a run
        // adds an event. For example, three packets then a stop record "PacketRecvd",
        // "TransactionStop", whatever the packet count.
        ftp.OnPacketRecvd = [this, &ftp](void*) {
            progress.emplace_back(ftp.BytesRecvd(), ftp.BytesTotal());
            if (events.empty() || events.back() != "PacketRecvd")
                events.push_back("PacketRecvd");
        };
        // The local file is read at the moment of success. An entry like "Success 8 file 43"
        // therefore proves the downloaded bytes are already complete under the final name when the
        // notification fires.
        ftp.OnSuccess = [this, add](void*, TTransType t) {
            // The file must be complete and closed under its name by now.
            add("Success " + std::to_string(t) +
                (t == ttDownload ? " file " + std::to_string(vltest::ReadFile(local).size()) : ""));
        };
        // Same suffix rule as the invalid-host handler: a flag arriving true is marked.
        ftp.OnFailure = [add](void*, bool& handled, TTransType t) {
            add("Failure " + std::to_string(t) + (handled ? " handled?" : ""));
        };
        ftp.OnUnSupportedFunction = [add](void*, TTransType t) { add("UnSupported " + std::to_string(t)); };
        // Produces entries such as "Error 10060 Connection timed out." for the transfer tests to
        // match.
        ftp.OnError = [add](void*, std::uint16_t n, const std::string& text) {
            add("Error " + std::to_string(n) + " " + text);
        };
    }
    // Path whose size the success handler reports. It is left empty where no download is expected
    // to succeed.
    std::string local;
    std::vector<std::string> events, statuses;
    // One (BytesRecvd, BytesTotal) pair per packet, unmerged, for the monotonic-progress checks.
    std::vector<std::pair<std::int64_t, std::int64_t>> progress;
};

using Events = std::vector<std::string>;

struct FtpFixture : vltest::NewsFtpFixture {
    // The base SetUp runs first; report level 1 then limits statuses to the short texts the
    // download test lists.
    void SetUp() override {
        vltest::NewsFtpFixture::SetUp();
        ftp.SetReportLevel(1);
    }
    // Built with the fixture, before SetUp, so every handler is in place before any Connect. It
    // reads the base fixture's `ftp` and `local`, which are constructed earlier.
    Recorder rec{ftp, local};
};

// Runs `f` and returns the caught `E`, so a test can inspect its code and message. Any other
// std::exception is recorded as a failure and rethrown. No exception at all also fails the test,
// and the function throws because it has no `E` to return.
template <class E, class F> E expectThrow(F f) {
    try {
        f();
    } catch (const E& e) {
        return e;
    } catch (const std::exception& e) {
        ADD_FAILURE() << "other error: " << e.what();
        throw;
    }
    ADD_FAILURE() << "no error";
    throw std::runtime_error("no error");
}

} // namespace

TEST_F(FtpFixture, DownloadRaisesItsNotificationsInOrderAndReplacesTheOlderCopy) {
    vltest::WriteFile(local, "older copy");
    ftp.Connect();
    ftp.Connect(); // no effect when connected
    ftp.Mode(tmImage);
    ftp.Download("pub/news/ox8_news.inf", local);
    // The download's own notifications follow Mode's success, ending with its success after
    // TransactionStop.
    EXPECT_EQ(rec.events, (Events{"HostResolved", "Connect", "Success 14", "TransactionStart", "PacketRecvd",
                                  "TransactionStop", "Success 8 file " + std::to_string(kNews.size())}));
    EXPECT_EQ(rec.statuses,
              (Events{"Resolving 127.0.0.1", "Connecting to 127.0.0.1 port 21", "Logged in as anonymous"}));
    EXPECT_EQ(vltest::ReadFile(local), kNews);
    // Only the final file is in the folder: no temporary or partial file is left beside it.
    EXPECT_EQ(vltest::ListFolder(dir.Path()), (Events{"ox8_news.inf"}));
    ASSERT_FALSE(rec.progress.empty());
    // The last progress pair is (size, size), e.g. (43, 43) for a 43-byte file.
    EXPECT_EQ(rec.progress.back(), std::make_pair(std::int64_t(kNews.size()), std::int64_t(kNews.size())));
    EXPECT_TRUE(ftp.Connected());

    // Waits until the server has logged the finished download before reading its command list.
    ASSERT_TRUE(server->WaitForCount("OK DOWNLOAD", 1));
    EXPECT_EQ(server->Logins(), 1);
    auto commands = server->Commands();
    ASSERT_EQ(commands.size(), 4u) << server->Log();
    EXPECT_EQ(commands[0], "USER anonymous"); // logged in at once: no PASS asked for
    EXPECT_EQ(commands[1], "TYPE I");
    // Only the prefix is compared, because PORT's trailing port bytes change from run to run.
    EXPECT_EQ(commands[2].rfind("PORT 127,0,0,1,", 0), 0u) << commands[2];
    EXPECT_EQ(commands[3], "RETR pub/news/ox8_news.inf");

    ftp.Disconnect();
    EXPECT_EQ(rec.events.back(), "Disconnect");
    EXPECT_FALSE(ftp.Connected());
    EXPECT_EQ(rec.statuses.back(), "Disconnected");
}

TEST_F(FtpFixture, ProtocolTraceAtLevel16) {
    // At level 16 each command sent and each reply line received is added to the statuses, in
    // order, between the level-1 texts.
    ftp.SetReportLevel(16);
    ftp.Connect();
    ftp.Mode(tmImage);
    EXPECT_EQ(rec.statuses, (Events{"Resolving 127.0.0.1", "Connecting to 127.0.0.1 port 21",
                                    "220 (vsFTPd 3.0.3)", "USER anonymous", "230 Login successful.",
                                    "Logged in as anonymous", "TYPE I", "200 Switching to Binary mode."}));
}

TEST_F(FtpFixture, OneMegabyteArrivesByteForByteWithProgressUpToTheAnnouncedSize) {
    std::string big(1 << 20, '\0');
    // A fixed seed gives the same megabyte on every run.
    std::mt19937 rng(15);
    for (auto& c : big)
        c = static_cast<char>(rng());
    // A CR LF pair is planted at offset 100. Any line-break translation would change the hash
    // compared below.
    big[100] = '\r';
    big[101] = '\n'; // binary mode keeps line breaks as they are
    server->AddFile("pub/news/big.bin", big);
    ftp.Connect();
    ftp.Mode(tmImage);
    ftp.Download("/pub/news/big.bin", dir.File("big.bin"));
    EXPECT_EQ(vltest::Sha256Hex(vltest::ReadFile(dir.File("big.bin"))), vltest::Sha256Hex(big));
    ASSERT_GT(rec.progress.size(), 1u);
    // Every pair must carry the full size as total, and the received count must strictly grow. A
    // packet reported twice with the same count fails this.
    for (std::size_t i = 0; i < rec.progress.size(); ++i) {
        EXPECT_EQ(rec.progress[i].second, std::int64_t(big.size()));
        if (i) {
            EXPECT_GT(rec.progress[i].first, rec.progress[i - 1].first);
        }
    }
    EXPECT_EQ(rec.progress.back().first, std::int64_t(big.size()));
    EXPECT_EQ(ftp.BytesRecvd(), ftp.BytesTotal());
}

TEST_F(FtpFixture, MissingFileFailsAndLeavesTheOlderCopyAlone) {
    vltest::WriteFile(local, "older copy");
    ftp.Connect();
    auto e = expectThrow<EIdProtocolReplyError>([&] { ftp.Download("pub/news/brak.inf", local); });
    EXPECT_EQ(e.ReplyErrorCode(), 550);
    EXPECT_EQ(e.Message(), "550 Failed to open file.");
    // There are no transaction events: a refused RETR goes straight from Connect to the download
    // failure.
    EXPECT_EQ(rec.events, (Events{"HostResolved", "Connect", "Failure 8"}));
    EXPECT_EQ(vltest::ReadFile(local), "older copy");
    // The older copy is still the only entry, so the failed attempt left no partial file.
    EXPECT_EQ(vltest::ListFolder(dir.Path()), (Events{"ox8_news.inf"}));

    // A missing file that had no older copy: nothing is created.
    EXPECT_THROW(ftp.Download("pub/news/brak.inf", dir.File("brak.inf")), EIdProtocolReplyError);
    // Without an older copy the failed download still creates nothing in the folder.
    EXPECT_EQ(vltest::ListFolder(dir.Path()), (Events{"ox8_news.inf"}));

    // The session stays usable.
    EXPECT_TRUE(ftp.Connected());
    ftp.Download("pub/news/ox8_news.inf", local);
    EXPECT_EQ(vltest::ReadFile(local), kNews);
}

TEST_F(FtpFixture, CommandAnswered500IsUnsupportedFirstThenAFailure) {
    ftp.Connect();
    auto e = expectThrow<EIdProtocolReplyError>([&] { ftp.DoCommand("TYPE X"); });
    EXPECT_EQ(e.ReplyErrorCode(), 500);
    EXPECT_EQ(e.Message(), "500 Unrecognised TYPE command.");
    // A 500 reply raises UnSupported first and then Failure, both with the same transaction type
    // number.
    EXPECT_EQ(rec.events, (Events{"HostResolved", "Connect", "UnSupported 14", "Failure 14"}));

    // A handler that takes the failure makes the call return quietly.
    ftp.OnFailure = [](void*, bool& handled, TTransType) { handled = true; };
    // With the failure taken by the handler, the same refused command returns without throwing.
    ftp.DoCommand("TYPE X");
    EXPECT_TRUE(ftp.Connected());
    // A command with an embedded line break still throws EIdException even though failures are now
    // handled. This shows the handled flag does not cover it.
    EXPECT_THROW(ftp.DoCommand("NOOP\r\nDELE x"), EIdException);
}

TEST_F(FtpFixture, RefusedLoginRefusedConnectionAndUnknownHost) {
    struct Case {
        const char* name;
        std::string host, user;
        int port;
        Events events;
        int code; // reply code, or WinSock number
    };
    for (const Case& c : {
             // A refused login answers 530. Port 2100 has no listener, so the connect is refused
             // (10061). The unknown host fails lookup (11001) and raises InvalidHost without
             // HostResolved.
             Case{"login", "127.0.0.1", "jan", 21, {"HostResolved", "ConnectionFailed"}, 530},
             Case{"refused", "127.0.0.1", "anonymous", 2100, {"HostResolved", "ConnectionFailed"}, 10061},
             Case{"unknown host", "nie-ma-takiego.invalid", "anonymous", 21, {"InvalidHost"}, 11001},
         }) {
        SCOPED_TRACE(c.name);
        // A fresh client and recorder per case keep each event list separate from the fixture's.
        TNMFTP f;
        Recorder r(f);
        f.SetHost(c.host);
        f.SetUserID(c.user);
        f.SetPort(c.port);
        // A 5000 ms limit bounds each case.
        f.SetTimeOut(5000);
        // Either exception type may arrive. The one caught is compared with `c.code`, which holds
        // a reply code or a socket error number depending on the case.
        try {
            f.Connect();
            ADD_FAILURE() << "no error";
        } catch (const EIdProtocolReplyError& e) {
            EXPECT_EQ(e.ReplyErrorCode(), c.code);
            EXPECT_EQ(e.Message(), "530 This FTP server is anonymous only.");
        } catch (const EIdSocketError& e) {
            EXPECT_EQ(e.LastError(), c.code);
        }
        EXPECT_EQ(r.events, c.events);
        EXPECT_FALSE(f.Connected());
    }
    // No case got as far as a login on the server.
    EXPECT_EQ(server->Logins(), 0);

    // A handler that corrects the name gets another lookup; one that only says "handled" does not.
    ftp.SetHost("nie-ma-takiego.invalid");
    // Only marking the event handled, without changing the host, still ends in a socket error.
    ftp.OnInvalidHost = [](void*, bool& handled) { handled = true; };
    EXPECT_THROW(ftp.Connect(), EIdSocketError);
    // Captures `this` to reach the fixture's client and point it at loopback from inside the
    // handler.
    ftp.OnInvalidHost = [this](void*, bool& handled) {
        handled = true;
        ftp.SetHost("127.0.0.1");
    };
    ftp.Connect();
    EXPECT_TRUE(ftp.Connected());
}

TEST_F(FtpFixture, ThroughTheProxyTheLoginNamesTheServer) {
    vltest::FtpProxy proxy;
    ASSERT_TRUE(proxy.Started()) << proxy.Log();
    // With a proxy set, the client connects to the proxy's port and names the real server in the
    // login.
    ftp.SetProxy("127.0.0.1");
    ftp.SetProxyPort(proxy.Port());
    ftp.SetReportLevel(16);
    ftp.Connect();
    ftp.Mode(tmImage);
    ftp.Download("pub/news/ox8_news.inf", local);
    EXPECT_EQ(vltest::ReadFile(local), kNews);
    EXPECT_EQ(rec.events.back(), "Success 8 file " + std::to_string(kNews.size()));
    // The login seen in the trace carries the target host after '@'.
    EXPECT_NE(std::find(rec.statuses.begin(), rec.statuses.end(), "USER anonymous@127.0.0.1"),
              rec.statuses.end());
    // The connect status must name port 2121, which this test expects `proxy.Port()` to be.
    EXPECT_NE(std::find(rec.statuses.begin(), rec.statuses.end(), "Connecting to 127.0.0.1 port 2121"),
              rec.statuses.end());
    ASSERT_TRUE(server->WaitForCount("OK DOWNLOAD", 1));
    EXPECT_EQ(server->Logins(), 1);
    // The proxy's own log proves the RETR went through it, not straight to the server.
    EXPECT_NE(proxy.Log().find("RETR"), std::string::npos) << proxy.Log();
}

TEST_F(FtpFixture, ServerGoneWhileIdleIsNoticedAtTheNextCommand) {
    ftp.Connect();
    // The session ends while the client is idle. Nothing is noticed until the next command, which
    // throws and raises Disconnect.
    server.reset(); // vsftpd and its session end
    EXPECT_THROW(ftp.Mode(tmImage), EIdConnClosedGracefully);
    EXPECT_EQ(rec.events, (Events{"HostResolved", "Connect", "Disconnect"}));
    EXPECT_FALSE(ftp.Connected());
}

TEST(FtpIdle, ServerClosingAnIdleSessionIsNoticed) {
    VLTEST_PRIVATE_NETWORK();
    vltest::FtpServerOptions options;
    // A one-second idle limit makes the server close the session soon after login.
    options.idleSessionTimeout = 1;
    vltest::FtpServer server(options);
    ASSERT_TRUE(server.Started()) << server.Log();
    TNMFTP ftp;
    Recorder rec(ftp);
    ftp.SetHost("127.0.0.1");
    ftp.SetUserID("anonymous");
    ftp.SetReportLevel(16);
    ftp.Connect();
    // PollIdle is called repeatedly for up to 5000 ms. It is what lets the client read the
    // server's 421 and disconnect without sending a command.
    ASSERT_TRUE(vltest::WaitUntil(
        [&] {
            ftp.PollIdle();
            return !ftp.Connected();
        },
        5000));
    EXPECT_EQ(rec.events, (Events{"HostResolved", "Connect", "Disconnect"}));
    // The status just before the last one is the server's timeout reply.
    EXPECT_EQ(rec.statuses[rec.statuses.size() - 2], "421 Timeout.");
    EXPECT_THROW(ftp.Mode(tmImage), EIdSocketError); // 10057: not connected
}

// Without polling, the next operation finds the session closed and logs in again once, quietly
// (no notification, no status text), restoring binary mode, before its first command.
TEST(FtpIdle, SessionClosedWhileIdleIsLoggedInAgainAtTheNextOperation) {
    VLTEST_PRIVATE_NETWORK();
    vltest::FtpServerOptions options;
    options.idleSessionTimeout = 1;
    vltest::FtpServer server(options);
    ASSERT_TRUE(server.Started()) << server.Log();
    server.AddFile("pub/news/ox8_news.inf", kNews);
    vltest::TempDir dir;
    const std::string local = dir.File("ox8_news.inf");
    TNMFTP ftp;
    Recorder rec(ftp, local);
    ftp.SetHost("127.0.0.1");
    ftp.SetUserID("anonymous");
    ftp.SetReportLevel(1);
    ftp.Connect();
    ftp.Mode(tmImage);
    // Waits up to 10000 ms for the server's timeout line, so the session is surely closed before
    // the download starts.
    ASSERT_TRUE(server.WaitForCount("421 Timeout.", 1, 10000)) << server.Log();
    // Cleared so the check below proves the new login produced no status text.
    rec.statuses.clear();
    ftp.Download("pub/news/ox8_news.inf", local);
    EXPECT_EQ(vltest::ReadFile(local), kNews);
    // The list still holds only the first session's HostResolved and Connect, so the second login
    // raised no notification.
    EXPECT_EQ(rec.events, (Events{"HostResolved", "Connect", "Success 14", "TransactionStart", "PacketRecvd",
                                  "TransactionStop", "Success 8 file 43"}));
    EXPECT_EQ(rec.statuses, (Events{}));
    EXPECT_TRUE(ftp.Connected());
    EXPECT_EQ(server.Logins(), 2);
    // The anonymous login needs no PASS; the second session is back in binary mode before PORT.
    const auto commands = server.Commands();
    // Six commands are expected: two logins each followed by TYPE I, then PORT and RETR. PORT, at
    // index 4, is not compared because its bytes vary.
    ASSERT_EQ(commands.size(), 6u) << server.Log();
    EXPECT_EQ(std::vector<std::string>(commands.begin(), commands.begin() + 4),
              (Events{"USER anonymous", "TYPE I", "USER anonymous", "TYPE I"}));
    EXPECT_EQ(commands[5], "RETR pub/news/ox8_news.inf");
}

TEST_F(FtpFixture, AbortFromTheProgressHandlerWritesNoFileAndKeepsTheSession) {
    // An 8 MiB file spans many packets, so an abort from the first packet arrives well before the
    // end.
    server->AddFile("pub/news/big.bin", std::string(8 << 20, 'v'));
    vltest::WriteFile(local, "older copy");
    // Abort is called from inside the progress notification itself.
    ftp.OnPacketRecvd = [this](void*) { ftp.Abort(); };
    auto e = expectThrow<EIdException>([&] {
        ftp.Connect();
        ftp.Download("pub/news/big.bin", local);
    });
    EXPECT_EQ(e.Message(), "Transfer aborted.");
    EXPECT_EQ(vltest::ReadFile(local), "older copy");
    EXPECT_EQ(vltest::ListFolder(dir.Path()), (Events{"ox8_news.inf"}));
    // The abort ends the transfer but not the control session.
    ASSERT_TRUE(ftp.Connected());
    // Removing the handler lets the next download run to completion on the same session.
    ftp.OnPacketRecvd = nullptr;
    ftp.Download("pub/news/ox8_news.inf", local);
    EXPECT_EQ(vltest::ReadFile(local), kNews);
}

// ---- Servers that misbehave -----------------------------------------------------------------

// A client aimed at a scripted peer on loopback, logging in as `user` where one is given.
void aimAt(TNMFTP& f, const vltest::HostileFtpServer& peer, const char* user = nullptr) {
    // Only host and port are set, plus the user when one is given. Otherwise the client keeps
    // whatever user it already has.
    f.SetHost("127.0.0.1");
    f.SetPort(peer.Port());
    if (user)
        f.SetUserID(user);
}

TEST(FtpHostile, BrokenGreetingsFailWithinTimeOut) {
    struct Case {
        FtpMisbehaviour how;
        const char* error;
    };
    // Each misbehaviour is paired with the message it must produce. NeverGreets ends only through
    // the 700 ms timeout.
    for (const Case& c : {Case{FtpMisbehaviour::NeverGreets, "Socket Error # 10060\r\nConnection timed out."},
                          Case{FtpMisbehaviour::OverlongLine, "Max line length exceeded."},
                          Case{FtpMisbehaviour::NotAReply, "HTTP/1.0 400 Bad Request"},
                          Case{FtpMisbehaviour::ClosesMidReply, "Connection Closed Gracefully."}}) {
        SCOPED_TRACE(c.error);
        vltest::HostileFtpServer peer(c.how);
        TNMFTP f;
        Recorder r(f);
        aimAt(f, peer);
        f.SetTimeOut(700);
        const auto start = std::chrono::steady_clock::now();
        try {
            f.Connect();
            ADD_FAILURE() << "no error";
        } catch (const EIdException& e) {
            EXPECT_EQ(e.Message(), c.error);
        }
        // The 3000 ms bound checks that each failure comes from the short timeout or the broken
        // reply, not from a longer wait.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(3000));
        // All four end as ConnectionFailed after the lookup, with no Connect event.
        EXPECT_EQ(r.events, (Events{"HostResolved", "ConnectionFailed"}));
        EXPECT_FALSE(f.Connected());
    }
}

TEST(FtpHostile, BrokenTransfersKeepTheOlderCopyAndCloseTheSession) {
    struct Case {
        FtpMisbehaviour how;
        Events events;
        const char* error;
    };
    for (const Case& c : {
             // A missing data connection gives a timeout error event then Disconnect. A close
             // mid-transfer gives partial data then a graceful close.
             Case{FtpMisbehaviour::NoDataConnection,
                  {"Connect", "Error 10060 Connection timed out.", "Disconnect"},
                  "Socket Error # 10060\r\nConnection timed out."},
             Case{FtpMisbehaviour::ClosesMidTransfer,
                  {"Connect", "TransactionStart", "PacketRecvd", "TransactionStop", "Disconnect"},
                  "Connection Closed Gracefully."},
         }) {
        SCOPED_TRACE(c.error);
        vltest::HostileFtpServer peer(c.how);
        vltest::TempDir dir;
        const std::string local = dir.File("ox8_news.rtf");
        vltest::WriteFile(local, "older copy");
        TNMFTP f;
        Recorder r(f);
        f.OnHostResolved = nullptr;
        aimAt(f, peer);
        f.SetTimeOut(700);
        f.Connect();
        f.Mode(tmImage);
        // Events from Connect and Mode are dropped. "Connect" is then pushed by hand, so each
        // expected list starts from the connected session.
        r.events.clear();
        r.events.push_back("Connect");
        try {
            f.Download("pub/news/ox8_news.rtf", local);
            ADD_FAILURE() << "no error";
        } catch (const EIdException& e) {
            EXPECT_EQ(e.Message(), c.error);
        }
        EXPECT_EQ(r.events, c.events);
        // Both misbehaviours end the session, yet the older copy stays and no other file appears.
        EXPECT_FALSE(f.Connected());
        EXPECT_EQ(vltest::ReadFile(local), "older copy");
        EXPECT_EQ(vltest::ListFolder(dir.Path()), (Events{"ox8_news.rtf"}));
    }
}

TEST(FtpHostile, ARequestPumpedDuringAWaitEndsItAtOnce) {
    struct Case {
        const char* what;
        FtpMisbehaviour how;
        bool disconnect; // else Abort
        Events events;
        const char* error;
        bool connected;
    };
    for (const Case& c : {
             Case{"disconnect while data trickle in",
                  FtpMisbehaviour::Trickles,
                  true,
                  {"TransactionStart", "PacketRecvd", "TransactionStop", "Disconnect"},
                  "Transfer aborted.",
                  false},
             Case{"abort while data trickle in",
                  FtpMisbehaviour::Trickles,
                  false,
                  {"TransactionStart", "PacketRecvd", "TransactionStop"},
                  "Transfer aborted.",
                  true},
             Case{"disconnect while the data connection is awaited",
                  FtpMisbehaviour::NoDataConnection,
                  true,
                  {"Disconnect"},
                  "Transfer aborted.",
                  false},
         }) {
        SCOPED_TRACE(c.what);
        // The peer serves 100 bytes of 'x'.
        vltest::HostileFtpServer peer(c.how, 0, std::string(100, 'x'));
        peer.SetByteInterval(1000); // the whole file would take 100 s
        vltest::TempDir dir;
        const std::string local = dir.File("ox8_news.rtf");
        vltest::WriteFile(local, "older copy");
        TNMFTP f;
        Recorder r(f);
        aimAt(f, peer);
        // 30000 ms is far beyond the test's run, so only the pumped request can end the wait.
        f.SetTimeOut(30000);
        f.Connect();
        f.Mode(tmImage);
        r.events.clear();

        // The window's request arrives as a message pumped during a wait of the download.
        TIdAntiFreeze antiFreeze;
        // OnlyWhenIdle false makes the download's waits pump messages, which is how the callback
        // below gets to run.
        antiFreeze.SetOnlyWhenIdle(false);
        int pumped = 0;
        bool asked = false;
        // The callback acts once, from the fifth pump on. In trickle cases it also waits until at
        // least one byte has arrived, so the request lands mid-transfer.
        rtl::SetMessagePump([&] {
            if (asked || ++pumped < 5 || (c.how == FtpMisbehaviour::Trickles && f.BytesRecvd() == 0))
                return;
            asked = true;
            c.disconnect ? f.Disconnect() : f.Abort();
        });
        try {
            f.Download("pub/news/ox8_news.rtf", local);
            ADD_FAILURE() << "no error";
        } catch (const EIdException& e) {
            EXPECT_EQ(e.Message(), c.error);
        }
        // The pump is cleared before `f` and `c` go out of scope, because the callback holds
        // references to both.
        rtl::SetMessagePump({});
        EXPECT_EQ(r.events, c.events);
        // Disconnect leaves the client unconnected, while Abort keeps the session; `c.connected`
        // holds which.
        EXPECT_EQ(f.Connected(), c.connected);
        // The peer counted no finished transfer, so the request cut the download short.
        EXPECT_EQ(peer.TransfersDone(), 0);
        EXPECT_EQ(vltest::ReadFile(local), "older copy");
        EXPECT_EQ(vltest::ListFolder(dir.Path()), (Events{"ox8_news.rtf"}));
    }
}

TEST(FtpHostile, TransferShortOfTheAnnouncedSizeIsNoSuccess) {
    vltest::HostileFtpServer peer(FtpMisbehaviour::ShortTransfer);
    vltest::TempDir dir;
    const std::string local = dir.File("ox8_news.rtf");
    vltest::WriteFile(local, "older copy");
    TNMFTP f;
    Recorder r(f, local);
    aimAt(f, peer);
    f.Connect();
    // In ASCII mode the short transfer is accepted: 500 bytes arrive against 1000 announced, and
    // they are written.
    f.Mode(tmAscii); // sizes announced in ASCII mode need not match
    f.Download("a", local);
    EXPECT_EQ(vltest::ReadFile(local), std::string(500, 'x'));
    // The older copy is restored so the image-mode attempt can be checked against it.
    vltest::WriteFile(local, "older copy");
    f.Mode(tmImage);
    r.events.clear();
    auto e = expectThrow<EIdException>([&] { f.Download("a", local); });
    // In image mode 500 of the announced 1000 bytes is a failure. The older copy stays and the
    // session stays open.
    EXPECT_EQ(e.Message(), "Transfer incomplete: 500 of 1000 bytes received.");
    EXPECT_EQ(r.events, (Events{"TransactionStart", "PacketRecvd", "TransactionStop"}));
    EXPECT_EQ(vltest::ReadFile(local), "older copy");
    EXPECT_EQ(vltest::ListFolder(dir.Path()), (Events{"ox8_news.rtf"}));
    EXPECT_TRUE(f.Connected());
}

TEST(FtpHostile, BinaryModeRefusedIsUnsupportedFirst) {
    vltest::HostileFtpServer peer(FtpMisbehaviour::RefusesBinary);
    TNMFTP f;
    Recorder r(f);
    aimAt(f, peer, "anonymous");
    // A password is set so the login sends PASS, which the trace then shows masked.
    f.SetPassword("serwis@example.com");
    f.SetReportLevel(16);
    f.Connect();
    EXPECT_EQ(peer.Commands(), (Events{"USER anonymous", "PASS serwis@example.com"}));
    EXPECT_EQ(std::count(r.statuses.begin(), r.statuses.end(), "PASS ****"),
              1); // the password is never shown
    for (const auto& s : r.statuses)
        EXPECT_EQ(s.find("serwis@"), std::string::npos) << s;
    auto e = expectThrow<EIdProtocolReplyError>([&] { f.Mode(tmImage); });
    EXPECT_EQ(e.Message(), "500 Unrecognised TYPE command.");
    // Refusing binary mode raises UnSupported then Failure, but the session stays connected.
    EXPECT_EQ(r.events, (Events{"HostResolved", "Connect", "UnSupported 14", "Failure 14"}));
    EXPECT_TRUE(f.Connected());
}

// A server streaming replies nobody asked for is read only so far: the next operation ends as a
// protocol error with the session closed, without sending its command. The server stops after
// a million lines, so a client reading them all would end with the server's closing instead.
TEST(FtpHostile, UnrequestedRepliesEndTheSessionAsAProtocolError) {
    vltest::HostileFtpServer peer(FtpMisbehaviour::StreamsReplies);
    TNMFTP f;
    Recorder r(f);
    aimAt(f, peer, "anonymous");
    f.Connect();
    auto e = expectThrow<EIdProtocolReplyError>([&] { f.Mode(tmImage); });
    // Reply code 0 marks a protocol error that carries no reply of its own. The message is the
    // stray line read.
    EXPECT_EQ(e.ReplyErrorCode(), 0);
    EXPECT_EQ(e.Message(), "200 noise");
    EXPECT_EQ(r.events, (Events{"HostResolved", "Connect", "Disconnect"}));
    EXPECT_FALSE(f.Connected());
    // PASS goes out empty, and Mode's TYPE command is never sent.
    EXPECT_EQ(peer.Commands(), (Events{"USER anonymous", "PASS "}));
}
