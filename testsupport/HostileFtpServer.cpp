/*
 * Serves one scripted FTP session at a time on loopback. The constructor binds a listening socket,
 * reads back the port and starts a thread running serve, which accepts a connection and hands it
 * to session. session sends a greeting chosen by m_how, then reads command lines with readLine,
 * records each under m_mutex and answers them; RETR connects out to the address the last PORT
 * gave. The destructor sets m_stop, which each wait loop checks at least every 50 ms (trickle
 * checks between bytes), and then joins the thread.
 */
#include "HostileFtpServer.h"

#include <cerrno>
#include <cstdio>
#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vltest {

namespace {

// send may write fewer bytes than asked, hence the loop. It gives up silently on an error or a
// zero return. MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE in the test process.
void sendAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}

void reply(int fd, const std::string& line) {
    sendAll(fd, line + "\r\n");
}

// rfind starting at position 0 can only match at the start, so this is a prefix test.
bool startsWith(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

// The client's data address from "PORT h1,h2,h3,h4,p1,p2".
bool parsePort(const std::string& command, sockaddr_in& a) {
    unsigned h[4], p[2];
    if (std::sscanf(command.c_str() + 5, "%u,%u,%u,%u,%u,%u", &h[0], &h[1], &h[2], &h[3], &p[0], &p[1]) != 6)
        return false;
    a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl((h[0] << 24) | (h[1] << 16) | (h[2] << 8) | h[3]);
    a.sin_port = htons(static_cast<uint16_t>((p[0] << 8) | p[1]));
    return true;
}

} // namespace

HostileFtpServer::HostileFtpServer(FtpMisbehaviour how, int port, std::string content)
    : m_how(how), m_content(std::move(content)) {
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    socklen_t len = sizeof a;
    // With port 0 the kernel picks a free port, and getsockname reads it back so that m_port holds
    // the real one. Throwing here happens before the thread exists.
    if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(m_listen, 4) != 0 || ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        throw std::runtime_error("hostile FTP server: cannot listen on loopback");
    m_port = ntohs(a.sin_port);
    // The thread starts last, so serve sees m_listen and m_port already set.
    m_thread = std::thread([this] { serve(); });
}

HostileFtpServer::~HostileFtpServer() {
    m_stop = true;
    // join returns once serve notices m_stop, which can take as long as the current wait in
    // session.
    m_thread.join();
    ::close(m_listen);
}

std::vector<std::string> HostileFtpServer::Commands() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_commands;
}

int HostileFtpServer::CommandCount(const std::string& prefix) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    int n = 0;
    for (const auto& c : m_commands)
        n += startsWith(c, prefix.c_str()) ? 1 : 0;
    return n;
}

// After each byte, poll waits up to m_byteInterval for readability. A return of 0 means the
// interval passed quietly. Anything else (data, end of file or an error) ends the transfer as not
// whole. At the default 2000 ms, 1000 bytes take over half an hour.
bool HostileFtpServer::trickle(int data) {
    for (char byte : m_content) {
        if (m_stop)
            return false;
        if (::send(data, &byte, 1, MSG_NOSIGNAL) != 1)
            return false;
        // The client closing its end shows as the data connection turning readable.
        pollfd p{data, POLLIN, 0};
        if (::poll(&p, 1, m_byteInterval) != 0)
            return false;
    }
    return true;
}

void HostileFtpServer::serve() {
    while (!m_stop) {
        pollfd p{m_listen, POLLIN, 0};
        // The 50 ms poll stands in for a blocking accept so that m_stop is seen.
        if (::poll(&p, 1, 50) != 1)
            continue;
        int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        // The count rises before the session runs, so Sessions counts a connection still being
        // served.
        ++m_sessions;
        session(fd);
        ::close(fd);
    }
}

bool HostileFtpServer::readLine(int fd, std::string& buf, std::string& line) {
    for (;;) {
        auto nl = buf.find('\n');
        if (nl != std::string::npos) {
            // Drops the \r of a CRLF and also accepts a bare LF. With buf "USER a\r\nPASS" the
            // line is "USER a", and "PASS" stays buffered for the next call.
            line = buf.substr(0, nl > 0 && buf[nl - 1] == '\r' ? nl - 1 : nl);
            buf.erase(0, nl + 1);
            return true;
        }
        if (m_stop)
            return false;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) != 1)
            continue;
        char chunk[4096];
        ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        // A zero return means the client closed its end.
        if (n <= 0)
            return false;
        buf.append(chunk, static_cast<std::size_t>(n));
    }
}

