#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

class HostStore;
class StandInFaults;
class StandInState;

// The stand-in host's remote files: files kept per company (putRemoteFile),
// the files of the transfer service under their addresses (publishFile, or
// by hand in the folder "Published"), the registration cards the default
// deal answers issued and the inventory reconciliation lists. Not locked
// itself: HostStandIn calls it holding HostStore::stateMutex().
class StandInFileService {
public:
    StandInFileService(StandInState& state, StandInFaults& faults, HostStore& store)
        : state_(state), faults_(faults), store_(store) {}

    void put(const QString& company, const QString& name, const QByteArray& content, const QString& stamp);
    // A file of the transfer service under `address`, stamped as an HTTP date.
    void publish(const QString& address, const QByteArray& content, const QDateTime& stamp);
    // The folder of files published by hand: an address under the stand-in's
    // transfer folder ("standin://updates/<region>/<name>") that was not
    // published otherwise is answered from <folder>/Published/<name>, stamped
    // with the file's modification time.
    QString publishedFolder() const;
    // "Sun, 06 Nov 1994 08:49:37 GMT".
    static QString HttpDate(const QDateTime& moment);

    // Writes the company's file `remoteName` to `localPath`: 200, 404 when
    // there is none, 500 when it cannot be written, or the RemoteFileResult
    // fault.
    int getRemoteFile(const QString& companyCode, const QString& remoteName, const QString& localPath);
    // The transfer service's file at `remoteAddress` into `localFile`;
    // returns `localFile`, or empty when there is none.
    QString getFile(const QString& remoteAddress, const QString& localFile);
    // Its stamp, or empty.
    QString fileStamp(const QString& remoteAddress);

private:
    // The hand-published file of a transfer-service address, or empty.
    QString publishedFile(const QString& remoteAddress) const;
    // A file the host makes for a company (a reconciliation list or a
    // registration card); false when there is none.
    bool generatedFile(const QString& companyCode, const QString& name, QByteArray& content);

    StandInState& state_;
    StandInFaults& faults_;
    HostStore& store_;
};
