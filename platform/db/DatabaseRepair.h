#pragma once

#include "platform/db/Schema.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>

struct sqlite3;

namespace db {

class Database;

// Check and rebuild of the tables of one folder's database, with a work folder
// ("Repair") whose own database receives the work tables:
//   __TUERR   errors met while repairing (table, text)
//   KEYVIOL   salvaged rows the rebuilt table refused (key or range breakers;
//             a text longer than its field's width is cut to it instead)
//   RPOBLEMS  rowid ranges of a damaged table that could not be read
//   _<table>  the rows salvaged from a damaged table, each with its rowid
//
// The run holds the folder's database write lock from begin() until the
// rebuilt content is about to be copied into place, so no other station commits meanwhile (their
// writes wait for the busy time-out or fail with "busy"; none is lost).
//
// Threads: the constructor (which finds the work folder's databases) and
// refreshTarget() use the table layer's own objects and run on its thread.
// Every other step reads and writes through SQLite connections of the
// repair's own, the work folder's databases and never a connection the
// layer's thread uses, so they may run on a worker thread while that thread
// goes on (their commits and disk syncs too); the repair is used by one
// thread at a time.
//
// Rebuild: a new database file is made in the work folder (sound tables copied
// whole, salvaged ones created in the given structure with their rowids kept),
// it must pass integrity_check, and its pages are then copied into the
// folder's file through SQLite's own journal. The copy keeps the file (so the
// open connections of other stations see the new content, not an orphaned
// file) and is atomic: a kill leaves the old content or the new one. A copy of
// the old file stays in the work folder ("plovan.sqlite.old").
class DatabaseRepair {
public:
    // Name of the copy of the old file kept in the work folder.
    static constexpr const char* OldCopyName = "plovan.sqlite.old";

    DatabaseRepair(Database& target, Database& work);
    ~DatabaseRepair();
    DatabaseRepair(const DatabaseRepair&) = delete;
    DatabaseRepair& operator=(const DatabaseRepair&) = delete;

    // Opens the folder's database and takes its write lock. A file SQLite
    // cannot open throws db::Error with SQLite's text. Creates the work tables.
    void begin();
    bool active() const { return lock_ != nullptr; }

    // The tables of the database, in name order without regard to case (the
    // layer's own plovan_* tables are left out).
    QStringList tables();

    // True when PRAGMA integrity_check(<table>) reports anything but "ok" (or
    // raises), or a full read of the table fails; *cause receives the first text.
    // The check sees every constraint of the table: a row breaking a
    // field's width or range (CHECK) or a required field (NOT NULL) is
    // damage too.
    bool isDamaged(const QString& table, QString* cause = nullptr);

    // Marks a damaged table to be rebuilt in `structure` (its name is the
    // table's): the statements that make it are taken now.
    void planRebuild(const QString& table, const TableDef& structure);
    // Reads a table marked by planRebuild one row at a time by rowid into
    // _<table> of the work database; unreadable ranges are listed in
    // RPOBLEMS. Returns the rows saved.
    int salvage(const QString& table);

    // Tables salvaged so far.
    QStringList salvagedTables() const { return salvaged_.keys(); }

    // The fields that name a row of a table without a key in the lines
    // below (those of them the table has; by default none: the row's
    // number).
    void setRowNameFields(const QStringList& fields) { rowNameFields_ = fields; }
    // What the last rebuild did to single rows, one line each naming the
    // row (by its key) and the field: texts longer than their field's width
    // cut to it (with the value as it was), and rows the rebuilt table
    // refused, set aside into KEYVIOL (with their values).
    const QStringList& mendedRows() const { return mended_; }
    const QStringList& setAsideRows() const { return setAside_; }

    // Writes an error line to __TUERR.
    void logError(const QString& table, const QString& text);

    // Builds the new file, checks it and puts it in place (see above); then
    // releases the lock. Without salvaged tables it only releases the lock.
    // Throws db::Error naming the cause. True when the file was rebuilt: the
    // caller then calls refreshTarget().
    bool finish();
    // The layer's connection to the folder drops what it kept of the old
    // content (its statements and structures).
    void refreshTarget();

    // Releases the lock without rebuilding.
    void cancel();

    // Test seam: called during the copy into place after each step of pages
    // (with the number of steps so far).
    static void (*CopyHook)(int steps);

private:
    void rebuild();
    QString workFile() const;

    Database& target_;
    Database& work_;
    // The database the statements of a planned table are made in.
    Database& scratch_;
    // A connection of its own holding the write lock: a read error on the
    // reading connection (a damaged page) cannot end it.
    sqlite3* lock_ = nullptr;
    // A connection of its own for the reads of the checks and the salvage.
    sqlite3* reader_ = nullptr;
    void releaseLock();
    struct Planned {
        TableDef structure;
        QStringList statements; // make the table in that structure, indexes last
    };
    QMap<QString, Planned> salvaged_; // by lower-case name
    QStringList mended_, setAside_, rowNameFields_;
    QByteArray counterAtLock_;
};

} // namespace db
