/*
 * FTP client session built on TIdTCPClient's control channel. Connect resolves the host or proxy,
 * connects, reads the greeting and logs in. Every later request runs inside operation, which
 * refuses nesting through Busy, needs a logged-in session, logs in again once when the server had
 * dropped an idle session, and turns socket and protocol failures into the session's end. Each
 * reply line is reported through OnStatus, and a refused reply goes to OnFailure, whose handler
 * may swallow it. Disconnect and Abort called during an operation only set flags that the socket
 * waits and closeIfAsked act on.
 */
#include <net/NMFTP.h>

#include <net/IdException.h>

#include <runtime/SysUtils.h>
#include <windows/FileReplace.h>
#include <windows/WinSock.h>
#include <windows/Windows.h>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace net {

std::string_view TransTypeName(int transType) {
    // Indexed by the TTransType value; the static_assert keeps the table one entry per value up to
    // ttDoCommand.
    static constexpr std::string_view kNames[] = {"ChangeDir", "MakeDir", "Delete",        "RemoveDir",
                                                  "List",      "Rename",  "UploadRestore", "DownloadRestore",
                                                  "Download",  "Upload",  "UploadAppend",  "ReInit",
                                                  "Allocate",  "NList",   "DoCommand"};
    static_assert(std::size(kNames) == ttDoCommand + 1);
    // Any value outside the table yields an empty view instead of reading past it.
    return transType >= 0 && transType <= ttDoCommand ? kNames[transType] : std::string_view();
}

namespace {

// "PORT h1,h2,h3,h4,p1,p2" for IPv4, "EPRT |2|address|port|" otherwise.
std::string portCommand(const TcpListener& listener) {
    // The port is split into high and low bytes: port 50000 gives 50000 >> 8 = 195 and 50000 &
    // 0xff = 80, so "PORT 10,0,0,2,195,80" for address 10.0.0.2.
    const int port = listener.Port();
    if (!listener.IPv6()) {
        std::string address = listener.Address();
        std::replace(address.begin(), address.end(), '.', ',');
        return "PORT " + address + "," + rtl::IntToStr(port >> 8) + "," + rtl::IntToStr(port & 0xff);
    }
    const std::string& address = listener.Address();
    // A zone suffix is cut off, e.g. "fe80::1%eth0" is sent as "fe80::1".
    return "EPRT |2|" + address.substr(0, address.find('%')) + "|" + rtl::IntToStr(port) + "|";
}

// ---- Local file ------------------------------------------------------------------------------

// The download's file: written beside the target and put in its place only when complete, so
// that a broken transfer leaves the older copy as it was (the Windows layer's replacement file:
// the older copy's mode kept, a link at the target written through).
class PartFile {
  public:
    explicit PartFile(std::string local) : m_local(std::move(local)) {
        // A path the Windows layer cannot map comes back empty and is reported as path not found.
        const std::string target = win::HostPath(m_local);
        if (target.empty())
            fail(win::ERROR_PATH_NOT_FOUND);
        if (auto error = m_file.Open(target))
            fail(error);
    }

    void Write(std::string_view data) {
        if (auto error = m_file.Write(data))
            fail(error);
    }

    // Gives the file the target's name, replacing an older file.
    void Publish() {
        if (auto error = m_file.Commit())
            fail(error);
    }

  private:
    // Opening, writing and committing all report as "Cannot create file", with the system's
    // message and its code carried in the EInOutError.
    [[noreturn]] void fail(win::DWORD code) const {
        throw rtl::EInOutError(
            rtl::Format("Cannot create file \"%s\". %s", {m_local, win::SysErrorMessage(code)}),
            static_cast<int>(code));
    }

    std::string m_local;
    win::ReplacementFile m_file;
};

} // namespace

// ---- Operation frame -------------------------------------------------------------------------

