// TIdSMTP against aiosmtpd on loopback, in a private network namespace.

#include <net/IdAntiFreeze.h>
#include <net/IdAttachment.h>
#include <net/IdException.h>
#include <net/IdSMTP.h>

#include <runtime/Cp1250.h>
#include <runtime/MessagePump.h>

#include <SmtpServer.h>

#include "ScriptedPeer.h"

#include <gtest/gtest.h>

#include <thread>

#include <netinet/in.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace rtl;
using namespace net;

namespace {

// Makes n pseudo-random bytes that depend only on the seed, so a test can rebuild the expected
// content to compare sizes and hashes. Each byte takes bits 16 to 23 of one linear congruential
// step. An n of 0 gives an empty string.
std::string bytesOf(int seed, std::size_t n) {
    std::string s(n, '\0');
    unsigned x = static_cast<unsigned>(seed) * 2654435761u + 1;
    for (auto& c : s) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 16);
    }
    return s;
}

// Records the client's events in order, so a test can compare the whole sequence. A work begin
// reported by this client in write mode logs "work"; any other sender or mode logs "work?".
struct Events {
    std::vector<std::string> log;
    void bind(TIdSMTP& smtp) {
        smtp.OnWorkBegin = [this, &smtp](void* sender, TWorkMode mode, std::int64_t) {
            log.push_back(std::string("work") + (sender == &smtp && mode == wmWrite ? "" : "?"));
        };
        smtp.OnDisconnected = [this](void*) { log.push_back("disconnected"); };
    }
};

// From b@example.com to a@example.com with the one attachment `path`.
void addressWithAttachment(TIdMessage& msg, const std::string& path) {
    msg.From().SetAddress("b@example.com");
    msg.Recipients().Add().SetAddress("a@example.com");
    TIdAttachment::Create(msg.MessageParts(), path);
}

} // namespace

TEST(SmtpTest, ThreeAttachmentsArriveWithNamesOrderAndBytes) {
    VLTEST_PRIVATE_NETWORK();
    vltest::SmtpServer server;
    ASSERT_TRUE(server.Started()) << server.Log();
    vltest::TempDir dir;
    // The sizes are an empty file, 57×1152+1 = 65665 bytes, and 300001 bytes. Since 57 bytes fill
    // one 76-character base64 line, the middle file is 1152 full lines plus a one-byte tail. The
    // names differ in letter case, and that case must arrive unchanged.
    const std::vector<std::pair<std::string, std::string>> files = {
        {"A.ZIP", bytesOf(1, 0)}, {"b.zip", bytesOf(2, 57 * 1152 + 1)}, {"c.Zip", bytesOf(3, 300001)}};
    TIdMessage msg;
    msg.SetSubject("Transakcje");
    msg.Recipients().Add().SetAddress("odbiorca@example.com");
    msg.ReplyTo().SetEMailAddresses("odbiorca@example.com");
    msg.From().SetAddress("nadawca@example.com");
    msg.From().SetName("Sklep 7");
    for (const auto& [name, data] : files) {
        vltest::WriteFile(dir.File(name), data);
        TIdAttachment::Create(msg.MessageParts(), dir.File(name));
    }

    TIdSMTP smtp;
    Events ev;
    ev.bind(smtp);
    smtp.SetHost("127.0.0.1");
    smtp.SetHeloName("stacja");
    smtp.Connect();
    smtp.Send(msg);
    smtp.Disconnect();
    // Connect reports no work begin. Send reports exactly one, for the message data, and
    // Disconnect reports one disconnected event.
    EXPECT_EQ(ev.log, (std::vector<std::string>{"work", "disconnected"}));

    // Waits up to 5000 ms for one stored message before reading what the server holds.
    ASSERT_TRUE(server.WaitForMessages(1, 5000));
    auto mails = server.Messages();
    ASSERT_EQ(mails.size(), 1u);
    const auto& m = mails[0];
    EXPECT_EQ(m.mailFrom, "nadawca@example.com");
    EXPECT_EQ(m.rcptTos, (std::vector<std::string>{"odbiorca@example.com"}));
    EXPECT_EQ(m.heloName, "stacja");
    EXPECT_EQ(m.parsed.subject, "Transakcje");
    EXPECT_EQ(m.parsed.from, "Sklep 7 <nadawca@example.com>");
    EXPECT_EQ(m.parsed.to, "odbiorca@example.com");
    EXPECT_EQ(m.parsed.replyTo, "odbiorca@example.com");
    // The message carries only attachments: a multipart/mixed body with no text part.
    EXPECT_EQ(m.parsed.contentType, "multipart/mixed");
    EXPECT_EQ(m.parsed.textParts, 0);
    EXPECT_TRUE(m.parsed.defects.empty()) << m.parsed.defects[0];
    ASSERT_EQ(m.parsed.attachments.size(), 3u);
    // Each attachment keeps the order it was created in, its name and its exact bytes, checked by
    // size and SHA-256.
    for (std::size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(m.parsed.attachments[i].fileName, files[i].first);
        EXPECT_EQ(m.parsed.attachments[i].size, static_cast<std::int64_t>(files[i].second.size()));
        EXPECT_EQ(m.parsed.attachments[i].sha256, vltest::Sha256Hex(files[i].second));
    }
}

