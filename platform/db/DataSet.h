#pragma once

#include "platform/db/Error.h"
#include "platform/db/Field.h"
#include "platform/db/Schema.h"

#include <QFlags>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace db {

class Database;
class DataSet;

enum class DataSetState { Inactive, Browse, Edit, Insert };

enum class LocateOption {
    CaseInsensitive = 0x1, // text compares without regard to case
    PartialKey = 0x2,      // text values match a field that begins with them
};
Q_DECLARE_FLAGS(LocateOptions, LocateOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(LocateOptions)

// A remembered position (DataSet::bookmark). For a table it names the row
// itself, so it stays good while the row exists, whatever moves around it.
struct Bookmark {
    qint64 value = -1;
    bool isValid() const { return value >= 0; }
    bool operator==(const Bookmark&) const = default;
};

// What a dataset tells its observers (grid models, detail datasets).
enum class DataSetChange {
    Opened,        // became active (fields may differ from before)
    Closed,        // became inactive
    Scrolled,      // the current row changed
    RowsChanged,   // rows were added, deleted, re-ordered or refreshed
    StateChanged,  // Browse/Edit/Insert changed
    FieldChanged,  // a field of the current record was written (index given)
    RecordPosted,  // the current record was posted (its values may have changed)
    Destroyed,     // the dataset is being destroyed: drop every pointer to it
};

class DataSetObserver {
public:
    virtual ~DataSetObserver() = default;
    // `fieldIndex` is the field for FieldChanged, else -1.
    virtual void dataSetChanged(DataSet& ds, DataSetChange change, int fieldIndex) = 0;
};

// The common part of Table and Query: a navigational cursor over rows with the
// current record's fields, the edit states and the Before/After events.
//
// Cursor rules:
// - first() stands on the first row (bof() true); next() past the last row
//   leaves the cursor on the last row with eof() true; prior() before the first
//   leaves it on the first with bof() true; an empty dataset has eof() and bof().
// - After deleteRecord() the cursor stands on the row that followed the deleted
//   one; when the deleted row was the last, on the new last row with eof() true
//   (so "while (!t.eof()) t.deleteRecord();" empties a table).
// - Moving (first/next/locate/...) while in Edit or Insert state posts first
//   (as the old engine's CheckBrowseMode did).
//
// Events: each handler receives the dataset. A Before... handler that throws
// db::Abort (or any exception) cancels the operation: the dataset stays as it
// was and the exception propagates (db::Abort is swallowed by the program's
// event boundary). After... handlers run when the dataset is consistent again,
// so they may re-enter it (locate, edit, post, delete another row, ...).
// Order of events:
//   open:   beforeOpen, afterOpen, afterScroll       close: beforeClose, afterClose
//   edit:   beforeEdit, afterEdit                     (no events when already editing)
//   insert/append: beforeInsert, beforeScroll, onNewRecord, afterInsert, afterScroll
//   post:   beforePost, afterPost                     cancel: beforeCancel, afterCancel (+ afterScroll after an insert)
//   delete: beforeDelete, beforeScroll, afterDelete, afterScroll
//   moves:  beforeScroll, afterScroll                 refresh: beforeRefresh, afterRefresh
// onNewRecord may write fields without making the record count as changed by
// the user (modified() stays false only for fields it sets before any other write).
class DataSet {
public:
    using Handler = std::function<void(DataSet&)>;

    virtual ~DataSet();
    DataSet(const DataSet&) = delete;
    DataSet& operator=(const DataSet&) = delete;

    // ---- database --------------------------------------------------------------
    // Alias name or folder path (see Database::resolve). Changing it closes the dataset.
    void setDatabaseName(const QString& aliasOrFolder);
    QString databaseName() const;
    void setDatabase(Database& database);
    // The database (resolved from the name); throws NotFound when none is set.
    Database& database() const;
    bool hasDatabase() const;

    // ---- open / close ----------------------------------------------------------
    void open();
    void close();
    bool active() const { return state_ != DataSetState::Inactive; }
    void setActive(bool on) { on ? open() : close(); }
    DataSetState state() const { return state_; }

    // ---- navigation ------------------------------------------------------------
    void first();
    void last();
    void next();
    void prior();
    // Moves by `distance` rows (negative backwards); returns the rows actually moved.
    int moveBy(int distance);
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    // Rows in the dataset (filter, range and master link applied).
    int recordCount();
    bool isEmpty();
    // Position of the current row from 1; 0 when empty or inserting.
    int recNo();
    // Moves to row `recNo` (from 1); returns false (cursor unchanged) when out of range.
    bool setRecNo(int recNo);

    // Finds the first row (in the dataset's order) whose `fields` (separated by
    // ';') equal `values` (one value, or a QVariantList with one per field) and
    // makes it current. Returns false, cursor unchanged, when none matches. A
    // null/empty value matches NULL. Options: CaseInsensitive, PartialKey.
    bool locate(const QString& fields, const QVariant& values, LocateOptions options = {});
    // The `resultFields` (';'-separated; a QVariantList for more than one) of
    // the first row matching like locate(), without moving; null when none.
    QVariant lookup(const QString& keyFields, const QVariant& keyValues, const QString& resultFields);

    Bookmark bookmark() const;
    // Returns false (cursor unchanged) when the row is gone.
    bool gotoBookmark(const Bookmark& bm);

    // Re-reads the rows, staying on the current row when it still exists.
    void refresh();

    // ---- editing -------------------------------------------------------------
    void edit();
    void insert(); // a new record at the current position (it takes its place in table order when posted)
    void append(); // a new record at the end
    void post();
    void cancel();
    void deleteRecord();
    // Posts when in Edit/Insert state.
    void checkBrowseMode();
    // For a window that showed the record before this edit read it again and
    // writes only the fields its user changed: the post refuses, as when
    // another station changed the record (RecordChanged, the row re-read),
    // unless the stored value of `fieldName` is still `shown` (as value()
    // gave it then). Another station's writes to the fields not checked so
    // stay. Only in Edit state (an inserted record has nothing stored); the
    // expectation ends with the post or cancel.
    void expectStored(const QString& fieldName, const QVariant& shown);
    bool modified() const { return modified_; }
    bool canModify() const;
    // A read-only dataset refuses edit/insert/append/delete ("Cannot modify a
    // read-only dataset"); takes effect at once.
    void setReadOnly(bool readOnly);
    bool readOnly() const { return readOnly_; }
    // Strict width: assigning text longer than an Alpha field throws TooLong
    // instead of cutting it (used when seeding tables).
    void setStrictWidth(bool strict) { strictWidth_ = strict; }
    bool strictWidth() const { return strictWidth_; }

    // ---- fields ----------------------------------------------------------------
    // Throws NotFound ("Field 'X' not found.") when missing; names match without regard to case.
    Field& fieldByName(const QString& name) const;
    Field* findField(const QString& name) const;
    Field& field(int index) const;
    Field& operator[](const QString& name) const { return fieldByName(name); }
    int fieldCount() const { return int(fields_.size()); }
    QList<Field*> fields() const;
    QStringList fieldNames() const;
    // Display attributes of a field by name, kept across close and open (what
    // the persistent fields of a form's dataset declared): heading, width in
    // characters (-1 = default), visible, read-only. Usable while closed.
    void setFieldDisplay(const QString& name, const QString& label, int width = -1, bool visible = true,
                         bool readOnly = false);
    // Shorthands: fieldByName(name).value() / .setValue(v).
    QVariant value(const QString& name) const { return fieldByName(name).value(); }
    void setValue(const QString& name, const QVariant& v) { fieldByName(name).setValue(v); }

    // Value of field `fieldIndex` in row `recNo` (from 1) without moving the
    // cursor (used by grid models). The current record in Edit/Insert state
    // gives its edited values.
    QVariant valueAt(int recNo, int fieldIndex);

    // ---- observers ---------------------------------------------------------------
    void addObserver(DataSetObserver* o);
    void removeObserver(DataSetObserver* o);

    // ---- events ------------------------------------------------------------------
    Handler beforeOpen, afterOpen, beforeClose, afterClose;
    Handler beforeInsert, afterInsert, onNewRecord;
    Handler beforeEdit, afterEdit;
    Handler beforePost, afterPost;
    Handler beforeCancel, afterCancel;
    Handler beforeDelete, afterDelete;
    Handler beforeScroll, afterScroll;
    Handler beforeRefresh, afterRefresh;

    // A name for messages and logs ("Regt", or the query's first SQL line).
    virtual QString displayName() const = 0;

protected:
    DataSet();

    // ---- hooks for Table and Query -------------------------------------------------
    // Open the cursor: return the field definitions.
    virtual QList<FieldDef> doOpen() = 0;
    virtual void doClose() = 0;
    // Number of rows.
    virtual int doCount() = 0;
    // Load the row at position `pos` (0-based) into `row` and its id; false when out of range.
    virtual bool doFetch(int pos, std::vector<QVariant>& row, qint64& id) = 0;
    // Load the row with id `id`; false when it is gone (or outside the dataset).
    virtual bool doFetchId(qint64 id, std::vector<QVariant>& row) = 0;
    // Position of the row with id `id` (`hint` is where it stood last), or -1.
    virtual int doPositionOf(qint64 id, int hint) = 0;
    // Where the row with id `id` would stand when it is gone (the position of
    // the row that followed it). `hint` is where it stood last (-1 unknown).
    virtual int doSuccessorOf(qint64 id, int hint);
    // Load the first row matching (in the dataset's order); false when none.
    virtual bool doLocate(const QStringList& fields, const QVariantList& values, LocateOptions options,
                          std::vector<QVariant>& row, qint64& id) = 0;
    // Write the record; `changed` marks the written fields; `row` receives the
    // stored values. Returns the row's id. `pos` comes in as the record's
    // position (-1 unknown) and goes out as its new one; `positionKnown` false
    // when the row may have moved and must be searched for.
    virtual qint64 doPost(bool inserting, qint64 id, std::vector<QVariant>& row, const std::vector<bool>& changed,
                          int& pos, bool& positionKnown);
    // Delete the row (standing at `pos`, -1 when unknown).
    virtual void doDelete(qint64 id, int pos);
    virtual void doRefresh() = 0;
    virtual bool doCanModify() const { return false; }
    // Fills a new record (master-link fields, defaults) before onNewRecord.
    virtual void doInitRecord(std::vector<QVariant>& row) {}
    // Whether the rows seen may have changed under the cursor (another cursor or
    // process wrote); the dataset then re-reads its order lazily.
    virtual bool doStale() { return false; }

    void notify(DataSetChange change, int fieldIndex = -1);
    // Called by Table/Query when the set of rows changed (master moved, filter set).
    void resetToFirst();
    void requireActive() const;
    void requireBrowse();
    // Current position helpers.
    bool loadPos(int pos);
    void fire(const Handler& h) { if (h) h(*this); }
    // Re-reads the order lazily when the rows changed under the cursor.
    // `fresh`: ask the file now (else another process's commit may be seen a
    // few milliseconds late; the start of a read of texts always asks).
    void sync(bool fresh = false);
    // Closes without events (destructors of Table and Query).
    void closeSilently();
    // Position of the current row; *ghost true when the row is gone and the
    // position is that of its successor.
    int currentPos(bool* ghost);
    // The post's conflict check: true when the `stored` row is no longer the
    // row edit() read, or a field given to expectStored no longer holds the
    // value shown.
    bool storedRowChanged(const std::vector<QVariant>& stored) const;

private:
    friend class Field;
    friend const QVariant& fieldCurrent(const DataSet& ds, int index);
    friend class Database;
    friend class DataSetModel;
    QString dbName_;
    Database* db_ = nullptr;

protected:
    DataSetState state_ = DataSetState::Inactive;
    std::vector<std::unique_ptr<Field>> fields_;
    QHash<QString, int> fieldIndex_;            // lower-case name -> index
    QHash<QString, int> fieldIndexExact_;       // name as defined -> index
    std::vector<QVariant> row_;                 // current record (edited values while editing)
    std::vector<QVariant> savedRow_;            // the row as read, restored by cancel
    std::vector<bool> changed_;                 // fields written since edit/insert
    QHash<int, QVariant> expected_;             // expectStored: field index -> value shown
    qint64 curId_ = -1;                         // id of the current row (-1 none)
    int curPos_ = -1;                           // position of the current row, -1 unknown/none
    bool eof_ = true, bof_ = true;
    bool modified_ = false;
    bool readOnly_ = false;
    bool strictWidth_ = false;
    bool inNewRecord_ = false;
    int insertPos_ = -1;                        // where an inserted record stands
    QList<DataSetObserver*> observers_;
    struct FieldAttrs { QString label; int width = -1; bool visible = true; bool readOnly = false; };
    QHash<QString, FieldAttrs> attrs_;          // lower-case name -> display attributes
    qint64 savedId_ = -1;                       // position before an insert, restored by cancel
    int savedPos_ = -1;
    bool savedEof_ = true, savedBof_ = true;
    int cacheRecNo_ = 0;                        // valueAt's one-row cache
    std::vector<QVariant> cacheRow_;
    bool syncFresh_ = false;                    // set while sync(true) asks doStale

private:
    void setFieldValue(int index, const QVariant& v); // from Field
    // Refuses a post that leaves a required field (or a key field) empty.
    void checkRequired(bool inserting) const;
    // No field written nor expected any more (edit, insert, post, cancel).
    void forgetEdits();
    // After a refused post or edit (RecordChanged): back to browse state on the
    // stored row, or on the row that followed it when it is gone.
    void reReadAfterConflict();
    void buildFields(const QList<FieldDef>& defs);
    void loadEmpty();
    void beginInsert();
};

} // namespace db