// Marks an operation running; a second one started from inside it is refused.
class TNMFTP::Busy {
  public:
    // The constructor clears m_abort, so an Abort left over from an earlier operation cannot stop
    // this one; the destructor clears m_busy and m_firstCommand on every exit, thrown or not.
    explicit Busy(TNMFTP& ftp) : m_ftp(ftp) {
        if (ftp.m_busy)
            throw EIdException("FTP operation already in progress.");
        ftp.m_busy = true;
        ftp.m_abort = false;
    }
    ~Busy() {
        m_ftp.m_busy = false;
        m_ftp.m_firstCommand = false;
    }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

  private:
    TNMFTP& m_ftp;
};

TNMFTP::TNMFTP() : TIdTCPClient(21) {}

TNMFTP::~TNMFTP() = default;

void TNMFTP::status(int level, const std::string& text) {
    // A message passes only when its level is at most m_reportLevel, and never while m_quiet is
    // set during a silent new login.
    if (level <= m_reportLevel && OnStatus && !m_quiet)
        OnStatus(this, text);
}

void TNMFTP::sendCommand(std::string_view command, std::string_view shown) {
    // CR, LF and NUL are refused before anything is sent, so one call can never put two commands
    // on the wire.
    if (command.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos)
        throw EIdException("FTP command contains a line break.");
    status(16, std::string(shown.empty() ? command : shown));
    m_channel.SendLine(command);
}

NumberedReply TNMFTP::readReply() {
    NumberedReply reply = m_channel.ReadReply(NumberedReplyReader::Ftp);
    for (const auto& line : reply.lines)
        status(16, line);
    return reply;
}

NumberedReply TNMFTP::command(std::string_view command) {
    sendCommand(command);
    NumberedReply reply = readReply();
    // A 421 is turned into EIdConnClosedGracefully only while m_firstCommand holds, so operation
    // can log in again; any other reply clears the flag, and later 421s stay ordinary refusals.
    if (reply.code == 421 && m_firstCommand)
        throw EIdConnClosedGracefully(); // the server ended the session before this command
    m_firstCommand = false;
    return reply;
}

void TNMFTP::refused(TTransType op, const NumberedReply& reply) {
    // Replies 500 to 502 also raise OnUnSupportedFunction before OnFailure. Without a handler that
    // sets handled the reply is thrown; a handled 421 still closes the session.
    if (reply.code >= 500 && reply.code <= 502)
        fire(OnUnSupportedFunction, op);
    bool handled = false;
    fire(OnFailure, handled, op);
    if (!handled)
        throw EIdProtocolReplyError(reply.code, reply.Text());
    if (reply.code == 421)
        closed();
}

void TNMFTP::disconnected() {
    // Only a logged-in session announces its end; the flag is cleared first, so a second call
    // stays silent.
    if (!m_loggedIn)
        return;
    m_loggedIn = false;
    status(1, "Disconnected");
    fire(OnDisconnect);
}

void TNMFTP::quit() {
    sendCommand("QUIT");
    readReply();
}

void TNMFTP::sessionLost(int winsockError) {
    // OnError receives the Winsock code and its text before the socket closes; the method never
    // returns normally.
    fire(OnError, static_cast<std::uint16_t>(winsockError), EIdSocketError::StackText(winsockError));
    closed();
    throw EIdSocketError(winsockError);
}

void TNMFTP::closeIfAsked() {
    // Carries out a Disconnect that was asked for while an operation ran.
    if (!m_closeAfter)
        return;
    m_closeAfter = false;
    quitAndClose();
}

void TNMFTP::checkAlive() {
    // Replies waiting before a command was sent are unsolicited. A 421 among them ends the
    // session. Once kMaxStrayReplies replies have been read, the last is thrown with code 0, which
    // operation treats as a broken session.
    for (int stray = 1; m_channel.Socket().HasPendingInput(); ++stray) {
        const NumberedReply reply = readReply();
        if (reply.code == 421)
            throw EIdConnClosedGracefully();
        if (stray >= kMaxStrayReplies)
            throw EIdProtocolReplyError(0, reply.Text());
    }
}

