#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace plat {

// What one kind of archive the program reads (reference updates, backups)
// may hold: every bound is checked before anything is written, against the
// sizes the archive declares, and again while extracting, against the bytes
// that actually come out (an archive that lies about its sizes stops there).
struct ArchiveLimits {
    QString kind;               // for the messages: "reference update", ...
    qint64 maxEntryBytes = 0;   // the largest file one entry may give
    qint64 maxTotalBytes = 0;   // all entries together
    bool keepFolders = false;   // entries may lie in sub-folders of the target
    // When set, the bound of one entry by its path below the target, in place
    // of maxEntryBytes (an archive whose files differ in kind bounds each kind
    // by what it can hold); a negative bound refuses the entry.
    std::function<qint64(const QString& path)> entryBytes;
    int maxEntries = 0;         // entries the archive may hold (0: no bound)
    // Left free on the target's disk after the extraction.
    qint64 keepFreeBytes = 64LL * 1024 * 1024;
};

// Extracts a ZIP archive safely into a folder. Entries whose names would
// leave the target folder (absolute paths, drive letters, "..", and with
// keepFolders off any folder part) and links are refused and named in
// refused(); the rest is extracted into a temporary folder beside the target
// (on the same disk) and only when every entry came out whole moved into the
// target. An entry over its bound, a total over its bound or the disk's room,
// a damaged entry or a write error stops the extraction before the target is
// touched: the temporary folder goes and error() says why.
class ArchiveExtractor {
public:
    explicit ArchiveExtractor(ArchiveLimits limits);

    // Told while the entries are written out: the entry's path below the
    // target, the bytes of it written so far (0 as it begins) and its size,
    // its place among the entries (from 1) and their number.
    using Progress = std::function<void(const QString& path, qint64 done, qint64 size, int entry, int entries)>;
    void setProgress(Progress progress) { progress_ = std::move(progress); }

    // True when the archive was read and every accepted entry is in the target
    // (refused entries do not make it fail).
    bool extract(const QString& archiveFile, const QString& targetFolder);
    // Entry names refused, in archive order.
    const QStringList& refused() const { return refused_; }
    // Files placed in the target (absolute paths), in archive order.
    const QStringList& extracted() const { return extracted_; }
    const QString& error() const { return error_; }

private:
    bool fail(const QString& text);

    ArchiveLimits limits_;
    Progress progress_;
    QStringList refused_;
    QStringList extracted_;
    QString error_;
};

} // namespace plat
