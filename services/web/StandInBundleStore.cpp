/*
 * Keeps one bundle of page files per deal in memory and, when a folder is set, a copy of each on
 * disk. Queries, announcements and downloads look only at memory, so reload has to run first to
 * see what another process has stored. For an upload, announce may first reserve the held bundle's
 * id; upload then reads the pages, writes them to disk and changes memory last. reload and
 * storeOnDisk return an error text, empty for success, while upload and download set ErrorText and
 * return false.
 */
#include "services/web/StandInBundleStore.h"

#include "platform/Clock.h"
#include "platform/StationLock.h"
#include "services/web/StandInFiles.h"
#include "services/web/TDOCIMAGINGParams.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUuid>

// Bundles already in memory stay as they are; clear drops them.
void StandInBundleStore::setFolder(const QString& folder) { folder_ = folder; }

// Files on disk and the id counters are left alone.
void StandInBundleStore::clear() {
    bundles_.clear();
    announced_.clear();
}

// Returns a copy, so it outlives a later reload. The deal is trimmed only here; the other methods
// look it up exactly as given.
std::optional<StandInBundleStore::StoredBundle> StandInBundleStore::bundle(const QString& control) const {
    const auto it = bundles_.constFind(control.trimmed());
    if (it == bundles_.constEnd())
        return std::nullopt;
    return *it;
}

// <folder>/<control>/BUNDLE.TXT: BundleID, BundleTime, then one line per page
// "file|id|type"; the page files beside it. Written page files first, the
// index last (safely), under a lock file per deal.
QString StandInBundleStore::reload(const QString& control) {
    // The deal becomes a folder name, so it must pass as a plain file name. Otherwise nothing is
    // read and the copy in memory is kept.
    if (folder_.isEmpty() || !standin_files::IsPlainFileName(control))
        return QString();
    // Dropped before reading, so a bundle deleted or unreadable on disk does not live on in
    // memory.
    bundles_.remove(control);
    const QString dir = folder_ + QLatin1Char('/') + control;
    const QString indexPath = dir + QStringLiteral("/BUNDLE.TXT");
    // exists() follows links and is false for one whose target is gone. The second test sends such
    // a link on to ReadBounded instead of treating it as "no bundle".
    if (!QFileInfo::exists(indexPath) && !QFileInfo(indexPath).isSymLink())
        return QString();
    const auto unreadable = [&control](const QString& file, const QString& why) {
        return QStringLiteral("The stored bundle of deal %1 cannot be read: %2 %3.").arg(control, file, why);
    };
    QByteArray indexBytes;
    QString error;
    if (!standin_files::ReadBounded(indexPath, MaxIndexBytes, indexBytes, error))
        return unreadable(indexPath, error);
    const QStringList lines = QString::fromUtf8(indexBytes).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.size() < 2)
        return QString();
    StoredBundle bundle;
    bundle.bundleId = lines[0].trimmed();
    bundle.bundleTime = lines[1].trimmed();
    qint64 total = 0;
    for (int i = 2; i < lines.size(); ++i) {
        const QStringList parts = lines[i].trimmed().split(QLatin1Char('|'));
        // Incomplete lines and unsuitable names are skipped, as are pages whose file is gone
        // below; the remaining pages still form the bundle.
        if (parts.size() < 3 || !standin_files::IsPlainFileName(parts[0]))
            continue;
        const QString pagePath = dir + QLatin1Char('/') + parts[0];
        if (!QFileInfo::exists(pagePath) && !QFileInfo(pagePath).isSymLink())
            continue;
        QByteArray bytes;
        // A page may use at most MaxPageBytes and no more than is left of MaxBundleBytes. One
        // unreadable page fails the whole reload, and the deal then has no bundle in memory.
        if (!standin_files::ReadBounded(pagePath, qMin(MaxPageBytes, MaxBundleBytes - total), bytes, error))
            return unreadable(pagePath, error);
        total += bytes.size();
        bundle.pages.append(StoredPage{parts[0], bytes, parts[1], parts[2]});
    }
    bundles_.insert(control, bundle);
    return QString();
}

// Without a folder there is nothing to write, which counts as success: the bundle then lives in
// memory only.
QString StandInBundleStore::storeOnDisk(const QString& control, const StoredBundle& bundle) {
    const QString failed = QStringLiteral("The bundle could not be stored.");
    if (folder_.isEmpty())
        return QString();
    if (!standin_files::IsPlainFileName(control))
        return failed;
    const QString dir = folder_ + QLatin1Char('/') + control;
    if (!QDir().mkpath(dir))
        return failed;
    // The lock file lies beside the deal's folder, not in it, so the clean-up at the end does not
    // delete it.
    plat::StationLock lock(dir + QStringLiteral(".lck"));
    // A damaged lock (no station wrote it) is no holder to wait for.
    if (!lock.tryLock(0) && (!lock.damage().isEmpty() || !lock.tryLock(StoreLockWaitMs)))
        return lock.unusable() ? failed + QLatin1Char('\n') + lock.unusableText() : lock.busyText(failed);
    // reload reads these by position: id first, time second, then the pages.
    QStringList lines{bundle.bundleId, bundle.bundleTime};
    QSet<QString> kept{QStringLiteral("BUNDLE.TXT")};
    for (const StoredPage& page : bundle.pages) {
        if (!standin_files::WriteBytes(dir + QLatin1Char('/') + page.fileName, page.bytes))
            return failed;
        lines << page.fileName + QLatin1Char('|') + page.documentId + QLatin1Char('|') + page.docType;
        kept.insert(page.fileName);
    }
    // Written once every page is in place, so the new index never names a page that has not been
    // written.
    if (!standin_files::WriteBytes(dir + QStringLiteral("/BUNDLE.TXT"), lines.join(QLatin1Char('\n')).toUtf8() + '\n'))
        return failed;
    // Pages of the previous bundle go last, when the index no longer names them. A failed removal
    // is ignored, since reload reads only listed files.
    for (const QString& name : QDir(dir).entryList(QDir::Files))
        if (!kept.contains(name))
            QFile::remove(dir + QLatin1Char('/') + name);
    return QString();
}