TEST(SmtpTest, PolishSubjectSenderAndFileNames) {
    VLTEST_PRIVATE_NETWORK();
    vltest::SmtpServer server;
    ASSERT_TRUE(server.Started()) << server.Log();
    vltest::TempDir dir;
    // Host file names are UTF-8; the message names them in Windows-1250.
    const std::string longName = "Zażółć gęślą jaźń - bardzo długa nazwa pliku z przesyłką nr 1234567890.zip";
    // Each file holds "PK" followed by its own UTF-8 name, so the long name's attachment is
    // expected to be 2 + longName.size() bytes.
    for (const std::string name : {"Łódź_ąę.zip", longName.c_str()})
        vltest::WriteFile(dir.File(name), "PK" + name);
    TIdMessage msg;
    msg.SetSubject(
        "Przesyłka z Łodzi: żółte jabłka, ćma i źdźbło trawy - długi temat wiadomości do zawinięcia"_w);
    msg.Recipients().Add().SetAddress("a@example.com");
    msg.From().SetAddress("b@example.com");
    msg.From().SetName("Paweł Żuraw"_w);
    // The path is given in Windows-1250, while the file on disk was written under its UTF-8 name.
    // The following check expects FileName to hold the name part without the folder.
    TIdAttachment::Create(msg.MessageParts(), dir.File(utf8ToCp1250("Łódź_ąę.zip")));
    TIdAttachment::Create(msg.MessageParts(), dir.File(utf8ToCp1250(longName)));
    EXPECT_EQ(static_cast<TIdAttachment&>(msg.MessageParts().Items(0)).FileName(), "Łódź_ąę.zip"_w);

    TIdSMTP smtp;
    smtp.SetHost("localhost");
    smtp.Connect();
    smtp.Send(msg);
    smtp.Disconnect();
    ASSERT_TRUE(server.WaitForMessages(1, 5000));
    auto m = server.Messages().at(0);
    // The long subject and the sender's name both arrive decoded to the same UTF-8 text that was
    // set.
    EXPECT_EQ(m.parsed.subject,
              "Przesyłka z Łodzi: żółte jabłka, ćma i źdźbło trawy - długi temat wiadomości do zawinięcia");
    EXPECT_EQ(m.parsed.from, "Paweł Żuraw <b@example.com>");
    ASSERT_EQ(m.parsed.attachments.size(), 2u);
    EXPECT_EQ(m.parsed.attachments[0].fileName, "Łódź_ąę.zip");
    EXPECT_EQ(m.parsed.attachments[1].fileName, longName);
    EXPECT_EQ(m.parsed.attachments[1].size, static_cast<std::int64_t>(2 + longName.size()));
    // Headers stay 7-bit: every non-ASCII text went out encoded.
    for (unsigned char c : m.raw.substr(0, m.raw.find("\r\n\r\n")))
        ASSERT_LT(c, 0x80);
}

