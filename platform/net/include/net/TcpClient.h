#pragma once

// The socket layer under SMTP, POP3 and FTP: name lookup, one TCP client connection and a
// listening socket for connections a server opens back, with the platform's socket error
// numbers. Every wait (lookup, connect, read, write, accept) runs in short slices (WaitLimit)
// and lets TIdAntiFreeze pump window messages between them. Failures raise EIdSocketError
// (WinSock number mapped from errno / the resolver), or the EIdException kinds of IdException.h.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace net {

enum TIdMaxLineAction { maException, maSplit };

// The WinSock number for a POSIX errno value (10054 for EPIPE, 10061 for ECONNREFUSED, ...).
int WinsockErrorFromErrno(int err);
// The WinSock number for a getaddrinfo() result: 11001 for EAI_NONAME and EAI_AGAIN alike
// (a name that does not exist and a resolver that cannot be reached look the same to callers).
int WinsockErrorFromGai(int gaiError, int savedErrno);

// The limit of one wait, cut into slices of TIdAntiFreeze::SliceMs() between which window
// messages are pumped.
class WaitLimit {
  public:
    // timeoutMs < 0: no limit.
    explicit WaitLimit(int timeoutMs);
    // The next slice in milliseconds, cut to what is left of the limit (rounded up, so that a
    // limit never ends before its time); 0 once the limit has passed.
    int NextSlice() const;

  private:
    bool m_limited;
    std::chrono::steady_clock::time_point m_deadline;
};

// The numeric addresses of `host` (a name or a numeric address) in the resolver's order, each
// once. The resolver works in the background while this waits in slices, pumping window
// messages, so that a slow lookup does not freeze the windows. timeoutMs < 0: no limit.
// Raises EIdSocketError: 11001 for a name that cannot be resolved (or has no address), 10060
// when the limit ran out.
std::vector<std::string> LookUpHost(const std::string& host, int timeoutMs);

class TcpClient {
  public:
    TcpClient() = default;
    ~TcpClient(); // closes without a word to the peer
    TcpClient(const TcpClient&) = delete;
    TcpClient& operator=(const TcpClient&) = delete;

    // Looks `host` up (LookUpHost) and connects to the first address that accepts. timeoutMs
    // < 0: no limit, else it limits the lookup and the connection each (10060 when it runs
    // out). Raises EIdSocketError (10022 for a port outside 1..65535).
    void Connect(const std::string& host, int port, int timeoutMs = -1);
    // Connects to the first of `addresses` (numeric) that accepts, calling `attempting` with
    // each address before trying it; a time-out ends the search. Raises EIdSocketError with
    // the last address's error.
    void Connect(const std::vector<std::string>& addresses, int port, int timeoutMs,
                 const std::function<void(const std::string& address)>& attempting = {});
    // Closes the socket at once; reading what was buffered is no longer possible.
    void Close();
    // True from a successful Connect until Close() or until the peer was seen closing.
    bool Connected() const { return m_fd >= 0; }
    // Takes over a connected non-blocking socket (one that a listening socket accepted).
    void Adopt(int fd);
    // The socket, for address queries; -1 when closed.
    int Handle() const { return m_fd; }
    // True when a read would not wait: bytes are buffered or have arrived, or the peer closed.
    bool HasPendingInput() const;

    // Milliseconds a read may wait for the server; 0 means no limit (EIdReadTimeout otherwise).
    int ReadTimeout() const { return m_readTimeout; }
    void SetReadTimeout(int ms) { m_readTimeout = ms; }

    // Milliseconds a read or write may wait without the peer giving or taking a byte before
    // the call fails with EIdSocketError 10060 (time-out), whatever ReadTimeout says: a server
    // that accepts and then falls silent must not hold the program for ever. 0: no limit.
    int SilenceTimeout() const { return m_silenceTimeout; }
    void SetSilenceTimeout(int ms) { m_silenceTimeout = ms; }
    static constexpr int kDefaultSilenceTimeout = 120000;

    // A flag that a message pumped during a wait may set: once it is true, a wait that finds
    // nothing to read or write ends with EIdAborted instead of waiting on. nullptr: none.
    void SetAbortFlag(const bool* flag) { m_abortFlag = flag; }
    bool AbortRequested() const { return m_abortFlag && *m_abortFlag; }

    // Sends every byte (waiting in slices). Raises EIdSocketError (10054 reset, 10057 closed).
    void Write(std::string_view data);
    void WriteLine(std::string_view line); // line + CR LF

    // Reads one line without its line break (CR LF or a bare LF), as a view into the receive
    // buffer that stays valid until the next read (no copy per line of a message's data). A line
    // longer than maxLength raises EIdMaxLineLengthExceeded (maException) or is returned in
    // pieces of maxLength (maSplit). The peer closing before the line ends raises
    // EIdConnClosedGracefully.
    std::string_view ReadLine(std::size_t maxLength, TIdMaxLineAction action);

    // Reads what arrives next (at least one byte) as a view valid until the next read; empty
    // when the peer closed. Waits within ReadTimeout like ReadLine.
    std::string_view ReadSome();

    // Marks the span in which the connection carries a message's data (SMTP DATA going out,
    // POP3 RETR coming in): waits inside it count as data flowing for TIdAntiFreeze, so with
    // OnlyWhenIdle a server slow to take or give the data does not make the client pump.
    class DataFlow {
      public:
        explicit DataFlow(TcpClient& c) : m_client(c) { m_client.m_dataFlowing = true; }
        ~DataFlow() { m_client.m_dataFlowing = false; }
        DataFlow(const DataFlow&) = delete;
        DataFlow& operator=(const DataFlow&) = delete;

      private:
        TcpClient& m_client;
    };

    // The peer's numeric address; "" when closed.
    std::string PeerAddress() const;

  private:
    // Waits until the socket is readable/writable; pumps messages between slices.
    void waitFor(short events, bool forRead);
    // Fills the buffer with at least one more byte; false when the peer closed.
    bool fill();

    int m_fd = -1;
    int m_readTimeout = 0;
    int m_silenceTimeout = kDefaultSilenceTimeout;
    bool m_dataFlowing = false;
    const bool* m_abortFlag = nullptr;
    std::string m_buf = std::string(65536, '\0');
    std::size_t m_begin = 0, m_end = 0;
};

// A listening socket beside a connected client, for a server that opens a connection back to
// it (FTP's active mode): on the client's local address, on a port the system chooses, taking
// connections only from the client's peer host.
class TcpListener {
  public:
    // Raises EIdSocketError when no socket can listen there.
    explicit TcpListener(const TcpClient& beside);
    ~TcpListener();
    TcpListener(const TcpListener&) = delete;
    TcpListener& operator=(const TcpListener&) = delete;

    // The address (numeric) and port it listens on; IPv6() for an IPv6 address.
    const std::string& Address() const { return m_address; }
    int Port() const { return m_port; }
    bool IPv6() const { return m_ipv6; }

    // Waits within timeoutMs (< 0: no limit) for the peer host's connection and hands it to
    // `client`; a connection from any other host is turned away. Raises EIdSocketError (10060
    // when none came in time), or EIdAborted once the client's abort flag is set.
    void Accept(TcpClient& client, int timeoutMs);

  private:
    int m_fd = -1;
    std::string m_address, m_peer;
    int m_port = 0;
    bool m_ipv6 = false;
};

} // namespace net