bool TNMFTP::logInAgain() {
    // Quiet and logged out, so neither status lines nor disconnected announce anything during the
    // attempt.
    m_quiet = true;
    m_loggedIn = false; // nothing of the attempt is announced
    m_firstCommand = false;
    bool done = false;
    try {
        m_channel.Socket().Close();
        logIn(LookUpHost(m_proxy.empty() ? Host() : m_proxy, limit()));
        done = !m_image || command("TYPE I").code / 100 == 2;
    } catch (const EIdException&) {
        // Reported as the session's end by the caller.
    }
    // A failed attempt leaves no half-open socket behind.
    if (!done)
        m_channel.Socket().Close();
    m_quiet = false;
    // Restored even on failure, so that the closed() which follows the caller's rethrow announces
    // the end exactly once.
    m_loggedIn = true;
    return done;
}

template <class Body> void TNMFTP::operation(Body body) {
    // Busy comes before the login check, so a nested call is refused even when logged out.
    Busy busy(*this);
    if (!m_loggedIn)
        throw EIdSocketError(win::WSAENOTCONN);
    try {
        try {
            // A session the server ended while it was idle (its 421 or its closing found before
            // the first command, or as the first command's answer) is logged in again once.
            for (bool again = false;; again = true) {
                // Only the first pass marks the first command, so a second drop after the new
                // login is not retried.
                m_firstCommand = !again;
                try {
                    checkAlive();
                    body();
                    break;
                } catch (const EIdConnClosedGracefully&) {
                    // m_firstCommand is still true only when the drop came from checkAlive or as
                    // the first command's answer; once command has read any other reply, nothing
                    // is retried.
                    if (!m_firstCommand || !logInAgain())
                        throw;
                } catch (const EIdSocketError& e) {
                    // A reset is retried only as the first command's failure; any other socket
                    // error, or a reset later on, ends the session below.
                    if (!m_firstCommand || e.LastError() != win::WSAECONNRESET || !logInAgain())
                        throw;
                }
            }
        } catch (const EIdReadTimeout&) {
            // A read time-out ends the session, reported with WSAETIMEDOUT.
            sessionLost(win::WSAETIMEDOUT);
        } catch (const EIdSocketError& e) {
            sessionLost(e.LastError());
        } catch (const EIdProtocolReplyError& e) {
            // Code 0 (too many stray replies) and 421 close the session; any other refusal leaves
            // it open for the next command.
            if (e.ReplyErrorCode() == 0 || e.ReplyErrorCode() == 421)
                closed();
            throw;
        } catch (const EIdConnClosedGracefully&) {
            closed();
            throw;
        } catch (const EIdMaxLineLengthExceeded&) {
            closed();
            throw;
        }
    } catch (...) {
        // A deferred Disconnect still runs when the operation fails, before the exception goes on.
        closeIfAsked();
        throw;
    }
    closeIfAsked();
}

// ---- Connect ---------------------------------------------------------------------------------

std::vector<std::string> TNMFTP::resolve() {
    // Looks the name up again only when an OnInvalidHost handler changed Host or the proxy name.
    for (;;) {
        const std::string name = m_proxy.empty() ? Host() : m_proxy;
        status(1, "Resolving " + name);
        try {
            auto addresses = LookUpHost(name, limit());
            fire(OnHostResolved);
            return addresses;
        } catch (const EIdSocketError&) {
            bool handled = false;
            fire(OnInvalidHost, handled);
            // Only a corrected name is worth another lookup; the same one would fail again.
            if (!handled || (m_proxy.empty() ? Host() : m_proxy) == name)
                throw;
        }
    }
}

