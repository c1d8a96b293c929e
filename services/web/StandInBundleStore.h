#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

class TDOCIMAGINGParams;

// The document-image service's store of the web-service stand-in: one bundle
// of pages per deal (control number). Kept in memory, or on disk in a folder
// (setFolder) that two program processes and a restart share:
// <folder>/<control>/BUNDLE.TXT holds BundleID, BundleTime, then one line per
// page "file|id|type", the page files beside it; the bundle is read again at
// every call. Not locked itself: the stand-in calls it holding its lock.
class StandInBundleStore {
public:
    struct StoredPage {
        QString fileName;
        QByteArray bytes;
        QString documentId;
        QString docType;
    };
    struct StoredBundle {
        QString bundleId;
        QString bundleTime;
        QList<StoredPage> pages;
    };
    // How long a store waits for another process's lock on a deal's bundle
    // ("<control>.lck" beside its folder); a damaged lock file is not waited
    // for, and either is named in the error.
    static constexpr int StoreLockWaitMs = 10000;
    // The most a page file, a bundle's index and a whole bundle may hold: a
    // scanned page is well under a megabyte, and a file past the bound
    // (a stray file, or one that keeps growing) is refused rather than read.
    static constexpr qint64 MaxPageBytes = 32 * 1024 * 1024;
    static constexpr qint64 MaxIndexBytes = 1024 * 1024;
    static constexpr qint64 MaxBundleBytes = 256 * 1024 * 1024;

    // Empty: in memory only.
    void setFolder(const QString& folder);
    // Forgets the bundles (not the folder's files).
    void clear();
    std::optional<StoredBundle> bundle(const QString& control) const;
    // The deal's bundle as the folder holds it now. Empty, or why the stored
    // bundle cannot be read (a file past its bound or no plain file): then
    // the deal has no bundle until it is mended.
    QString reload(const QString& control);

    // The operations on a deal's bundle; false with the reason in ErrorText.
    void query(const QString& control, TDOCIMAGINGParams& p) const;
    void announce(const QString& control, const TDOCIMAGINGParams& p);
    bool upload(const QString& control, TDOCIMAGINGParams& p);
    bool download(const QString& control, TDOCIMAGINGParams& p) const;

private:
    // Empty when stored (or kept in memory only), else why not: a lock file
    // held or damaged is named.
    QString storeOnDisk(const QString& control, const StoredBundle& bundle);
    // A new bundle or document id: counted in memory, unique across the
    // processes sharing a store on disk.
    QString newStoreId(const char* prefix, int& counter);

    QString folder_;
    QHash<QString, StoredBundle> bundles_;
    QHash<QString, QString> announced_; // control -> bundle id of a pre-upload
    int nextBundle_ = 1;
    int nextDocument_ = 1;
};
