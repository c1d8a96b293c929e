/*
 * Turns a table's order, master link, range and filter into SQL fragments, and takes the list of
 * row ids that its cursor walks. The range compares the order fields, so order() has to run before
 * buildWhere(). ensureSnap() joins both fragments into one SELECT of rowids and keeps the result
 * until invalidate() drops it; buildWhere() invalidates by itself, order() does not.
 */
#include "platform/db/TableCursor_p.h"

#include "platform/db/DataSet.h"
#include "platform/db/Error.h"
#include "platform/db/Field.h"

#include <algorithm>

namespace db {

namespace {

// SQLite's grammar takes the collation before the direction, so the two suffixes can't be swapped.
QString orderTerm(const QString& field, bool ci, bool desc)
{
    QString t = quoteId(field);
    if (ci)
        t += QStringLiteral(" COLLATE NOCASE");
    if (desc)
        t += QStringLiteral(" DESC");
    return t;
}

} // namespace

void TableCursor::order(const QStringList& indexFieldNames, const QString& indexName)
{
    TableCursor& c = *this;
    c.orderFields.clear();
    c.orderSet.clear();
    c.ciOrder = false;
    QStringList terms;
    bool unique = false;
    auto canonical = [&](const QString& n) {
        const FieldDef* f = c.def.field(n);
        if (!f)
            throw Error(QStringLiteral("Field '%1' not found").arg(n), ErrorCode::NotFound);
        return f->name;
    };
    if (!indexFieldNames.isEmpty()) {
        for (const QString& n : indexFieldNames) {
            c.orderFields << canonical(n);
            terms << orderTerm(c.orderFields.last(), false, false);
        }
    } else {
        const IndexDef* idx = nullptr;
        if (!indexName.isEmpty()) {
            for (const IndexDef& i : c.def.indexes)
                if (!i.primary && i.name.compare(indexName, Qt::CaseInsensitive) == 0)
                    idx = &i;
            if (!idx)
                throw Error(QStringLiteral("Index not found: %1").arg(indexName), ErrorCode::NotFound);
        } else {
            idx = c.def.primaryIndex();
        }
        if (idx) {
            unique = idx->primary || idx->unique;
            c.ciOrder = idx->caseInsensitive;
            for (const QString& n : idx->fields) {
                c.orderFields << canonical(n);
                terms << orderTerm(c.orderFields.last(), idx->caseInsensitive, idx->descending);
            }
        }
    }
    // Without a unique index, rows can tie; the rowid as last term fixes their order, so each
    // snapshot lists them alike. A non-unique index on Control sorts by Control, rowid; a primary
    // key on Control by Control alone. A field list counts as non-unique even when it names the
    // key.
    c.rowidOrder = terms.isEmpty();
    if (c.rowidOrder || !unique)
        terms << QStringLiteral("rowid");
    c.orderBy = QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
    for (const QString& f : c.orderFields)
        c.orderSet.insert(f.toLower(), 1);
}

void TableCursor::buildWhere(DataSet* master, const QStringList& masterFields, const QStringList& detailFields,
                             bool ranged, const QVariantList& rs, const QVariantList& re, bool filtered,
                             const QString& filter, const QVariantList& filterParams)
{
    TableCursor& c = *this;
    QStringList conds;
    QVariantList params;
    c.linkValues.clear();
    c.linkActive = false;
    if (master && master->active()) {
        c.linkActive = true;
        for (int i = 0; i < detailFields.size(); ++i) {
            const FieldDef* f = c.def.field(detailFields[i]);
            if (!f)
                throw Error(QStringLiteral("Field '%1' not found").arg(detailFields[i]), ErrorCode::NotFound);
            // A master list shorter than the detail list falls back to the detail field's own
            // name.
            const QVariant mv = master->fieldByName(masterFields.value(i, detailFields[i])).value();
            c.linkValues << mv;
            // IS also matches NULL with NULL; with = a NULL master value would find no rows.
            conds << quoteId(f->name) + QStringLiteral(" IS ?");
            params << fieldNatural(*f, mv);
        }
    }
    if (ranged && !c.orderFields.isEmpty()) {
        // Row values compare left to right: against a start of (2, 5), row (3, 1) passes and (2,
        // 4) does not. Fewer values than order fields compare just the leading ones, surplus
        // values are ignored, and an empty list leaves that side open.
        auto bound = [&](const QVariantList& vals, const char* op) {
            const int n = std::min<int>(vals.size(), c.orderFields.size());
            if (n == 0)
                return;
            QStringList cols, marks;
            for (int i = 0; i < n; ++i) {
                cols << quoteId(c.orderFields[i]) + (c.ciOrder ? QStringLiteral(" COLLATE NOCASE") : QString());
                marks << QStringLiteral("?");
                params << fieldNatural(*c.def.field(c.orderFields[i]), vals[i]);
            }
            conds << QStringLiteral("(%1) %2 (%3)").arg(cols.join(','), QLatin1String(op), marks.join(','));
        };
        bound(rs, ">=");
        bound(re, "<=");
    }
    if (filtered && !filter.trimmed().isEmpty()) {
        checkNoDbSuffix(filter);
        // The parentheses keep an OR inside the filter from escaping the link and range conditions
        // joined by AND.
        conds << QStringLiteral("(") + filter + QStringLiteral(")");
        params << filterParams;
    }
    c.where = conds.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conds.join(QStringLiteral(" AND "));
    c.whereParams = params;
    c.invalidate();
}

void TableCursor::readRow(const Stmt& st, std::vector<QVariant>& row) const
{
    const TableCursor& c = *this;
    const int n = c.def.fields.size();
    row.resize(size_t(n));
    // Column 0 holds the rowid, so field i is read from column i + 1.
    for (int i = 0; i < n; ++i)
        row[size_t(i)] = st.value(i + 1, c.def.fields[i].type);
}

void TableCursor::ensureSnap()
{
    TableCursor& c = *this;
    if (c.snap)
        return;
    c.ids.clear();
    Stmt st = c.conn->prepare(QStringLiteral("SELECT rowid FROM ") + c.qname + c.where + c.orderBy);
    st.bindAll(c.whereParams);
    while (st.step())
        c.ids.push_back(st.int64(0));
    // Set only after the last step, so a read that throws midway is taken again from the start.
    c.snap = true;
    c.count = int(c.ids.size());
}

void TableCursor::ownWrite(bool orderKept)
{
    conn->bumpTable(lname);
    // Read after the bump, so this cursor's own write doesn't look like another's. With orderKept
    // the ids and count stay, so the caller must have them matching the table.
    ver = conn->tableVersion(lname);
    if (!orderKept)
        invalidate();
}

} // namespace db
