#include "shell/admin/backup/CompanyArchive.h"

#include "shell/admin/backup/ArchiveWriter.h"

#include "platform/StationLock.h"
#include "platform/db/Database.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cstring>
#include <sys/stat.h>

namespace {

// The newest change time (ms since the epoch) of a path and, for a folder,
// of the entries directly in it; links are not followed.
qint64 leftoverNewestChangeMs(const QString& path) {
    const auto changedMs = [](const QString& p) {
        struct stat st {};
        if (::lstat(QFile::encodeName(p).constData(), &st) != 0)
            return qint64(0);
        return qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
    };
    qint64 newest = changedMs(path);
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext())
        newest = std::max(newest, changedMs(it.next()));
    return newest;
}

bool leftoverUnchangedForStaleTime(const QString& path) {
    return qAbs(QDateTime::currentMSecsSinceEpoch() - leftoverNewestChangeMs(path)) > plat::StationLock::StaleAfterMs;
}

bool leftoverIsPlainFile(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// A file a backup puts in its work folder: a database copy ("1", "2") and
// the side files SQLite keeps beside it while it writes the copy (a kill
// during the copy leaves its journal), the lock (and the lock's side lock),
// the archive being written and the zip library's temporary beside it.
bool isBackupWorkFile(const QString& name) {
    static const QRegularExpression ours(
        QStringLiteral("^([0-9]+(-journal|-wal|-shm)?|%1(\\.rmlock)?|.+\\.part(\\.[A-Za-z0-9]{6})?)$")
            .arg(QRegularExpression::escape(QLatin1String(CompanyArchive::WorkLockName))));
    return ours.match(name).hasMatch();
}

// Removes a work folder a backup cut off left: the files a backup puts
// there, then the folder (which stays when it holds anything else).
bool removeBackupWorkFolder(const QString& folder) {
    for (const QString& name : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (isBackupWorkFile(name) && leftoverIsPlainFile(QDir(folder).filePath(name)))
            QFile::remove(QDir(folder).filePath(name));
    return QDir().rmdir(folder);
}

// A work folder no backup works in any more: its lock taken over (its
// holder has ended, or stopped renewing it on another machine), or, without
// a lock, nothing in it changed for the stale time. Removed while the lock
// is held, so no backup starts in it meanwhile.
bool removeAbandonedBackupWork(const QString& folder) {
    const QString lockFile = QDir(folder).filePath(QLatin1String(CompanyArchive::WorkLockName));
    if (!QFileInfo::exists(lockFile) && !QFileInfo(lockFile).isSymLink())
        return leftoverUnchangedForStaleTime(folder) && removeBackupWorkFolder(folder);
    plat::StationLock lock(lockFile);
    return lock.tryLock(0) && removeBackupWorkFolder(folder);
}

// What an earlier version's backup cut off left beside the archive: the
// archive being written ("<name>.zip.part", a copy of the old archive at
// first) and the zip library's temporary ("<name>.zip.part.XXXXXX"), each
// empty or a zip file's beginning.
bool isEarlierBackupPartFile(const QString& path) {
    static const QRegularExpression name(QStringLiteral("^.+\\.zip\\.part(\\.[A-Za-z0-9]{6})?$"),
                                         QRegularExpression::CaseInsensitiveOption);
    if (!name.match(QFileInfo(path).fileName()).hasMatch() || !leftoverIsPlainFile(path))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray start = file.read(2);
    return start.isEmpty() || start == "PK";
}

} // namespace

QStringList CompanyArchive::RemoveLeftovers(const QString& folder) {
    static const QRegularExpression workFolder(
        QStringLiteral("^%1[A-Za-z0-9]{6}$").arg(QRegularExpression::escape(QLatin1String(WorkFolderPrefix))));
    QStringList removed;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QString path = dir.filePath(name);
        const QFileInfo info(path);
        bool gone = false;
        if (workFolder.match(name).hasMatch() && info.isDir() && !info.isSymLink())
            gone = removeAbandonedBackupWork(path);
        else if (isEarlierBackupPartFile(path))
            gone = leftoverUnchangedForStaleTime(path) && QFile::remove(path);
        if (gone)
            removed << path;
    }
    return removed;
}

