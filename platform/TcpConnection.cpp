/*
 * Gives blocking calls with a time limit over the system's sockets. Waits for a socket go through
 * one poll loop that watches the deadline and, for a connection, the stop flag; the connect, send
 * and receive calls themselves return at once and come back to that loop. fd_ is the state
 * everything turns on: -1 means closed, and a failed send or receive puts it back there.
 */
#include "platform/TcpConnection.h"

#include <QDeadlineTimer>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace plat {

namespace {

// Waits for `events` on `fd`, at most until `deadline` or until `*stop` is
// set; false on the time-out, the stop or an error. Interrupted waits go on.
bool waitFor(int fd, short events, const QDeadlineTimer& deadline, const std::atomic<bool>* stop = nullptr) {
    for (;;) {
        if (stop && stop->load())
            return false;
        qint64 wait = qMin<qint64>(deadline.remainingTime(), 1 << 30); // -1: no end
        // With a flag the wait is cut into slices: 250 ms left become polls of 100, 100 and 50,
        // with the flag read before each. An endless wait is sliced too.
        if (stop && (wait < 0 || wait > TcpConnection::StopCheckMs))
            wait = TcpConnection::StopCheckMs;
        pollfd p{fd, events, 0};
        const int rc = ::poll(&p, 1, int(wait));
        // An error or a hang-up on the socket also counts as ready; the caller's next call on it
        // brings out which it was.
        if (rc > 0)
            return true;
        if (rc < 0 && errno != EINTR)
            return false;
        // The end of a slice is no time-out until the deadline itself has passed.
        if (rc == 0 && deadline.hasExpired())
            return false;
    }
}

// A socket of `info`'s kind connected within `deadline`, or -1.
int connectOne(const addrinfo& info, const QDeadlineTimer& deadline, const std::atomic<bool>* stop) {
    const int fd = ::socket(info.ai_family, info.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, info.ai_protocol);
    if (fd < 0)
        return -1;
    if (::connect(fd, info.ai_addr, info.ai_addrlen) != 0) {
        int error = errno;
        if (error == EINPROGRESS && waitFor(fd, POLLOUT, deadline, stop)) {
            // The socket turns writable when the connect failed as well as when it succeeded; only
            // SO_ERROR tells the two apart.
            socklen_t length = sizeof error;
            if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
                error = errno;
        } else if (error == EINPROGRESS) {
            error = ETIMEDOUT;
        }
        if (error != 0) {
            ::close(fd);
            return -1;
        }
    }
    return fd;
}

} // namespace

TcpConnection& TcpConnection::operator=(TcpConnection&& other) noexcept {
    // A move onto itself would otherwise close the socket and lose it.
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
        stop_ = std::exchange(other.stop_, nullptr);
    }
    return *this;
}

bool TcpConnection::connectTo(const QString& host, quint16 port, int timeoutMs) {
    // Besides ending the old connection, this sets fd_ to -1, which the address loop below needs
    // in order to run at all.
    close();
    const QDeadlineTimer deadline(timeoutMs);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_ADDRCONFIG;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.toUtf8().constData(), QByteArray::number(port).constData(), &hints, &found) != 0)
        return false;
    // The addresses share one deadline: of 3000 ms, a first address that is refused after 2500
    // leaves 500 for the next.
    for (const addrinfo* a = found; a && fd_ < 0 && !deadline.hasExpired() && !stopped(); a = a->ai_next)
        fd_ = connectOne(*a, deadline, stop_);
    ::freeaddrinfo(found);
    return fd_ >= 0;
}

bool TcpConnection::writeAll(const QByteArray& bytes, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    qsizetype written = 0;
    while (fd_ >= 0 && written < bytes.size()) {
        // No SIGPIPE from a peer gone: the send fails instead.
        const ssize_t n = ::send(fd_, bytes.constData() + written, size_t(bytes.size() - written),
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            written += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waitFor(fd_, POLLOUT, deadline, stop_))
            continue;
        // A time-out or a stop lands here like an error. Part of the bytes may already be sent, so
        // the stream cannot be taken up again; the close also ends the loop.
        close();
    }
    return fd_ >= 0;
}

TcpConnection::Read TcpConnection::readSome(QByteArray& into, int timeoutMs) {
    if (fd_ < 0)
        return Read::Closed;
    if (!waitFor(fd_, POLLIN, QDeadlineTimer(timeoutMs), stop_))
        return Read::TimedOut;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) {
            into.append(buffer, n);
            return Read::Data;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // The poll can report a socket that then has nothing to read; the connection stays open
        // and the caller may try again.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return Read::TimedOut;
        // Zero bytes (the peer ended its side) and a real error are treated alike.
        close();
        return Read::Closed;
    }
}

void TcpConnection::close() {
    if (fd_ >= 0)
        ::close(std::exchange(fd_, -1));
}

TcpListener::~TcpListener() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool TcpListener::listen(quint16 port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // getsockname overwrites the address with the one really bound, so that port 0 yields the
    // number the system chose.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 50) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    port_ = ntohs(address.sin_port);
    return true;
}

TcpConnection TcpListener::accept(int timeoutMs) {
    if (fd_ < 0 || !waitFor(fd_, POLLIN, QDeadlineTimer(timeoutMs)))
        return {};
    // The accepted socket is a blocking one; MSG_DONTWAIT on each send and receive keeps those
    // calls from hanging. A failed accept gives -1, which is a closed connection.
    return TcpConnection(::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC));
}

} // namespace plat
