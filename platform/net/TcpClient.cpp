/*
 * Non-blocking POSIX TCP layer that reports failures as Winsock codes. LookUpHost resolves names
 * in the background with getaddrinfo_a, and Connect tries the addresses in order. Both wait in
 * short slices under a WaitLimit and pump messages through TIdAntiFreeze between slices. TcpClient
 * owns a descriptor and a read buffer holding unread bytes between m_begin and m_end. ReadLine and
 * ReadSome consume that buffer, and fill and Write block in waitFor, which applies the read and
 * silence time-outs and the abort flag. TcpListener accepts one data connection from the control
 * connection's peer.
 */
#include <net/TcpClient.h>

#include <net/IdAntiFreeze.h>
#include <net/IdException.h>

#include <windows/WinSock.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace net {

// errno values are mapped to the matching Winsock code; anything unlisted becomes WSAEINVAL.
int WinsockErrorFromErrno(int err) {
    switch (err) {
    case EINTR:
        return win::WSAEINTR;
    case EBADF:
        return win::WSAEBADF;
    case EACCES:
    case EPERM:
        return win::WSAEACCES;
    case EFAULT:
        return win::WSAEFAULT;
    case EINVAL:
        return win::WSAEINVAL;
    case EMFILE:
    case ENFILE:
        return win::WSAEMFILE;
    case EWOULDBLOCK:
        return win::WSAEWOULDBLOCK;
    case EINPROGRESS:
        return win::WSAEINPROGRESS;
    case EALREADY:
        return win::WSAEALREADY;
    case ENOTSOCK:
        return win::WSAENOTSOCK;
    case EDESTADDRREQ:
        return win::WSAEDESTADDRREQ;
    case EMSGSIZE:
        return win::WSAEMSGSIZE;
    case EPROTOTYPE:
        return win::WSAEPROTOTYPE;
    case ENOPROTOOPT:
        return win::WSAENOPROTOOPT;
    case EPROTONOSUPPORT:
        return win::WSAEPROTONOSUPPORT;
    case ESOCKTNOSUPPORT:
        return win::WSAESOCKTNOSUPPORT;
    case EOPNOTSUPP:
        return win::WSAEOPNOTSUPP;
    case EPFNOSUPPORT:
        return win::WSAEPFNOSUPPORT;
    case EAFNOSUPPORT:
        return win::WSAEAFNOSUPPORT;
    case EADDRINUSE:
        return win::WSAEADDRINUSE;
    case EADDRNOTAVAIL:
        return win::WSAEADDRNOTAVAIL;
    case ENETDOWN:
        return win::WSAENETDOWN;
    case ENETUNREACH:
        return win::WSAENETUNREACH;
    case ENETRESET:
        return win::WSAENETRESET;
    case ECONNABORTED:
        return win::WSAECONNABORTED;
    case ECONNRESET:
    // EPIPE, from writing to a closed peer, is reported as a reset.
    case EPIPE:
        return win::WSAECONNRESET;
    case ENOBUFS:
    case ENOMEM:
        return win::WSAENOBUFS;
    case EISCONN:
        return win::WSAEISCONN;
    case ENOTCONN:
        return win::WSAENOTCONN;
    case ESHUTDOWN:
        return win::WSAESHUTDOWN;
    case ETIMEDOUT:
        return win::WSAETIMEDOUT;
    case ECONNREFUSED:
        return win::WSAECONNREFUSED;
    case EHOSTDOWN:
        return win::WSAEHOSTDOWN;
    case EHOSTUNREACH:
        return win::WSAEHOSTUNREACH;
    default:
        return win::WSAEINVAL;
    }
}