void TNMFTP::logIn(const std::vector<std::string>& addresses) {
    // With a proxy set, both the connection's host and its port come from the proxy.
    const int port = m_proxy.empty() ? Port() : m_proxyPort;
    // A time-out of zero or below means no read time-out.
    SetReadTimeout(m_timeOut > 0 ? m_timeOut : 0);
    try {
        openConnection(addresses, port, limit(), [&](const std::string& address) {
            status(1, "Connecting to " + address + " port " + rtl::IntToStr(port));
        });
        greetingAndLogin();
    } catch (const EIdReadTimeout&) {
        // A time-out while waiting for the greeting or the login replies is reported as a socket
        // time-out.
        throw EIdSocketError(win::WSAETIMEDOUT);
    }
}

void TNMFTP::greetingAndLogin() {
    NumberedReply reply = readReply();
    // A 120 greeting is followed by another one, so it is read once more.
    if (reply.code == 120) // "ready in n minutes": the real greeting follows
        reply = readReply();
    if (reply.code != 220)
        throw EIdProtocolReplyError(reply.code, reply.Text());
    reply = command("USER " + loginName());
    // Only a 331 reply to USER asks for a password; the status line shows it masked.
    if (reply.code == 331) {
        sendCommand("PASS " + Password(), "PASS ****");
        reply = readReply();
    }
    // 230 and 202 are the accepted outcomes; any other reply quits the session before throwing.
    if (reply.code != 230 && reply.code != 202) {
        quitAndClose();
        throw EIdProtocolReplyError(reply.code, reply.Text());
    }
}

void TNMFTP::Connect() {
    // An already logged-in session is left as it is.
    if (m_loggedIn)
        return;
    Busy busy(*this);
    m_channel.Socket().Close();
    // A Disconnect asked for while a reply is awaited ends that wait at once.
    m_channel.Socket().SetAbortFlag(&m_closeAfter);
    const std::vector<std::string> addresses = resolve();
    try {
        logIn(addresses);
    } catch (const EIdException&) {
        m_channel.Socket().Close();
        // An attempt its caller broke off is no failure to report.
        const bool asked = m_closeAfter;
        m_closeAfter = false;
        if (!asked)
            fire(OnConnectionFailed);
        throw;
    }
    // A fresh login has sent no TYPE command yet, so image mode is not assumed.
    m_image = false;
    status(1, "Logged in as " + loginName());
    m_loggedIn = true;
    fire(OnConnect);
    closeIfAsked();
}

// ---- Commands --------------------------------------------------------------------------------

void TNMFTP::Mode(TTransferMode mode) {
    // m_image changes only after a 2xx reply, through the accepted callback.
    const bool image = mode == tmImage;
    operation([&] { doCommand(image ? "TYPE I" : "TYPE A", [&] { m_image = image; }); });
}

void TNMFTP::DoCommand(std::string_view command) {
    operation([&] { doCommand(command, [] {}); });
}

template <class Accepted> void TNMFTP::doCommand(std::string_view command, Accepted accepted) {
    const NumberedReply reply = this->command(command);
    // Any refusal, from Mode as from DoCommand, is reported as ttDoCommand.
    if (reply.code / 100 != 2) {
        refused(ttDoCommand, reply);
        return;
    }
    accepted();
    fire(OnSuccess, ttDoCommand);
}

void TNMFTP::Disconnect() {
    // While busy, only the flags are set: the running operation's waits see them, and closeIfAsked
    // ends the session once the operation finishes.
    if (m_busy) {
        m_abort = true;
        m_closeAfter = true;
        return;
    }
    // Without a login there is nothing to quit; only the socket is closed and no event fires.
    if (!m_loggedIn) {
        m_channel.Socket().Close();
        return;
    }
    Busy busy(*this);
    quitAndClose();
}

void TNMFTP::Abort() {
    if (m_busy)
        m_abort = true;
}

void TNMFTP::PollIdle() {
    // Does nothing during an operation or without a login. Any failure found while checking closes
    // the session instead of throwing.
    if (m_busy || !m_loggedIn)
        return;
    Busy busy(*this);
    try {
        checkAlive();
    } catch (const EIdException&) {
        closed();
    }
}

