#pragma once

#include "services/imaging/DocPageList.h"

#include <QDateTime>
#include <QStringList>
#include <atomic>

class TCacheValues;

// A deal's pages on disk and at the document-image service:
//   BaseDir + "ImageData/" + Control + "/"   the page files and Control + ".ini"
//   BaseDir + "ImageData.Ini"                 [Control] BundleDT, the local stamp
// The page INI has one section per page file (DocumentId, DocumentType,
// ImageInfoText, Page = place in the last save or download). Fetch and Save
// touch no widget and no table, so they may run on a worker; the deal rows
// are written by WriteDealRows on the GUI thread.
class DocImageStore {
public:
    // The deal folder with a trailing "/", matched without regard to case;
    // empty when `control` cannot name a folder.
    static QString DealFolder(const QString& baseDir, const QString& control);
    static QString PageIniPath(const QString& baseDir, const QString& control);
    static QString StampIniPath(const QString& baseDir);

    // The local stamp of the deal (invalid: none).
    static QDateTime ReadStamp(const QString& baseDir, const QString& control);
    static void WriteStamp(const QString& baseDir, const QString& control, const QDateTime& at);

    // True when the service's bundle time (UTC "yyyy-mm-ddThh:nn:ss", read by
    // position) is earlier than `localStamp`. A time without "T" or
    // otherwise unreadable gives false, so the bundle is downloaded.
    static bool BundleTimeEarlier(const QString& bundleTime, const QDateTime& localStamp);

    // The "*.PNG" files of the deal folder: first in the order of the page
    // INI's Page keys, then the others by name.
    static QStringList LocalPageFiles(const QString& baseDir, const QString& control);

    enum class LocalLoad { Loaded, Unreadable, Cancelled };
    // The pages of the deal folder in local order with their INI values.
    static LocalLoad LoadLocal(const QString& baseDir, const QString& control, const std::atomic<bool>& cancelled,
                               QList<DocImagePage>& pages);

    struct FetchResult {
        enum class Source { None, Local, Download };
        Source source = Source::None;
        QString bundleId;         // trimmed; empty: the service holds no bundle
        QList<DocImagePage> pages;
        bool completed = false;   // the loop ran to its end (the stamp was written)
        QStringList skipped;      // page names refused or unreadable
        QString errorText;        // a failed query or download
    };
    // The fetch step of a load: query, the local-or-download rule, download,
    // decoding. `cancelled` is checked before each page; a cancelled load
    // writes no stamp.
    static FetchResult Fetch(TCacheValues& cache, const QString& baseDir, const QString& control,
                             const std::atomic<bool>& cancelled);

    struct SaveResult {
        bool ok = false;
        QString message;
        QString bundleId;
    };
    // Writes the pages to the deal folder and uploads them as one bundle.
    // Success (a non-empty bundle id returned) sets the pages' document ids,
    // makes folder and page INI equal the bundle and writes the stamp; a
    // failure changes no id and writes no stamp.
    static SaveResult Save(TCacheValues& cache, const QString& baseDir, const QString& control,
                           const QString& bundleId, QList<DocImagePage>& pages);

    // Removes a page's file and its INI section.
    static void DeletePageFile(const QString& baseDir, const QString& control, const QString& fileName);

    // GUI thread, own cursors: Regt2.BundleID := bundleId of the deal's row;
    // Regt.VehWeightOverride := "1" (only when it is neither "1" nor "2"
    // unless `force`).
    static void WriteDealRows(const QString& control, const QString& bundleId, bool force);
};
