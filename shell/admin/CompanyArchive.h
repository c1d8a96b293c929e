#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// The archive of one company: what the Backup command and daily processing
// (<yyyymmdd>pre.zip and post.zip) write and the Restore command reads back.
// It holds, with their paths below the data root ("DATA/...") and without
// descending into other folders:
// - every file lying directly in the shared DATA folder (the shared tables),
// - every file lying directly in the company's folder (its tables),
// - the saved reports <company folder>/Printer/*.rpt.
// A database file goes in as one consistent copy taken through SQLite
// (VACUUM INTO), so another station may keep writing meanwhile; its journal
// stays out. Compression level 6; archives (.ZIP, .LZH, .ARC, .ARJ, .ZOO) are
// stored as they are. Writing an existing archive replaces its entries of the
// same name and keeps the others. The archive is written under a temporary
// name and renamed when complete, so a cut-off run never leaves a half
// archive under the final name.
class CompanyArchive {
public:
    // What a job reports while it runs (every member may stay empty).
    struct Events {
        // Before each file is added or extracted: its path, its size, the
        // files handled so far (this one included) and the files of the job.
        std::function<void(const QString& file, qint64 size, int done, int count)> fileStarted;
        // A file left out because it could not be read, with the reason code.
        std::function<void(const QString& file, int reason)> skipping;
    };

    // Status of a job, in the numbers the backup window shows.
    static constexpr int Success = 0;
    static constexpr int SomeFilesSkipped = 40; // still a success
    static constexpr int CorruptArchive = 110;
    static constexpr int DiskFull = 150;
    static constexpr int AccessFailed = 400;

    struct Result {
        int status = Success;
        QString error; // what failed, in plain words (empty on success)
        QStringList skipped;
        bool ok() const { return status == Success || status == SomeFilesSkipped; }
    };

    // Writes `archive` from the shared data folder and the company's folder
    // (a folder below it); the archive's folder is made when missing.
    static Result Write(const QString& dataFolder, const QString& companyFolder, const QString& archive,
                        const Events& events = {});
    // The same for daily processing: true on success, `error` set otherwise.
    static bool Write(const QString& dataFolder, const QString& companyFolder, const QString& archive,
                      QString& error);

    // Whether an entry name fits the layout above ("DATA/x",
    // "DATA/Company 1/x", "DATA/Company 1/Printer/x.rpt"; no "..", no
    // absolute path). Restore accepts exactly these names.
    static bool IsCompanyArchiveEntry(const QString& entryName);
    // The name the data folder has inside the archive.
    static constexpr const char* DataEntryFolder = "DATA";

    // One archive of a backup of every company at once.
    struct Planned {
        int companyId = 0;
        QString name;    // the company's Name1
        QString folder;  // its folder, DATA/Company <id>
        QString archive; // where its archive goes
    };
    // The archives of a backup of every company: the active company's at the
    // path the clerk chose, every other company's in its own folder's Backup
    // folder under the same file name (where its backup listing and its
    // restore look). The active company comes first, the others in the order
    // of `companies`.
    static QList<Planned> EveryCompany(const QString& chosenArchive, int activeCompanyId,
                                       const QList<Planned>& companies);

    // Test seam: called with the complete temporary file before the rename.
    static void (*BeforeRename)(const QString& partFile);
};