// Unknown names and temporary lookup failures alike become WSAHOST_NOT_FOUND.
int WinsockErrorFromGai(int gaiError, int savedErrno) {
    switch (gaiError) {
    case EAI_NONAME:
    case EAI_AGAIN:
#ifdef EAI_NODATA
    case EAI_NODATA:
#endif
#ifdef EAI_ADDRFAMILY
    case EAI_ADDRFAMILY:
#endif
        return win::WSAHOST_NOT_FOUND;
    case EAI_FAIL:
        return win::WSANO_RECOVERY;
    case EAI_MEMORY:
        return win::WSAENOBUFS;
    case EAI_FAMILY:
        return win::WSAEAFNOSUPPORT;
    case EAI_SYSTEM:
        // savedErrno must be captured right after the failing call; zero falls back to
        // WSANO_RECOVERY.
        return savedErrno ? WinsockErrorFromErrno(savedErrno) : win::WSANO_RECOVERY;
    default:
        return win::WSANO_RECOVERY;
    }
}

namespace {

using Clock = std::chrono::steady_clock;

// Pumps messages while data flows, at most once per slice, so a fast transfer is not slowed
// down by the toolkit.
void pumpWhileFlowing() {
    // The time of the last pump is shared by all sockets of the process.
    static Clock::time_point last{};
    const auto now = Clock::now();
    // If SliceMs is 50, a transfer whose writes finish every 10 ms pumps on about every fifth
    // write.
    if (now - last >= std::chrono::milliseconds(TIdAntiFreeze::SliceMs())) {
        last = now;
        TIdAntiFreeze::DoProcess(false);
    }
}

// ---- Name lookup -----------------------------------------------------------------------------

// One lookup in the background; it must outlive the resolver's work on it.
struct Lookup {
    // cb.ar_name points into name, so a Lookup is kept on the heap and never moved while the
    // resolver may use it.
    std::string name;
    addrinfo hints{};
    gaicb cb{};
};

// Lookups given up (time-out, or a failure while waiting) that the resolver still holds; freed
// at a later lookup once the resolver let go of them.
std::mutex g_abandonedMutex;
std::vector<std::unique_ptr<Lookup>> g_abandoned;

void abandon(std::unique_ptr<Lookup> lookup) {
    // EAI_CANCELED means the resolver dropped the request, so it is freed at once; otherwise it is
    // kept until reapLookups finds it finished.
    if (::gai_cancel(&lookup->cb) == EAI_CANCELED)
        return;
    std::lock_guard<std::mutex> lock(g_abandonedMutex);
    g_abandoned.push_back(std::move(lookup));
}

void reapLookups() {
    std::lock_guard<std::mutex> lock(g_abandonedMutex);
    for (auto it = g_abandoned.begin(); it != g_abandoned.end();) {
        // Entries still in progress stay; finished ones free their results and are removed.
        if (::gai_error(&(*it)->cb) == EAI_INPROGRESS) {
            ++it;
            continue;
        }
        if ((*it)->cb.ar_result)
            ::freeaddrinfo((*it)->cb.ar_result);
        it = g_abandoned.erase(it);
    }
}

// The numeric form of a socket address; "" when it has none.
std::string numericAddress(const sockaddr* a, socklen_t len) {
    char text[NI_MAXHOST];
    // NI_NUMERICHOST gives the address as text without a reverse lookup.
    if (::getnameinfo(a, len, text, sizeof text, nullptr, 0, NI_NUMERICHOST) != 0)
        return {};
    return text;
}

// Connects one socket to one numeric address within `limit`; 0 or an errno value.
int connectOne(const std::string& address, int port, const WaitLimit& limit, int& fdOut) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    // The address is already numeric, so this call performs no name lookup.
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    addrinfo* ai = nullptr;
    if (::getaddrinfo(address.c_str(), std::to_string(port).c_str(), &hints, &ai) != 0 || !ai)
        return EINVAL;
    std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> owned(ai, &::freeaddrinfo);
    // Non-blocking, so connect returns EINPROGRESS and completion is awaited by poll in slices.
    int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
    if (fd < 0)
        return errno;
    int err = 0;
    if (::connect(fd, ai->ai_addr, ai->ai_addrlen) != 0) {
        err = errno;
        if (err == EINPROGRESS) {
            err = 0;
            for (;;) {
                pollfd p{fd, POLLOUT, 0};
                // The limit is shared by every address, so later addresses get only the time that
                // is left.
                const int slice = limit.NextSlice();
                if (slice == 0) {
                    err = ETIMEDOUT;
                    break;
                }
                int n = ::poll(&p, 1, slice);
                if (n < 0 && errno != EINTR) {
                    err = errno;
                    break;
                }
                if (n > 0) {
                    // SO_ERROR gives the connect's result: 0 on success, else its errno value.
                    socklen_t len = sizeof err;
                    ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
                    break;
                }
                // Pumped only when a slice passed without the socket becoming writable.
                TIdAntiFreeze::DoProcess(true);
            }
        }
    }
    if (err != 0) {
        ::close(fd);
        return err;
    }
    // TCP_NODELAY sends short command lines at once instead of holding them back.
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    fdOut = fd;
    return 0;
}

