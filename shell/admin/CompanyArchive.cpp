/*
 * Writes one company's tables and saved reports, with the shared tables, into a zip archive, and
 * judges which entry names such an archive may hold. Write lists the files, swaps each database
 * for a copy taken in a temporary work folder, adds everything to a ".part" file beside the
 * archive and renames that into place. The sources are read only when the zip is closed, so the
 * work folder must last until then. A step that fails before the rename leaves the earlier archive
 * as it was.
 */
#include "shell/admin/CompanyArchive.h"

#include "platform/db/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <zip.h>

#include <cstdio>
#include <exception>
#include <unistd.h>

namespace {

// One file of the archive: where it is read from and its entry name.
struct ArchivedFile {
    QString path;
    QString entry;
    qint64 size = 0;
};

// The suffix is compared in lower case, so "OLD.ZIP" is stored; a database copy named "1" has no
// suffix and is deflated.
bool storedWithoutCompression(const QString& path) {
    static const QStringList stored{"zip", "lzh", "arc", "arj", "zoo"};
    return stored.contains(QFileInfo(path).suffix().toLower());
}

// SQLite names a journal by adding to the database's file name (such as "-wal"), so a prefix test
// finds both.
bool isDatabaseOrJournal(const QString& fileName) {
    return fileName.startsWith(QString::fromLatin1(db::Database::FileName));
}

// The files lying directly in `folder` (journals and links left out), with
// their entries below `entryFolder`; `suffix` (".rpt") keeps only those.
QList<ArchivedFile> filesIn(const QString& folder, const QString& entryFolder, const QString& suffix = QString()) {
    QList<ArchivedFile> out;
    const QFileInfoList infos =
        QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& info : infos) {
        if (info.isSymLink())
            continue;
        if (!suffix.isEmpty() && !info.fileName().endsWith(suffix, Qt::CaseInsensitive))
            continue;
        if (suffix.isEmpty() && isDatabaseOrJournal(info.fileName()) &&
            info.fileName() != QLatin1String(db::Database::FileName))
            continue; // the database's journal: the copy below is whole
        out.append({info.absoluteFilePath(), entryFolder + QLatin1Char('/') + info.fileName(), info.size()});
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

CompanyArchive::Result failed(int status, const QString& error) {
    CompanyArchive::Result r;
    r.status = status;
    r.error = error;
    return r;
}

} // namespace

void (*CompanyArchive::BeforeRename)(const QString& partFile) = nullptr;

// The pattern fixes the depth: "DATA/Company 1/Printer/a.rpt" fits, "DATA/Company 1/Printer/a.txt"
// and "DATA/Other/a" do not.
bool CompanyArchive::IsCompanyArchiveEntry(const QString& entryName) {
    static const QRegularExpression layout(
        QStringLiteral("^DATA/(?:Company [0-9]+/(?:Printer/[^/]+\\.[rR][pP][tT]|[^/]+)|[^/]+)$"));
    if (!layout.match(entryName).hasMatch())
        return false;
    // The pattern alone would let "DATA/.." through, as [^/]+ matches dots too; backslashes and
    // colons are separators and drive marks on Windows.
    for (const QString& part : entryName.split(QLatin1Char('/')))
        if (part == QLatin1String(".") || part == QLatin1String("..") || part.contains(QLatin1Char('\\')) ||
            part.contains(QLatin1Char(':')))
            return false;
    return true;
}

QList<CompanyArchive::Planned> CompanyArchive::EveryCompany(const QString& chosenArchive, int activeCompanyId,
                                                            const QList<Planned>& companies) {
    QList<Planned> plan;
    const QString fileName = QFileInfo(chosenArchive).fileName();
    for (const Planned& company : companies) {
        Planned p = company;
        // With companies 1, 2, 3 and 2 active the plan is 2, 1, 3; 1 and 3 go to their own Backup
        // folders under the chosen file name. An active id that is not in the list just leaves the
        // others in order.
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

// Skipped files still give true here, with `error` empty; the list of them is dropped.
bool CompanyArchive::Write(const QString& dataFolder, const QString& companyFolder, const QString& archive,
                           QString& error) {
    const Result r = Write(dataFolder, companyFolder, archive, Events{});
    error = r.error;
    return r.ok();
}

CompanyArchive::Result CompanyArchive::Write(const QString& dataFolder, const QString& companyFolder,
                                             const QString& archive, const Events& events) {
    const QDir data(dataFolder);
    const QDir company(companyFolder);
    if (!company.exists())
        return failed(AccessFailed, QStringLiteral("The company folder %1 does not exist.").arg(companyFolder));
    if (!QDir().mkpath(QFileInfo(archive).absolutePath()))
        return failed(AccessFailed,
                      QStringLiteral("The folder of %1 cannot be made; choose another folder.").arg(archive));
    const QString dataEntry = QString::fromLatin1(DataEntryFolder);
    const QString companyEntry = dataEntry + QLatin1Char('/') + QFileInfo(company.absolutePath()).fileName();

    QList<ArchivedFile> files = filesIn(data.absolutePath(), dataEntry);
    files += filesIn(company.absolutePath(), companyEntry);
    files += filesIn(company.filePath(QStringLiteral("Printer")), companyEntry + QStringLiteral("/Printer"),
                     QStringLiteral(".rpt"));

    // The databases as consistent copies, taken in a work folder.
    QTemporaryDir work(QFileInfo(archive).absolutePath() + QStringLiteral("/.backup-XXXXXX"));
    // The folder and the copies in it go when `work` leaves scope, on every return below.
    if (!work.isValid())
        return failed(AccessFailed, QStringLiteral("No work folder can be made beside %1: %2")
                                        .arg(archive, work.errorString()));
    int copies = 0;
    for (ArchivedFile& f : files) {
        if (QFileInfo(f.path).fileName() != QLatin1String(db::Database::FileName))
            continue;
        // VACUUM INTO refuses a target that already holds data, so each copy gets a number of its
        // own; the shared and the company's database have the same file name.
        const QString copy = work.filePath(QString::number(++copies));
        try {
            db::Database::atPath(QFileInfo(f.path).absolutePath()).execSql(QStringLiteral("VACUUM INTO ?"), {copy});
        } catch (const std::exception& e) {
            return failed(AccessFailed, QStringLiteral("The tables of %1 cannot be copied: %2")
                                            .arg(QFileInfo(f.path).absolutePath(), QString::fromUtf8(e.what())));
        }
        // Only the source changes; the entry keeps the database's own name and place.
        f.path = copy;
        f.size = QFileInfo(copy).size();
    }

    const QString part = archive + QStringLiteral(".part");
    // A part file left by a cut-off run goes first, as QFile::copy does not overwrite. The earlier
    // archive is then copied in, so that its other entries are kept.
    QFile::remove(part);
    if (QFileInfo::exists(archive) && !QFile::copy(archive, part))
        return failed(AccessFailed, QStringLiteral("%1 cannot be read; choose another file.").arg(archive));
    int zerr = 0;
    zip_t* z = zip_open(QFile::encodeName(part).constData(), ZIP_CREATE, &zerr);
    if (!z) {
        QFile::remove(part);
        return failed(statusOfZipError(zerr), QStringLiteral("%1 cannot be written as an archive.").arg(archive));
    }
    Result result;
    int done = 0;
    for (const ArchivedFile& f : files) {
        ++done;
        if (events.fileStarted)
            events.fileStarted(f.entry, f.size, done, int(files.size()));
        // Opening the file first lets an unreadable one be skipped; found at zip_close it would
        // fail the whole archive.
        QFile probe(f.path);
        if (!probe.open(QIODevice::ReadOnly)) {
            result.status = SomeFilesSkipped;
            result.skipped << f.path;
            if (events.skipping)
                events.skipping(f.path, int(probe.error()));
            continue;
        }
        probe.close();
        zip_source_t* src = zip_source_file(z, QFile::encodeName(f.path).constData(), 0, 0);
        const zip_int64_t index =
            src ? zip_file_add(z, f.entry.toUtf8().constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) : -1;
        // A source belongs to the archive once it is added; until then it has to be freed here.
        if (index < 0) {
            if (src)
                zip_source_free(src);
            const QString why = QString::fromUtf8(zip_strerror(z));
            zip_discard(z);
            QFile::remove(part);
            return failed(AccessFailed, QStringLiteral("%1 cannot be added: %2").arg(f.entry, why));
        }
        if (storedWithoutCompression(f.path))
            zip_set_file_compression(z, zip_uint64_t(index), ZIP_CM_STORE, 0);
        else
            zip_set_file_compression(z, zip_uint64_t(index), ZIP_CM_DEFLATE, 6);
    }
    // Files are read, compressed and written here. A failed zip_close leaves the handle open, so
    // it is discarded, after the error text is taken from it.
    if (zip_close(z) < 0) {
        const int code = zip_error_code_zip(zip_get_error(z));
        const QString why = QString::fromUtf8(zip_strerror(z));
        zip_discard(z);
        QFile::remove(part);
        return failed(statusOfZipError(code), QStringLiteral("%1 cannot be written: %2").arg(archive, why));
    }
    {
        // Flushed to disk before the rename, so the final name does not come to stand for data
        // still in memory.
        QFile written(part);
        if (written.open(QIODevice::ReadWrite))
            written.flush(), ::fsync(written.handle());
    }
    if (BeforeRename)
        BeforeRename(part);
    // Both names lie in the same folder, so rename replaces the earlier archive in one step.
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(archive).constData()) != 0) {
        QFile::remove(part);
        return failed(AccessFailed, QStringLiteral("%1 cannot be put in place.").arg(archive));
    }
    return result;
}
