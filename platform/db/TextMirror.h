#pragma once

#include <QString>
#include <QList>
#include <QStringList>
#include <utility>

namespace db {

class Connection;

// A narrow table kept beside a wide one: for each row of the wide table one
// row holding its id and chosen text fields packed into one text, the
// fields one after the other, each pair parted by the unit separator
// (U+001F). A long list that shows a few of a wide table's fields reads one
// value per row from it instead of each field of each row (a deal row has
// some 250 fields; SQLite's cost of a read grows with the values taken and
// the record's fields stepped over, not with the bytes).
//
// Triggers on the wide table keep the mirror in step inside the very
// statement that writes the wide row, whatever writes it (this program, a
// second station, a tool), so a read of the mirror sees exactly what a read
// of the wide table in the same transaction would. The mirror is only
// trusted while its table and its triggers stand as this definition makes
// them (`live`) and its rows are proven to be the wide table's (`proven`):
// a wide table re-created (its triggers go with it), a restore that brings
// the table back without them or another field list leave it not live; a
// plain VACUUM, which renumbers the row ids of a table without an INTEGER
// PRIMARY KEY and fires no trigger, leaves it keyed by ids the wide rows no
// longer have, which the proof finds. The reader reads the wide table
// instead until the mirror is made again (`establish`, which fills it from
// the wide table in the same write transaction that creates the triggers).
//
// A value that holds the separator itself cannot be parted again; the
// reader knows such a row by its count of fields and reads it from the
// wide table. The fields must have text affinity (no number is stored in
// them as a number, so their texts read the same packed or alone).
//
// The wide table must have no unique index (its rowid excepted): a REPLACE
// that resolves a conflict of one deletes the other row without firing its
// delete trigger (SQLite fires it then only under recursive triggers, a
// setting of each connection, not of the file), which would leave that
// row's texts in the mirror. While the wide table has one, no mirror is
// made and one there is not live.
class TextMirror {
public:
    // `name` is the mirror table's; it should start with "plovan_", which
    // keeps it out of the lists of a database's tables.
    TextMirror(QString table, QStringList fields, QString name);

    const QString& table() const { return table_; }
    const QStringList& fields() const { return fields_; }
    const QString& name() const { return name_; }

    // Whether the mirror stands in `c`'s main schema: its table and its
    // three triggers as this definition makes them.
    bool live(Connection& c) const;
    // Whether it is live and keyed as the wide table is: both hold as many
    // rows, and their ids have the same sum, least and greatest, taken by
    // one statement (so from one state of the file). A renumbering no
    // trigger saw (VACUUM) cannot keep all four: it moves ids down into the
    // gaps deletions left. Costs a walk through the ids of both tables.
    bool proven(Connection& c) const;
    // proven(), taken from the proof `c` last noted while the schema's
    // version (PRAGMA schema_version) is still the one it was noted at
    // (Connection::provenAt); a proof made here is noted. The walk is made
    // again only once the schema changed.
    bool provenAsNoted(Connection& c) const;
    // Makes the mirror unless it is proven (as noted), in a write
    // transaction of its own (or a savepoint of the one open): drops what is
    // left of an old one, creates the table, fills it from the wide table and
    // creates the triggers. Without the wide table, when a field is missing
    // or not a text field or when the wide table has a unique index, any old
    // mirror is dropped and none made. Returns whether the mirror is proven
    // after; one it made or proved in a transaction of its own is noted as
    // proven on `c`, so the next reader of `c` does not walk the tables again.
    bool establish(Connection& c) const;
    // The schema version a proof of the mirror was noted at on `c` (by
    // establish or provenAsNoted), or -1: what a proof made on a connection
    // of its own (off the window thread) hands to another connection.
    qint64 notedProof(const Connection& c) const;
    // Notes on `c` a proof made on another connection of the same file at
    // schema version `version`, when `c` reads that version still (a schema
    // changed since proves nothing); returns whether it was noted.
    bool takeProof(Connection& c, qint64 version) const;
    // Drops the mirror's triggers and table, where they exist.
    void drop(Connection& c) const;

    // The read of a block of the mirror: `blockSize` rows after the id bound
    // as the first parameter, in the order of ids; columns id, texts.
    QString blockSql(int blockSize) const;

    // The separator between two packed fields.
    static constexpr char Separator = '\x1f';

private:
    QString packed(const QString& rowPrefix) const;
    QString triggerName(const char* event) const;
    bool fieldsAreText(Connection& c) const;
    bool hasUniqueIndex(Connection& c) const;
    // What a proof is noted under on a connection: this definition (another
    // one of the same name proves nothing of it).
    QString proofName() const;

    QString table_;
    QStringList fields_;
    QString name_;
    // The CREATE statements of the table and its triggers, by object name.
    QList<std::pair<QString, QString>> objects_;
};

} // namespace db
