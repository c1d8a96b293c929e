#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>

#include "platform/TcpConnection.h"

// The plain TCP connection to a dealer-management system that takes a
// request file followed by a delimiter byte and answers with a reply up to
// the same delimiter. Every call blocks the calling thread: the connection
// waits at most ConnectTimeoutMs, a reply at most its time-out (0 or less
// reads as DefaultTimeoutSeconds), and a reply larger than MaxReplyBytes
// fails. The object belongs to the thread that opened it; only Abort may be
// called from another thread, to end a wait there at once.
class DmsSocket {
public:
    DmsSocket();
    ~DmsSocket();
    DmsSocket(const DmsSocket&) = delete;
    DmsSocket& operator=(const DmsSocket&) = delete;

    static constexpr int ConnectTimeoutMs = 10000;
    static constexpr int DefaultTimeoutSeconds = 30;
    static constexpr qint64 MaxReplyBytes = 16 * 1024 * 1024;

    bool Open(const QString& ipAddress, const QString& port);
    // Sends the file's bytes followed by the delimiter's first byte.
    bool WriteFromFileDelim(const QString& file, const QString& delimiter);
    // Reads up to the delimiter and writes what came before it to `file`.
    bool ReadUntilToFileDelim(const QString& file, const QString& delimiter, int timeoutSeconds);
    // Closes the connection; a connection aborted before can be opened again.
    void Close();
    bool IsOpen() const;
    // From any thread: the wait in progress (connecting, sending, reading a
    // reply) ends at once as failed, and every call but Close fails until
    // Close.
    void Abort() { aborted_ = true; }

private:
    plat::TcpConnection socket_;
    QByteArray pending_; // bytes read after a delimiter, kept for the next reply
    std::atomic<bool> aborted_{false};
};
