#pragma once

#include "shell/admin/backup/CompanyArchive.h"

#include <QString>
#include <QStringList>

// Brings a company archive (shell/admin/backup/CompanyArchive.h) back into the data
// root. A restore brings back one company: the company whose folder the
// archive holds gets its database, its recovery list and its saved reports
// as they are in the archive, and its own row of the shared company table.
// Everything else stays as it is now: the other companies (also those set
// up after the backup), their rows, and the tables every company shares
// (owners, lienholders, insurers, the reference lists and their private
// lists), because the archive of one company cannot know what the others
// did since.
//
// Nothing is replaced until the whole archive has been checked:
// 1. every entry must be of a kind a backup writes (CompanyArchive::
//    ClassifyEntry), all of one company's folder; the refused entries are
//    named with the reason;
// 2. every entry is extracted, under bounds by kind, into a work folder
//    beside the data folder (".restore-c<id>-XXXXXXXX") and must come out
//    whole;
// 3. both databases must pass SQLite's quick check, and the shared one must
//    hold the company's row, which must be the same company as the one of
//    that number now (its host code or its name).
// Then both databases change in one commit over both files
// (db::SchemaOps::restoreTogether), and the files are renamed into place.
//
// A restore cut off by a crash is finished or undone at the next start
// (FinishInterrupted): a journal beside the work folder, written before the
// folder is made and removed after it has gone, names the company and the
// archive, and the commit leaves a mark in the company's database; so the
// tables were restored together or not at all, the files follow the
// tables, and the clerk is told which company and archive it was. One restore runs
// at a time on a data root (the station lock RESTORE.LCK beside DATA).
class CompanyRestore {
public:
    // Restores `archive` into the data folder `dataFolder` (the folder the
    // archive's "DATA/" entries stand for). On success `note` says which
    // company came back and what was left as it is.
    static CompanyArchive::Result Restore(const QString& archive, const QString& dataFolder,
                                          const CompanyArchive::Events& events = {});

    // At start-up: finishes or undoes every restore of this data root that a
    // crash cut off, and removes its work folder. Returns one text per such
    // restore for the clerk (empty when there was none). Leaves everything
    // alone while another station's restore holds the lock.
    static QStringList FinishInterrupted(const QString& dataFolder);

    static constexpr const char* LockFileName = "RESTORE.LCK";
    // The journal's name inside the work folder of an earlier version's restore.
    static constexpr const char* JournalFileName = "RESTORE.JOURNAL";
    // Test seam: called at each step of a restore: "created" and "staging"
    // (journal begun, work folder made),
    // "checked" (everything checked, journal complete), "tables" (inside the
    // commit, before it), "committed", "file" (after the index-th file was
    // put in place), "done" (before the work folder goes), "finished" (the
    // journal says done), "cleanup" (after the index-th entry of the work
    // folder was removed).
    static void (*StepHook)(const char* step, int index);
};
