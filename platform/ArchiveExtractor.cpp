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
    const QString archive = QDir::toNativeSeparators(archiveFile);
    int zerr = 0;
    ZipArchive zip{zipLibrary().zip_open(QFile::encodeName(archiveFile).constData(), ZIP_RDONLY, &zerr)};
    if (!zip.z) {
        zip_error_t e;
        zipLibrary().zip_error_init_with_code(&e, zerr);
        const QString why = QString::fromUtf8(zipLibrary().zip_error_strerror(&e));
        zipLibrary().zip_error_fini(&e);
        return fail(QStringLiteral("Cannot open %1: %2").arg(archive, why));
    }

    // Every entry is weighed before anything is written.
    struct Entry {
        zip_uint64_t index;
        QString name, path;
        qint64 size;
    };
    QList<Entry> entries;
    qint64 total = 0;
    const zip_int64_t count = zipLibrary().zip_get_num_entries(zip.z, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const zip_uint64_t index = zip_uint64_t(i);
        const char* raw = zipLibrary().zip_get_name(zip.z, index, ZIP_FL_ENC_GUESS);
        const QString name = raw ? QString::fromUtf8(raw) : QString();
        if (name.endsWith(QLatin1Char('/')))
            continue; // a folder entry carries nothing
        const QString path = pathBelowTarget(name, limits_.keepFolders);
        const qint64 bound = path.isEmpty() ? -1 : limits_.entryBytes ? limits_.entryBytes(path) : limits_.maxEntryBytes;
        if (bound < 0 || isLink(zip.z, index)) {
            refused_ << name;
            continue;
        }
        if (limits_.maxEntries > 0 && entries.size() >= limits_.maxEntries)
            return fail(QStringLiteral("%1 holds more than the %2 files a %3 archive may hold. Nothing was extracted.")
                            .arg(archive)
                            .arg(limits_.maxEntries)
                            .arg(limits_.kind));
        zip_stat_t st;
        zipLibrary().zip_stat_init(&st);
        if (zipLibrary().zip_stat_index(zip.z, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            return fail(QStringLiteral("The entry %1 of %2 cannot be read.").arg(name, archive));
        const qint64 size = qint64(std::min<zip_uint64_t>(st.size, zip_uint64_t(std::numeric_limits<qint64>::max())));
        if (size > bound)
            return fail(QStringLiteral("The entry %1 of %2 would take %3; a %4 archive may hold at most %5 %6. "
                                       "Nothing was extracted.")
                            .arg(name, archive, megabytes(size), limits_.kind, megabytes(bound),
                                 limits_.entryBytes ? QStringLiteral("in a file of this kind")
                                                    : QStringLiteral("per file")));
        total += size;
        if (total > limits_.maxTotalBytes)
            return fail(QStringLiteral("The files of %1 would take more than the %2 a %3 archive may hold. "
                                       "Nothing was extracted.")
                            .arg(archive, megabytes(limits_.maxTotalBytes), limits_.kind));
        entries.append({index, name, path, size});
    }

    const QString target = QDir::cleanPath(QDir().absoluteFilePath(targetFolder));
    if (!QDir().mkpath(target))
        return fail(QStringLiteral("The folder %1 cannot be made.").arg(QDir::toNativeSeparators(target)));
    const qint64 available = QStorageInfo(target).bytesAvailable();
    if (available >= 0 && total + limits_.keepFreeBytes > available)
        return fail(QStringLiteral("The files of %1 need %2, but the disk of %3 has only %4 free. "
                                   "Nothing was extracted.")
                        .arg(archive, megabytes(total), QDir::toNativeSeparators(target), megabytes(available)));

    // Out into a temporary folder beside the target (same disk, so the files
    // move into place by renaming); it goes with everything in it on return.
    const QFileInfo targetInfo(target);
    QTemporaryDir staging(targetInfo.absolutePath() + QStringLiteral("/.") + targetInfo.fileName() +
                          QStringLiteral("-XXXXXX"));
    if (!staging.isValid())
        return fail(QStringLiteral("No temporary folder can be made beside %1: %2")
                        .arg(QDir::toNativeSeparators(target), staging.errorString()));
    for (int i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        const auto told = [&](qint64 done) {
            if (progress_)
                progress_(e.path, done, e.size, i + 1, int(entries.size()));
        };
        told(0);
        const QString staged = staging.filePath(e.path);
        QDir().mkpath(QFileInfo(staged).absolutePath());
        ZipEntry in{zipLibrary().zip_fopen_index(zip.z, e.index, 0)};
        if (!in.f)
            return fail(QStringLiteral("The entry %1 of %2 cannot be read: %3")
                            .arg(e.name, archive, QString::fromUtf8(zipLibrary().zip_strerror(zip.z))));
        QFile out(staged);
        if (!out.open(QIODevice::WriteOnly))
            return fail(QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(staged), out.errorString()));
        char buffer[65536];
        qint64 written = 0;
        zip_int64_t n = 0;
        while ((n = zipLibrary().zip_fread(in.f, buffer, sizeof buffer)) > 0) {
            written += n;
            // More than the archive declared: it lies about its sizes.
            if (written > e.size)
                return fail(QStringLiteral("The entry %1 of %2 is larger than the archive says; the archive is "
                                           "damaged. Nothing was extracted.")
                                .arg(e.name, archive));
            if (out.write(buffer, n) != n)
                return fail(
                    QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(staged), out.errorString()));
            told(written);
        }
        if (n < 0 || written != e.size)
            return fail(QStringLiteral("The entry %1 of %2 is damaged: %3. Nothing was extracted.")
                            .arg(e.name, archive,
                                 n < 0 ? QString::fromUtf8(zipLibrary().zip_file_strerror(in.f))
                                       : QStringLiteral("it is shorter than the archive says")));
        if (!out.flush())
            return fail(QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(staged), out.errorString()));
    }

    for (const Entry& e : entries) {
        const QString placed = target + QLatin1Char('/') + e.path;
        QDir().mkpath(QFileInfo(placed).absolutePath());
        QFile::remove(placed);
        if (!QFile::rename(staging.filePath(e.path), placed))
            return fail(QStringLiteral("%1 of %2 cannot be put in place.").arg(QDir::toNativeSeparators(placed), archive));
        extracted_ << placed;
    }
    return true;
}

} // namespace plat
