#include "host/standin/DmsSocket.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QHostAddress>
#include <QSaveFile>
#include <QTcpSocket>

namespace {
char delimiterByte(const QString& delimiter)
{
    return delimiter.isEmpty() ? '\x03' : char(delimiter.at(0).unicode() & 0xff);
}
} // namespace

DmsSocket::DmsSocket() = default;

DmsSocket::~DmsSocket()
{
    Close();
}

bool DmsSocket::IsOpen() const
{
    return socket_ && socket_->state() == QAbstractSocket::ConnectedState;
}

bool DmsSocket::Open(const QString& ipAddress, const QString& port)
{
    Close();
    bool ok = false;
    const uint number = port.trimmed().toUInt(&ok);
    if (!ok || number == 0 || number > 65535 || ipAddress.trimmed().isEmpty()) return false;
    socket_ = std::make_unique<QTcpSocket>();
    socket_->connectToHost(ipAddress.trimmed(), quint16(number));
    if (!socket_->waitForConnected(ConnectTimeoutMs)) {
        socket_.reset();
        return false;
    }
    return true;
}

bool DmsSocket::WriteFromFileDelim(const QString& file, const QString& delimiter)
{
    if (!IsOpen()) return false;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) return false;
    QByteArray bytes = in.readAll();
    bytes.append(delimiterByte(delimiter));
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 n = socket_->write(bytes.constData() + written, bytes.size() - written);
        if (n < 0) return false;
        written += n;
    }
    while (socket_->bytesToWrite() > 0)
        if (!socket_->waitForBytesWritten(ConnectTimeoutMs)) return false;
    return true;
}

bool DmsSocket::ReadUntilToFileDelim(const QString& file, const QString& delimiter, int timeoutSeconds)
{
    if (!socket_) return false;
    const char delim = delimiterByte(delimiter);
    const int seconds = timeoutSeconds > 0 ? timeoutSeconds : DefaultTimeoutSeconds;
    QDeadlineTimer deadline(qint64(seconds) * 1000);
    QByteArray reply = std::exchange(pending_, {});
    qsizetype end = reply.indexOf(delim);
    while (end < 0) {
        if (reply.size() > MaxReplyBytes) return false;
        if (socket_->bytesAvailable() == 0) {
            if (socket_->state() != QAbstractSocket::ConnectedState) return false;
            const qint64 left = deadline.remainingTime();
            if (left <= 0 || !socket_->waitForReadyRead(int(left))) return false;
        }
        const qsizetype from = reply.size();
        reply.append(socket_->readAll());
        end = reply.indexOf(delim, from);
    }
    if (end > MaxReplyBytes) return false;
    pending_ = reply.mid(end + 1);
    reply.truncate(end);
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(reply) != reply.size()) return false;
    return out.commit();
}

void DmsSocket::Close()
{
    pending_.clear();
    if (!socket_) return;
    socket_->abort();
    socket_.reset();
}