QStringList CompanyArchive::RemoveLeftoversIn(const QString& dataFolder) {
    QStringList removed;
    const QDir data(dataFolder);
    for (const QString& company : data.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (ClassifyEntry(QStringLiteral("%1/%2/").arg(QLatin1String(DataEntryFolder), company)).companyId > 0)
            removed += RemoveLeftovers(data.filePath(company + QStringLiteral("/Backup")));
    return removed;
}

void (*CompanyArchive::WhileCopying)(const QString& copy) = nullptr;
void (*CompanyArchive::BeforeRename)(const QString& partFile) = nullptr;

namespace {

// What the clerk is told of a folder that cannot be made, by its cause: the
// cause in plain words and what to do, where the clerk chose the folder and
// where the program keeps it (the company's own Backup folder).
struct FolderAdvice {
    std::initializer_list<int> errors;
    const char* cause;
    const char* chosen;
    const char* companyFolder;
};

const FolderAdvice kFolderAdvice[] = {
    {{ENOTDIR, EEXIST}, "a file stands where one of its folders should be%1.", " Choose another folder.",
     " Move or rename that file; the next backup makes the folder."},
    {{EACCES, EPERM}, "you may not make folders there.", " Choose another folder.",
     " Have whoever looks after this computer let the program write in the company's folder; the next backup "
     "makes the folder."},
    {{ENAMETOOLONG}, "its name is too long.", " Choose a folder with a shorter name.",
     " The data folder needs a shorter path: call support."},
    {{ENOSPC, EDQUOT}, "its disk is full.", " Make room on it (older backups can go) and back up again, or choose a "
                                            "folder on another disk.",
     " Make room on it (older backups in the company's Backup folder can go); the next backup writes it."},
    {{EROFS}, "its disk is read-only.", " Make it writable, or choose a folder on another disk.",
     " Make it writable; the next backup writes it."},
};

// The file standing where a folder on the way to `folder` should be, or
// empty when there is none.
QString fileInTheWay(const QString& folder) {
    QFileInfo at(folder);
    while (!at.exists() && at.absolutePath() != at.absoluteFilePath())
        at.setFile(at.absolutePath());
    return at.exists() && !at.isDir() ? at.absoluteFilePath() : QString();
}

} // namespace

QString CompanyArchive::FolderRefusal(const QString& archive, int error, Place place) {
    const QString what = QStringLiteral("The folder of %1 cannot be made: ").arg(QDir::toNativeSeparators(archive));
    const bool chosen = place == Place::ChosenFolder;
    for (const FolderAdvice& advice : kFolderAdvice) {
        if (std::find(advice.errors.begin(), advice.errors.end(), error) == advice.errors.end())
            continue;
        QString cause = QString::fromLatin1(advice.cause);
        if (cause.contains(QLatin1String("%1"))) {
            const QString file = fileInTheWay(QFileInfo(archive).absolutePath());
            cause = cause.arg(file.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(QDir::toNativeSeparators(file)));
        }
        return what + cause + QLatin1String(chosen ? advice.chosen : advice.companyFolder);
    }
    return what + QString::fromLocal8Bit(std::strerror(error)) +
           (chosen ? QStringLiteral(". Back up again; if it fails again, call support.")
                   : QStringLiteral(". If the next backup fails too, call support."));
}

CompanyArchive::Entry CompanyArchive::ClassifyEntry(const QString& entryName) {
    const auto notOurs = [](const QString& why) { return Entry{EntryKind::NotOurs, 0, why}; };
    QString name = entryName;
    const bool folder = name.endsWith(QLatin1Char('/'));
    if (folder)
        name.chop(1);
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QLatin1Char(':')))
        return notOurs(QStringLiteral("its path leads out of the data folder"));
    const QStringList parts = name.split(QLatin1Char('/'));
    for (const QString& part : parts)
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return notOurs(QStringLiteral("its path leads out of the data folder"));
    if (parts.first() != QLatin1String(DataEntryFolder))
        return notOurs(QStringLiteral("it lies outside the DATA folder"));

    static const QRegularExpression companyFolder(QStringLiteral("^Company ([1-9][0-9]{0,4})$"));
    const QRegularExpressionMatch company = parts.size() > 1 ? companyFolder.match(parts[1]) : QRegularExpressionMatch();
    const int companyId = company.hasMatch() ? company.captured(1).toInt() : 0;
    const auto is = [](const QString& file, const char* wanted) {
        return file.compare(QLatin1String(wanted), Qt::CaseInsensitive) == 0;
    };
    if (folder) {
        if (parts.size() == 1 || (companyId > 0 && (parts.size() == 2 || (parts.size() == 3 && is(parts[2], "Printer")))))
            return Entry{EntryKind::Folder, companyId, QString()};
        return notOurs(QStringLiteral("a backup holds no such folder"));
    }

    const QString file = parts.last();
    const QString lower = file.toLower();
    for (const char* side : {"-journal", "-wal", "-shm", "-wait"})
        if (lower.endsWith(QLatin1String(side)) || lower.startsWith(QLatin1String(db::Database::FileName) + QLatin1Char('-')))
            return notOurs(QStringLiteral("it is a side file of a database, which would damage the restored tables"));
    if (lower.endsWith(QLatin1String(".lck")))
        return notOurs(QStringLiteral("it is a station's lock file"));
    const bool database = file == QLatin1String(db::Database::FileName);
    if (parts.size() == 2) {
        if (database)
            return Entry{EntryKind::SharedDatabase, 0, QString()};
        if (is(file, "LienPriv.txt") || is(file, "InsCoPriv.txt"))
            return Entry{EntryKind::SharedList, 0, QString()};
        return notOurs(QStringLiteral("a backup does not write it"));
    }
    if (companyId <= 0)
        return notOurs(QStringLiteral("a backup holds no files of that folder"));
    if (parts.size() == 3) {
        if (database)
            return Entry{EntryKind::CompanyDatabase, companyId, QString()};
        if (is(file, "RCVRLIST.TXT"))
            return Entry{EntryKind::RecoveryList, companyId, QString()};
        return notOurs(QStringLiteral("a backup does not write it"));
    }
    if (parts.size() == 4 && is(parts[2], "Printer") && lower.endsWith(QLatin1String(".rpt")) && lower.size() > 4)
        return Entry{EntryKind::SavedReport, companyId, QString()};
    return notOurs(QStringLiteral("a backup holds no files of that folder"));
}

QList<CompanyArchive::Planned> CompanyArchive::EveryCompany(const QString& chosenArchive, int activeCompanyId,
                                                            const QList<Planned>& companies) {
    QList<Planned> plan;
    const QString fileName = QFileInfo(chosenArchive).fileName();
    for (const Planned& company : companies) {
        Planned p = company;
        if (company.companyId == activeCompanyId) {
            p.archive = chosenArchive;
            plan.prepend(p);
        } else {
            p.archive = QDir(company.folder).filePath(QStringLiteral("Backup/") + fileName);
            plan.append(p);
        }
    }
    return plan;
}

bool CompanyArchive::Write(const QString& dataFolder, const QString& companyFolder, const QString& archive,
                           QString& error) {
    const Result r = Write(dataFolder, companyFolder, archive, Events{}, Place::CompanyBackupFolder);
    error = r.error;
    return r.ok();
}

CompanyArchive::Result CompanyArchive::Write(const QString& dataFolder, const QString& companyFolder,
                                             const QString& archive, const Events& events, Place place) {
    return ArchiveWriter(dataFolder, companyFolder, archive, events, place).Write();
}
