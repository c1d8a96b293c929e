#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

// The rows of a list that its window fills row by row (the inventory
// window's batches and items, the inquiry list, the maintenance view, the
// imported XML deals): each row the texts of its cells and the values the
// window keeps beside them without showing them (a row's id, a status
// letter, the whole record), under roles from Qt::UserRole up. The columns
// have their captions, a picture a window may put on a caption (its sort
// arrow) and a kind that says how their texts compare when the rows are
// sorted. A sort keeps the selection and the current row on their rows, not
// on their row numbers.
class TQELListRows : public QAbstractTableModel {
    Q_OBJECT
public:
    // How a column's texts compare when the rows are sorted by it.
    enum class ColumnKind {
        Text,   // case-insensitive text
        Number, // amounts and counts: "$1,234.50", "(12.00)" negative, "-3"
        Date,   // "mm/dd/yyyy" or "mm/dd/yy", optionally followed by a time
    };

    explicit TQELListRows(QObject* parent = nullptr);

    // The columns, one per caption (rows keep their cells).
    void setHeaderLabels(const QStringList& labels);
    QStringList headerLabels() const { return captions_; }
    // The picture on a column's caption; a null icon takes it off.
    void setHeaderIcon(int column, const QIcon& icon);
    QIcon headerIcon(int column) const { return icons_.value(column); }

    // Appends a row of cell texts; its row number.
    int addRow(const QStringList& cells);
    // Every row gone.
    void clearRows();
    void removeRowAt(int row);
    QString text(int row, int column) const;
    void setText(int row, int column, const QString& text);
    // A value kept with a row under `role` (null when none).
    QVariant value(int row, int role) const;
    void setValue(int row, int role, const QVariant& value);
    // The first row whose cell in `column` reads `text` exactly; -1 when none.
    int findRow(const QString& text, int column = 0) const;

    void setColumnKind(int column, ColumnKind kind);
    ColumnKind columnKind(int column) const { return kinds_.value(column, ColumnKind::Text); }
    // True when `a` sorts before `b` in a column of `kind` (cells that are
    // not a number or date sort first, then by text).
    static bool lessThan(ColumnKind kind, const QString& a, const QString& b);
    // The rows put in the order `before` gives (row numbers as they stand
    // now), rows it does not tell apart in their order.
    void sortRows(const std::function<bool(int a, int b)>& before);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // By the column's kind (what a header click of a sorting list runs).
    void sort(int column, Qt::SortOrder order) override;

private:
    struct Row {
        QStringList cells;
        QHash<int, QVariant> values;
    };
    std::vector<Row> rows_;
    QStringList captions_;
    QHash<int, QIcon> icons_;
    QHash<int, ColumnKind> kinds_;
};
