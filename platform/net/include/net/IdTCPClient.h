#pragma once

// What the SMTP, POP3 and FTP clients share: the connection's settings (host, port,
// credentials, time-outs), the command channel, the connection's opening (name lookup
// included, its waits pumped as every other) and closing (QUIT, close, the one place raising
// the disconnect notification). The protocols add their greeting, login and commands on top.
// Destroying a connected client closes the socket without QUIT and without an event.

#include <net/CommandChannel.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace net {

class TIdTCPClient {
  public:
    using TNotifyEvent = std::function<void(void* sender)>;

    virtual ~TIdTCPClient();
    TIdTCPClient(const TIdTCPClient&) = delete;
    TIdTCPClient& operator=(const TIdTCPClient&) = delete;

    const std::string& Host() const { return m_host; }
    void SetHost(std::string_view h) { m_host = h; }
    int Port() const { return m_port; }
    void SetPort(int p) { m_port = p; }
    const std::string& Username() const { return m_username; }
    void SetUsername(std::string_view u) { m_username = u; }
    const std::string& Password() const { return m_password; }
    void SetPassword(std::string_view p) { m_password = p; }
    int ReadTimeout() const { return m_readTimeout; }
    void SetReadTimeout(int ms) { m_readTimeout = ms; }
    // Silence that ends a call with EIdSocketError 10060 (TcpClient::SetSilenceTimeout); two
    // minutes unless set, 0 for none.
    int SilenceTimeout() const { return m_silenceTimeout; }
    void SetSilenceTimeout(int ms) { m_silenceTimeout = ms; }
    TIdMaxLineAction MaxLineAction() const { return m_channel.MaxLineAction(); }
    void SetMaxLineAction(TIdMaxLineAction a) { m_channel.SetMaxLineAction(a); }
    std::size_t MaxLineLength() const { return m_channel.MaxLineLength(); }
    void SetMaxLineLength(std::size_t n) { m_channel.SetMaxLineLength(n); }

    TNotifyEvent OnDisconnected;

    bool Connected() const;
    // QUIT when connected (its reply read but not required), close, OnDisconnected.
    void Disconnect();

  protected:
    explicit TIdTCPClient(int defaultPort) : m_port(defaultPort) {}

    // Opens the TCP connection to Host:Port with ReadTimeout and SilenceTimeout (timeoutMs < 0:
    // no limit for the lookup and the connection each). Raises EIdSocketError; no event.
    void openConnection(int timeoutMs);
    // The same to the first of `addresses` that accepts at `port` (TcpClient::Connect).
    void openConnection(const std::vector<std::string>& addresses, int port, int timeoutMs,
                        const std::function<void(const std::string& address)>& attempting);
    // QUIT when the socket is open, without requiring the reply; close; disconnected().
    void quitAndClose();
    // Closes the socket; disconnected().
    void closed();
    // Sends QUIT and reads its reply in the protocol's own form.
    virtual void quit() = 0;
    // The one place raising the disconnect notification: OnDisconnected unless overridden.
    virtual void disconnected();

    CommandChannel m_channel;

  private:
    std::string m_host;
    int m_port;
    std::string m_username, m_password;
    int m_readTimeout = 0;
    int m_silenceTimeout = TcpClient::kDefaultSilenceTimeout;
};

} // namespace net
