/*
 * Writes a company archive in four steps, each of which may end the job with a refusal. Plan lists
 * the files and makes a work folder beside the archive; Copy puts copies of the databases there
 * and points the list at them; Pack builds the new archive in the same folder from an earlier
 * archive and the listed files; Rename moves it to its final name. The zip library reads the files
 * only on closing, so the work folder must outlive Pack. Progress is weighed by the bytes Plan
 * adds up, and Clean runs on success and refusal alike.
 */
#include "shell/admin/backup/ArchiveWriter.h"

#include "platform/StationLock.h"
#include "platform/ZipLibrary.h"
#include "platform/db/Database.h"
#include "platform/db/SchemaOps.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using File = ArchiveWriter::File;

CompanyArchive::Result archiveFailed(int status, const QString& error) {
    CompanyArchive::Result r;
    r.status = status;
    r.error = error;
    return r;
}

bool storedWithoutCompression(const QString& path) {
    static const QStringList stored{"zip", "lzh", "arc", "arj", "zoo"};
    return stored.contains(QFileInfo(path).suffix().toLower());
}

// The files lying directly in `folder` (links left out) that a company
// archive holds, with their entries below `entryFolder`.
QList<File> archivedFilesIn(const QString& folder, const QString& entryFolder) {
    QList<File> out;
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

bool isDatabaseFile(const File& f) {
    return QFileInfo(f.path).fileName() == QLatin1String(db::Database::FileName);
}

// The step of a database copy, in the clerk's words.
QString copyStep(const File& f) {
    // A shared table's entry has one slash ("DATA/x"), a company's has two ("DATA/Company 1/x").
    return f.entry.count(QLatin1Char('/')) == 1 ? QStringLiteral("Copying the shared tables")
                                                : QStringLiteral("Copying the company's tables");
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
    // Missing folders are made from the top down: for /a/b/c with only /a present, /a/b comes
    // first, then /a/b/c. A file standing in the way gives ENOTDIR.
    const QFileInfo info(folder);
    if (info.isDir())
        return 0;
    if (info.exists())
        return ENOTDIR;
    const QString parent = info.absolutePath();
    // The root is its own parent; this test ends the recursion there.
    if (parent != info.absoluteFilePath())
        if (const int error = makeFolder(parent))
            return error;
    // EEXIST is let through, since another station may have made the folder meanwhile; the fresh
    // QFileInfo below then decides whether it is a folder.
    if (::mkdir(QFile::encodeName(info.absoluteFilePath()).constData(), 0777) != 0 && errno != EEXIST)
        return errno;
    return QFileInfo(folder).isDir() ? 0 : ENOTDIR;
}

// Copies `from` to `to`, its progress told on the way.
bool copyWithProgress(const QString& from, const QString& to, ArchiveProgress& progress) {
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const qint64 size = in.size();
    QByteArray buffer;
    for (qint64 done = 0; !in.atEnd();) {
        // Read in pieces of 1 MiB. An empty piece before the end counts as a read error, and a
        // short write, as on a full disk, fails the copy as well.
        buffer = in.read(1 << 20);
        if (buffer.isEmpty() || out.write(buffer) != buffer.size())
            return false;
        done += buffer.size();
        progress.Advance(size > 0 ? double(done) / double(size) : 1);
    }
    // flush brings out a write error still held back in the buffer.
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
    // An entry that replaces one of an earlier archive takes over its index, so ours may lie
    // between kept ones; an index not found here is a kept entry.
    QHash<zip_uint64_t, Added> added; // by index in the archive
    int entries = 0;                  // in the archive, the kept ones of an earlier archive too
    QList<qint64> bytesBefore;        // of our entries before each index
    qint64 bytes = 0;                 // of our entries
    const CompanyArchive::Events* events = nullptr;
    ArchiveProgress* progress = nullptr;
    int toldIndex = -1;

    // Kept entries weigh 0. With a kept entry, then ours of 300 and 100 bytes, bytesBefore is 0,
    // 0, 300 and bytes is 400.
    void plan() {
        bytesBefore.clear();
        bytes = 0;
        for (int i = 0; i < entries; ++i) {
            bytesBefore << bytes;
            bytes += added.value(zip_uint64_t(i)).size;
        }
    }
    // Turns the library's fraction, counted by entries, into one counted by bytes. For those three
    // entries 0.5 gives position 1.5: index 1, half of it done, so (0 + 0.5 * 300) / 400 = 0.375.
    void at(double fraction) {
        if (entries <= 0)
            return;
        const double position = std::clamp(fraction, 0.0, 1.0) * entries;
        // At fraction 1 the position equals `entries`, one past the last index; held to the last
        // entry, `within` becomes 1 and the result is full.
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

// Adds `f` to the archive `z` with the compression of its kind; its index,
// or -1 with `why` set.
zip_int64_t addToArchive(zip_t* z, const File& f, QString& why) {
    // This only notes the file's path; its bytes are read at zip_close.
    zip_source_t* src = plat::zipLibrary().zip_source_file(z, QFile::encodeName(f.path).constData(), 0, 0);
    const zip_int64_t index =
        src ? plat::zipLibrary().zip_file_add(z, f.entry.toUtf8().constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8)
            : -1;
    // The archive owns the source once zip_file_add succeeds; after a failure it is still ours to
    // free.
    if (index < 0) {
        if (src)
            plat::zipLibrary().zip_source_free(src);
        why = QString::fromUtf8(plat::zipLibrary().zip_strerror(z));
        return -1;
    }
    if (storedWithoutCompression(f.path))
        plat::zipLibrary().zip_set_file_compression(z, zip_uint64_t(index), ZIP_CM_STORE, 0);
    else
        plat::zipLibrary().zip_set_file_compression(z, zip_uint64_t(index), ZIP_CM_DEFLATE, 6);
    return index;
}

} // namespace

ArchiveWriter::ArchiveWriter(const QString& dataFolder, const QString& companyFolder, const QString& archive,
                             const CompanyArchive::Events& events, CompanyArchive::Place place)
    : dataFolder_(dataFolder), companyFolder_(companyFolder), archive_(archive), events_(events), place_(place),
      progress_(events.progressed) {}

// Covers a Write left by an exception; after a finished one there is nothing left to remove.
ArchiveWriter::~ArchiveWriter() { Clean(); }

CompanyArchive::Result ArchiveWriter::Write() {
    // The steps run in this order because each uses what the ones before left in files_, work_ or
    // part_. The first refusal cleans up and becomes the result.
    for (const auto step : {&ArchiveWriter::Plan, &ArchiveWriter::Copy, &ArchiveWriter::Pack, &ArchiveWriter::Rename})
        if (Refusal refused = (this->*step)()) {
            Clean();
            return *refused;
        }
    Clean();
    progress_.EndJob();
    return result_;
}

ArchiveWriter::Refusal ArchiveWriter::Plan() {
    const QDir data(dataFolder_);
    const QDir company(companyFolder_);
    if (!company.exists())
        return archiveFailed(CompanyArchive::AccessFailed,
                             QStringLiteral("The company folder %1 does not exist.").arg(companyFolder_));
    const QString archiveFolder = QFileInfo(archive_).absolutePath();
    // Made before the work folder, which lies in it. A full disk or quota is told apart from other
    // failures by its errno.
    if (const int error = makeFolder(archiveFolder))
        return archiveFailed(error == ENOSPC || error == EDQUOT ? CompanyArchive::DiskFull : CompanyArchive::AccessFailed,
                             CompanyArchive::FolderRefusal(archive_, error, place_));
    const QString dataEntry = QString::fromLatin1(CompanyArchive::DataEntryFolder);
    const QString companyEntry = dataEntry + QLatin1Char('/') + QFileInfo(company.absolutePath()).fileName();
    // For a folder "Company 3" the name tested is "DATA/Company 3/"; a folder without a company
    // number above 0 is refused before any copying.
    if (CompanyArchive::ClassifyEntry(companyEntry + QLatin1Char('/')).companyId <= 0)
        return archiveFailed(CompanyArchive::AccessFailed,
                             QStringLiteral("%1 is not a company folder (Company and its number).")
                                 .arg(QDir::toNativeSeparators(companyFolder_)));

    files_ = archivedFilesIn(data.absolutePath(), dataEntry);
    files_ += archivedFilesIn(company.absolutePath(), companyEntry);
    files_ += archivedFilesIn(company.filePath(QStringLiteral("Printer")), companyEntry + QStringLiteral("/Printer"));
    for (const File& f : files_) {
        // A database counts twice, once for copying and once for packing. With databases of 80
        // bytes, other files of 20 and an earlier archive of 40, fileBytes_ is 100 and the plan 80
        // + 40 + 100 = 220.
        fileBytes_ += f.size;
        if (isDatabaseFile(f))
            databaseBytes_ += f.size;
    }
    earlierBytes_ = QFileInfo::exists(archive_) ? QFileInfo(archive_).size() : 0;

    // A backup cut off before left its work folder and the archive it was
    // writing: gone before this one makes its own, whose lock says a backup
    // works in it.
    CompanyArchive::RemoveLeftovers(archiveFolder);
    // Inside the archive's own folder, so that Rename stays on one file system.
    work_ = std::make_unique<QTemporaryDir>(archiveFolder + QLatin1Char('/') +
                                            QLatin1String(CompanyArchive::WorkFolderPrefix) + QStringLiteral("XXXXXX"));
    if (!work_->isValid())
        return archiveFailed(CompanyArchive::AccessFailed,
                             QStringLiteral("No work folder can be made beside %1: %2").arg(archive_, work_->errorString()));
    workLock_ = std::make_unique<plat::StationLock>(work_->filePath(QLatin1String(CompanyArchive::WorkLockName)));
    workLock_->tryLock(0);
    // Lying in the work folder, an unfinished archive goes with it in Clean.
    part_ = work_->filePath(QFileInfo(archive_).fileName() + QStringLiteral(".part"));
    progress_.Plan(databaseBytes_ + earlierBytes_ + fileBytes_);
    return std::nullopt;
}

ArchiveWriter::Refusal ArchiveWriter::Copy() {
    int copies = 0;
    for (File& f : files_)
        if (isDatabaseFile(f))
            if (Refusal refused = copyDatabase(f, ++copies))
                return refused;
    return std::nullopt;
}

ArchiveWriter::Refusal ArchiveWriter::copyDatabase(File& f, int number) {
    const QString copy = work_->filePath(QString::number(number));
    if (events_.stepStarted)
        events_.stepStarted(copyStep(f));
    progress_.StartPart(f.size);
    const qint64 size = f.size;
    try {
        // The copy grows as it is written; its tables end up no larger than the original's.
        db::SchemaOps::copyFile(f.path, copy, [this, &copy, size] {
            if (CompanyArchive::WhileCopying)
                CompanyArchive::WhileCopying(copy);
            // A copy that ends up smaller than the original stops short of 1 here; EndPart makes
            // up the rest.
            progress_.Advance(size > 0 ? double(QFileInfo(copy).size()) / double(size) : 0);
        });
    } catch (const std::exception& e) {
        return archiveFailed(CompanyArchive::AccessFailed, QStringLiteral("The tables of %1 cannot be copied: %2")
                                                               .arg(QFileInfo(f.path).absolutePath(),
                                                                    QString::fromUtf8(e.what())));
    }
    progress_.EndPart();
    // From here on Pack reads the copy, while the entry keeps the database's name. The planned
    // weight stays at the old size; Pack reports only a fraction of it.
    f.path = copy;
    f.size = QFileInfo(copy).size();
    return std::nullopt;
}

ArchiveWriter::Refusal ArchiveWriter::copyEarlierArchive() {
    progress_.StartPart(earlierBytes_);
    if (!copyWithProgress(archive_, part_, progress_))
        return archiveFailed(CompanyArchive::AccessFailed,
                             QStringLiteral("%1 cannot be read; choose another file.").arg(archive_));
    progress_.EndPart();
    return std::nullopt;
}

ArchiveWriter::Refusal ArchiveWriter::Pack() {
    // The earlier archive is carried over first, so its entries under other names survive;
    // zip_open with ZIP_CREATE then opens that copy or starts an empty archive.
    if (QFileInfo::exists(archive_))
        if (Refusal refused = copyEarlierArchive())
            return refused;
    int zerr = 0;
    zip_t* z = plat::zipLibrary().zip_open(QFile::encodeName(part_).constData(), ZIP_CREATE, &zerr);
    if (!z)
        return archiveFailed(statusOfZipError(zerr), QStringLiteral("%1 cannot be written as an archive.").arg(archive_));
    ArchiveWriting writing;
    writing.events = &events_;
    writing.progress = &progress_;
    for (const File& f : files_) {
        QFile probe(f.path);
        // A file that cannot be opened is skipped here; found at zip_close it would fail the whole
        // archive.
        if (!probe.open(QIODevice::ReadOnly)) {
            result_.status = CompanyArchive::SomeFilesSkipped;
            result_.skipped << f.path;
            if (events_.skipping)
                events_.skipping(f.path, int(probe.error()));
            continue;
        }
        probe.close();
        QString why;
        const zip_int64_t index = addToArchive(z, f, why);
        if (index < 0) {
            plat::zipLibrary().zip_discard(z);
            return archiveFailed(CompanyArchive::AccessFailed, QStringLiteral("%1 cannot be added: %2").arg(f.entry, why));
        }
        writing.added.insert(zip_uint64_t(index), {f.entry, f.size, int(writing.added.size()) + 1});
    }
    // The files are read and compressed as the archive is closed.
    writing.entries = int(plat::zipLibrary().zip_get_num_entries(z, 0));
    // Needs the full list of added files and `entries`, so it comes after the loop and before the
    // callback can run.
    writing.plan();
    progress_.StartPart(fileBytes_);
    // Called at steps of 0.001 of the work. `writing` is a local that outlasts zip_close, hence no
    // function to free it.
    plat::zipLibrary().zip_register_progress_callback_with_state(z, 0.001, &ArchiveWriting::told, nullptr, &writing);
    // A failed close keeps the archive open: its error is read first, then it is discarded.
    if (plat::zipLibrary().zip_close(z) < 0) {
        const int code = plat::zipLibrary().zip_error_code_zip(plat::zipLibrary().zip_get_error(z));
        const QString why = QString::fromUtf8(plat::zipLibrary().zip_strerror(z));
        plat::zipLibrary().zip_discard(z);
        return archiveFailed(statusOfZipError(code), QStringLiteral("%1 cannot be written: %2").arg(archive_, why));
    }
    progress_.EndPart();
    return std::nullopt;
}

ArchiveWriter::Refusal ArchiveWriter::Rename() {
    {
        QFile written(part_);
        if (written.open(QIODevice::ReadWrite))
            written.flush(), ::fsync(written.handle());
    }
    if (CompanyArchive::BeforeRename)
        CompanyArchive::BeforeRename(part_);
    // rename replaces an earlier archive in one step, and a failure leaves that one as it was.
    if (std::rename(QFile::encodeName(part_).constData(), QFile::encodeName(archive_).constData()) != 0)
        return archiveFailed(CompanyArchive::AccessFailed, QStringLiteral("%1 cannot be put in place.").arg(archive_));
    return std::nullopt;
}

// Runs again from the destructor; resetting an empty pointer does nothing.
void ArchiveWriter::Clean() {
    // The lock first: the folder's removal then takes the lock's file too.
    workLock_.reset();
    work_.reset();
}
