#include "shell/admin/backup/CompanyArchive.h"

#include "shell/admin/backup/ArchiveProgress.h"

#include "platform/StationLock.h"
#include "platform/ZipLibrary.h"
#include "platform/db/Database.h"
#include "platform/db/SchemaOps.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QTemporaryDir>


#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One file of the archive: where it is read from and its entry name.
struct ArchivedFile {
    QString path;
    QString entry;
    qint64 size = 0;
};

bool storedWithoutCompression(const QString& path) {
    static const QStringList stored{"zip", "lzh", "arc", "arj", "zoo"};
    return stored.contains(QFileInfo(path).suffix().toLower());
}

// The files lying directly in `folder` (links left out) that a company
// archive holds, with their entries below `entryFolder`.
QList<ArchivedFile> filesIn(const QString& folder, const QString& entryFolder) {
    QList<ArchivedFile> out;
    const QFileInfoList infos =
        QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& info : infos) {
        if (info.isSymLink())
            continue;
        const QString entry = entryFolder + QLatin1Char('/') + info.fileName();
        if (CompanyArchive::ClassifyEntry(entry).kind == CompanyArchive::EntryKind::NotOurs)
            continue; // journals, lock files and what else lies there
        out.append({info.absoluteFilePath(), entry, info.size()});
    }
    return out;
}

int statusOfZipError(int code) {
    switch (code) {
    case ZIP_ER_NOZIP:
    case ZIP_ER_INCONS:
    case ZIP_ER_CRC:
        return CompanyArchive::CorruptArchive;
    case ZIP_ER_WRITE:
        return CompanyArchive::DiskFull;
    default:
        return CompanyArchive::AccessFailed;
    }
}

// Makes `folder` and the folders above it that are missing; 0, or the
// error (errno) of the step that failed.
int makeFolder(const QString& folder) {
    const QFileInfo info(folder);
    if (info.isDir())
        return 0;
    if (info.exists())
        return ENOTDIR;
    const QString parent = info.absolutePath();
    if (parent != info.absoluteFilePath())
        if (const int error = makeFolder(parent))
            return error;
    if (::mkdir(QFile::encodeName(info.absoluteFilePath()).constData(), 0777) != 0 && errno != EEXIST)
        return errno;
    return QFileInfo(folder).isDir() ? 0 : ENOTDIR;
}

CompanyArchive::Result failed(int status, const QString& error) {
    CompanyArchive::Result r;
    r.status = status;
    r.error = error;
    return r;
}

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

namespace {

bool isDatabaseFile(const ArchivedFile& f) {
    return QFileInfo(f.path).fileName() == QLatin1String(db::Database::FileName);
}

// The step of a database copy, in the clerk's words.
QString copyStep(const ArchivedFile& f) {
    return f.entry.count(QLatin1Char('/')) == 1 ? QStringLiteral("Copying the shared tables")
                                                : QStringLiteral("Copying the company's tables");
}

// Copies the archive an earlier backup wrote under the same name to `to`,
// where the new entries are added to it; its progress told on the way.
bool copyEarlierArchive(const QString& from, const QString& to, ArchiveProgress& progress) {
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const qint64 size = in.size();
    QByteArray buffer;
    for (qint64 done = 0; !in.atEnd();) {
        buffer = in.read(1 << 20);
        if (buffer.isEmpty() || out.write(buffer) != buffer.size())
            return false;
        done += buffer.size();
        progress.Advance(size > 0 ? double(done) / double(size) : 1);
    }
    return in.error() == QFileDevice::NoError && out.flush();
}

// The archive's entries while the zip library writes them (in their order,
// each an equal share of its progress): which of them are ours, so the
// window names the file at work and the meters follow its bytes.
struct ArchiveWriting {
    struct Added {
        QString entry;
        qint64 size = 0;
        int place = 0; // among the files added, from 1
    };
    QHash<zip_uint64_t, Added> added; // by index in the archive
    int entries = 0;                  // in the archive, the kept ones of an earlier archive too
    QList<qint64> bytesBefore;        // of our entries before each index
    qint64 bytes = 0;                 // of our entries
    const CompanyArchive::Events* events = nullptr;
    ArchiveProgress* progress = nullptr;
    int toldIndex = -1;

