/*
 * Serves a dataset's reads and writes with SQL on one SQLite table, naming rows by their rowid.
 * doOpen builds the cursor c_ with structure, order, WHERE text and version numbers, the other
 * do... methods work on it, and doClose drops it. The cursor can hold a snapshot of the row ids in
 * order; positions are looked up there and the row is then read by id. A write either patches the
 * snapshot or has the cursor read it again. Order, range, filter and master link are kept in the
 * table itself, so they can be set while it is closed and survive a reopen.
 */
#include "platform/db/Table.h"
#include "platform/db/TextMirror.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/RowBlockReader.h"
#include "platform/db/SchemaOps.h"
#include "platform/db/TableCursor_p.h"

#include <algorithm>
#include <sqlite3.h>

namespace db {

// Keeps a detail table following its master.
class MasterLink : public DataSetObserver {
public:
    explicit MasterLink(Table* t) : t_(t) {}
    void dataSetChanged(DataSet&, DataSetChange change, int) override
    {
        switch (change) {
        case DataSetChange::Destroyed:
            // Cleared before masterChanged runs, so that it sees no master and does not read
            // fields of a dataset that is going away.
            t_->master_ = nullptr;
            t_->masterChanged();
            break;
        // Each of these can put other values under the link fields. masterChanged compares the
        // values itself and returns early when they are the same, so a superfluous call does not
        // move the detail table.
        case DataSetChange::Opened:
        case DataSetChange::Closed:
        case DataSetChange::Scrolled:
        case DataSetChange::RowsChanged:
        case DataSetChange::RecordPosted:
            t_->masterChanged();
            break;
        default:
            break;
        }
    }

private:
    // Not owned. The table owns this link and its destructor takes the link off the master before
    // either goes away.
    Table* t_;
};

// Splits at semicolons, trims each name and drops blank ones: " A; ;B " gives A and B.
static QStringList splitNames(const QString& s)
{
    QStringList out;
    for (const QString& p : s.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!p.trimmed().isEmpty())
            out << p.trimmed();
    return out;
}

Table::Table() = default;

Table::Table(const QString& aliasOrFolder, const QString& tableName)
{
    // The database comes before the table name, because setTableName takes a folder out of the
    // name only while no database is set.
    if (!aliasOrFolder.isEmpty())
        setDatabaseName(aliasOrFolder);
    setTableName(tableName);
}

Table::Table(Database& database, const QString& tableName)
{
    setDatabase(database);
    setTableName(tableName);
}

Table::~Table()
{
    // The master may outlive this table, so its pointer to the link has to go before the link
    // does. Closing is done here too, because virtual calls from the base class destructor no
    // longer reach the overrides of Table.
    if (master_ && masterLink_)
        master_->removeObserver(masterLink_.get());
    closeSilently();
}

void Table::setTableName(const QString& name)
{
    // An open cursor belongs to the old table name, so it is closed before the name changes.
    close();
    QString folder;
    tableName_ = Database::tableNameOf(name, &folder);
    if (!folder.isEmpty() && !hasDatabase())
        setDatabaseName(folder);
}

bool Table::exists() { return database().tableExists(tableName_); }

// ---- structure of the cursor ---------------------------------------------------------

void Table::invalidateOrder()
{
    // While closed there is nothing to update: the order settings wait in the table until doOpen
    // calls this with a fresh cursor.
    if (c_)
        c_->order(indexFieldNames_, indexName_);
}

QList<FieldDef> Table::doOpen()
{
    if (tableName_.isEmpty())
        throw Error(QStringLiteral("No table name given."), ErrorCode::NotFound);
    Database& d = database();
    auto c = std::make_unique<TableCursor>();
    // The name as the database spells it; empty means there is no such table. The lower-case form
    // below is the key for table versions and change marks.
    c->name = d.canonicalTableName(tableName_);
    if (c->name.isEmpty())
        throw Error(QStringLiteral("Table does not exist: %1").arg(tableName_), ErrorCode::NotFound);
    c->conn = &d.connection();
    c->lname = c->name.toLower();
    c->qname = quoteId(c->name);
    c->def = SchemaOps::readTableDef(d, c->name);
    for (const FieldDef& f : c->def.fields)
        c->quoted.push_back(quoteId(f.name));
    for (int i = 0; i < c->def.fields.size(); ++i) {
        if (c->def.fields[i].type == FieldType::AutoInc) {
            c->autoInc = i;
            const IndexDef* pk = c->def.primaryIndex();
            // True when the auto-increment field is the whole primary key, so that SQLite numbers
            // the rows through the rowid. With the key (Id) it is true; with the key (Id, Line) it
            // is false, and insertRow draws the number itself.
            c->autoIncRowid = pk && pk->fields.size() == 1
                && pk->fields[0].compare(c->def.fields[i].name, Qt::CaseInsensitive) == 0;
        }
    }
    // Installed before the order and conditions are built, since invalidateOrder works on c_. If
    // one of these steps throws, the cursor is dropped again, so a failed open leaves none behind.
    c_ = std::move(c);
    try {
        invalidateOrder();
        c_->buildWhere(master_, masterFields_, detailFields_, ranged_, rangeStart_, rangeEnd_, filtered_,
                   filter_, filterParams_);
        // The starting point for doStale: later differences from these two numbers count as a
        // change of the table.
        c_->ver = c_->conn->tableVersion(c_->lname);
        c_->dataVer = c_->conn->dataVersion(true);
    } catch (...) {
        c_.reset();
        throw;
    }
    return c_->def.fields;
}

void Table::doClose() { c_.reset(); }

// ---- reading --------------------------------------------------------------------------

int Table::doCount()
{
    TableCursor& c = *c_;
    // With a snapshot the count is its length. Otherwise the count is asked once, with the
    // cursor's conditions, and kept; a negative value means it is not known.
    if (c.snap)
        return int(c.ids.size());
    if (c.count < 0) {
        Stmt st = c.conn->prepare(QStringLiteral("SELECT count(*) FROM ") + c.qname + c.where);
        st.bindAll(c.whereParams);
        c.count = st.step() ? int(st.int64(0)) : 0;
    }
    return c.count;
}

bool Table::doFetchId(qint64 id, std::vector<QVariant>& row)
{
    // Reads by rowid alone, without the cursor's conditions. doPost and tellRowWritten need this,
    // as a row may have left the filter or range and must still be found.
    TableCursor& c = *c_;
    Stmt st = c.conn->prepare(QStringLiteral("SELECT rowid, * FROM ") + c.qname + QStringLiteral(" WHERE rowid = ?"));
    st.bind(1, QVariant(qlonglong(id)));
    if (!st.step())
        return false;
    c.readRow(st, row);
    return true;
}

bool Table::doFetch(int pos, std::vector<QVariant>& row, qint64& id)
{
    TableCursor& c = *c_;
    if (pos < 0)
        return false;
    // The first row is read directly with LIMIT 1, so that opening a large table does not need the
    // list of all its ids.
    if (!c.snap && pos == 0) {
        Stmt st = c.conn->prepare(QStringLiteral("SELECT rowid, * FROM ") + c.qname + c.where + c.orderBy
                                  + QStringLiteral(" LIMIT 1"));
        st.bindAll(c.whereParams);
        if (!st.step())
            return false;
        id = st.int64(0);
        c.readRow(st, row);
        return true;
    }
    // A second attempt covers a row deleted since the snapshot was taken. With ids 4, 7, 9 and
    // position 1, a missing row 7 makes the order be read again as 4, 9, and position 1 then gives
    // row 9. If that fails too, the answer is false.
    for (int attempt = 0; attempt < 2; ++attempt) {
        c.ensureSnap();
        if (pos >= int(c.ids.size()))
            return false;
        id = c.ids[size_t(pos)];
        if (doFetchId(id, row))
            return true;
        c.invalidate(); // deleted under us: read the order again
    }
    return false;
}

int Table::doPositionOf(qint64 id, int hint)
{
    TableCursor& c = *c_;
    c.ensureSnap();
    const int n = int(c.ids.size());
    // The hint and its two neighbours are tried first, since a full scan of the snapshot costs
    // time on a large table. The scan follows only when they miss; -1 means the row is not in the
    // cursor.
    for (int h : {hint, hint + 1, hint - 1})
        if (h >= 0 && h < n && c.ids[size_t(h)] == id)
            return h;
    for (int i = 0; i < n; ++i)
        if (c.ids[size_t(i)] == id)
            return i;
    return -1;
}

int Table::doSuccessorOf(qint64 id, int hint)
{
    // Gives the position of the first row that follows the given one, also when that row is no
    // longer in the table. Outside rowid order this is the number of rows that sort before it.
    TableCursor& c = *c_;
    c.ensureSnap();
    // With ids 2, 9 after row 5 was deleted, the first id above 5 is 9, so the result is 1.
    if (c.rowidOrder) // ids ascend: the first one after the row
        return int(std::upper_bound(c.ids.begin(), c.ids.end(), id) - c.ids.begin());
    // The order values are taken from the current record buffer; unless it holds a value for each
    // field, the base class has to find the position.
    if (row_.size() != size_t(c.def.fields.size()))
        return DataSet::doSuccessorOf(id, hint);
    // Count the rows that sort before the row's order values (NULL first).
    const IndexDef* idx = nullptr;
    // Only an index can be descending, so an order given as a field list leaves idx empty and
    // counts as ascending.
    if (indexFieldNames_.isEmpty()) {
        if (indexName_.isEmpty())
            idx = c.def.primaryIndex();
        else
            for (const IndexDef& i : c.def.indexes)
                if (!i.primary && i.name.compare(indexName_, Qt::CaseInsensitive) == 0)
                    idx = &i;
    }
    const bool desc = idx && idx->descending;
    const QString coll = c.ciOrder ? QStringLiteral(" COLLATE NOCASE") : QString();
    // Spells out a comparison over several columns. For the order A, B with the values 3, 7 the
    // terms are: A before 3; or A = 3 and B before 7; or A = 3 and B = 7 and a smaller rowid.
    QStringList terms;   // one per order column, then rowid
    QVariantList params = c.whereParams;
    QStringList eqPrefix;
    QVariantList eqParams;
    auto addLevel = [&](const QString& col, const QVariant& v, bool isRowid) {
        QString lt;
        QVariantList ltParams;
        // SQLite sorts NULL below every value. Ascending, nothing comes before a NULL, so the term
        // is the constant 0; descending, every value that is not NULL comes before it.
        const bool null = !v.isValid() || v.isNull();
        if (isRowid) {
            lt = QStringLiteral("rowid < ?");
            ltParams << v;
        } else if (null) {
            lt = desc ? col + QStringLiteral(" IS NOT NULL") : QStringLiteral("0");
        } else if (desc) {
            lt = QStringLiteral("(%1 IS NOT NULL AND %1%2 > ?)").arg(col, coll);
            ltParams << v;
        } else {
            lt = QStringLiteral("(%1 IS NULL OR %1%2 < ?)").arg(col, coll);
            ltParams << v;
        }
        QStringList all = eqPrefix;
        all << lt;
        terms << QStringLiteral("(") + all.join(QStringLiteral(" AND ")) + QStringLiteral(")");
        // Each term repeats the equalities of the columns before it, so their values are bound
        // again for each term, ahead of the term's own value. This order must match the question
        // marks in the text.
        params << eqParams << ltParams;
        if (!isRowid) {
            // Joins the prefix of the following terms only now, after this column's own term is
            // built. A NULL needs IS NULL, because "= NULL" is never true in SQL.
            eqPrefix << (null ? col + QStringLiteral(" IS NULL") : col + coll + QStringLiteral(" = ?"));
            if (!null)
                eqParams << v;
        }
    };
    for (const QString& f : c.orderFields) {
        const FieldDef* fd = c.def.field(f);
        const Field* fld = findField(f);
        addLevel(quoteId(fd->name), fld ? row_[size_t(fld->index())] : QVariant(), false);
    }
    // The rowid decides between equal rows only where the cursor's ORDER BY ends with it, so that
    // the count follows the same order as the reads.
    if (c.orderBy.endsWith(QLatin1String("rowid")))
        addLevel(QStringLiteral("rowid"), QVariant(qlonglong(id)), true);
    // The outer parentheses are needed: AND binds tighter than OR, so without them the cursor's
    // conditions would apply to the first term only.
    const QString cond = QStringLiteral("(") + terms.join(QStringLiteral(" OR ")) + QStringLiteral(")");
    const QString where = c.where.isEmpty() ? QStringLiteral(" WHERE ") + cond : c.where + QStringLiteral(" AND ") + cond;
    Stmt st = c.conn->prepare(QStringLiteral("SELECT count(*) FROM ") + c.qname + where);
    st.bindAll(params);
    return st.step() ? int(st.int64(0)) : DataSet::doSuccessorOf(id, hint);
}

bool Table::doLocate(const QStringList& fields, const QVariantList& values, LocateOptions options,
                     std::vector<QVariant>& row, qint64& id)
{
    // Makes one condition per field and takes the first match in the cursor's order and within its
    // conditions. The cursor's parameters come first because its WHERE text comes first.
    TableCursor& c = *c_;
    QStringList conds;
    QVariantList params = c.whereParams;
    for (int i = 0; i < fields.size(); ++i) {
        const FieldDef* f = c.def.field(fields[i]);
        const QString col = quoteId(f->name);
        const QVariant& v = values[i];
        const bool text = f->type == FieldType::Alpha || f->type == FieldType::Memo;
        // An empty text is searched for like a missing value. It needs IS NULL and adds no
        // parameter, as a comparison with NULL would match no row.
        if (!v.isValid() || v.isNull() || (text && v.toString().isEmpty())) {
            conds << col + QStringLiteral(" IS NULL");
            continue;
        }
        if (text && options.testFlag(LocateOption::PartialKey)) {
            const QString s = v.toString();
            // Comparing the beginning of the text, rather than using LIKE, keeps % and _ in the
            // value ordinary characters. Searching "Smi" binds 3 and "Smi" and finds "Smith".
            conds << QStringLiteral("substr(%1, 1, ?) = ?%2")
                         .arg(col, options.testFlag(LocateOption::CaseInsensitive) ? QStringLiteral(" COLLATE NOCASE")
                                                                                    : QString());
            params << QVariant(qlonglong(s.size())) << s;
        } else if (text && options.testFlag(LocateOption::CaseInsensitive)) {
            // An explicit COLLATE on one operand decides the comparison, whatever collation the
            // column was declared with.
            conds << col + QStringLiteral(" = ? COLLATE NOCASE");
            params << v.toString();
        } else {
            conds << col + QStringLiteral(" = ?");
            params << v;
        }
    }
    const QString where = c.where.isEmpty() ? QStringLiteral(" WHERE ") + conds.join(QStringLiteral(" AND "))
                                            : c.where + QStringLiteral(" AND ") + conds.join(QStringLiteral(" AND "));
    Stmt st = c.conn->prepare(QStringLiteral("SELECT rowid, * FROM ") + c.qname + where + c.orderBy
                              + QStringLiteral(" LIMIT 1"));
    st.bindAll(params);
    if (!st.step())
        return false;
    id = st.int64(0);
    c.readRow(st, row);
    return true;
}

bool Table::doStale()
{
    if (!c_)
        return false;
    TableCursor& c = *c_;
    const quint64 v = c.conn->tableVersion(c.lname);
    // Inside a transaction the remembered data version is used again, so there only the table's
    // own version number can report a change.
    const qint64 dv = c.conn->depth() > 0 ? c.dataVer : c.conn->dataVersion(syncFresh_);
    if (v == c.ver && dv == c.dataVer)
        return false;
    // The new numbers are kept before the snapshot is dropped, so one change is reported once and
    // the next call returns false.
    c.ver = v;
    c.dataVer = dv;
    c.invalidate();
    return true;
}

void Table::doRefresh()
{
    if (!c_)
        return;
    // The version numbers are taken anew as well; otherwise the next doStale would report changes
    // that this refresh already covers.
    c_->invalidate();
    c_->ver = c_->conn->tableVersion(c_->lname);
    c_->dataVer = c_->conn->dataVersion(true);
}

// ---- writing ----------------------------------------------------------------------------

namespace {

// Inserts the row's set fields (a new auto-increment value drawn first where
// the table numbers its rows itself) and returns the new row's id.
qint64 insertRow(TableCursor& c, std::vector<QVariant>& row, const std::vector<bool>& changed)
{
    const int n = c.def.fields.size();
    // Drawing a number and inserting the row are two steps that must succeed or fail together, so
    // they get a transaction unless the caller already has one. Where SQLite numbers the rows, the
    // single INSERT needs none.
    const bool ownTx = c.autoInc >= 0 && !c.autoIncRowid && c.conn->depth() == 0;
    if (ownTx)
        c.conn->begin();
    try {
        // Only a missing number is drawn; a value already in the row is kept.
        if (c.autoInc >= 0 && !c.autoIncRowid && !row[size_t(c.autoInc)].isValid())
            row[size_t(c.autoInc)] = QVariant(nextAutoInc(*c.conn, c.name, c.def.fields[c.autoInc].name));
        QString sql;
        sql.reserve(64 + n * 16);
        sql += QStringLiteral("INSERT INTO ") + c.qname;
        int used = 0;
        QString marks;
        for (int i = 0; i < n; ++i) {
            // The same test as in the binding loop below, and the two must stay equal: the columns
            // named here and the values bound there match by position alone. A field set to an
            // invalid value is left out, so the column takes its default.
            const bool set = changed[size_t(i)] || (i == c.autoInc && row[size_t(i)].isValid());
            if (!set || !row[size_t(i)].isValid())
                continue;
            sql += used == 0 ? QStringLiteral(" (") : QStringLiteral(",");
            sql += c.quoted[size_t(i)];
            marks += used == 0 ? QStringLiteral("?") : QStringLiteral(",?");
            ++used;
        }
        // SQL has no INSERT with an empty column list, so a row without any set field needs this
        // form.
        if (used == 0)
            sql += QStringLiteral(" DEFAULT VALUES");
        else
            sql += QStringLiteral(") VALUES (") + marks + QLatin1Char(')');
        {
            // The block ends the statement's life before the transaction is committed.
            Stmt st = c.conn->prepare(sql);
            int k = 0;
            for (int i = 0; i < n; ++i) {
                const bool set = changed[size_t(i)] || (i == c.autoInc && row[size_t(i)].isValid());
                if (set && row[size_t(i)].isValid())
                    st.bind(++k, row[size_t(i)]);
            }
            st.exec();
        }
        // SQLite keeps this number per connection, so it has to be read before anything else is
        // inserted through the same one.
        const qint64 id = sqlite3_last_insert_rowid(c.conn->handle());
        if (c.autoIncRowid)
            row[size_t(c.autoInc)] = QVariant(qlonglong(id));
        if (ownTx)
            c.conn->commit();
        return id;
    } catch (...) {
        if (ownTx)
            c.conn->rollback();
        throw;
    }
}

} // namespace

qint64 Table::doPost(bool inserting, qint64 id, std::vector<QVariant>& row, const std::vector<bool>& changed,
                     int& pos, bool& positionKnown)
{
    TableCursor& c = *c_;
    const int n = c.def.fields.size();
    if (inserting) {
        id = insertRow(c, row, changed);
        // An unkeyed table without conditions: the new row is the last one.
        const bool atEnd = c.snap && c.where.isEmpty()
            && (c.rowidOrder || (c.autoIncRowid && c.orderFields.size() == 1 && c.orderSet.contains(c.def.fields[c.autoInc].name.toLower())))
            && (c.ids.empty() || c.ids.back() < id);
        // With ids 3, 8 a new row 9 is appended at position 2 and the snapshot stays usable. A new
        // row 5, numbered by the caller, would belong in the middle, so the other branch leaves
        // the position unknown.
        if (atEnd) {
            c.ids.push_back(id);
            c.count = int(c.ids.size());
            pos = int(c.ids.size()) - 1;
            positionKnown = true;
            // Throughout the writing methods, ownWrite gets true where the cursor's order still
            // matches the table after the write, and false where it has to be read again.
            c.ownWrite(true);
        } else {
            positionKnown = false;
            c.ownWrite(false);
        }
        return id;
    }

    QStringList sets;
    QVariantList vals;
    bool orderTouched = false;
    for (int i = 0; i < n; ++i) {
        if (!changed[size_t(i)])
            continue;
        // Unlike in insertRow, a cleared field stays in the list, because its old stored value has
        // to be replaced.
        sets << c.quoted[size_t(i)] + QStringLiteral(" = ?");
        vals << row[size_t(i)];
        // A new value in an order field can move the row to another place, which only a new read
        // of the order can tell.
        if (c.orderSet.contains(c.def.fields[i].name.toLower()))
            orderTouched = true;
    }
    // Nothing was changed, so there is no write, no transaction and no conflict check.
    if (sets.isEmpty())
        return id;
    vals << QVariant(qlonglong(id));
    // The conflict check: inside the write transaction (its BEGIN holds
    // the file's write lock, so no other station can write in between) the
    // stored row must still be the row edit() read. Comparing values instead of
    // a version column keeps the layout of existing tables.
    const bool ownTx = c.conn->depth() == 0;
    if (ownTx)
        c.conn->begin();
    try {
        std::vector<QVariant> stored;
        // RecordChanged(true) stands for a row that is gone, RecordChanged(false) for one that is
        // there with other values.
        if (!doFetchId(id, stored))
            throw RecordChanged(true);
        if (storedRowChanged(stored))
            throw RecordChanged(false);
        const int done = c.conn->exec(
            QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(c.qname, sets.join(QLatin1Char(','))), vals);
        if (done == 0)
            throw RecordChanged(true);
        // Inside the try block, so that a commit that fails is rolled back too.
        if (ownTx)
            c.conn->commit();
    } catch (...) {
        if (ownTx)
            c.conn->rollback();
        throw;
    }
    // Comes after the commit of the method's own transaction, so a failed update is not told.
    // Inside a caller's transaction that one is still open here.
    tellRowWritten(id, row, changed);
    bool stillIn = true;
    // The new values may no longer meet the filter, range or master link, so the row is tested
    // once against the cursor's conditions.
    if (!c.where.isEmpty()) {
        Stmt st = c.conn->prepare(QStringLiteral("SELECT 1 FROM ") + c.qname + c.where
                                  + QStringLiteral(" AND rowid = ?"));
        QVariantList p = c.whereParams;
        p << QVariant(qlonglong(id));
        st.bindAll(p);
        stillIn = st.step();
    }
    // Tested before stillIn: reading the order again also drops a row that has left the
    // conditions.
    if (orderTouched) {
        positionKnown = false;
        c.ownWrite(false);
    } else if (!stillIn) {
        // The row left the filter or range: it vanishes from the cursor, which
        // then stands before the row that followed it.
        if (c.snap) {
            const int p = doPositionOf(id, pos);
            if (p >= 0) {
                // With ids 4, 7, 9 and row 7 leaving, the list becomes 4, 9 and position 1 is now
                // row 9, the one that followed.
                c.ids.erase(c.ids.begin() + p);
                pos = p;
            }
            c.count = int(c.ids.size());
        }
        positionKnown = false;
        c.ownWrite(c.snap);
    } else {
        // The row kept its place, so the position is known exactly when the caller knew it; a
        // negative one stays unknown.
        positionKnown = pos >= 0;
        c.ownWrite(true);
    }
    return id;
}

void Table::doDelete(qint64 id, int pos)
{
    TableCursor& c = *c_;
    c.conn->exec(QStringLiteral("DELETE FROM ") + c.qname + QStringLiteral(" WHERE rowid = ?"),
                 {QVariant(qlonglong(id))});
    if (c.snap) {
        // The given position is used only if the snapshot really has this id there; otherwise the
        // id is searched for. Erasing by a wrong position would drop another row from the cursor.
        int p = (pos >= 0 && pos < int(c.ids.size()) && c.ids[size_t(pos)] == id) ? pos : -1;
        if (p < 0)
            for (int i = 0; i < int(c.ids.size()); ++i)
                if (c.ids[size_t(i)] == id)
                    p = i;
        if (p >= 0)
            c.ids.erase(c.ids.begin() + p);
        c.count = int(c.ids.size());
        c.ownWrite(true);
    } else {
        c.ownWrite(false);
    }
}

void Table::doInitRecord(std::vector<QVariant>& row)
{
    // A new detail row starts with the master's current link values, so that it belongs to the
    // master row it is entered under. Without an active master it gets none.
    if (!c_ || !master_ || !master_->active())
        return;
    for (int i = 0; i < detailFields_.size(); ++i) {
        Field* f = findField(detailFields_[i]);
        if (!f)
            continue;
        // The two name lists pair up by position. Where the master list is shorter, the detail
        // field's own name is looked up in the master.
        const QVariant mv = master_->fieldByName(masterFields_.value(i, detailFields_[i])).value();
        row[size_t(f->index())] = fieldNatural(f->def(), mv);
    }
}

// ---- order, filter, range, master ---------------------------------------------------------

void Table::setIndexName(const QString& indexName)
{
    // An index name and a field list exclude each other: setting one clears the other.
    applyOrder(indexName.trimmed(), {});
}

void Table::setIndexFieldNames(const QString& fields)
{
    applyOrder(QString(), splitNames(fields));
}

void Table::applyOrder(const QString& indexName, const QStringList& indexFields)
{
    if (active())
        checkBrowseMode();
    // Kept to put the old order back if the new one fails, for instance because the cursor cannot
    // use the named index or fields.
    const QString oldName = indexName_;
    const QStringList oldFields = indexFieldNames_;
    indexName_ = indexName;
    indexFieldNames_ = indexFields;
    // While closed the names are only stored; a wrong one shows at the next open.
    if (!active())
        return;
    try {
        invalidateOrder();
        c_->buildWhere(master_, masterFields_, detailFields_, ranged_, rangeStart_, rangeEnd_, filtered_,
                   filter_, filterParams_);
    } catch (...) {
        indexName_ = oldName;
        indexFieldNames_ = oldFields;
        invalidateOrder();
        throw;
    }
    // The current row stays current and only its position is unknown in the new order. That is why
    // this does not go to the first row, as a change of range or filter does.
    curPos_ = -1;
    notify(DataSetChange::RowsChanged);
}

QStringList Table::indexFields()
{
    // The open cursor knows its order. Closed, the order is worked out from the settings: the
    // field list first, then the named index, then the primary key. An index name that the table
    // does not have gives an empty list.
    if (c_)
        return c_->orderFields;
    if (!indexFieldNames_.isEmpty())
        return indexFieldNames_;
    const TableDef def = tableDef();
    if (!indexName_.isEmpty()) {
        for (const IndexDef& i : def.indexes)
            if (!i.primary && i.name.compare(indexName_, Qt::CaseInsensitive) == 0)
                return i.fields;
        return {};
    }
    const IndexDef* pk = def.primaryIndex();
    return pk ? pk->fields : QStringList();
}

bool Table::findKey(const QVariantList& keyValues)
{
    requireActive();
    const QStringList f = c_->orderFields;
    if (f.isEmpty())
        throw Error(QStringLiteral("No index currently active on %1").arg(tableName_), ErrorCode::NotFound);
    // Fewer values than key fields are allowed and match the leading ones: for the order A, B a
    // single value searches A alone.
    if (keyValues.isEmpty() || keyValues.size() > f.size())
        throw Error(QStringLiteral("Wrong number of key values for %1").arg(tableName_), ErrorCode::General);
    LocateOptions opt;
    if (c_->ciOrder)
        opt |= LocateOption::CaseInsensitive;
    return locate(f.mid(0, keyValues.size()).join(QLatin1Char(';')), QVariant(keyValues), opt);
}

void Table::findNearest(const QVariantList& keyValues)
{
    requireBrowse();
    sync();
    TableCursor& c = *c_;
    if (c.orderFields.isEmpty())
        throw Error(QStringLiteral("No index currently active on %1").arg(tableName_), ErrorCode::NotFound);
    // Values beyond the order's fields are ignored here, whereas findKey refuses them.
    const int n = std::min<int>(keyValues.size(), c.orderFields.size());
    QStringList cols, marks;
    QVariantList params = c.whereParams;
    for (int i = 0; i < n; ++i) {
        cols << quoteId(c.orderFields[i]) + (c.ciOrder ? QStringLiteral(" COLLATE NOCASE") : QString());
        marks << QStringLiteral("?");
        params << fieldNatural(*c.def.field(c.orderFields[i]), keyValues[i]);
    }
    // SQLite compares such row values from left to right: (A, B) >= (3, 7) holds for A = 4 with
    // any B that is not NULL, and for A = 3 from B = 7 on.
    const QString cond = QStringLiteral("(%1) >= (%2)").arg(cols.join(','), marks.join(','));
    const QString where = c.where.isEmpty() ? QStringLiteral(" WHERE ") + cond : c.where + QStringLiteral(" AND ") + cond;
    std::vector<QVariant> r;
    qint64 id = -1;
    {
        // The statement lives in a block of its own, so it is finished before the event handlers
        // below run.
        Stmt st = c.conn->prepare(QStringLiteral("SELECT rowid, * FROM ") + c.qname + where + c.orderBy
                                  + QStringLiteral(" LIMIT 1"));
        st.bindAll(params);
        if (st.step()) {
            id = st.int64(0);
            c.readRow(st, r);
        }
    }
    // No row reaches the key values, so the last row is the nearest one.
    if (id < 0) {
        last();
        return;
    }
    // Fired while row_ still holds the old row, which the handler can therefore read.
    fire(beforeScroll);
    row_ = std::move(r);
    curId_ = id;
    // Only the id is known after this search; -1 leaves the position to be found from it when
    // needed.
    curPos_ = -1;
    eof_ = bof_ = false;
    notify(DataSetChange::Scrolled);
    fire(afterScroll);
}

void Table::setRange(const QVariantList& start, const QVariantList& end)
{
    // While closed the range is only stored, and doOpen applies it. buildWhere is given range,
    // filter and master link together each time, so changing one keeps the others.
    rangeStart_ = start;
    rangeEnd_ = end;
    ranged_ = true;
    if (active()) {
        checkBrowseMode();
        c_->buildWhere(master_, masterFields_, detailFields_, ranged_, rangeStart_, rangeEnd_, filtered_,
                   filter_, filterParams_);
        resetToFirst();
    }
}

void Table::cancelRange()
{
    // Without a range there is nothing to rebuild, and the current row stays where it is.
    if (!ranged_)
        return;
    ranged_ = false;
    rangeStart_.clear();
    rangeEnd_.clear();
    if (active()) {
        checkBrowseMode();
        c_->buildWhere(master_, masterFields_, detailFields_, ranged_, rangeStart_, rangeEnd_, filtered_,
                   filter_, filterParams_);
        resetToFirst();
    }
}

void Table::setFilter(const QString& whereFragment, const QVariantList& params)
{
    checkNoDbSuffix(whereFragment);
    filter_ = whereFragment.trimmed();
    filterParams_ = params;
    // Setting a fragment also switches filtering on, and a blank one switches it off.
    filtered_ = !filter_.isEmpty();
    if (active()) {
        checkBrowseMode();
        c_->buildWhere(master_, masterFields_, detailFields_, ranged_, rangeStart_, rangeEnd_, filtered_,
                   filter_, filterParams_);
        // Check the fragment at once, so a mistake shows where it was made.
        doCount();
        resetToFirst();
    }
}

void Table::setFiltered(bool on)
{
    // No change means no rebuild, so the current row is kept. Switching off leaves the fragment
    // and its parameters in place for switching on again.
    if (filtered_ == on)
        return;
    filtered_ = on;
    if (active()) {
        checkBrowseMode();
        c_->buildWhere(master_, masterFields_, detailFields_, ranged_, rangeStart_, rangeEnd_, filtered_,
                   filter_, filterParams_);
        resetToFirst();
    }
}

void Table::setMasterSource(DataSet* master, const QString& masterFields, const QString& detailFields)
{
    // The link comes off the old master first; otherwise that one would go on moving this table.
    if (master_ && masterLink_)
        master_->removeObserver(masterLink_.get());
    master_ = master;
    masterFields_ = splitNames(masterFields);
    // Without detail names the fields are taken to have the same names on both sides.
    detailFields_ = detailFields.trimmed().isEmpty() ? masterFields_ : splitNames(detailFields);
    if (master_) {
        if (master_ == this)
            throw Error(QStringLiteral("A table cannot be its own master."), ErrorCode::General);
        // Made once and registered again with each later master.
        if (!masterLink_)
            masterLink_ = std::make_unique<MasterLink>(this);
        master_->addObserver(masterLink_.get());
    }
    if (active()) {
        checkBrowseMode();
        c_->buildWhere(master_, masterFields_, detailFields_, ranged_, rangeStart_, rangeEnd_, filtered_,
                   filter_, filterParams_);
        resetToFirst();
    }
}

void Table::masterChanged()
{
    // The master reports its changes also while this table is closed; the next open reads the link
    // values then.
    if (!active() || !c_)
        return;
    // Nothing to do when the link values did not change.
    const bool masterActive = master_ && master_->active();
    // With the master active before and now, the link values decide: moving between two master
    // rows that both have 12 in the link field leaves the detail table on its row. With the master
    // inactive both times nothing changes either. When it was opened or closed in between, the
    // conditions are rebuilt.
    if (masterActive == c_->linkActive && masterActive) {
        QVariantList now;
        for (int i = 0; i < detailFields_.size(); ++i)
            now << master_->fieldByName(masterFields_.value(i, detailFields_[i])).value();
        if (now == c_->linkValues)
            return;
    } else if (!masterActive && !c_->linkActive) {
        return;
    }
    checkBrowseMode();
    c_->buildWhere(master_, masterFields_, detailFields_, ranged_, rangeStart_, rangeEnd_, filtered_, filter_,
               filterParams_);
    resetToFirst();
}

// ---- read of texts -----------------------------------------------------------------------

std::vector<QString> Table::textColumns(const QStringList& fields) const
{
    const TableCursor& c = *c_;
    std::vector<QString> columns;
    for (const QString& name : fields) {
        const Field& f = fieldByName(name);
        const FieldType type = c.def.fields[f.index()].type;
        if (type != FieldType::Alpha && type != FieldType::Memo)
            throw Error(QStringLiteral("Field '%1' is not a text field.").arg(name), ErrorCode::State);
        // The field's index serves for both lists, since doOpen fills the quoted names in the
        // order of the structure's fields.
        columns.push_back(c.quoted[size_t(f.index())]);
    }
    return columns;
}

RowBlockReader Table::textReader(const QStringList& fields, bool checked)
{
    const TableCursor& c = *c_;
    const std::vector<QString> columns = textColumns(fields);
    // Rows named by the caller pass the cursor's own conditions too (the
    // snapshot of its order already did).
    const bool where = checked && !c.where.isEmpty();
    // The reader takes the bare condition, so the leading " WHERE " that the cursor keeps in its
    // text is cut off.
    return RowBlockReader(*c.conn, c.qname, columns,
                          where ? c.where.mid(QStringLiteral(" WHERE ").size()) : QString(),
                          where ? c.whereParams : QVariantList(), ReadBlock);
}

void Table::readTexts(const QStringList& fields, const std::function<bool(TextRow& row)>& visit)
{
    requireBrowse();
    sync(true);
    // In rowid order the reader can walk the table itself, which needs no list of ids.
    if (c_->rowidOrder) {
        textReader(fields, true).readTexts(nullptr, visit);
        return;
    }
    // Another order: its ids first (conditions applied), when the read starts.
    c_->ensureSnap();
    // A copy, so that the rows to read stay the same even if the visitor makes the cursor read its
    // order again.
    const std::vector<qint64> ids = c_->ids;
    textReader(fields, false).readTexts(&ids, visit);
}

void Table::readMirroredTexts(const TextMirror& mirror, const std::function<bool(TextRow& row)>& visit)
{
    requireBrowse();
    sync(true);
    // The mirror can stand in only for this whole table in rowid order. With another order, with
    // conditions or for another table, the same fields are read the ordinary way.
    if (!c_->rowidOrder || !c_->where.isEmpty() || mirror.table().compare(tableName_, Qt::CaseInsensitive) != 0) {
        readTexts(mirror.fields(), visit);
        return;
    }
    RowBlockReader(*c_->conn, c_->qname, textColumns(mirror.fields()), mirror, ReadBlock).readTexts(nullptr, visit);
}

void Table::readTexts(const std::vector<qint64>& ids, const QStringList& fields,
                      const std::function<bool(TextRow& row)>& visit)
{
    requireBrowse();
    sync(true);
    // The ids come from the caller, so the cursor's conditions are checked as well: an id outside
    // the filter or range is not visited.
    textReader(fields, true).readTexts(&ids, visit);
}

RowChangeMark Table::changeMark()
{
    requireBrowse();
    const Connection::ChangeMark m = c_->conn->changeMark();
    // The table's name goes into the mark, so that rowsChangedSince can refuse one taken on
    // another table.
    return {c_->lname, m.connection, m.structure, m.dataVersion, m.position};
}

bool Table::rowsChangedSince(const RowChangeMark& mark, std::vector<qint64>& ids)
{
    requireBrowse();
    // Emptied first, so that a false result for another table's mark leaves no ids of an earlier
    // call behind.
    ids.clear();
    if (mark.table != c_->lname)
        return false;
    return c_->conn->rowsChangedSince(c_->lname, {mark.connection, mark.structure, mark.dataVersion, mark.position},
                                      ids);
}

// ---- whole table -------------------------------------------------------------------------

void Table::emptyTable()
{
    if (active()) {
        checkBrowseMode();
        // Has no conditions: rows outside the filter or range are deleted too.
        c_->conn->exec(QStringLiteral("DELETE FROM ") + c_->qname);
        c_->ownWrite(false);
        resetToFirst();
    } else {
        SchemaOps::emptyTable(database(), tableName_);
    }
}

TableDef Table::tableDef()
{
    // An open table answers with the structure read when it was opened; a closed one reads it from
    // the database.
    return c_ ? c_->def : SchemaOps::readTableDef(database(), tableName_);
}

void Table::tellRowWritten(qint64 id, const std::vector<QVariant>& row, const std::vector<bool>& changed)
{
    // Without a listener the extra read of the row below is saved.
    if (!anyRowWriteListener())
        return;
    const TableCursor& c = *c_;
    // The values as a read gives them, so that listeners compare them with
    // later reads.
    std::vector<QVariant> stored;
    // If the row cannot be read back, the posted values are told instead.
    const std::vector<QVariant>& values = doFetchId(id, stored) ? stored : row;
    RowWrite write{database().filePath(), c.name, id, {}};
    // Only the changed fields are told, under their names in lower case.
    for (int i = 0; i < c.def.fields.size(); ++i)
        if (changed[size_t(i)])
            write.values.insert(c.def.fields[i].name.toLower(), values[size_t(i)]);
    tellRowWriteListeners(write);
}

} // namespace db
