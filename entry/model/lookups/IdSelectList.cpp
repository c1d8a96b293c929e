/*
 * Reads one of three tables into rows of text and orders them in memory, so a new sort needs no
 * query. Fill leaves the rows in query order and keeps the sort column and direction, so SortBy or
 * ColumnClick must follow it for a sorted list.
 */
#include "entry/model/lookups/IdSelectList.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <algorithm>

void IdSelectList::Fill(Mode mode, bool salvage) {
    rows_.clear();
    QString sql, idField;
    switch (mode) {
    case PrivateLienholders: sql = QStringLiteral("select * from Lien where Private = 1"), idField = QStringLiteral("LienCode"); break;
    case Insurers: sql = QStringLiteral("select * from Insco"), idField = QStringLiteral("Code"); break;
    default: sql = QStringLiteral("select * from Owner"), idField = QStringLiteral("CustomerId"); break;
    }
    db::Query q(QString::fromLatin1(db::Database::BaseAlias));
    q.addSql(sql);
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        QStringList row{q[idField].asString(), q["Name"].asString()};
        if (salvage && mode == SavedCustomers)
            row << q["Address"].asString() << q["City"].asString();
        rows_ << row;
    }
    q.close();
}

int IdSelectList::Compare(const QStringList& a, const QStringList& b) const {
    if (column_ != 0 && column_ != 1)
        return 0;
    return QString::compare(a.value(column_), b.value(column_), Qt::CaseInsensitive) * direction_;
}

void IdSelectList::sort() {
    // Stable, so rows that compare equal keep their order, and a column that Compare does not sort
    // by leaves the list as it stands.
    std::stable_sort(rows_.begin(), rows_.end(),
                     [this](const QStringList& a, const QStringList& b) { return Compare(a, b) < 0; });
}

void IdSelectList::SortBy(int column) {
    column_ = column;
    sort();
}

void IdSelectList::ColumnClick(int column) {
    if (column == column_)
        direction_ = -direction_;
    else
        column_ = column;
    sort();
}

int IdSelectList::RowOf(const QString& id) const {
    int sameInOtherLetters = -1;
    for (int i = 0; i < rows_.size(); ++i) {
        const QString rowId = rows_.at(i).value(0);
        if (rowId == id)
            return i;
        // Only remembered, because an exact match may still follow: "ab1" against "AB1", "ab1"
        // gives row 1, not 0.
        if (sameInOtherLetters < 0 && rowId.compare(id, Qt::CaseInsensitive) == 0)
            sameInOtherLetters = i;
    }
    return sameInOtherLetters;
}