bool sameHost(const sockaddr_storage& a, socklen_t len, const std::string& host) {
    // Hosts are compared by their numeric text.
    return numericAddress(reinterpret_cast<const sockaddr*>(&a), len) == host;
}

} // namespace

// A negative time-out means no limit; zero is a deadline already reached, so NextSlice returns 0
// at once.
WaitLimit::WaitLimit(int timeoutMs)
    : m_limited(timeoutMs >= 0),
      m_deadline(Clock::now() + std::chrono::milliseconds(m_limited ? timeoutMs : 0)) {}

int WaitLimit::NextSlice() const {
    int slice = TIdAntiFreeze::SliceMs();
    if (m_limited) {
        // Rounded up, so 0.3 ms left gives 1 rather than an early 0; with 30 ms left and a 50 ms
        // slice the slice becomes 30.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(m_deadline - Clock::now()).count();
        if (left <= 0)
            return 0;
        if (left < slice)
            slice = static_cast<int>(left);
    }
    return slice;
}

std::vector<std::string> LookUpHost(const std::string& host, int timeoutMs) {
    // Lookups abandoned earlier that have since finished are freed first.
    reapLookups();
    auto lookup = std::make_unique<Lookup>();
    lookup->name = host;
    lookup->hints.ai_family = AF_UNSPEC;
    lookup->hints.ai_socktype = SOCK_STREAM;
    lookup->cb.ar_name = lookup->name.c_str();
    lookup->cb.ar_request = &lookup->hints;
    gaicb* list[1] = {&lookup->cb};
    // Cleared so an EAI_SYSTEM result maps the errno of this call only.
    errno = 0;
    if (int rc = ::getaddrinfo_a(GAI_NOWAIT, list, 1, nullptr); rc != 0)
        throw EIdSocketError(WinsockErrorFromGai(rc, errno));
    const WaitLimit limit(timeoutMs);
    int rc;
    try {
        while ((rc = ::gai_error(&lookup->cb)) == EAI_INPROGRESS) {
            const int slice = limit.NextSlice();
            if (slice == 0)
                throw EIdSocketError(win::WSAETIMEDOUT);
            // Milliseconds split for timespec: 1250 gives 1 s and 250,000,000 ns.
            const timespec wait{slice / 1000, (slice % 1000) * 1000000L};
            ::gai_suspend(list, 1, &wait);
            TIdAntiFreeze::DoProcess(true);
        }
    } catch (...) {
        // On a time-out, or an exception from the pump, the resolver may still write into the
        // lookup, so it is handed to abandon instead of being freed.
        abandon(std::move(lookup));
        throw;
    }
    if (rc != 0)
        throw EIdSocketError(WinsockErrorFromGai(rc, errno));
    std::vector<std::string> addresses;
    for (const addrinfo* ai = lookup->cb.ar_result; ai; ai = ai->ai_next) {
        std::string text = numericAddress(ai->ai_addr, ai->ai_addrlen);
        // Duplicates are dropped while keeping the resolver's order; entries without a numeric
        // form are skipped.
        if (!text.empty() && std::find(addresses.begin(), addresses.end(), text) == addresses.end())
            addresses.push_back(std::move(text));
    }
    ::freeaddrinfo(lookup->cb.ar_result);
    if (addresses.empty())
        throw EIdSocketError(win::WSAHOST_NOT_FOUND);
    return addresses;
}

