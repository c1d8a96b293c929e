#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// The archive of one company: what the Backup command and daily processing
// (<yyyymmdd>pre.zip and post.zip) write and the Restore command reads back.
// It holds, with their paths below the data root ("DATA/..."), the files of
// the kinds ClassifyEntry names and nothing else:
// - the shared database of the DATA folder and the private lienholder and
//   insurer lists beside it (LienPriv.txt, InsCoPriv.txt),
// - the company's database and its recovery list (RCVRLIST.TXT),
// - the saved reports <company folder>/Printer/*.rpt.
// Lock files, database journals and other side files, other folders and
// files the program does not keep there stay out: a restore would refuse
// them. A database file goes in as one consistent copy taken through SQLite
// (VACUUM INTO), so another station may keep writing meanwhile.
// Compression level 6; archives (.ZIP, .LZH, .ARC, .ARJ, .ZOO) are
// stored as they are. Writing an existing archive replaces its entries of the
// same name and keeps the others. The archive is written in the backup's
// work folder beside it and renamed when complete, so a cut-off run never
// leaves a half archive under the final name; what a cut-off run left (the
// work folder with its database copies and their journals) goes at the next
// backup into that folder and at the next start (RemoveLeftovers). Write
// reads the databases on connections of its own and touches no window: it
// may run on a worker thread, its events then told on that thread.
class CompanyArchive {
public:
    // What a job reports while it runs (every member may stay empty).
    struct Events {
        // Before each file is added or extracted: its path, its size, the
        // files handled so far (this one included) and the files of the job.
        std::function<void(const QString& file, qint64 size, int done, int count)> fileStarted;
        // A file left out because it could not be read, with the reason code.
        std::function<void(const QString& file, int reason)> skipping;
        // A restore has found whose archive it is: the company's name.
        std::function<void(const QString& name)> companyFound;
        // A job begins a step that is no single file ("Copying the shared
        // tables", "Checking the archive's tables"), in the clerk's words.
        std::function<void(const QString& step)> stepStarted;
        // Within such a step, what it works on now and how far it has come,
        // in the clerk's words ("Regt", "3 of 31 tables").
        std::function<void(const QString& now, const QString& count)> stepItem;
        // How far the file or step at work has come and how far the whole
        // job, each in percent (ArchiveProgress: full only once done).
        std::function<void(int partPercent, int jobPercent)> progressed;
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
        QString note; // for the clerk after a success: what the job did and left alone
        bool ok() const { return status == Success || status == SomeFilesSkipped; }
    };

    // Where an archive goes: a folder the clerk chose (the Backup window,
    // where another one can be chosen) or the company's own Backup folder,
    // where the program puts it (the night's backups, the other companies'
    // archives of a backup of every company).
    enum class Place { ChosenFolder, CompanyBackupFolder };

    // Writes `archive` from the shared data folder and the company's folder
    // (a folder below it) in the named steps of ArchiveWriter; the archive's
    // folder is made when missing (a refusal advises by `place`). Runs where
    // it is called: the program calls it through TRestoBacForm, off the
    // window thread.
    static Result Write(const QString& dataFolder, const QString& companyFolder, const QString& archive,
                        const Events& events = {}, Place place = Place::ChosenFolder);
    // The same in the company's own Backup folder, without events: true on
    // success, `error` set otherwise.
    static bool Write(const QString& dataFolder, const QString& companyFolder, const QString& archive,
                      QString& error);

    // What one entry of a company archive is. The backup writes exactly the
    // files of these kinds, the restore accepts exactly these.
    enum class EntryKind {
        NotOurs,         // anything else: the restore refuses the archive
        Folder,          // "DATA/", "DATA/Company n/", "DATA/Company n/Printer/" (carries nothing)
        SharedDatabase,  // DATA/plovan.sqlite
        SharedList,      // DATA/LienPriv.txt, DATA/InsCoPriv.txt
        CompanyDatabase, // DATA/Company n/plovan.sqlite
        RecoveryList,    // DATA/Company n/RCVRLIST.TXT
        SavedReport,     // DATA/Company n/Printer/<name>.rpt
    };
    struct Entry {
        EntryKind kind = EntryKind::NotOurs;
        int companyId = 0; // the company of an entry of a company folder
        QString why;       // for NotOurs: why, in a clerk's words
    };
    // The kind of an entry name ("DATA/Company 1/plovan.sqlite"). Names that
    // would leave the data folder ("..", an absolute path, a drive, a
    // backslash), database side files (-journal, -wal, -shm, -wait), lock
    // files (.LCK) and every other name are NotOurs.
    static Entry ClassifyEntry(const QString& entryName);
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

    // What the clerk is told when the folder of `archive` cannot be made,
    // by the cause the system gave (errno): what failed, and the advice
    // that cause calls for where the archive goes (another folder only
    // where the clerk chose it and the folder is the cause; a full or
    // read-only disk is named as such; in the company's own Backup folder
    // what to mend there, the file in the way named).
    static QString FolderRefusal(const QString& archive, int error, Place place = Place::ChosenFolder);

    // The folder a backup works in beside its archive (".backup-XXXXXX":
    // the database copies and the archive being written), and the lock in
    // it that says the backup still runs (a plat::StationLock).
    static constexpr const char* WorkFolderPrefix = ".backup-";
    static constexpr const char* WorkLockName = "backup.lck";
    // Removes what backups cut off (killed, the power lost) left in
    // `folder`, and only that: their work folders once no backup holds
    // their lock (a live backup of another station is left alone; a folder
    // without a lock once nothing in it has changed for
    // plat::StationLock::StaleAfterMs), only the files a backup puts there
    // (the database copies with SQLite's side files, the lock, the archive
    // being written and the zip library's temporary), and the
    // "<name>.zip.part" files (with the zip library's
    // "<name>.zip.part.XXXXXX") an earlier version left beside the archive,
    // once they have not changed for that time. Returns the paths removed.
    static QStringList RemoveLeftovers(const QString& folder);
    // The same in the Backup folder of every company of the data folder
    // `dataFolder` (at start).
    static QStringList RemoveLeftoversIn(const QString& dataFolder);

    // Test seams: called now and then while a database is copied into the
    // work folder, with the copy being written; and with the complete
    // temporary file before the rename.
    static void (*WhileCopying)(const QString& copy);
    static void (*BeforeRename)(const QString& partFile);
};
