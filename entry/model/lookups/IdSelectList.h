#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The rows of the ID selection dialogs, without a screen: what each list
// mode reads (saved customers, private lienholders, insurers), the sort by
// a column in a direction, and the row of an ID. The first column is the
// ID, the second the name; the salvage list adds address and city.
class IdSelectList {
public:
    enum Mode : quint8 { SavedCustomers = 0, PrivateLienholders = 1, Insurers = 2 };

    // Reads the rows of `mode` (salvage: the four-column customer list).
    void Fill(Mode mode, bool salvage);
    void setRows(QList<QStringList> rows) { rows_ = std::move(rows); }
    const QList<QStringList>& rows() const { return rows_; }

    int sortColumn() const { return column_; }
    int direction() const { return direction_; }
    // A click on a column: the sort column again reverses the direction,
    // another column becomes the sort column (direction kept). Then sorts.
    void ColumnClick(int column);
    void SortBy(int column);
    // Case-insensitive compare of two rows by the sort column (ID or name
    // only), times the direction.
    int Compare(const QStringList& a, const QStringList& b) const;
    // The row whose ID is `id`: the one in the same letters, else the first
    // in other letters (an ID is the same in any case); -1 for none.
    int RowOf(const QString& id) const;

private:
    void sort();

    QList<QStringList> rows_;
    int column_ = 0;
    int direction_ = 1;
};
