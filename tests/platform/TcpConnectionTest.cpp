// The TCP connection and listener over the system's sockets: bytes go both
// ways whole, a peer that closes is seen as closed (buffered bytes first), a
// wait without bytes ends at its time-out, a write to a peer gone fails
// without ending the process, and a port nobody listens on refuses the
// connection. A fixed port is listened on again at once after its listener
// went.
#include "platform/TcpConnection.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <atomic>
#include <chrono>
#include <thread>

using plat::TcpConnection;
using plat::TcpListener;

namespace {

constexpr int kBound = 10000; // generous: a loaded machine

struct Pair {
    TcpListener listener;
    TcpConnection client, server;
    Pair() {
        EXPECT_TRUE(listener.listen(0));
        EXPECT_TRUE(client.connectTo(QStringLiteral("127.0.0.1"), listener.port(), kBound));
        server = listener.accept(kBound);
        EXPECT_TRUE(server.isOpen());
    }
};

// Reads from `from` until `into` holds `size` bytes or the connection ends.
TcpConnection::Read readUpTo(TcpConnection& from, QByteArray& into, qsizetype size) {
    auto read = TcpConnection::Read::Data;
    while (into.size() < size && read == TcpConnection::Read::Data)
        read = from.readSome(into, kBound);
    return read;
}

} // namespace

TEST(TcpConnection, CarriesBytesBothWaysWhole) {
    Pair pair;
    const QByteArray request = QByteArray(300000, 'r') + '\x03';
    ASSERT_TRUE(pair.client.writeAll(request, kBound));
    QByteArray received;
    readUpTo(pair.server, received, request.size());
    EXPECT_EQ(received, request);
    ASSERT_TRUE(pair.server.writeAll("<reply/>\x03", kBound));
    QByteArray reply;
    readUpTo(pair.client, reply, 9);
    EXPECT_EQ(reply, QByteArray("<reply/>\x03"));
}

TEST(TcpConnection, APeerClosingIsSeenAfterItsLastBytes) {
    Pair pair;
    ASSERT_TRUE(pair.server.writeAll("last", kBound));
    pair.server.close();
    QByteArray got;
    EXPECT_EQ(readUpTo(pair.client, got, 1000), TcpConnection::Read::Closed);
    EXPECT_EQ(got, QByteArray("last"));
    EXPECT_FALSE(pair.client.isOpen());
}

TEST(TcpConnection, AWaitWithoutBytesEndsAtItsTimeOut) {
    Pair pair;
    QByteArray got;
    EXPECT_EQ(pair.client.readSome(got, 50), TcpConnection::Read::TimedOut);
    EXPECT_TRUE(got.isEmpty());
    EXPECT_TRUE(pair.client.isOpen());
}

// A read waiting long for a peer that says nothing ends soon after another
// thread sets the connection's stop flag, and so does a wait begun after it
// was set; the connection stays open.
TEST(TcpConnection, AStopFlagEndsAWaitFromAnotherThread) {
    Pair pair;
    std::atomic<bool> stop{false};
    pair.client.setStopFlag(&stop);
    std::thread stopper([&stop] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        stop = true;
    });
    QElapsedTimer clock;
    clock.start();
    QByteArray got;
    EXPECT_EQ(pair.client.readSome(got, 60000), TcpConnection::Read::TimedOut);
    stopper.join();
    EXPECT_LT(clock.elapsed(), 5000);
    clock.restart();
    EXPECT_EQ(pair.client.readSome(got, 60000), TcpConnection::Read::TimedOut);
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_TRUE(pair.client.isOpen());
    stop = false;
    ASSERT_TRUE(pair.server.writeAll("x", kBound));
    EXPECT_EQ(pair.client.readSome(got, kBound), TcpConnection::Read::Data);
}

TEST(TcpConnection, AWriteToAPeerGoneFailsWithoutEndingTheProcess) {
    Pair pair;
    pair.server.close();
    bool written = true;
    // The first writes may still be taken by the system; the peer's reset
    // makes a later one fail (no SIGPIPE).
    for (int i = 0; i < 100 && written; ++i)
        written = pair.client.writeAll(QByteArray(65536, 'x'), kBound);
    EXPECT_FALSE(written);
    EXPECT_FALSE(pair.client.isOpen());
}

TEST(TcpConnection, APortNobodyListensOnRefusesTheConnection) {
    quint16 port = 0;
    {
        TcpListener gone;
        ASSERT_TRUE(gone.listen(0));
        port = gone.port();
    }
    TcpConnection client;
    EXPECT_FALSE(client.connectTo(QStringLiteral("127.0.0.1"), port, kBound));
    EXPECT_FALSE(client.isOpen());
    EXPECT_FALSE(client.connectTo(QStringLiteral("no-such-host.invalid"), port, kBound));
}

TEST(TcpListener, AFixedPortIsListenedOnAgainAtOnce) {
    quint16 port = 0;
    {
        Pair pair; // a connection that ends with its listener: the port lingers
        port = pair.listener.port();
    }
    TcpListener again;
    EXPECT_TRUE(again.listen(port));
    EXPECT_EQ(again.port(), port);
    TcpListener second;
    EXPECT_FALSE(second.listen(port)) << "the port is taken while the first listens";
    TcpConnection none = again.accept(20);
    EXPECT_FALSE(none.isOpen());
}