TcpClient::~TcpClient() {
    Close();
}

void TcpClient::Close() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    // Buffered unread input is discarded with the connection.
    m_begin = m_end = 0;
}

// Any connection held before is closed first.
void TcpClient::Adopt(int fd) {
    Close();
    m_fd = fd;
}

bool TcpClient::HasPendingInput() const {
    // Bytes already buffered count as pending without asking the socket.
    if (m_end > m_begin)
        return true;
    if (m_fd < 0)
        return false;
    pollfd p{m_fd, POLLIN, 0};
    // A zero-time poll; a hang-up or error also counts, so a closed connection reports pending
    // input.
    return ::poll(&p, 1, 0) > 0;
}

void TcpClient::Connect(const std::string& host, int port, int timeoutMs) {
    Close();
    // The port is checked before the lookup, so an invalid port costs no resolving.
    if (port < 1 || port > 65535)
        throw EIdSocketError(win::WSAEINVAL);
    // The lookup and the connect each get the full timeoutMs, so together they may take up to
    // twice as long.
    Connect(LookUpHost(host, timeoutMs), port, timeoutMs);
}

void TcpClient::Connect(const std::vector<std::string>& addresses, int port, int timeoutMs,
                        const std::function<void(const std::string& address)>& attempting) {
    Close();
    if (port < 1 || port > 65535)
        throw EIdSocketError(win::WSAEINVAL);
    const WaitLimit limit(timeoutMs);
    // With an empty list the error reported is a refused connection.
    int lastError = win::WSAECONNREFUSED;
    for (const auto& address : addresses) {
        if (attempting)
            attempting(address);
        // m_fd is written only by a successful attempt.
        const int err = connectOne(address, port, limit, m_fd);
        if (err == 0)
            return;
        lastError = WinsockErrorFromErrno(err);
        // A time-out stops the loop, since the shared limit then has no time left for the
        // remaining addresses.
        if (err == ETIMEDOUT)
            break;
    }
    throw EIdSocketError(lastError);
}

