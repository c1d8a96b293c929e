/*
 * Puts a company archive back into the data folder, checking all of it before the first live file
 * changes. Restore reads the entry names, extracts into a staging folder and checks each staged
 * database; a fault in these steps returns with the live files untouched. Databases are then
 * replaced through SQLite and the other files by rename. From there on steps are not undone: a
 * database failure ends the job, while a file that cannot be renamed is noted as skipped and the
 * rest go on.
 */
#include "shell/admin/CompanyRestore.h"

#include "platform/ArchiveExtractor.h"
#include "platform/db/Database.h"
#include "platform/db/SchemaOps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <exception>

namespace {

// A company's files are far below these; an archive declaring more is not one.
const plat::ArchiveLimits CompanyArchiveLimits{QStringLiteral("backup"), 8LL << 30, 32LL << 30, true};

CompanyArchive::Result restoreFailed(int status, const QString& error) {
    CompanyArchive::Result r;
    r.status = status;
    r.error = error;
    return r;
}

// The entry names of the archive, or the zip error code in *zipError.
QStringList restoreEntryNames(const QString& archive, int* zipError) {
    QStringList names;
    // ZIP_CHECKCONS adds libzip's consistency checks on opening. The caller tells failure by a
    // zipError other than 0, so it has to start at 0.
    zip_t* z = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS, zipError);
    if (!z)
        return names;
    const zip_int64_t count = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = zip_get_name(z, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        // A name that cannot be read becomes an empty string, which fails the layout check and so
        // refuses the archive.
        names << (raw ? QString::fromUtf8(raw) : QString());
    }
    zip_discard(z);
    return names;
}

} // namespace

CompanyArchive::Result CompanyRestore::Restore(const QString& archive, const QString& dataFolder,
                                               const CompanyArchive::Events& events) {
    const QString shown = QDir::toNativeSeparators(archive);
    if (!QFileInfo(archive).isFile())
        return restoreFailed(CompanyArchive::AccessFailed, QStringLiteral("The archive %1 does not exist.").arg(shown));
    int zipError = 0;
    const QStringList names = restoreEntryNames(archive, &zipError);
    if (zipError != 0)
        return restoreFailed(CompanyArchive::CorruptArchive,
                             QStringLiteral("%1 is damaged or is not a backup archive. Nothing was restored.").arg(shown));
    // Names ending in "/" are folder entries, which the layout, made for files, would refuse.
    for (const QString& name : names)
        if (!name.endsWith(QLatin1Char('/')) && !CompanyArchive::IsCompanyArchiveEntry(name))
            return restoreFailed(CompanyArchive::AccessFailed,
                                 QStringLiteral("%1 holds \"%2\", which is not a file of a company's data folders. "
                                                "Nothing was restored.")
                                     .arg(shown, name));

    // Out into a new folder beside the data folder (same disk).
    const QString data = QDir::cleanPath(QDir().absoluteFilePath(dataFolder));
    // rename does not work across file systems, hence the place beside the data folder. The
    // staging folder goes, with what is left in it, when Restore returns.
    QTemporaryDir staging(QFileInfo(data).absolutePath() + QStringLiteral("/.restore-XXXXXX"));
    if (!staging.isValid())
        return restoreFailed(CompanyArchive::AccessFailed,
                             QStringLiteral("No work folder can be made beside %1: %2").arg(data, staging.errorString()));
    plat::ArchiveExtractor extractor(CompanyArchiveLimits);
    // Refused entries count as a failure even when the extraction itself succeeds, so an
    // incomplete set of files is not restored.
    if (!extractor.extract(archive, staging.path()) || !extractor.refused().isEmpty())
        return restoreFailed(CompanyArchive::CorruptArchive,
                             extractor.error().isEmpty()
                                 ? QStringLiteral("%1 holds entries that cannot be restored. Nothing was restored.").arg(shown)
                                 : extractor.error());
    const QString stagedData = staging.filePath(QString::fromLatin1(CompanyArchive::DataEntryFolder));

    // Every database checked before anything is replaced; the company's
    // first, then the shared folder's.
    QStringList databaseFolders;
    QStringList otherFiles;
    for (const QString& placed : extractor.extracted()) {
        // Paths are taken relative to the staged DATA: the shared database gives the folder ".", a
        // company's gives "Company 1".
        const QString below = QDir(stagedData).relativeFilePath(placed);
        if (QFileInfo(placed).fileName() == QLatin1String(db::Database::FileName))
            databaseFolders << QFileInfo(below).path();
        else
            otherFiles << below;
    }
    // With "." and "Company 1" listed, "Company 1" moves to the front.
    std::stable_partition(databaseFolders.begin(), databaseFolders.end(),
                          [](const QString& folder) { return folder != QLatin1String("."); });
    const int count = int(databaseFolders.size() + otherFiles.size());
    for (const QString& folder : databaseFolders) {
        db::Database& staged = db::Database::atPath(QDir(stagedData).filePath(folder));
        // A sound database answers with the single line "ok"; an exception's text joins the
        // problems, so a file SQLite cannot read is refused the same way.
        QStringList problems;
        try {
            problems = db::SchemaOps::integrityCheck(staged, true);
        } catch (const std::exception& e) {
            problems << QString::fromUtf8(e.what());
        }
        // The connection is closed before the staged file is used as a source or removed with its
        // folder.
        staged.disconnect();
        if (problems != QStringList{QStringLiteral("ok")})
            return restoreFailed(CompanyArchive::CorruptArchive,
                                 QStringLiteral("The tables in %1 are damaged (%2). Nothing was restored.")
                                     .arg(shown, problems.join(QStringLiteral("; "))));
    }

    int done = 0;
    for (const QString& folder : databaseFolders) {
        const QString source = QDir(QDir(stagedData).filePath(folder)).filePath(QString::fromLatin1(db::Database::FileName));
        // For the shared folder "." cleanPath drops the dot, leaving the data folder itself.
        const QString target = QDir::cleanPath(QDir(data).filePath(folder));
        if (events.fileStarted)
            events.fileStarted(QDir(target).filePath(QString::fromLatin1(db::Database::FileName)),
                               QFileInfo(source).size(), ++done, count);
        QDir().mkpath(target);
        try {
            // The live database is rewritten through SQLite, not renamed over, as other stations
            // may have the file open.
            db::SchemaOps::replaceContents(db::Database::atPath(target), source);
        } catch (const std::exception& e) {
            const bool first = done == 1;
            return restoreFailed(CompanyArchive::AccessFailed,
                                 QStringLiteral("The tables of %1 could not be restored: %2%3")
                                     .arg(QDir::toNativeSeparators(target), QString::fromUtf8(e.what()),
                                          first ? QStringLiteral(" Nothing was restored.")
                                                : QStringLiteral(" The company's own tables were restored.")));
        }
    }
    CompanyArchive::Result result;
    for (const QString& below : otherFiles) {
        const QString source = QDir(stagedData).filePath(below);
        const QString target = QDir(data).filePath(below);
        if (events.fileStarted)
            events.fileStarted(target, QFileInfo(source).size(), ++done, count);
        QDir().mkpath(QFileInfo(target).absolutePath());
        // rename replaces an existing target in one step; on failure the old file stays, and the
        // job still counts as a success with skipped files.
        if (std::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) != 0) {
            result.status = CompanyArchive::SomeFilesSkipped;
            result.skipped << target;
            if (events.skipping)
                events.skipping(target, errno);
        }
    }
    return result;
}