    void plan() {
        bytesBefore.clear();
        bytes = 0;
        for (int i = 0; i < entries; ++i) {
            bytesBefore << bytes;
            bytes += added.value(zip_uint64_t(i)).size;
        }
    }
    void at(double fraction) {
        if (entries <= 0)
            return;
        const double position = std::clamp(fraction, 0.0, 1.0) * entries;
        const int index = std::min(entries - 1, int(position));
        const auto it = added.constFind(zip_uint64_t(index));
        if (it != added.cend() && index != toldIndex && events->fileStarted)
            events->fileStarted(it->entry, it->size, it->place, int(added.size()));
        toldIndex = index;
        const double within = position - index;
        const qint64 size = it != added.cend() ? it->size : 0;
        progress->Advance(bytes > 0 ? (double(bytesBefore[index]) + within * double(size)) / double(bytes)
                                    : fraction);
    }
    static void told(zip_t*, double fraction, void* writing) {
        static_cast<ArchiveWriting*>(writing)->at(fraction);
    }
};

} // namespace

CompanyArchive::Result CompanyArchive::Write(const QString& dataFolder, const QString& companyFolder,
                                             const QString& archive, const Events& events, Place place) {
    const QDir data(dataFolder);
    const QDir company(companyFolder);
    if (!company.exists())
        return failed(AccessFailed, QStringLiteral("The company folder %1 does not exist.").arg(companyFolder));
    if (const int error = makeFolder(QFileInfo(archive).absolutePath()))
        return failed(error == ENOSPC || error == EDQUOT ? DiskFull : AccessFailed, FolderRefusal(archive, error, place));
    const QString dataEntry = QString::fromLatin1(DataEntryFolder);
    const QString companyEntry = dataEntry + QLatin1Char('/') + QFileInfo(company.absolutePath()).fileName();
    if (ClassifyEntry(companyEntry + QLatin1Char('/')).companyId <= 0)
        return failed(AccessFailed, QStringLiteral("%1 is not a company folder (Company and its number).")
                                        .arg(QDir::toNativeSeparators(companyFolder)));

    QList<ArchivedFile> files = filesIn(data.absolutePath(), dataEntry);
    files += filesIn(company.absolutePath(), companyEntry);
    files += filesIn(company.filePath(QStringLiteral("Printer")), companyEntry + QStringLiteral("/Printer"));

    // A backup cut off before left its work folder and the archive it was
    // writing: gone before this one makes its own.
    RemoveLeftovers(QFileInfo(archive).absolutePath());
    // The databases as consistent copies, taken in a work folder that also
    // holds the archive while it is written; its lock says a backup works
    // in it.
    QTemporaryDir work(QFileInfo(archive).absolutePath() + QLatin1Char('/') + QLatin1String(WorkFolderPrefix) +
                       QStringLiteral("XXXXXX"));
    if (!work.isValid())
        return failed(AccessFailed, QStringLiteral("No work folder can be made beside %1: %2")
                                        .arg(archive, work.errorString()));
    plat::StationLock working(work.filePath(QLatin1String(WorkLockName)));
    working.tryLock(0);

    // The job's parts by their bytes: the database copies, the earlier
    // archive of that name, the archive written.
    ArchiveProgress progress(events.progressed);
    const qint64 earlier = QFileInfo::exists(archive) ? QFileInfo(archive).size() : 0;
    qint64 copied = 0, archived = 0;
    for (const ArchivedFile& f : files) {
        archived += f.size;
        if (isDatabaseFile(f))
            copied += f.size;
    }
    progress.Plan(copied + earlier + archived);
    int copies = 0;
    for (ArchivedFile& f : files) {
        if (!isDatabaseFile(f))
            continue;
        const QString copy = work.filePath(QString::number(++copies));
        if (events.stepStarted)
            events.stepStarted(copyStep(f));
        progress.StartPart(f.size);
        const qint64 size = f.size;
        try {
            // The copy grows as it is written; its tables end up no larger than the original's.
            db::SchemaOps::copyFile(f.path, copy, [&progress, &copy, size] {
                if (WhileCopying)
                    WhileCopying(copy);
                progress.Advance(size > 0 ? double(QFileInfo(copy).size()) / double(size) : 0);
            });
        } catch (const std::exception& e) {
            return failed(AccessFailed, QStringLiteral("The tables of %1 cannot be copied: %2")
                                            .arg(QFileInfo(f.path).absolutePath(), QString::fromUtf8(e.what())));
        }
        progress.EndPart();
        f.path = copy;
        f.size = QFileInfo(copy).size();
    }

    const QString part = work.filePath(QFileInfo(archive).fileName() + QStringLiteral(".part"));
    if (QFileInfo::exists(archive)) {
        progress.StartPart(earlier);
        if (!copyEarlierArchive(archive, part, progress))
            return failed(AccessFailed, QStringLiteral("%1 cannot be read; choose another file.").arg(archive));
        progress.EndPart();
    }
    int zerr = 0;
    zip_t* z = plat::zipLibrary().zip_open(QFile::encodeName(part).constData(), ZIP_CREATE, &zerr);
    if (!z)
        return failed(statusOfZipError(zerr), QStringLiteral("%1 cannot be written as an archive.").arg(archive));
    Result result;
    ArchiveWriting writing;
    writing.events = &events;
    writing.progress = &progress;
    for (const ArchivedFile& f : files) {
        QFile probe(f.path);
        if (!probe.open(QIODevice::ReadOnly)) {
            result.status = SomeFilesSkipped;
            result.skipped << f.path;
            if (events.skipping)
                events.skipping(f.path, int(probe.error()));
            continue;
        }
        probe.close();
        zip_source_t* src = plat::zipLibrary().zip_source_file(z, QFile::encodeName(f.path).constData(), 0, 0);
        const zip_int64_t index =
            src ? plat::zipLibrary().zip_file_add(z, f.entry.toUtf8().constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            if (src)
                plat::zipLibrary().zip_source_free(src);
            const QString why = QString::fromUtf8(plat::zipLibrary().zip_strerror(z));
            plat::zipLibrary().zip_discard(z);
            return failed(AccessFailed, QStringLiteral("%1 cannot be added: %2").arg(f.entry, why));
        }
        writing.added.insert(zip_uint64_t(index), {f.entry, f.size, int(writing.added.size()) + 1});
        if (storedWithoutCompression(f.path))
            plat::zipLibrary().zip_set_file_compression(z, zip_uint64_t(index), ZIP_CM_STORE, 0);
        else
            plat::zipLibrary().zip_set_file_compression(z, zip_uint64_t(index), ZIP_CM_DEFLATE, 6);
    }
    // The files are read and compressed as the archive is closed.
    writing.entries = int(plat::zipLibrary().zip_get_num_entries(z, 0));
    writing.plan();
    progress.StartPart(archived);
    plat::zipLibrary().zip_register_progress_callback_with_state(z, 0.001, &ArchiveWriting::told, nullptr,
                                                                 &writing);
    if (plat::zipLibrary().zip_close(z) < 0) {
        const int code = plat::zipLibrary().zip_error_code_zip(plat::zipLibrary().zip_get_error(z));
        const QString why = QString::fromUtf8(plat::zipLibrary().zip_strerror(z));
        plat::zipLibrary().zip_discard(z);
        return failed(statusOfZipError(code), QStringLiteral("%1 cannot be written: %2").arg(archive, why));
    }
    progress.EndPart();
    {
        QFile written(part);
        if (written.open(QIODevice::ReadWrite))
            written.flush(), ::fsync(written.handle());
    }
    if (BeforeRename)
        BeforeRename(part);
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(archive).constData()) != 0)
        return failed(AccessFailed, QStringLiteral("%1 cannot be put in place.").arg(archive));
    progress.EndJob();
    return result;
}
