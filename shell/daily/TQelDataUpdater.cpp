/*
 * Refreshes the reference tables from downloaded files, one file type at a time. Run gets the
 * items from FetchFileTypes and reads the field layout of each, then saves the dealership's
 * private marks, backs up and empties the table, loads the file and merges the private entries
 * back. That order matters, because emptying removes the rows the marks are read from. Leaving the
 * try block before the commits drops the transactions uncommitted, and only a type whose load was
 * committed gets to the refresh, the LastUpdate stamp and KeepAsOld.
 */
#include "shell/daily/TQelDataUpdater.h"

#include "core/config/TLogFile.h"
#include "core/config/TQELIniFile.h"
#include "core/data/PrivateListFiles.h"
#include "core/data/TGenTable.h"
#include "core/config/TQELApplication.h"
#include "platform/Clock.h"
#include "platform/db/Error.h"
#include "platform/db/SchemaOps.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"
#include "shell/daily/TExecuteUpdate.h"

#include <QFile>
#include <QFileInfo>

void (*TQelDataUpdater::AfterLoad)(const QString& type) = nullptr;

TQelDataUpdater::TQelDataUpdater(const QString& appDir) : TQELBaseUpdater(appDir, QStringLiteral("QelFiles_j.ini")) {}

namespace {

// The reference tables a file name's test names; each is copied to its backup
// table and emptied inside the load's transaction.
struct Backed {
    const char* word;
    const char* component;
    const char* backup;
};
// The words are looked for anywhere in the file name and with exact case, so NewMake.txt selects
// MakeTbl and its backup MakeBackup, while newmake.txt selects none.
const Backed kBacked[] = {
    {"Insurance", "InsTbl", "InscoBackup"},
    {"Make", "MakeTbl", "MakeBackup"},
    {"Lien", "LienTbl", "LienBackup"},
};

void backupAndEmpty(db::Table& table, const QString& backup) {
    db::Database& d = table.database();
    const QString name = d.canonicalTableName(table.tableName());
    // Checked before the old backup is dropped, so a missing table costs no backup.
    if (name.isEmpty())
        throw db::Error("The table " + table.tableName() + " does not exist.", db::ErrorCode::NotFound);
    // Just one generation is kept: the previous backup goes before the copy takes its name.
    db::SchemaOps::dropTable(d, backup);
    db::SchemaOps::copyTable(d, name, d, backup);
    // Only the rows go; the table itself stays for the load to fill.
    d.execSql("delete from \"" + name + "\"");
}

} // namespace

void TQelDataUpdater::Run() {
    QList<TQelListItem> list;
    if (!TExecuteUpdate::FetchFileTypes(*this, list))
        return;

    for (const TQelListItem& item : list) {
        if (item.File.isEmpty() || !item.Info)
            continue;
        const QString& t = item.Type;
        const QString fileName = QFileInfo(item.File).fileName();
        const QList<TQelFieldInfo> fields = TExecuteUpdate::LoadFieldInfos(*this, t);
        if (fields.isEmpty()) {
            TExecuteUpdate::WriteLog(*this, "Error determining fields for " + item.File + " table.", true);
            continue;
        }
        if (TExecuteUpdate::ReadLines(item.File).isEmpty()) {
            // An empty download never empties a table.
            TExecuteUpdate::WriteLog(*this, "The new " + t + " file holds no rows; the table was left as it was.", true);
            Descriptor->WriteString(t, "SourceFileDateTime", item.Info->SourceFileDateTime);
            QFile::remove(item.File);
            continue;
        }
        // May be null when the descriptor names no known table; the load is then still tried,
        // without a transaction for a target.
        db::Table* target = FindTable(Descriptor->ReadString(t, "DataModuleTableName", QString()).trimmed());
        bool loaded = false;
        try {
            // The marks of the dealership's own lienholders and insurers, whichever
            // window set them, into their files first: the load replaces the rows.
            if (db::Table* lien = FindTable("LienTbl"); lien && AppPaths && fileName.contains(QLatin1String("Lien")))
                PrivateListFiles::KeepLienholders(lien->database());
            if (db::Table* insco = FindTable("InsTbl"); insco && AppPaths && fileName.contains(QLatin1String("Insurance")))
                PrivateListFiles::KeepInsurers(insco->database());
            // The backups, the load and the merges: one transaction on the
            // target's database (and on each backed-up table's), so another
            // station never reads a half-loaded table and a cut-off load
            // leaves the old rows.
            std::unique_ptr<db::Transaction> tx;
            if (target)
                tx = std::make_unique<db::Transaction>(target->database());
            QList<std::shared_ptr<db::Transaction>> others;
            for (const Backed& b : kBacked) {
                if (!fileName.contains(QLatin1String(b.word)))
                    continue;
                db::Table* table = FindTable(QLatin1String(b.component));
                if (!table)
                    continue;
                // A table in the target's own database is already covered by tx, so a further
                // transaction is started just for another database.
                if (!target || &table->database() != &target->database())
                    others << std::make_shared<db::Transaction>(table->database());
                // Comes after the transaction is begun, so the emptying is undone with the rest if
                // the load fails.
                backupAndEmpty(*table, QLatin1String(b.backup));
            }
            loaded = TExecuteUpdate::InstallFile(*this, t, fields, *item.Info, item.File);
            // This continue leaves the try block, so tx and others go out of scope without a
            // commit.
            if (!loaded)
                continue;
            if (db::Table* insco = FindTable("InsTbl"); insco && AppPaths && fileName.contains(QLatin1String("Insurance")))
                TGenTable::MergePrivateInsurers(*insco);
            if (db::Table* lien = FindTable("LienTbl"); lien && AppPaths && fileName.contains(QLatin1String("Lien")))
                TGenTable::MergePrivateLienholders(*lien);
            if (AfterLoad)
                AfterLoad(t);
            for (auto& other : others)
                other->commit();
            if (tx)
                tx->commit();
        } catch (const std::exception& e) {
            TExecuteUpdate::WriteLog(*this, "The " + t + " table was left as it was: " + QString::fromUtf8(e.what()), true);
            loaded = false;
        }
        if (!loaded)
            continue;
        // Tables held open get a refresh to show the committed rows; closed ones are left closed.
        for (const char* table : {"InsTbl", "MakeTbl", "LienTbl"})
            if (db::Table* open = FindTable(QLatin1String(table)); open && open->active())
                open->refresh();
        // Stamped only after the commit: a failed load is tried again.
        Descriptor->WriteString(t, "SourceFileDateTime", item.Info->SourceFileDateTime);
        Descriptor->WriteString(t, "LastUpdate", progfmt::DateTimeToStr(plat::clock().now()));
        TExecuteUpdate::KeepAsOld(*this, t, *item.Info, item.File);
    }
}
