#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <atomic>
#include <utility>

namespace plat {

// One TCP connection over the system's sockets: every call blocks the calling
// thread, at most for the time-out it is given. The program speaks TCP only
// with a dealer-management system (and its stand-in); Qt Network, with the
// Kerberos and proxy libraries behind it, is not linked for that, as the
// dynamic loader's work for them would cost every start. Move-only; closed
// when it goes. A wait can be stopped from another thread through a flag the
// connection is given (setStopFlag): it looks at it at least every
// StopCheckMs.
class TcpConnection {
public:
    enum class Read { Data, TimedOut, Closed };
    static constexpr int StopCheckMs = 100;

    TcpConnection() = default;
    explicit TcpConnection(int socket) : fd_(socket) {}
    ~TcpConnection() { close(); }
    TcpConnection(TcpConnection&& other) noexcept
        : fd_(std::exchange(other.fd_, -1)), stop_(std::exchange(other.stop_, nullptr)) {}
    TcpConnection& operator=(TcpConnection&& other) noexcept;
    TcpConnection(const TcpConnection&) = delete;
    TcpConnection& operator=(const TcpConnection&) = delete;

    // Connects to `host` (a name or an address) on `port`, trying each
    // address the name has, within `timeoutMs` in all; false when none
    // answers in time.
    bool connectTo(const QString& host, quint16 port, int timeoutMs);
    // Connected, and not seen closed by either side.
    bool isOpen() const { return fd_ >= 0; }
    // Sends all of `bytes` within `timeoutMs`; false on an error, a peer gone
    // or the time-out (the connection is then closed).
    bool writeAll(const QByteArray& bytes, int timeoutMs);
    // Waits up to `timeoutMs` for bytes and appends what has come to `into`.
    // Closed (and the connection closed) when the peer closed it or it failed.
    Read readSome(QByteArray& into, int timeoutMs);
    // Ends the connection at once; nothing when there is none.
    void close();
    // While `*stop` is true (set from any thread), every wait of this
    // connection ends as if its time had run out: a connection or a write
    // fails, a read times out. nullptr: waits run their full time.
    void setStopFlag(const std::atomic<bool>* stop) { stop_ = stop; }

private:
    bool stopped() const { return stop_ && stop_->load(); }

    int fd_ = -1;
    const std::atomic<bool>* stop_ = nullptr;
};

// A TCP server socket on 127.0.0.1 (the stand-ins' peers run on this
// machine). The address is reusable at once, so a fixed port is listened on
// again right after the program that held it ended.
class TcpListener {
public:
    TcpListener() = default;
    ~TcpListener();
    TcpListener(const TcpListener&) = delete;
    TcpListener& operator=(const TcpListener&) = delete;

    // Listens on `port` (0: any free port); false when it cannot.
    bool listen(quint16 port);
    // The port listened on; 0 when not listening.
    quint16 port() const { return port_; }
    // The next connection, waiting up to `timeoutMs`; a closed one when none
    // came.
    TcpConnection accept(int timeoutMs);

private:
    int fd_ = -1;
    quint16 port_ = 0;
};

} // namespace plat
