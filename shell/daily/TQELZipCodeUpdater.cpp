/*
 * Puts each downloaded archive's files over the files of the same name in TBLS. Run gets the list
 * from FetchFileTypes, unpacks one archive at a time into WorkFolder, and lets ExtractedFiles and
 * TargetFiles carry the names from one step to the next. Plain files are copied straight over
 * their targets, while seed files go to UPDATES and are loaded by one table rebuild per archive.
 * The work folder has to be emptied before an archive is unpacked, since whatever lies in it is
 * taken as that archive's content.
 */
#include "shell/daily/TQELZipCodeUpdater.h"

#include "core/config/TQELApplication.h"
#include "core/config/TQELIniFile.h"
#include "core/data/TGenTable.h"
#include "platform/Clock.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "shell/daily/TExecuteUpdate.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

void (*TQELZipCodeUpdater::BeforeCommit)() = nullptr;

TQELZipCodeUpdater::TQELZipCodeUpdater(const QString& appDir)
    : TQELBaseUpdater(appDir, QStringLiteral("ZIPUpdates.ini")), WorkFolder(appDir + "ZipCodes/") {}

namespace {

// QSaveFile writes to a temporary file and puts it in place of the target on commit, so a copy
// that fails halfway leaves the old target whole.
bool copyOver(const QString& from, const QString& to) {
    QFile in(from);
    QSaveFile out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return false;
    // The result of the write needs no test here, as commit returns false after a write error.
    out.write(in.readAll());
    return out.commit();
}

} // namespace

void TQELZipCodeUpdater::Run() {
    QList<TQelListItem> list;
    if (!TExecuteUpdate::FetchFileTypes(*this, list))
        return;

    for (const TQelListItem& item : list) {
        // Info is read again for the stamps at the end of the pass, so an item without it is
        // passed over here.
        if (item.File.isEmpty() || !item.Info)
            continue;
        QDir(WorkFolder).removeRecursively();
        if (Archive.Extract(item.File, WorkFolder)) {
            QFile::remove(item.File);
            for (const QString& refused : Archive.Refused())
                TExecuteUpdate::WriteLog(*this, "The archive entry " + refused + " of " + item.Type + " was refused.", true);
            ExtractedFiles.clear();
            QDirIterator it(WorkFolder, QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
            while (it.hasNext())
                ExtractedFiles << it.next();
            // Gathers the seeds of the whole archive, so three new seed files still cause one
            // rebuild.
            bool seedReplaced = false;
            for (const QString& x : ExtractedFiles) {
                // Subfolders inside the archive do not count: a/b/Zip.txt is matched as Zip.txt.
                const QString name = QFileInfo(x).fileName();
                TargetFiles.clear();
                const QString target = AppPaths->TblsDir + name;
                // Only a file of the same name (exact case) in TBLS is replaced.
                if (QDir(AppPaths->TblsDir).entryList(QDir::Files).contains(name))
                    TargetFiles << target;
                // TargetFiles was cleared for this file, so it holds one path or none.
                for (const QString& t : TargetFiles) {
                    if (name.endsWith(QLatin1String(".txt"))) {
                        // A seed file: the table passes replace the seed and
                        // rebuild its table from it.
                        QDir().mkpath(AppPaths->UpdatesDir);
                        if (copyOver(x, AppPaths->UpdatesDir + name))
                            seedReplaced = true;
                    } else if (!copyOver(x, t)) {
                        TExecuteUpdate::WriteLog(*this, "Unable to replace " + t + ".", true);
                    }
                }
                if (TargetFiles.isEmpty())
                    TExecuteUpdate::WriteLog(*this, name + " of the " + item.Type + " archive replaces no file.", false);
            }
            if (seedReplaced) {
                try {
                    // The reference tables of TBLS are dropped, made again and
                    // seeded in one transaction: another station's reads wait
                    // until the new ones are complete. The new seed file
                    // moves into TBLS only after the commit; cut off before,
                    // it waits in UPDATES and the next pass reloads from it.
                    TGenTable::DeferredSeedMoves moves;
                    // Declared after moves, so on an exception before the commit the transaction
                    // is destroyed first and Finish is not reached.
                    db::Transaction tx(db::Database::atPath(AppPaths->TblsDir));
                    TGenTable::CreateSharedTables(false);
                    if (BeforeCommit)
                        BeforeCommit();
                    tx.commit();
                    moves.Finish();
                } catch (const std::exception& e) {
                    TExecuteUpdate::WriteLog(*this, "The updated tables could not be rebuilt: " + QString::fromUtf8(e.what()),
                                             true);
                }
            }
            QDir(WorkFolder).removeRecursively();
            TExecuteUpdate::WriteLog(*this, "Installed the " + item.Type + " archive.", false);
        } else {
            TExecuteUpdate::WriteLog(*this, "The " + item.Type + " archive could not be extracted: " + Archive.Error(), true);
            QFile::remove(item.File);
        }
        Descriptor->WriteString(item.Type, "SourceFileDateTime", item.Info->SourceFileDateTime);
        Descriptor->WriteString(item.Type, "LastUpdate", progfmt::DateTimeToStr(plat::clock().now()));
    }
}
