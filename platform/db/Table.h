#pragma once

// The table layer in short (namespace db):
//
//   // a table of an alias ("Regt.DB" and "regt" name the same table)
//   db::Table regt(db::Database::CompanyAlias, "Regt.DB");
//   regt.open();
//   if (regt.locate("Control", control)) {          // exact match, in table order
//       regt.edit();
//       regt["TransactionStatus"].setAsString("P");  // cut to the field width; "" stores NULL
//       regt.post();                                 // its own commit outside a transaction
//   }
//   for (regt.first(); !regt.eof(); regt.next())
//       list << regt["Control"].asString();          // NULL reads as ""
//
//   // Another station may have changed the row since edit() read it: post()
//   // then writes nothing, throws db::RecordChanged ("The record was changed by
//   // another station; it has been re-read.") and the table browses the stored
//   // row again, so the window shows the message and the user repeats the change.
//   // A required field or key field left empty, or a number outside its field's
//   // range, is refused naming the field (see SchemaOps.h for the SQL rule).
//
//   regt.append();                                   // a new row
//   regt["Control"].setAsString("A0000001");
//   regt.post();                                     // "Key violation." (db::Error) on a duplicate key
//
//   {   // bulk work in one transaction (nestable: inner ones are savepoints)
//       db::Transaction tx(db::Database::dbCompany());
//       ... appends, posts, deletes ...
//       tx.commit();                                 // rolled back when it goes out of scope uncommitted
//   }
//
//   db::Query q(db::Database::BaseAlias);            // values are always bound, never pasted into SQL
//   q.addSql("select Name1, QELCode from Company");  // no ".db" in table names
//   q.addSql("where QELCode = :Code");
//   q.setParam("Code", code);
//   q.open();                                        // materialises the rows
//   QString name = q.isEmpty() ? QString() : q["Name1"].asString();
//   q.close();
//
//   regt.beforeDelete = [](db::DataSet& ds) { if (!mayDelete(ds)) throw db::Abort(); };
//
//   db::Table t2(folderPath, "Lien");                // a folder instead of an alias

#include "platform/db/RowWriteListener.h"
#include "platform/db/DataSet.h"
#include "platform/db/RowBlockReader.h"
#include "platform/db/Schema.h"

#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

namespace db {

class Database;
class TextMirror;
struct TableCursor;

// Where a table's rows stood when a reader read them (Table::changeMark),
// for asking later which rows changed since.
struct RowChangeMark {
    QString table;          // lower-case name
    quint64 connection = 0; // none: never matches
    quint64 structure = 0;
    qint64 dataVersion = 0;
    quint64 position = 0;
};

// A navigational cursor over one table of a database (see DataSet for the
// cursor, editing and event rules).
//
// Order: key order (the primary index) for a keyed table, insertion order for
// an unkeyed one; setIndexName / setIndexFieldNames choose another index's order.
// Text compares binary (case matters) except through a case-insensitive index
// or LocateOption::CaseInsensitive.
//
// Waits for another station's lock: every call can run again from its start,
// so its wait leaves the window thread (the windows paint, the clerk's keys
// are held and the status line says so). Two things would keep a wait on
// the thread, and the program's debug build and the tests stop there: a
// call on another database's table inside a db::Transaction (see there),
// and a call made while a read of the same database still hands out rows
// (a visitor of readTexts that writes).
//
// The table holds no SQLite statement open between calls. It sees the writes of
// other cursors and processes: before moving, it re-reads its order when the
// table changed since (the current row stays current).
class Table : public DataSet {
public:
    Table();
    // `aliasOrFolder` as Database::resolve; `tableName` may carry ".db" or be a
    // full path (its folder then is the database when `aliasOrFolder` is empty).
    Table(const QString& aliasOrFolder, const QString& tableName);
    Table(Database& database, const QString& tableName);
    ~Table() override;

    // Table name without ".db" (a path sets the database to its folder). Closes the table.
    void setTableName(const QString& name);
    QString tableName() const { return tableName_; }
    QString displayName() const override { return tableName_; }
    bool exists();

    // ---- order -------------------------------------------------------------------
    // A named secondary index of the table ("" = the primary key / insertion order).
    // Throws NotFound for an unknown index. Keeps the current row.
    void setIndexName(const QString& indexName);
    QString indexName() const { return indexName_; }
    // Order by these fields (';'-separated or a list); "" = primary order.
    void setIndexFieldNames(const QString& fields);
    // Fields of the current order (the primary key's for a keyed table; empty for
    // an unkeyed table in insertion order).
    QStringList indexFields();

    // Finds the row whose leading fields of the current order equal `keyValues`
    // (exact; a case-insensitive index compares without case). False, cursor
    // unchanged, when none.
    bool findKey(const QVariantList& keyValues);
    // Moves to the first row whose leading order fields are >= `keyValues`
    // (the last row, eof, when none).
    void findNearest(const QVariantList& keyValues);
    // Limits the rows to those whose leading order fields lie between start and
    // end (inclusive). cancelRange() lifts it.
    void setRange(const QVariantList& start, const QVariantList& end);
    void cancelRange();

    // ---- filter -----------------------------------------------------------------
    // A WHERE fragment over the table's fields with bound values (? or :Name),
    // e.g. setFilter("StationID = ?", {id}). Takes effect while filtered() is
    // true (setFilter switches it on; "" removes it). Field names in the
    // fragment are the table's; ".db" names are refused.
    void setFilter(const QString& whereFragment, const QVariantList& params = {});
    QString filter() const { return filter_; }
    void setFiltered(bool on);
    bool filtered() const { return filtered_; }

