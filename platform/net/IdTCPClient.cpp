/*
 * Runs one TCP session over m_channel's socket. Both openConnection forms set the read and silence
 * time-outs before connecting, so even the first reply read after connecting is bound by them.
 * Disconnect ends the session through quitAndClose, which tries quit only while the socket is
 * connected; both paths finish in closed, which closes the socket and then calls disconnected, the
 * hook that raises OnDisconnected.
 */
#include <net/IdTCPClient.h>

#include <net/IdException.h>

namespace net {

TIdTCPClient::~TIdTCPClient() {
    m_channel.Socket().Close(); // no QUIT, no event
}

bool TIdTCPClient::Connected() const {
    return m_channel.Socket().Connected();
}

void TIdTCPClient::openConnection(int timeoutMs) {
    // Set before Connect, because the socket's later waits read these values and the first reply
    // can come at once.
    m_channel.Socket().SetReadTimeout(m_readTimeout);
    m_channel.Socket().SetSilenceTimeout(m_silenceTimeout);
    m_channel.Socket().Connect(m_host, m_port, timeoutMs);
}

void TIdTCPClient::openConnection(const std::vector<std::string>& addresses, int port, int timeoutMs,
                                  const std::function<void(const std::string& address)>& attempting) {
    m_channel.Socket().SetReadTimeout(m_readTimeout);
    m_channel.Socket().SetSilenceTimeout(m_silenceTimeout);
    m_channel.Socket().Connect(addresses, port, timeoutMs, attempting);
}

void TIdTCPClient::disconnected() {
    if (OnDisconnected)
        OnDisconnected(this);
}

void TIdTCPClient::closed() {
    m_channel.Socket().Close();
    disconnected();
}

void TIdTCPClient::quitAndClose() {
    try {
        if (m_channel.Socket().Connected())
            quit();
    } catch (const EIdException&) {
        // The connection is going away anyway.
    }
    closed();
}

void TIdTCPClient::Disconnect() {
    if (Connected())
        quitAndClose();
    else
        closed();
}

} // namespace net
