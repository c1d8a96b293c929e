#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TLogFile;
namespace db {
class DatabaseRepair;
}

// Checks every table of one folder's database and rebuilds the damaged ones
// against the template of the same name in another folder (the empty tables
// of DATA/BASE). Used by Tools > Rebuild All and by the nightly integrity
// check, both with the company folder as source and <company>/Repair as the
// work and backup folder.
//
// A table is damaged also where a row breaks one of its constraints (a
// field's width or range, a required field): a text too long for its field
// is cut to the width, a row the rebuilt table still refuses is set aside,
// and each such row is named (MendedRows, SetAsideRows) and written to the
// log whole. The checks, the salvage, the rebuild and their commits run off
// the window thread.
//
// A table's template is sound when the template folder's database opens and
// holds the table ("Bad header" otherwise) and its structure equals the
// registry's definition, fields in order ("Bad structure" otherwise: a rebuild
// against it would drop columns). A table is damaged when its integrity check
// or a full read fails; its rows are salvaged one at a time into _<table> of
// the Repair database and the folder's database is rebuilt (see
// db::DatabaseRepair). The whole run holds the data root's table lock and the
// folder's write lock, so no other station's rows are lost meanwhile. The
// windows keep painting while the rows are read (plat::runOffThread).
class TTableRepair : public QObject {
public:
    explicit TTableRepair(QObject* owner = nullptr);
    ~TTableRepair() override;

    QString RepairTempPath() const { return repairTempPath_; }
    // Adds "/", empties an existing folder, creates a missing one (one level).
    void SetRepairTempPath(const QString& folder);
    QString SourceDirectory() const { return sourceDirectory_; }
    // The folder must exist ("Invalid directory %s in %s").
    void SetSourceDirectory(const QString& folder);
    QString AltSourceDirectory() const { return altSourceDirectory_; }
    // Empty is ignored; the folder must exist.
    void SetAltSourceDirectory(const QString& folder);
    QString BackupDirectory() const { return backupDirectory_; }
    void SetBackupDirectory(const QString& value);
    QString TableName() const { return tableName_; }
    void SetTableName(const QString& name) { tableName_ = name; }

    // Where the failures' causes are written (level E); may be null.
    TLogFile* Log = nullptr;
    // Told before each table of FixAll is checked: its name, its place and
    // the number of tables checked, those with a template (on the calling
    // thread; may stay empty).
    std::function<void(const QString& table, int done, int count)> Progress;

    // Checks and repairs every table of SourceDirectory that has a template
    // in AltSourceDirectory (the others are left as they are), in name
    // order; stops at the first table that fails. True when every table
    // succeeded; the Repair folder is then emptied.
    bool FixAll();
    // TableName is one of the tables without template in DATA/BASE.
    bool IsUnrepairedTable() const;

    // The abort text of the last failure (empty after a success).
    QString LastError() const { return lastError_; }
    // What the last FixAll did: the tables checked against their
    // template and those of them that were damaged and rebuilt.
    int CheckedCount() const { return checked_; }
    const QStringList& RepairedTables() const { return repaired_; }
    // The rows of the rebuilt tables that could not go back as they were,
    // one line each (db::DatabaseRepair::mendedRows, setAsideRows); every
    // line is written to the log whole.
    const QStringList& MendedRows() const { return mended_; }
    const QStringList& SetAsideRows() const { return setAside_; }

private:
    // Runs one repair under the data root's table lock; a refusal or failure
    // lands in LastError and the log. True when `run` ended without one.
    bool runLocked(const std::function<void()>& run);
    // Starts a pass of `engine` with the counters emptied.
    void beginPass(db::DatabaseRepair& engine);
    // Rebuilds what the pass salvaged (db::DatabaseRepair::finish).
    void finishPass(db::DatabaseRepair& engine);
    bool checkTable(db::DatabaseRepair& engine);
    // Those of `tables` that have a template, in their order.
    QStringList templatedTables(const QStringList& tables) const;
    void fail(const QString& text, const QString& cause = {});

    QString repairTempPath_, sourceDirectory_, altSourceDirectory_, backupDirectory_, tableName_;
    QString lastError_;
    int checked_ = 0;
    QStringList repaired_, mended_, setAside_;
};