// Names holding double quotes and backslashes keep the headers whole: another MIME reader finds
// each name exactly, in the file name and in the type's name, and no defect.
TEST(SmtpTest, QuotesAndBackslashesInAttachmentNamesArriveExactly) {
    VLTEST_PRIVATE_NETWORK();
    vltest::SmtpServer server;
    ASSERT_TRUE(server.Started()) << server.Log();
    vltest::TempDir dir;
    // These names mix quotes, backslashes, a semicolon, an equals sign and non-ASCII letters. Each
    // goes to SetFileName in Windows-1250 and is expected back in UTF-8.
    const std::vector<std::string> names = {"a\"b.zip", "c\\d.zip", "\"\\\"", "e\\\"f \"g\";h=i.zip",
                                            "Łódź \"ż\"\\x.zip"};
    TIdMessage msg;
    msg.From().SetAddress("b@example.com");
    msg.From().SetName("Sklep \"7\" C:\\");
    msg.Recipients().Add().SetAddress("a@example.com");
    msg.ReplyTo().SetEMailAddresses("\"Centrala \\\"A\\\"\" <a@example.com>");
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The files on disk get plain names p0.zip, p1.zip and so on. Only the name inside the
        // message carries the awkward characters.
        const std::string file = dir.File("p" + std::to_string(i) + ".zip");
        // File i holds 100 + i bytes from seed i; for example, p2.zip holds 102 bytes.
        vltest::WriteFile(file, bytesOf(static_cast<int>(i), 100 + i));
        TIdAttachment::Create(msg.MessageParts(), file).SetFileName(utf8ToCp1250(names[i]));
    }

    TIdSMTP smtp;
    smtp.SetHost("127.0.0.1");
    smtp.Connect();
    smtp.Send(msg);
    smtp.Disconnect();

    ASSERT_TRUE(server.WaitForMessages(1, 5000));
    const auto mails = server.Messages();
    ASSERT_EQ(mails.size(), 1u);
    const auto& m = mails[0];
    EXPECT_TRUE(m.parsed.defects.empty()) << m.parsed.defects[0];
    // A display name with quotes and a backslash arrives as a quoted string, with each quote and
    // backslash escaped.
    EXPECT_EQ(m.parsed.from, "\"Sklep \\\"7\\\" C:\\\\\" <b@example.com>");
    EXPECT_EQ(m.parsed.replyTo, "\"Centrala \\\"A\\\"\" <a@example.com>");
    ASSERT_EQ(m.parsed.attachments.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(m.parsed.attachments[i].fileName, names[i]);
        // typeName is the name carried in the content type, and it must equal the file name too.
        EXPECT_EQ(m.parsed.attachments[i].typeName, names[i]);
        EXPECT_EQ(m.parsed.attachments[i].size, static_cast<std::int64_t>(100 + i));
        EXPECT_EQ(m.parsed.attachments[i].sha256, vltest::Sha256Hex(bytesOf(static_cast<int>(i), 100 + i)));
    }
}

TEST(SmtpTest, RefusedRecipientGivesCodeAndTextAndKeepsTheConnection) {
    VLTEST_PRIVATE_NETWORK();
    vltest::SmtpServerOptions o;
    // The server answers RCPT for this address with the given line. The client is expected to
    // split it into code 550 and the text that follows.
    o.refuseRecipients["nikt@example.com"] = "550 5.1.1 User unknown";
    vltest::SmtpServer server(o);
    ASSERT_TRUE(server.Started()) << server.Log();
    TIdMessage msg;
    msg.From().SetAddress("b@example.com");
    msg.Recipients().Add().SetAddress("nikt@example.com");
    TIdSMTP smtp;
    Events ev;
    ev.bind(smtp);
    smtp.SetHost("127.0.0.1");
    smtp.Connect();
    try {
        smtp.Send(msg);
        FAIL() << "no error";
    } catch (const EIdProtocolReplyError& e) {
        EXPECT_EQ(e.ReplyErrorCode(), 550);
        EXPECT_EQ(e.Message(), "5.1.1 User unknown");
    }
    // A refused recipient ends the send but not the session. No work began, no disconnect event
    // fired, and the server stored nothing.
    EXPECT_TRUE(smtp.Connected());
    EXPECT_TRUE(ev.log.empty());
    EXPECT_EQ(server.MessageCount(), 0u);
}