void StandInBundleStore::query(const QString& control, TDOCIMAGINGParams& p) const {
    const auto it = bundles_.constFind(control);
    if (it == bundles_.constEnd()) {
        p.BundleID().clear();
        p.BundleTime().clear();
        p.FileCount() = QStringLiteral("0");
    } else {
        p.BundleID() = it->bundleId;
        p.BundleTime() = it->bundleTime;
        p.FileCount() = QString::number(it->pages.size());
    }
}

// The service takes the announcement of a bundle it does not hold (removed
// there, or the deal's id is stale) without an error: the upload that
// follows then opens a new bundle. It never answers an error for a
// pre-upload, so the save shows no error before its success.
void StandInBundleStore::announce(const QString& control, const TDOCIMAGINGParams& p) {
    const auto it = bundles_.constFind(control);
    if (it != bundles_.constEnd() && it->bundleId == p.BundleID().trimmed())
        announced_.insert(control, it->bundleId);
    else
        announced_.remove(control);
}

// In memory a counter of 1 gives "BND00000001". With a folder the prefix is followed by 12
// hexadecimal digits of a random UUID and the counter does not move.
QString StandInBundleStore::newStoreId(const char* prefix, int& counter) {
    // ids unique across the processes sharing the store
    return folder_.isEmpty()
               ? QLatin1String(prefix) + QStringLiteral("%1").arg(counter++, 8, 10, QLatin1Char('0'))
               : QLatin1String(prefix) + QUuid::createUuid().toString(QUuid::Id128).left(12).toUpper();
}

// All pages are read before anything is stored, so a missing or oversized page leaves the deal's
// present bundle untouched.
bool StandInBundleStore::upload(const QString& control, TDOCIMAGINGParams& p) {
    const QDir folder(p.Folder());
    const QStringList files = standin_files::CommaItems(p.FileList());
    const QStringList types = standin_files::CommaItems(p.PageInfoList());
    if (files.isEmpty() || !folder.exists()) {
        p.ErrorText() = QStringLiteral("There are no pages to store.");
        return false;
    }
    StoredBundle bundle;
    // take() also removes the entry: one announcement serves one upload, even if that upload fails
    // further down. Without one the id is empty and a new one is made.
    bundle.bundleId = announced_.take(control);
    if (bundle.bundleId.isEmpty())
        bundle.bundleId = newStoreId("BND", nextBundle_);
    // Coordinated universal time, date and time joined by "T": the imaging
    // frame compares it with its local copy by fixed positions.
    bundle.bundleTime = plat::clock().now().toUTC().toString(QStringLiteral("yyyy-MM-dd'T'hh:mm:ss"));
    QStringList ids;
    qint64 total = 0;
    for (int i = 0; i < files.size(); ++i) {
        if (!standin_files::IsPlainFileName(files[i])) {
            p.ErrorText() = QStringLiteral("The page name is not valid: ") + files[i];
            return false;
        }
        const QString path = folder.filePath(files[i]);
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) {
            p.ErrorText() = QStringLiteral("The page file was not found: ") + files[i];
            return false;
        }
        QByteArray bytes;
        QString error;
        if (!standin_files::ReadBounded(path, qMin(MaxPageBytes, MaxBundleBytes - total), bytes, error)) {
            p.ErrorText() = QStringLiteral("The page file %1 cannot be stored: %2.").arg(files[i], error);
            return false;
        }
        total += bytes.size();
        const QString id = newStoreId("DOC", nextDocument_);
        // Types are matched to files by position; value(i) gives an empty type when that list is
        // shorter.
        bundle.pages.append(StoredPage{files[i], bytes, id, types.value(i)});
        ids << id;
    }
    if (const QString failure = storeOnDisk(control, bundle); !failure.isEmpty()) {
        p.ErrorText() = failure;
        return false;
    }
    // Only after the disk copy succeeded, so memory never holds a bundle the disk refused. The new
    // pages replace the old ones as a whole.
    bundles_.insert(control, bundle);
    p.BundleID() = bundle.bundleId;
    p.DocumentIdList() = ids.join(QLatin1Char(','));
    return true;
}

bool StandInBundleStore::download(const QString& control, TDOCIMAGINGParams& p) const {
    const auto it = bundles_.constFind(control);
    // Here a stale bundle id is an error, whereas announce accepts it quietly.
    if (it == bundles_.constEnd() || it->bundleId != p.BundleID().trimmed()) {
        p.ErrorText() = QStringLiteral("Bundle ") + p.BundleID().trimmed() + QStringLiteral(" was not found.");
        return false;
    }
    const QDir folder(p.Folder());
    if (!folder.exists() && !QDir().mkpath(p.Folder())) {
        p.ErrorText() = QStringLiteral("The image folder cannot be written.");
        return false;
    }
    QStringList names, ids;
    for (const StoredPage& page : it->pages) {
        // Pages written before a failure stay in the folder, but the lists below are filled only
        // when all have been written.
        if (!standin_files::WriteBytes(folder.filePath(page.fileName), page.bytes)) {
            p.ErrorText() = QStringLiteral("The page file could not be written: ") + page.fileName;
            return false;
        }
        names << page.fileName;
        ids << page.documentId;
    }
    // Both lists follow the page order, so the same position in each refers to the same page.
    p.FileList() = names.join(QLatin1Char(','));
    p.DocumentIdList() = ids.join(QLatin1Char(','));
    return true;
}
