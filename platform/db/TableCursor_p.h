#pragma once

// The state of one open table behind a db::Table: its definition, the order
// and conditions its statements use, and the snapshot of row ids it walks.
// Private to the table layer.

#include "platform/db/Connection.h"
#include "platform/db/Schema.h"

#include <QHash>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace db {

class DataSet;

QVariant fieldNatural(const FieldDef& def, const QVariant& v);

struct TableCursor {
    Connection* conn = nullptr;
    QString name, lname, qname;
    TableDef def;
    QStringList orderFields;   // canonical names of the order
    QString orderBy;           // " ORDER BY ..."
    bool rowidOrder = false;   // order is insertion order (rowid)
    bool ciOrder = false;      // order index compares without case
    QString where;             // " WHERE ..." or empty
    QVariantList whereParams;
    QVariantList linkValues;   // master values the where was built with
    bool linkActive = false;
    std::vector<qint64> ids;
    bool snap = false;
    int count = -1;
    quint64 ver = 0;
    qint64 dataVer = 0;
    int autoInc = -1;
    bool autoIncRowid = false;
    QHash<QString, int> orderSet; // lower-case order field names
    std::vector<QString> quoted;  // quoted field names

    void invalidate()
    {
        snap = false;
        ids.clear();
        count = -1;
    }

    // The ORDER BY of the cursor from the order fields given, else the index
    // named, else the primary index, else insertion order.
    void order(const QStringList& indexFieldNames, const QString& indexName);
    // The WHERE of the cursor: master link, range, filter (in that order, so
    // the filter's own parameters follow the positional ones).
    void buildWhere(DataSet* master, const QStringList& masterFields, const QStringList& detailFields, bool ranged,
                    const QVariantList& rangeStart, const QVariantList& rangeEnd, bool filtered,
                    const QString& filter, const QVariantList& filterParams);
    // Reads a whole row of the table from a statement selecting rowid first.
    void readRow(const Stmt& st, std::vector<QVariant>& row) const;
    // Takes the snapshot of the ids in order, if not taken yet.
    void ensureSnap();
    // Marks this cursor's own write: other cursors of the table re-read; this
    // one keeps its order when it knows where things went.
    void ownWrite(bool orderKept);
};

} // namespace db
