#include "platform/ArchiveExtractor.h"

#include "platform/ZipLibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <limits>
#include <sys/stat.h>

namespace plat {

namespace {

struct ZipArchive {
    zip_t* z = nullptr;
    ~ZipArchive() {
        if (z)
            zipLibrary().zip_discard(z);
    }
};

struct ZipEntry {
    zip_file_t* f = nullptr;
    ~ZipEntry() {
        if (f)
            zipLibrary().zip_fclose(f);
    }
};

// The entry's path below the target ("a.txt", or "dir/a.txt" when folders
// are kept), or empty when the name would leave the target: an absolute path,
// a drive letter, an empty, "." or ".." part. Backslashes count as separators,
// as archives made on Windows use them.
QString pathBelowTarget(const QString& name, bool keepFolders) {
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (n.isEmpty() || n.startsWith(QLatin1Char('/')) || n.contains(QLatin1Char(':')))
        return QString();
    const QStringList parts = n.split(QLatin1Char('/'));
    if (!keepFolders && parts.size() != 1)
        return QString();
    for (const QString& part : parts)
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return QString();
    return n;
}

bool isLink(zip_t* z, zip_uint64_t index) {
    zip_uint8_t os = 0;
    zip_uint32_t attributes = 0;
    if (zipLibrary().zip_file_get_external_attributes(z, index, 0, &os, &attributes) != 0)
        return false;
    return os == ZIP_OPSYS_UNIX && S_ISLNK((attributes >> 16) & 0xFFFF);
}

QString megabytes(qint64 bytes) {
    return QStringLiteral("%1 MB").arg((bytes + (1 << 20) - 1) >> 20);
}

// One entry to extract, weighed before anything is written.
struct ExtractedEntry {
    zip_uint64_t index = 0;
    QString name, path; // as the archive names it; below the target
    qint64 size = 0;
};

// What one extraction has found so far: the archive open, its name as the
// clerk reads it, the entries to extract and those refused.
struct ExtractionRun {
    const ArchiveLimits& limits;
    QString archive;
    ZipArchive zip;
    QList<ExtractedEntry> entries;
    qint64 total = 0;
    QStringList refused;
};

// Each step below returns what stopped the extraction, empty when it went on.

QString openArchive(const QString& archiveFile, ExtractionRun& run) {
    int zerr = 0;
    run.zip.z = zipLibrary().zip_open(QFile::encodeName(archiveFile).constData(), ZIP_RDONLY, &zerr);
    if (run.zip.z)
        return QString();
    zip_error_t e;
    zipLibrary().zip_error_init_with_code(&e, zerr);
    const QString why = QString::fromUtf8(zipLibrary().zip_error_strerror(&e));
    zipLibrary().zip_error_fini(&e);
    return QStringLiteral("Cannot open %1: %2").arg(run.archive, why);
}

// One entry weighed against its bound and the total's; a name that would
// leave the target, a link or an entry its bound refuses is only refused.
QString weighEntry(ExtractionRun& run, zip_uint64_t index) {
    const ArchiveLimits& limits = run.limits;
    const char* raw = zipLibrary().zip_get_name(run.zip.z, index, ZIP_FL_ENC_GUESS);
    const QString name = raw ? QString::fromUtf8(raw) : QString();
    if (name.endsWith(QLatin1Char('/')))
        return QString(); // a folder entry carries nothing
    const QString path = pathBelowTarget(name, limits.keepFolders);
    const qint64 bound = path.isEmpty() ? -1 : limits.entryBytes ? limits.entryBytes(path) : limits.maxEntryBytes;
    if (bound < 0 || isLink(run.zip.z, index)) {
        run.refused << name;
        return QString();
    }
    if (limits.maxEntries > 0 && run.entries.size() >= limits.maxEntries)
        return QStringLiteral("%1 holds more than the %2 files a %3 archive may hold. Nothing was extracted.")
            .arg(run.archive)
            .arg(limits.maxEntries)
            .arg(limits.kind);
    zip_stat_t st;
    zipLibrary().zip_stat_init(&st);
    if (zipLibrary().zip_stat_index(run.zip.z, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        return QStringLiteral("The entry %1 of %2 cannot be read.").arg(name, run.archive);
    const qint64 size = qint64(std::min<zip_uint64_t>(st.size, zip_uint64_t(std::numeric_limits<qint64>::max())));
    if (size > bound)
        return QStringLiteral("The entry %1 of %2 would take %3; a %4 archive may hold at most %5 %6. "
                              "Nothing was extracted.")
            .arg(name, run.archive, megabytes(size), limits.kind, megabytes(bound),
                 limits.entryBytes ? QStringLiteral("in a file of this kind") : QStringLiteral("per file"));
    run.total += size;
    if (run.total > limits.maxTotalBytes)
        return QStringLiteral("The files of %1 would take more than the %2 a %3 archive may hold. "
                              "Nothing was extracted.")
            .arg(run.archive, megabytes(limits.maxTotalBytes), limits.kind);
    run.entries.append({index, name, path, size});
    return QString();
}

// Every entry weighed before anything is written.
QString weighEntries(ExtractionRun& run) {
    const zip_int64_t count = zipLibrary().zip_get_num_entries(run.zip.z, 0);
    for (zip_int64_t i = 0; i < count; ++i)
        if (const QString refusal = weighEntry(run, zip_uint64_t(i)); !refusal.isEmpty())
            return refusal;
    return QString();
}

// The target folder made, with room on its disk for the whole archive.
QString makeRoom(const ExtractionRun& run, const QString& target) {
    if (!QDir().mkpath(target))
        return QStringLiteral("The folder %1 cannot be made.").arg(QDir::toNativeSeparators(target));
    const qint64 available = QStorageInfo(target).bytesAvailable();
    if (available >= 0 && run.total + run.limits.keepFreeBytes > available)
        return QStringLiteral("The files of %1 need %2, but the disk of %3 has only %4 free. "
                              "Nothing was extracted.")
            .arg(run.archive, megabytes(run.total), QDir::toNativeSeparators(target), megabytes(available));
    return QString();
}

// One entry written to `staged`, checked against the size it declared as
// its bytes come out; `told` hears the bytes written so far.
QString writeEntry(const ExtractionRun& run, const ExtractedEntry& e, const QString& staged,
                   const std::function<void(qint64)>& told) {
    QDir().mkpath(QFileInfo(staged).absolutePath());
    ZipEntry in{zipLibrary().zip_fopen_index(run.zip.z, e.index, 0)};
    if (!in.f)
        return QStringLiteral("The entry %1 of %2 cannot be read: %3")
            .arg(e.name, run.archive, QString::fromUtf8(zipLibrary().zip_strerror(run.zip.z)));
    QFile out(staged);
    const auto cannotWrite = [&out, &staged] {
        return QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(staged), out.errorString());
    };
    if (!out.open(QIODevice::WriteOnly))
        return cannotWrite();
    char buffer[65536];
    qint64 written = 0;
    zip_int64_t n = 0;
    while ((n = zipLibrary().zip_fread(in.f, buffer, sizeof buffer)) > 0) {
        written += n;
        // More than the archive declared: it lies about its sizes.
        if (written > e.size)
            return QStringLiteral("The entry %1 of %2 is larger than the archive says; the archive is "
                                  "damaged. Nothing was extracted.")
                .arg(e.name, run.archive);
        if (out.write(buffer, n) != n)
            return cannotWrite();
        told(written);
    }
    if (n < 0 || written != e.size)
        return QStringLiteral("The entry %1 of %2 is damaged: %3. Nothing was extracted.")
            .arg(e.name, run.archive,
                 n < 0 ? QString::fromUtf8(zipLibrary().zip_file_strerror(in.f))
                       : QStringLiteral("it is shorter than the archive says"));
    return out.flush() ? QString() : cannotWrite();
}

// Every entry written out into the staging folder, as it goes told to
// `progress` (may be empty).
QString writeOut(const ExtractionRun& run, const QTemporaryDir& staging, const ArchiveExtractor::Progress& progress) {
    const int count = int(run.entries.size());
    for (int i = 0; i < count; ++i) {
        const ExtractedEntry& e = run.entries[i];
        const auto told = [&](qint64 done) {
            if (progress)
                progress(e.path, done, e.size, i + 1, count);
        };
        told(0);
        if (const QString error = writeEntry(run, e, staging.filePath(e.path), told); !error.isEmpty())
            return error;
    }
    return QString();
}

// The staged files moved into the target, each named in `placed`.
QString placeEntries(const ExtractionRun& run, const QTemporaryDir& staging, const QString& target,
                     QStringList& placed) {
    for (const ExtractedEntry& e : run.entries) {
        const QString file = target + QLatin1Char('/') + e.path;
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile::remove(file);
        if (!QFile::rename(staging.filePath(e.path), file))
            return QStringLiteral("%1 of %2 cannot be put in place.").arg(QDir::toNativeSeparators(file), run.archive);
        placed << file;
    }
    return QString();
}

} // namespace

ArchiveExtractor::ArchiveExtractor(ArchiveLimits limits) : limits_(std::move(limits)) {}

bool ArchiveExtractor::fail(const QString& text) {
    error_ = text;
    extracted_.clear();
    return false;
}

bool ArchiveExtractor::extract(const QString& archiveFile, const QString& targetFolder) {
    refused_.clear();
    extracted_.clear();
    error_.clear();
    ExtractionRun run{limits_, QDir::toNativeSeparators(archiveFile)};
    QString error = openArchive(archiveFile, run);
    if (error.isEmpty())
        error = weighEntries(run);
    refused_ = run.refused;
    if (!error.isEmpty())
        return fail(error);
    const QString target = QDir::cleanPath(QDir().absoluteFilePath(targetFolder));
    if (const QString noRoom = makeRoom(run, target); !noRoom.isEmpty())
        return fail(noRoom);
    // Out into a temporary folder beside the target (same disk, so the files
    // move into place by renaming); it goes with everything in it on return.
    const QFileInfo targetInfo(target);
    QTemporaryDir staging(targetInfo.absolutePath() + QStringLiteral("/.") + targetInfo.fileName() +
                          QStringLiteral("-XXXXXX"));
    if (!staging.isValid())
        return fail(QStringLiteral("No temporary folder can be made beside %1: %2")
                        .arg(QDir::toNativeSeparators(target), staging.errorString()));
    if (const QString unwritten = writeOut(run, staging, progress_); !unwritten.isEmpty())
        return fail(unwritten);
    if (const QString unplaced = placeEntries(run, staging, target, extracted_); !unplaced.isEmpty())
        return fail(unplaced);
    return true;
}

} // namespace plat