TEST(SmtpTest, RefusedHelloSendsQuitClosesAndReportsBeforeTheError) {
    VLTEST_PRIVATE_NETWORK();
    vltest::SmtpServerOptions o;
    // Refusing the greeting makes Connect close the connection. The disconnected event is already
    // logged when the exception reaches the catch, and Connected is false afterwards.
    o.refuseHello = "554 5.7.1 Go away";
    vltest::SmtpServer server(o);
    ASSERT_TRUE(server.Started()) << server.Log();
    TIdSMTP smtp;
    Events ev;
    ev.bind(smtp);
    smtp.SetHost("127.0.0.1");
    try {
        smtp.Connect();
        FAIL() << "no error";
    } catch (const EIdProtocolReplyError& e) {
        EXPECT_EQ(ev.log, (std::vector<std::string>{"disconnected"}));
        EXPECT_EQ(e.ReplyErrorCode(), 554);
        EXPECT_EQ(e.Message(), "5.7.1 Go away");
    }
    EXPECT_FALSE(smtp.Connected());
}

// The host and port to connect to, plus the expected LastError number and Message text.
struct SocketCase {
    const char* host;
    int port;
    int code;
    const char* text;
};

class SmtpSocketErrors : public ::testing::TestWithParam<SocketCase> {};

// A failed connection raises EIdSocketError and fires no event, because no session ever existed.
TEST_P(SmtpSocketErrors, RaiseTheWinsockNumberAndNoEvent) {
    VLTEST_PRIVATE_NETWORK();
    TIdSMTP smtp;
    Events ev;
    ev.bind(smtp);
    smtp.SetHost(GetParam().host);
    smtp.SetPort(GetParam().port);
    try {
        smtp.Connect();
        FAIL() << "no error";
    } catch (const EIdSocketError& e) {
        EXPECT_EQ(e.LastError(), GetParam().code);
        EXPECT_EQ(e.Message(), GetParam().text);
    }
    EXPECT_TRUE(ev.log.empty());
    EXPECT_FALSE(smtp.Connected());
}

// Nothing listens on port 25 inside the private namespace, so loopback refuses the connection.
// Neither of the other two names resolves there, ".invalid" being a reserved name.
INSTANTIATE_TEST_SUITE_P(
    Cases, SmtpSocketErrors,
    ::testing::Values(SocketCase{"127.0.0.1", 25, 10061, "Socket Error # 10061\r\nConnection refused."},
                      SocketCase{"brak", 25, 11001, "Socket Error # 11001\r\nHost not found."},
                      SocketCase{"no-such-host.invalid", 25, 11001,
                                 "Socket Error # 11001\r\nHost not found."}));

TEST(SmtpTest, MissingAttachmentFileFailsBeforeAnythingIsSent) {
    VLTEST_PRIVATE_NETWORK();
    vltest::SmtpServer server;
    ASSERT_TRUE(server.Started()) << server.Log();
    vltest::TempDir dir;
    TIdMessage msg;
    addressWithAttachment(msg, dir.File("BRAK.ZIP"));
    TIdSMTP smtp;
    smtp.SetHost("127.0.0.1");
    smtp.Connect();
    // Reading the missing file fails inside Send with EInOutError. The session stays open and the
    // server stores nothing.
    EXPECT_THROW(smtp.Send(msg), rtl::EInOutError);
    EXPECT_TRUE(smtp.Connected());
    smtp.Disconnect();
    EXPECT_EQ(server.MessageCount(), 0u);
}