void HostileFtpServer::streamNoise(int fd) {
    // The first block carries the 230 reply together with 5000 noise lines, so both go out in one
    // write. Each line is 11 bytes. 200 rounds of 5000 lines make the million.
    std::string block = "230 Login successful.\r\n";
    std::string noise;
    for (int i = 0; i < 5000; ++i)
        noise += "200 noise\r\n";
    for (int sent = 0; sent < 1000000 && !m_stop; sent += 5000) {
        block += noise;
        // Bounded waits for room, so that the server's end is never held up by a client that
        // stopped reading.
        for (std::size_t done = 0; done < block.size() && !m_stop;) {
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, 50) != 1)
                continue;
            // MSG_DONTWAIT means a full socket buffer returns EAGAIN and the loop goes back to the
            // bounded poll instead of blocking.
            ssize_t n = ::send(fd, block.data() + done, block.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            if (n <= 0)
                return;
            done += static_cast<std::size_t>(n);
        }
        block.clear();
    }
}

void HostileFtpServer::session(int fd) {
    // NeverGreets, OverlongLine and NotAReply still go on to read commands. ClosesMidReply returns
    // at once, so serve closes the socket right after the continuation line.
    switch (m_how) {
    case FtpMisbehaviour::NeverGreets:
        break;
    case FtpMisbehaviour::OverlongLine:
        sendAll(fd, "220 " + std::string(100000, 'x') + "\r\n");
        break;
    case FtpMisbehaviour::NotAReply:
        reply(fd, "HTTP/1.0 400 Bad Request");
        break;
    case FtpMisbehaviour::ClosesMidReply:
        reply(fd, "220-Welcome");
        return;
    default:
        reply(fd, "220 Scripted server ready.");
    }
    std::string buf, line;
    sockaddr_in data{};
    bool haveData = false;
    while (readLine(fd, buf, line)) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_commands.push_back(line);
        }
        if (startsWith(line, "USER ")) {
            reply(fd, "331 Please specify the password.");
        } else if (startsWith(line, "PASS ") && m_how == FtpMisbehaviour::StreamsReplies) {
            streamNoise(fd);
            return;
        } else if (startsWith(line, "PASS ")) {
            reply(fd, "230 Login successful.");
        } else if (startsWith(line, "TYPE ")) {
            reply(fd, m_how == FtpMisbehaviour::RefusesBinary ? "500 Unrecognised TYPE command."
                                                              : "200 Switching to Binary mode.");
        } else if (startsWith(line, "PORT ")) {
            // A failed PORT clears haveData, so a later RETR gets 425.
            haveData = parsePort(line, data);
            reply(fd, haveData ? "200 PORT command successful." : "501 Illegal PORT command.");
        } else if (startsWith(line, "RETR ")) {
            // The 150 line announces the full content size even when less is sent, which is what
            // makes ShortTransfer and ClosesMidTransfer fall short of it.
            const std::string opening = "150 Opening BINARY mode data connection for " + line.substr(5) +
                                        " (" + std::to_string(m_content.size()) + " bytes).";
            // No 226 follows, and the loop just waits for the next command.
            if (m_how == FtpMisbehaviour::NoDataConnection) {
                reply(fd, opening);
                continue;
            }
            int d = haveData ? ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0) : -1;
            if (d < 0 || ::connect(d, reinterpret_cast<sockaddr*>(&data), sizeof data) != 0) {
                if (d >= 0)
                    ::close(d);
                reply(fd, "425 Failed to establish connection.");
                continue;
            }
            reply(fd, opening);
            if (m_how == FtpMisbehaviour::Trickles) {
                // Transferring is true from before the first byte until the data socket is closed.
                m_transferring = true;
                const bool whole = trickle(d);
                ::close(d);
                m_transferring = false;
                if (whole)
                    ++m_transfersDone;
                reply(fd, whole ? "226 Transfer complete." : "426 Failure writing network stream.");
                continue;
            }
            if (m_how == FtpMisbehaviour::ClosesMidTransfer) {
                sendAll(d, m_content.substr(0, m_content.size() / 2));
                ::close(d);
                // Returning ends the session without a final reply, and serve then closes the
                // control connection.
                return;
            }
            sendAll(d, m_how == FtpMisbehaviour::ShortTransfer ? m_content.substr(0, m_content.size() / 2)
                                                               : m_content);
            ::close(d);
            // A ShortTransfer is not counted, because it delivered only half the content.
            if (m_how != FtpMisbehaviour::ShortTransfer)
                ++m_transfersDone;
            reply(fd, "226 Transfer complete.");
        } else if (line == "QUIT") {
            reply(fd, "221 Goodbye.");
            return;
        } else {
            reply(fd, "500 Unknown command.");
        }
    }
}

} // namespace vltest