std::string TcpClient::PeerAddress() const {
    sockaddr_storage a{};
    socklen_t len = sizeof a;
    // An empty string when there is no socket or no peer.
    if (m_fd < 0 || ::getpeername(m_fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        return {};
    return numericAddress(reinterpret_cast<const sockaddr*>(&a), len);
}

void TcpClient::waitFor(short events, bool forRead) {
    // The read time-out applies only to reads; the silence time-out applies to reads and writes.
    const bool limited = forRead && m_readTimeout > 0;
    const bool silenceLimited = m_silenceTimeout > 0;
    const WaitLimit readLimit(limited ? m_readTimeout : -1);
    const WaitLimit silenceLimit(silenceLimited ? m_silenceTimeout : -1);
    // Only the sooner limit is watched: read 30 s and silence 60 s watch the read limit, silence
    // 20 s watches the silence limit; with neither set, slices never run out.
    const bool readTimeoutFirst = limited && (!silenceLimited || m_readTimeout <= m_silenceTimeout);
    for (;;) {
        pollfd p{m_fd, events, 0};
        const int slice = readTimeoutFirst ? readLimit.NextSlice() : silenceLimit.NextSlice();
        // A read time-out keeps the connection open.
        if (slice == 0 && readTimeoutFirst)
            throw EIdReadTimeout();
        if (slice == 0) {
            // A silence time-out closes the connection before it throws.
            Close();
            throw EIdSocketError(WinsockErrorFromErrno(ETIMEDOUT));
        }
        int n = ::poll(&p, 1, slice);
        if (n > 0)
            return;
        if (n < 0 && errno != EINTR) {
            int err = errno;
            Close();
            throw EIdSocketError(WinsockErrorFromErrno(err));
        }
        // After each empty slice, messages are pumped and the abort flag checked, so an Abort
        // handled by the pump ends the wait with EIdAborted.
        TIdAntiFreeze::DoProcess(!m_dataFlowing);
        if (AbortRequested())
            throw EIdAborted();
    }
}

void TcpClient::Write(std::string_view data) {
    while (!data.empty()) {
        if (m_fd < 0)
            throw EIdSocketError(win::WSAENOTCONN);
        // MSG_NOSIGNAL makes a closed peer yield EPIPE instead of raising SIGPIPE.
        ssize_t n = ::send(m_fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (n > 0) {
            data.remove_prefix(static_cast<std::size_t>(n));
            pumpWhileFlowing();
            continue;
        }
        // A full send buffer waits for the socket to become writable, then sends the rest.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            waitFor(POLLOUT, false);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // A send of zero bytes is treated as a broken pipe.
        int err = n < 0 ? errno : EPIPE;
        Close();
        throw EIdSocketError(WinsockErrorFromErrno(err));
    }
}

void TcpClient::WriteLine(std::string_view line) {
    // The line and its CRLF are joined so they go out through one Write.
    std::string s;
    s.reserve(line.size() + 2);
    s.append(line);
    s.append("\r\n");
    Write(s);
}

bool TcpClient::fill() {
    if (m_fd < 0)
        throw EIdSocketError(win::WSAENOTCONN);
    // An empty buffer restarts at its beginning.
    if (m_begin == m_end)
        m_begin = m_end = 0;
    // When the buffer is full, read bytes at the front are reclaimed first: begin 1000 and end
    // 4096 move 3096 bytes to the start; only a buffer that is still full is doubled.
    if (m_end == m_buf.size()) {
        if (m_begin > 0) {
            std::memmove(m_buf.data(), m_buf.data() + m_begin, m_end - m_begin);
            m_end -= m_begin;
            m_begin = 0;
        } else {
            m_buf.resize(m_buf.size() * 2);
        }
    }
    for (;;) {
        // recv never blocks here; EAGAIN leads to waitFor.
        ssize_t n = ::recv(m_fd, m_buf.data() + m_end, m_buf.size() - m_end, 0);
        if (n > 0) {
            m_end += static_cast<std::size_t>(n);
            pumpWhileFlowing();
            return true;
        }
        // An orderly close returns false and leaves the socket open; the callers close it.
        if (n == 0)
            return false;
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            waitFor(POLLIN, true);
            continue;
        }
        int err = errno;
        Close();
        throw EIdSocketError(WinsockErrorFromErrno(err));
    }
}

std::string_view TcpClient::ReadLine(std::size_t maxLength, TIdMaxLineAction action) {
    std::size_t scanned = 0;
    for (;;) {
        const char* start = m_buf.data() + m_begin;
        const std::size_t avail = m_end - m_begin;
        // Only bytes not searched before are scanned again.
        const void* nl = avail > scanned ? std::memchr(start + scanned, '\n', avail - scanned) : nullptr;
        std::size_t len = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - start) : 0;
        // A CR before the LF is left out of the returned line.
        std::size_t content = len > 0 && start[len - 1] == '\r' ? len - 1 : len;
        // Without a line feed yet, a CR may still precede it, hence the one byte of grace.
        if (maxLength > 0 && (nl ? content > maxLength : avail > maxLength + 1)) {
            if (action == maException)
                throw EIdMaxLineLengthExceeded();
            // With a length limit of 5, "abcdefg\n" first returns "abcde"; the rest is read as the
            // next line.
            m_begin += maxLength;
            return std::string_view(start, maxLength);
        }
        if (nl) {
            // The view points into the buffer and holds only until the next read, which may move
            // or grow it.
            m_begin += len + 1;
            return std::string_view(start, content);
        }
        scanned = avail;
        if (!fill()) { // `scanned` counts from m_begin, so a compacted buffer keeps it valid
            Close();
            throw EIdConnClosedGracefully();
        }
    }
}

std::string_view TcpClient::ReadSome() {
    // Returns all buffered bytes at once, reading only when none are buffered.
    if (m_begin == m_end && !fill()) {
        Close();
        return {};
    }
    std::string_view chunk(m_buf.data() + m_begin, m_end - m_begin);
    // Like a line, the chunk is valid only until the next read.
    m_begin = m_end;
    return chunk;
}

// ---- Listening socket ------------------------------------------------------------------------

TcpListener::TcpListener(const TcpClient& beside) : m_peer(beside.PeerAddress()) {
    // The listener uses the control connection's local address, so the server connects back to the
    // interface it already reaches.
    sockaddr_storage local{};
    socklen_t len = sizeof local;
    // No socket gives WSAENOTCONN; other failures map errno.
    if (beside.Handle() < 0 || m_peer.empty() ||
        ::getsockname(beside.Handle(), reinterpret_cast<sockaddr*>(&local), &len) != 0)
        throw EIdSocketError(beside.Handle() < 0 ? win::WSAENOTCONN : WinsockErrorFromErrno(errno));
    // Port 0 leaves the choice of port to the system.
    m_ipv6 = local.ss_family == AF_INET6;
    if (m_ipv6)
        reinterpret_cast<sockaddr_in6&>(local).sin6_port = 0;
    else
        reinterpret_cast<sockaddr_in&>(local).sin_port = 0;
    m_fd = ::socket(local.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_storage bound{};
    socklen_t boundLen = sizeof bound;
    // A backlog of one: only a single data connection is expected.
    if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&local), len) != 0 || ::listen(m_fd, 1) != 0 ||
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&bound), &boundLen) != 0) {
        const int err = errno;
        if (m_fd >= 0)
            ::close(m_fd);
        throw EIdSocketError(WinsockErrorFromErrno(err));
    }
    m_address = numericAddress(reinterpret_cast<const sockaddr*>(&bound), boundLen);
    // The port is read back from the bound address, since the system chose it.
    m_port = ntohs(m_ipv6 ? reinterpret_cast<const sockaddr_in6&>(bound).sin6_port
                          : reinterpret_cast<const sockaddr_in&>(bound).sin_port);
}

TcpListener::~TcpListener() {
    ::close(m_fd);
}

void TcpListener::Accept(TcpClient& client, int timeoutMs) {
    const WaitLimit limit(timeoutMs);
    for (;;) {
        sockaddr_storage from{};
        socklen_t len = sizeof from;
        int fd = ::accept4(m_fd, reinterpret_cast<sockaddr*>(&from), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) {
            // A connection from any other host is closed and the wait goes on, so only the
            // server's address can supply data.
            if (sameHost(from, len, m_peer)) {
                client.Adopt(fd);
                return;
            }
            ::close(fd);
            continue;
        }
        // A connection aborted before it was accepted is skipped, not reported.
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ECONNABORTED)
            throw EIdSocketError(WinsockErrorFromErrno(errno));
        const int slice = limit.NextSlice();
        if (slice == 0)
            throw EIdSocketError(win::WSAETIMEDOUT);
        pollfd p{m_fd, POLLIN, 0};
        // Messages are pumped only when a slice passed with nothing to accept.
        if (::poll(&p, 1, slice) == 0)
            TIdAntiFreeze::DoProcess(true);
        // The abort flag is the client's, so the caller sets it on the client before Accept.
        if (client.AbortRequested())
            throw EIdAborted();
    }
}

} // namespace net