TEST(SmtpTest, AntiFreezePumpsWhileDataFlowsUnlessOnlyWhenIdle) {
    VLTEST_PRIVATE_NETWORK();
    vltest::SmtpServer server;
    ASSERT_TRUE(server.Started()) << server.Log();
    vltest::TempDir dir;
    // The attachment is 20 MiB = 20971520 bytes, which arrives whole.
    vltest::WriteFile(dir.File("big.zip"), bytesOf(9, 20 * 1024 * 1024));
    int pumped = 0;
    // Counts the pump calls. The pump is reset after the block because this lambda refers to the
    // local pumped, which must not be called once the test ends.
    rtl::SetMessagePump([&] { ++pumped; });
    {
        TIdAntiFreeze af;
        // With OnlyWhenIdle false, pumping goes on while data goes out as well.
        af.SetOnlyWhenIdle(false);
        // Only one TIdAntiFreeze may exist at a time; creating a second one throws EIdException.
        EXPECT_THROW(TIdAntiFreeze second, EIdException);
        TIdMessage msg;
        addressWithAttachment(msg, dir.File("big.zip"));
        TIdSMTP smtp;
        smtp.SetHost("127.0.0.1");
        smtp.Connect();
        smtp.Send(msg);
        smtp.Disconnect();
    }
    rtl::SetMessagePump({});
    EXPECT_GT(pumped, 0);
    ASSERT_TRUE(server.WaitForMessages(1, 5000));
    EXPECT_EQ(server.Messages().at(0).parsed.attachments.at(0).size, 20 * 1024 * 1024);
}

// With OnlyWhenIdle the toolkit is pumped while the client waits for the server's reply, but not
// while a message's data goes out, even when the server stops taking it for a while; without it,
// also then. The scripted server stalls mid-data and delays its final reply, and the pump calls
// are counted in those two phases.
struct IdlePhaseCase {
    bool onlyWhenIdle;
    bool pumpsWhileDataFlows;
};

class AntiFreezePhases : public ::testing::TestWithParam<IdlePhaseCase> {};

TEST_P(AntiFreezePhases, PumpsWhileWaitingForTheReplyAndWhileDataFlowsOnlyWhenAsked) {
    VLTEST_PRIVATE_NETWORK();
    using nettest::Clock;
    using namespace std::chrono_literals;
    constexpr std::size_t kFile = 20 * 1024 * 1024;
    vltest::TempDir dir;
    vltest::WriteFile(dir.File("big.zip"), bytesOf(5, kFile));

    std::vector<std::string> commands;
    std::size_t received = 0;
    Clock::time_point stallStart{}, stallEnd{}, dataEnd{}, replied{};
    // The scripted server greets, records and answers EHLO, MAIL, RCPT and DATA in turn, then
    // reads the data. It waits 400 ms before the final 250, then answers QUIT.
    nettest::ScriptedPeer peer(
        [&](nettest::PeerConnection& c) {
            c.Send("220 scripted ESMTP\r\n");
            for (const char* reply : {"250 hello", "250 sender ok", "250 recipient ok", "354 go ahead"}) {
                commands.push_back(c.ReadLine());
                c.Send(std::string(reply) + "\r\n");
            }
            // Once 4 MiB have arrived, the server stops reading for one second, the first time
            // only, with a zero time point meaning "not yet". The client's writes back up while
            // data is still in flight.
            received = c.ReadData([&](std::size_t total) {
                if (total >= 4 * 1024 * 1024 && stallStart == Clock::time_point{}) {
                    stallStart = Clock::now();
                    std::this_thread::sleep_for(1000ms);
                    stallEnd = Clock::now();
                }
            });
            // The span from dataEnd to replied is the phase in which the client has sent
            // everything and is waiting for the reply.
            dataEnd = Clock::now();
            std::this_thread::sleep_for(400ms);
            replied = Clock::now();
            c.Send("250 queued\r\n");
            commands.push_back(c.ReadLine());
            c.Send("221 bye\r\n");
        },
        64 * 1024);

    std::vector<Clock::time_point> pumps;
    Clock::time_point workBegin{};
    std::int64_t dataSize = 0;
    // Each pump call records its time, so the calls can be counted per phase afterwards.
    rtl::SetMessagePump([&] { pumps.push_back(Clock::now()); });
    {
        TIdAntiFreeze af;
        af.SetOnlyWhenIdle(GetParam().onlyWhenIdle);
        TIdMessage msg;
        addressWithAttachment(msg, dir.File("big.zip"));
        TIdSMTP smtp;
        smtp.SetHost("127.0.0.1");
        smtp.SetPort(peer.Port());
        smtp.SetHeloName("stacja");
        // The work begin's size is the byte count of the data the client will send, compared below
        // with what the server received.
        smtp.OnWorkBegin = [&](void*, TWorkMode, std::int64_t size) {
            workBegin = Clock::now();
            dataSize = size;
        };
        smtp.Connect();
        smtp.Send(msg);
        smtp.Disconnect();
    }
    rtl::SetMessagePump({});
    // Called only after the client is done and the pump is reset, and before the checks read what
    // the script recorded.
    peer.Finish();

    EXPECT_EQ(commands, (std::vector<std::string>{"EHLO stacja", "MAIL FROM:<b@example.com>",
                                                  "RCPT TO:<a@example.com>", "DATA", "QUIT"}));
    // Base64 never starts a line with a dot: the data is the announced size and the end mark.
    EXPECT_EQ(received, static_cast<std::size_t>(dataSize) + 3);
    // For 20 MiB, 20971520/3*4 = 27962024, a lower bound for its base64 form; headers and line
    // breaks make the data larger.
    EXPECT_GT(dataSize, static_cast<std::int64_t>(kFile / 3 * 4));
    ASSERT_NE(stallStart, Clock::time_point{});
    auto pumpsIn = [&](Clock::time_point from, Clock::time_point to) {
        return std::count_if(pumps.begin(), pumps.end(), [&](auto t) { return t >= from && t <= to; });
    };
    // From the start of sending to the end of the stall: data was flowing, or blocked mid-send.
    const auto flowing = pumpsIn(workBegin, stallEnd);
    // The 400 ms in which the server holds back its final reply.
    const auto waiting = pumpsIn(dataEnd, replied);
    if (GetParam().pumpsWhileDataFlows)
        EXPECT_GE(flowing, 5);
    else
        EXPECT_EQ(flowing, 0);
    // Both modes must pump while waiting for a reply: at least 5 calls within those 400 ms.
    EXPECT_GE(waiting, 5);
}