    // ---- master-detail ---------------------------------------------------------------
    // Only rows whose `detailFields` equal the master's `masterFields` (of its
    // current row) are seen; the table follows the master's scrolling and goes
    // to its first matching row; a new record gets the master values. `master`
    // nullptr removes the link. Empty detailFields = the same names. Detail
    // links are ';'-separated names or lists.
    void setMasterSource(DataSet* master, const QString& masterFields, const QString& detailFields = {});
    DataSet* masterSource() const { return master_; }

    // The id of the current row (the SQLite rowid; -1 none).
    qint64 rowId() const { return curId_; }

    // ---- read of texts ---------------------------------------------------------------
    // Reads the text fields `fields` (Alpha or Memo; any other is refused,
    // db::Error) of every row in the table's order (filter, range and master
    // link applied), for a reader that keeps texts of a long table shared
    // with other stations:
    // - the rows are read in blocks of ReadBlock rows, each block in one short
    //   read transaction, so the file's shared lock is held only while a
    //   block is read and never while `visit` runs: a writer elsewhere waits
    //   at most one block's read;
    // - each row shows its texts as stored when its block was read; a row
    //   deleted before its block is read is passed over;
    // - each row comes as its id and its texts (as Field::asString gives
    //   them, in one buffer of the reader's: no string per value), never as
    //   the current record: the cursor
    //   stays where it stood, no scroll events fire and observers (grids,
    //   detail tables) hear nothing.
    // In insertion order (no index order) no list of the row ids is taken
    // first: each block reads the rows after the last one read, so a row added
    // during the read beyond it is read too; in another order the rows are
    // those of the table when the read starts. `visit` returns false to stop.
    void readTexts(const QStringList& fields, const std::function<bool(TextRow& row)>& visit);
    static constexpr int ReadBlock = 500;
    // The same read of `mirror`'s fields, from the mirror (TextMirror) where
    // it can: this table being the mirror's wide table in insertion order
    // with no filter, range or master link, and the mirror proven when each
    // block is read. Otherwise, and for the blocks where it is not, as
    // the read above: the rows and texts are the same either way.
    void readMirroredTexts(const TextMirror& mirror, const std::function<bool(TextRow& row)>& visit);
    // The same read of the rows of `ids` (in that order) that exist and pass
    // the filter, range and master link: a reader that keeps rows reads again
    // only those that changed.
    void readTexts(const std::vector<qint64>& ids, const QStringList& fields,
                   const std::function<bool(TextRow& row)>& visit);

    // ---- rows changed since a read --------------------------------------------------
    // A mark of the rows as they stand now: taken before a read, it lets
    // rowsChangedSince name what changed after it.
    RowChangeMark changeMark();
    // The ids of the rows inserted, updated or deleted since `mark` by this
    // process, whatever wrote them (a cursor, SQL, another window), each once
    // and ascending. False when that cannot be told, and every row is to be
    // read again: the mark is of another table or connection, another
    // station wrote the file since, its structure changed, a transaction was
    // rolled back, or too many rows changed to be logged.
    bool rowsChangedSince(const RowChangeMark& mark, std::vector<qint64>& ids);

    // ---- whole table --------------------------------------------------------------
    // Deletes every row (of the whole table, not just the filtered ones); no
    // per-row events. The table may be open or closed.
    void emptyTable();
    // The table's structure as stored (types, widths, indexes).
    TableDef tableDef();

protected:
    QList<FieldDef> doOpen() override;
    void doClose() override;
    int doCount() override;
    bool doFetch(int pos, std::vector<QVariant>& row, qint64& id) override;
    bool doFetchId(qint64 id, std::vector<QVariant>& row) override;
    int doPositionOf(qint64 id, int hint) override;
    int doSuccessorOf(qint64 id, int hint) override;
    bool doLocate(const QStringList& fields, const QVariantList& values, LocateOptions options,
                  std::vector<QVariant>& row, qint64& id) override;
    qint64 doPost(bool inserting, qint64 id, std::vector<QVariant>& row, const std::vector<bool>& changed,
                  int& pos, bool& positionKnown) override;
    void doDelete(qint64 id, int pos) override;
    void doRefresh() override;
    bool doCanModify() const override { return true; }
    void doInitRecord(std::vector<QVariant>& row) override;
    bool doStale() override;

private:
    friend class MasterLink;
    void masterChanged();
    void invalidateOrder();
    // Tells the RowWriteListeners of an update of row `id`.
    void tellRowWritten(qint64 id, const std::vector<QVariant>& row, const std::vector<bool>& changed);
    // Switches to the order of an index name or of fields, re-reading the rows.
    void applyOrder(const QString& indexName, const QStringList& indexFields);
    // The reader of readTexts: `fields` (text fields), with the cursor's
    // conditions when `checked`.
    RowBlockReader textReader(const QStringList& fields, bool checked);
    // The quoted columns of text fields `fields` (another field type throws).
    std::vector<QString> textColumns(const QStringList& fields) const;

    QString tableName_;
    QString indexName_;
    QStringList indexFieldNames_;
    QString filter_;
    QVariantList filterParams_;
    bool filtered_ = false;
    QVariantList rangeStart_, rangeEnd_;
    bool ranged_ = false;
    DataSet* master_ = nullptr;
    QStringList masterFields_, detailFields_;
    std::unique_ptr<DataSetObserver> masterLink_;
    std::unique_ptr<TableCursor> c_;
};

} // namespace db
