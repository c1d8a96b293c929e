/*
 * Exchanges files with a peer over one connection, using a single byte to mark the end of each
 * message. Open, write, read and Close run on one thread and share the bytes left over from the
 * last read; an abort flag, also handed to the socket, ends them from outside.
 */
#include "host/standin/DmsSocket.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QSaveFile>

namespace {
char delimiterByte(const QString& delimiter)
{
    // Only the low byte of the first character is used: "|~" gives "|", an empty delimiter gives
    // byte 3.
    return delimiter.isEmpty() ? '\x03' : char(delimiter.at(0).unicode() & 0xff);
}
} // namespace

DmsSocket::DmsSocket()
{
    socket_.setStopFlag(&aborted_);
}

DmsSocket::~DmsSocket()
{
    Close();
}

bool DmsSocket::IsOpen() const
{
    return socket_.isOpen();
}

bool DmsSocket::Open(const QString& ipAddress, const QString& port)
{
    pending_.clear();
    socket_.close();
    if (aborted_) return false;
    bool ok = false;
    const uint number = port.trimmed().toUInt(&ok);
    if (!ok || number == 0 || number > 65535 || ipAddress.trimmed().isEmpty()) return false;
    return socket_.connectTo(ipAddress.trimmed(), quint16(number), ConnectTimeoutMs);
}

bool DmsSocket::WriteFromFileDelim(const QString& file, const QString& delimiter)
{
    if (!IsOpen() || aborted_) return false;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) return false;
    QByteArray bytes = in.readAll();
    bytes.append(delimiterByte(delimiter));
    return socket_.writeAll(bytes, ConnectTimeoutMs);
}

bool DmsSocket::ReadUntilToFileDelim(const QString& file, const QString& delimiter, int timeoutSeconds)
{
    const char delim = delimiterByte(delimiter);
    const int seconds = timeoutSeconds > 0 ? timeoutSeconds : DefaultTimeoutSeconds;
    QDeadlineTimer deadline(qint64(seconds) * 1000);
    // Bytes that came in behind the previous reply are searched first, before the socket is read.
    QByteArray reply = std::exchange(pending_, {});
    qsizetype end = reply.indexOf(delim);
    while (end < 0) {
        if (reply.size() > MaxReplyBytes || aborted_) return false;
        const qint64 left = deadline.remainingTime();
        if (left <= 0) return false;
        const qsizetype from = reply.size();
        if (socket_.readSome(reply, int(left)) != plat::TcpConnection::Read::Data) return false;
        // Only the new bytes are searched, as the earlier ones held no delimiter.
        end = reply.indexOf(delim, from);
    }
    if (end > MaxReplyBytes) return false;
    pending_ = reply.mid(end + 1);
    reply.truncate(end);
    // The target is replaced only by the commit, so a failed write leaves an existing file intact.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(reply) != reply.size()) return false;
    return out.commit();
}

void DmsSocket::Close()
{
    pending_.clear();
    socket_.close();
    // Cleared last; until then Open refuses.
    aborted_ = false;
}
