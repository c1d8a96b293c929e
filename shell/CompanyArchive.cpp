/*
 * Packs a company folder into a zip so that the archive's final name appears only once the zip is
 * complete. The database goes in as a snapshot taken into a temporary folder, the other files
 * straight from disk. Everything is written to a ".part" file, which is closed, synced and then
 * renamed; a failure along the way removes it and leaves an earlier archive as it was.
 */
#include "shell/CompanyArchive.h"

#include "platform/db/Database.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <zip.h>

#include <cstdio>
#include <exception>
#include <unistd.h>

namespace {

bool addFile(zip_t* z, const QString& path, const QString& entry, QString& error) {
    // libzip reads the file only during zip_close, so the path must still exist then.
    zip_source_t* src = zip_source_file(z, QFile::encodeName(path).constData(), 0, 0);
    if (!src || zip_file_add(z, entry.toUtf8().constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
        // A successful add hands the source to the archive; after a failed one it still belongs to
        // the caller.
        if (src)
            zip_source_free(src);
        error = QStringLiteral("Cannot add %1: %2").arg(entry, QString::fromUtf8(zip_strerror(z)));
        return false;
    }
    return true;
}

} // namespace

void (*CompanyArchive::BeforeRename)(const QString& partFile) = nullptr;

bool CompanyArchive::Write(const QString& companyFolder, const QString& archive, QString& error) {
    const QDir folder(companyFolder);
    if (!folder.exists()) {
        error = QStringLiteral("Company folder %1 does not exist").arg(companyFolder);
        return false;
    }
    QDir().mkpath(QFileInfo(archive).absolutePath());
    // Deleted with its contents on return, so it has to outlive zip_close, which reads the
    // database copy from it.
    QTemporaryDir work;
    if (!work.isValid()) {
        error = QStringLiteral("No temporary folder for the archive");
        return false;
    }
    // The database as one consistent copy.
    const QString dbFile = folder.filePath(QString::fromLatin1(db::Database::FileName));
    const QString dbCopy = work.filePath(QString::fromLatin1(db::Database::FileName));
    if (QFileInfo::exists(dbFile)) {
        try {
            // VACUUM INTO refuses a target that already holds data; the fresh folder rules that
            // out.
            db::Database::atPath(companyFolder).execSql(QStringLiteral("VACUUM INTO ?"), {dbCopy});
        } catch (const std::exception& e) {
            error = QStringLiteral("Cannot copy the database: ") + QString::fromUtf8(e.what());
            return false;
        }
    }

    const QString part = archive + QStringLiteral(".part");
    QFile::remove(part);
    int zerr = 0;
    zip_t* z = zip_open(QFile::encodeName(part).constData(), ZIP_CREATE | ZIP_TRUNCATE, &zerr);
    if (!z) {
        error = QStringLiteral("Cannot create %1").arg(part);
        return false;
    }
    bool ok = true;
    if (QFileInfo::exists(dbCopy))
        ok = addFile(z, dbCopy, QString::fromLatin1(db::Database::FileName), error);
    QDirIterator it(companyFolder, QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (ok && it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isSymLink())
            continue;
        const QString entry = folder.relativeFilePath(path);
        // Only the first path part counts: "backup/a.zip" is skipped, "Docs/Backup/a.txt" is kept.
        const QString top = entry.section('/', 0, 0);
        if (top.compare(QStringLiteral("Backup"), Qt::CaseInsensitive) == 0 ||
            top.compare(QStringLiteral("Repair"), Qt::CaseInsensitive) == 0)
            continue;
        if (entry.startsWith(QString::fromLatin1(db::Database::FileName)))
            continue; // the database and its journal files: the copy above
        ok = addFile(z, path, entry, error);
    }
    if (!ok) {
        zip_discard(z);
        QFile::remove(part);
        return false;
    }
    // The entries are read and compressed here, so an unreadable file may fail only now. A failed
    // close leaves the handle open, hence the discard.
    if (zip_close(z) < 0) {
        error = QStringLiteral("Cannot write %1: %2").arg(part, QString::fromUtf8(zip_strerror(z)));
        zip_discard(z);
        QFile::remove(part);
        return false;
    }
    {
        // Syncing before the rename keeps a power loss from leaving the final name on unwritten
        // data.
        QFile written(part);
        if (written.open(QIODevice::ReadWrite))
            written.flush(), ::fsync(written.handle());
    }
    if (BeforeRename)
        BeforeRename(part);
    // Unlike QFile::rename, this replaces an existing archive, in one step.
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(archive).constData()) != 0) {
        error = QStringLiteral("Cannot rename %1").arg(part);
        QFile::remove(part);
        return false;
    }
    return true;
}
