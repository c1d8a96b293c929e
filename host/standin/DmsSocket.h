#pragma once

#include <QByteArray>
#include <QString>

#include "platform/TcpConnection.h"

// The plain TCP connection to a dealer-management system that takes a
// request file followed by a delimiter byte and answers with a reply up to
// the same delimiter. Every call blocks the calling thread: the connection
// waits at most ConnectTimeoutMs, a reply at most its time-out (0 or less
// reads as DefaultTimeoutSeconds), and a reply larger than MaxReplyBytes
// fails. The object belongs to the thread that opened it.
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
    void Close();
    bool IsOpen() const;

private:
    plat::TcpConnection socket_;
    QByteArray pending_; // bytes read after a delimiter, kept for the next reply
};
