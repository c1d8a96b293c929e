/*
 * Stores files in the StandInFiles table by company and name, and answers requests from there
 * first. When a company request finds no row, a reconciliation list or a registration card is
 * generated instead. Transfer-service files share the table under an empty company, with their
 * address as the name, and fall back to the Published folder. getFile and fileStamp look in the
 * same order, so content and stamp come from the same source. Scripted faults can replace the
 * result of getRemoteFile or shorten what it writes.
 */
#include "host/standin/StandInFileService.h"

#include "host/standin/InventoryStateRecords.h"
#include "host/standin/StandInDealAnswers.h"
#include "host/standin/StandInFaults.h"
#include "host/standin/StandInState.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

void StandInFileService::put(const QString& company, const QString& name, const QByteArray& content,
                             const QString& stamp) {
    db::Database& d = state_.db();
    // In SQL, NULL equals nothing, so IFNULL folds a null and an empty company into one key.
    // Deleting first makes the insert a replacement, leaving one row for each company and name.
    d.execSql("DELETE FROM StandInFiles WHERE IFNULL(Company, '') = IFNULL(?, '') AND Name = ?", {company, name});
    d.execSql("INSERT INTO StandInFiles (Company, Name, Content, Stamp) VALUES (?, ?, ?, ?)",
              {company, name, content, stamp});
}

void StandInFileService::publish(const QString& address, const QByteArray& content, const QDateTime& stamp) {
    put(QString(), address.trimmed(), content, HttpDate(stamp));
}

QString StandInFileService::publishedFolder() const { return state_.folder() + QStringLiteral("/Published/"); }

QString StandInFileService::HttpDate(const QDateTime& moment) {
    static const char* const days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // HTTP dates are in GMT with English names, hence the conversion and the fixed tables, which
    // no locale can change. Qt counts days from Monday = 1, so a Sunday reads days[6]. The moment
    // must be valid, because an invalid one has day and month 0, which the tables cannot index.
    const QDateTime utc = moment.toUTC();
    return QStringLiteral("%1, %2 %3 %4 %5 GMT")
        .arg(QLatin1String(days[utc.date().dayOfWeek() - 1]))
        .arg(utc.date().day(), 2, 10, QChar('0'))
        .arg(QLatin1String(months[utc.date().month() - 1]))
        .arg(utc.date().year(), 4, 10, QChar('0'))
        .arg(utc.time().toString(QStringLiteral("HH:mm:ss")));
}

bool StandInFileService::generatedFile(const QString& companyCode, const QString& name, QByteArray& content) {
    if (const std::optional<QByteArray> list = InventoryStateRecords::ReconcileFile(store_, companyCode, name)) {
        content = *list;
        return true;
    }
    // A registration card the default deal answers issued for a control.
    const QString control = name.endsWith(".pdf", Qt::CaseInsensitive) ? name.chopped(4) : QString();
    // "123.PDF" gives control "123". Any other extension, or a bare ".pdf", leaves the control
    // empty and ends here with `content` untouched.
    if (control.isEmpty() || !StandInDealAnswers::HasCard(store_, companyCode, control))
        return false;
    content = StandInDealAnswers::CardPdf(control);
    return true;
}

int StandInFileService::getRemoteFile(const QString& companyCode, const QString& remoteName,
                                      const QString& localPath) {
    const int forced = faults_.number(standin_fault::RemoteFileResult);
    // The forced result returns before the lookup, so a file already at `localPath` stays as it
    // was.
    if (forced != 0) {
        state_.log(QStringLiteral("Remote file %1 of %2: scripted result %3").arg(remoteName, companyCode).arg(forced));
        return forced;
    }
    db::Query q(state_.db());
    q.setSql("SELECT Content FROM StandInFiles WHERE IFNULL(Company, '') = IFNULL(?, '') AND Name = ?");
    q.setParam(0, companyCode.trimmed());
    q.setParam(1, remoteName.trimmed());
    q.open();
    // Tells a stored file with no content from a missing one: the first is written empty with
    // result 200, the second goes on to generatedFile and perhaps 404.
    const bool kept = !q.isEmpty();
    QByteArray content = kept ? q.field(0).asBytes() : QByteArray();
    q.close();
    if (!kept && !generatedFile(companyCode, remoteName.trimmed(), content)) {
        state_.log(QStringLiteral("Remote file %1 of %2: not found").arg(remoteName, companyCode));
        return 404;
    }
    if (faults_.number(standin_fault::RemoteFilePartial) != 0)
        content.truncate(content.size() / 2);
    QDir().mkpath(QFileInfo(localPath).absolutePath());
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves an earlier file at `localPath` intact.
    QSaveFile out(localPath);
    if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size() || !out.commit())
        return 500;
    state_.log(QStringLiteral("Remote file %1 of %2 written").arg(remoteName, companyCode));
    return 200;
}

QString StandInFileService::publishedFile(const QString& remoteAddress) const {
    static const QString prefix = QStringLiteral("standin://updates/");
    const QString address = remoteAddress.trimmed();
    if (!address.startsWith(prefix))
        return {};
    const QString name = address.mid(address.lastIndexOf('/') + 1);
    if (name.isEmpty() || name == QLatin1String("..") || name.contains('\\'))
        return {};
    const QFileInfo file(publishedFolder() + name);
    return file.isFile() && !file.isSymLink() ? file.absoluteFilePath() : QString();
}

QString StandInFileService::getFile(const QString& remoteAddress, const QString& localFile) {
    const QVariant known = state_.db().scalar(
        "SELECT 1 FROM StandInFiles WHERE IFNULL(Company, '') = '' AND Name = ?", {remoteAddress.trimmed()});
    // A stored row wins over a file of the same name in the Published folder, so the folder is
    // searched only when there is no row.
    if (!known.isValid()) {
        const QString file = publishedFile(remoteAddress);
        if (!file.isEmpty()) {
            // QFile::copy refuses to overwrite, so an earlier download has to go first. If the
            // copy fails, control falls through to getRemoteFile.
            QFile::remove(localFile);
            if (QFile::copy(file, localFile)) {
                state_.log(QStringLiteral("Published file %1 sent").arg(remoteAddress.trimmed()));
                return localFile;
            }
        }
    }
    return getRemoteFile(QString(), remoteAddress, localFile) == 200 ? localFile : QString();
}

QString StandInFileService::fileStamp(const QString& remoteAddress) {
    const QVariant v = state_.db().scalar(
        "SELECT Stamp FROM StandInFiles WHERE IFNULL(Company, '') = '' AND Name = ?", {remoteAddress.trimmed()});
    if (v.isValid())
        return v.toString();
    const QString file = publishedFile(remoteAddress);
    return file.isEmpty() ? QString() : HttpDate(QFileInfo(file).lastModified());
}