INSTANTIATE_TEST_SUITE_P(Modes, AntiFreezePhases,
                         ::testing::Values(IdlePhaseCase{true, false}, IdlePhaseCase{false, true}),
                         [](const auto& info) {
                             // Names each instance after its mode.
                             return info.param.onlyWhenIdle ? "OnlyWhenIdle" : "Always";
                         });

// The name lookup waits in slices as every other wait does, pumping window messages: against a
// name server on loopback that swallows every question the client keeps pumping until the
// resolver gives up, and the connection fails as a name that cannot be resolved. The mail
// clients share the connection layer with FTP, so SMTP stands for all three. It runs in a child
// process, as replacing the resolver's settings needs a mount namespace of its own, which only a
// process of one thread can enter.
TEST(SmtpTest, SlowNameLookupKeepsTheWindowsPumped) {
    VLTEST_PRIVATE_NETWORK();
    vltest::TempDir dir;
    // Points the child's resolver at loopback, waiting 1 second per try for 2 tries, so the lookup
    // gives up after a few seconds.
    const std::string resolvConf =
        dir.Write("resolv.conf", "nameserver 127.0.0.1\noptions timeout:1 attempts:2\n");
    // This socket is bound to port 53 and never read, so it takes the questions without answering.
    // A query to a closed port would instead be refused at once, not time out.
    const int silent = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(53);
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);

    // The child does the lookup; the parent only waits for its exit status.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The child's result leaves as its exit code through _exit, which skips the exit handlers
        // it inherited from the parent.
        const int code = [&] {
            // Unshares the mount namespace and makes / recursively private, so the bind mount over
            // /etc/resolv.conf stays out of the parent's namespace. Any failure here gives 10.
            if (::unshare(CLONE_NEWNS) != 0 ||
                ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount(resolvConf.c_str(), "/etc/resolv.conf", nullptr, MS_BIND, nullptr) != 0)
                return 10;
            int pumped = 0;
            rtl::SetMessagePump([&] { ++pumped; });
            TIdAntiFreeze af;
            TIdSMTP smtp;
            smtp.SetHost("mail.slow.example");
            try {
                smtp.Connect();
                return 1;
            } catch (const EIdSocketError& e) {
                if (e.LastError() != 11001)
                    return 2;
            }
            // Success needs the lookup to fail with 11001 and at least 5 pump calls while it
            // waited.
            return pumped >= 5 ? 0 : 3;
        }();
        ::_exit(code);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ::close(silent);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: connected, 2: another error than 11001, 3: not pumped while "
                                         "looking up, 10: no mount namespace";
}