// ---- Download --------------------------------------------------------------------------------

void TNMFTP::Download(std::string_view remote, std::string_view local) {
    const std::string r(remote), l(local);
    operation([&] {
        // A wait broken by Abort or Disconnect reaches the caller as a plain "Transfer aborted."
        // error.
        try {
            download(r, l);
        } catch (const EIdAborted&) {
            throw EIdException("Transfer aborted.");
        }
    });
}

void TNMFTP::download(const std::string& remote, const std::string& local) {
    m_bytesRecvd = m_bytesTotal = 0;
    // Opened before any command, so a local failure stops the download before the server is asked
    // for anything.
    PartFile file(local); // nothing under the target's name yet
    // The listener is opened on the control connection's local address, with a port chosen by the
    // system.
    TcpListener listener(m_channel.Socket());
    NumberedReply reply = command(portCommand(listener));
    if (reply.code / 100 != 2) {
        refused(ttDownload, reply);
        return;
    }
    reply = command("RETR " + remote);
    // Only the 150 and 125 preliminary replies start a transfer; any other reply is a refusal.
    if (reply.code != 150 && reply.code != 125) {
        refused(ttDownload, reply);
        return;
    }
    // The size is read from the reply's "(n bytes)" text; 0 when the server gave none.
    m_bytesTotal = ParseFtpTransferSize(reply.Text());
    status(4, "Receiving " + remote + ", " + rtl::IntToStr(m_bytesTotal) + " bytes");

    TcpClient data;
    // A Disconnect ends the wait for the data connection; an Abort or a Disconnect the wait
    // for its data.
    data.SetAbortFlag(&m_closeAfter);
    // The wait for the server to connect is bounded by the same limit as the login.
    listener.Accept(data, limit());
    // From here the read loop watches m_abort, so an Abort stops the data wait as well as a
    // Disconnect does.
    data.SetAbortFlag(&m_abort);
    data.SetReadTimeout(ReadTimeout());
    fire(OnTransactionStart);
    // Closing the data connection from this side is what ends a transfer cut short here.
    const auto stop = [&] {
        data.Close();
        fire(OnTransactionStop);
    };
    try {
        TcpClient::DataFlow flowing(data);
        while (!m_abort) {
            std::string_view block;
            try {
                block = data.ReadSome();
            } catch (const EIdAborted&) {
                break; // an Abort or Disconnect pumped while the data were awaited
            }
            // An empty block means the server closed the data connection, which marks the file's
            // end.
            if (block.empty())
                break;
            file.Write(block);
            m_bytesRecvd += static_cast<std::int64_t>(block.size());
            fire(OnPacketRecvd);
        }
    } catch (const EIdSocketError&) {
        stop();
        throw; // the session goes with the connection
    } catch (const EIdReadTimeout&) {
        stop();
        throw;
    } catch (...) {
        // A local file or a handler failed: the server still owes the transfer's reply.
        stop();
        readReply();
        throw;
    }
    stop();
    reply = readReply();
    // The transfer's reply is read first so the control channel stays in step, then the abort is
    // reported.
    if (m_abort)
        throw EIdException("Transfer aborted.");
    if (reply.code / 100 != 2) {
        refused(ttDownload, reply);
        return;
    }
    // Checked only in image mode, where counts must match byte for byte; e.g. 900 of 1000 throws,
    // and the older file stays in place.
    if (m_image && m_bytesTotal > 0 && m_bytesRecvd < m_bytesTotal)
        throw EIdException(
            rtl::Format("Transfer incomplete: %d of %d bytes received.", {m_bytesRecvd, m_bytesTotal}));
    // Only a complete transfer replaces the target.
    file.Publish();
    status(4, "Received " + rtl::IntToStr(m_bytesRecvd) + " bytes");
    fire(OnSuccess, ttDownload);
}

} // namespace net
