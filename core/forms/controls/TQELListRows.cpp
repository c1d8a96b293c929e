/*
 * Stores table rows as cell strings plus hidden values per role, and sorts them by a kind set per
 * column. Changes to rows, cell texts and captions are announced through Qt's model signals, so
 * attached views stay in step. A sort goes from sort() through lessThan(), which parses the cell
 * texts at each comparison, into sortRows(), which settles the order on row numbers before it
 * moves a row. Cells may be fewer than the columns; a missing one reads as empty text.
 */
#include "core/forms/controls/TQELListRows.h"

#include <QDate>
#include <QRegularExpression>

#include <algorithm>
#include <numeric>
#include <optional>
#include <utility>

namespace {

// The number a list cell shows, or nothing.
std::optional<double> listCellNumber(const QString& text) {
    QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool negative = false;
    // Parentheses mean a negative amount: "(1,234.50)" loses them here and its comma below, and
    // comes out as -1234.5.
    if (t.startsWith('(') && t.endsWith(')')) {
        negative = true;
        t = t.mid(1, t.size() - 2);
    }
    t.remove('$').remove(',').remove(' ');
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return negative ? -value : value;
}

// The date (and time of day in seconds) a list cell shows, or nothing.
std::optional<std::pair<QDate, int>> listCellDate(const QString& text) {
    // Static because a sort calls this for many comparisons and the pattern need be built just
    // once. Groups 1 to 3 are month, day and year, 4 to 6 hour, minute and second, 7 the AM or PM
    // mark.
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*(\d{1,2})/(\d{1,2})/(\d{2}|\d{4})(?:\s+(\d{1,2}):(\d{2})(?::(\d{2}))?\s*([AaPp][Mm])?)?\s*$)"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    int year = m.captured(3).toInt();
    // Two-digit years split at 50: "49" becomes 2049 and "50" becomes 1950.
    if (m.captured(3).size() == 2)
        year += year < 50 ? 2000 : 1900;
    const QDate date(year, m.captured(1).toInt(), m.captured(2).toInt());
    // The pattern lets through dates that do not exist, such as 02/30/2024; they count as no date.
    if (!date.isValid())
        return std::nullopt;
    // A date without a time counts as midnight, so it sorts before the same date with a later
    // time.
    int seconds = 0;
    if (m.capturedLength(4) > 0) {
        int hour = m.captured(4).toInt() % 24;
        const QString ampm = m.captured(7).toUpper();
        // "1:05 PM" becomes hour 13, 47100 seconds; "12:30 AM" becomes hour 0, 1800 seconds. 12 PM
        // stays 12.
        if (ampm == QLatin1String("PM") && hour < 12)
            hour += 12;
        if (ampm == QLatin1String("AM") && hour == 12)
            hour = 0;
        seconds = hour * 3600 + m.captured(5).toInt() * 60 + m.captured(6).toInt();
    }
    return std::pair{date, seconds};
}

} // namespace

TQELListRows::TQELListRows(QObject* parent) : QAbstractTableModel(parent) {}

void TQELListRows::setHeaderLabels(const QStringList& labels) {
    // Columns come and go at the right end. Cells, kinds and icons of a dropped column are kept,
    // and apply again if a column with that number returns.
    const int before = int(captions_.size());
    const int after = int(labels.size());
    if (after > before)
        beginInsertColumns({}, before, after - 1);
    else if (after < before)
        beginRemoveColumns({}, after, before - 1);
    captions_ = labels;
    if (after > before)
        endInsertColumns();
    else if (after < before)
        endRemoveColumns();
    // Columns that stay may have new captions, which the insert and remove signals do not tell a
    // view.
    if (after > 0)
        emit headerDataChanged(Qt::Horizontal, 0, after - 1);
}

// Removing the entry, not storing a null icon, makes headerData() return an empty variant, which
// TQELListView::searchColumn() takes as no picture.
void TQELListRows::setHeaderIcon(int column, const QIcon& icon) {
    if (icon.isNull())
        icons_.remove(column);
    else
        icons_.insert(column, icon);
    emit headerDataChanged(Qt::Horizontal, column, column);
}

int TQELListRows::addRow(const QStringList& cells) {
    // The new row goes last even in a sorted list; it finds its place at the next sort.
    const int row = int(rows_.size());
    beginInsertRows({}, row, row);
    rows_.push_back(Row{cells, {}});
    endInsertRows();
    return row;
}

void TQELListRows::clearRows() {
    if (rows_.empty())
        return;
    beginResetModel();
    rows_.clear();
    endResetModel();
}

void TQELListRows::removeRowAt(int row) {
    if (row < 0 || row >= int(rows_.size()))
        return;
    beginRemoveRows({}, row, row);
    rows_.erase(rows_.begin() + row);
    endRemoveRows();
}

QString TQELListRows::text(int row, int column) const {
    if (row < 0 || row >= int(rows_.size()))
        return {};
    return rows_[std::size_t(row)].cells.value(column);
}

void TQELListRows::setText(int row, int column, const QString& text) {
    if (row < 0 || row >= int(rows_.size()) || column < 0)
        return;
    QStringList& cells = rows_[std::size_t(row)].cells;
    // Pads a short row up to the column: writing column 3 of a row with one cell makes it four
    // cells long.
    while (cells.size() <= column)
        cells << QString();
    // An unchanged text sends no signal, so views do not repaint for it.
    if (cells[column] == text)
        return;
    cells[column] = text;
    emit dataChanged(index(row, column), index(row, column), {Qt::DisplayRole});
}

QVariant TQELListRows::value(int row, int role) const {
    if (row < 0 || row >= int(rows_.size()))
        return {};
    return rows_[std::size_t(row)].values.value(role);
}

void TQELListRows::setValue(int row, int role, const QVariant& value) {
    if (row < 0 || row >= int(rows_.size()))
        return;
    // Sends no dataChanged, so a view showing such a value is not told. data() hands out just the
    // roles from Qt::UserRole up.
    rows_[std::size_t(row)].values.insert(role, value);
}

int TQELListRows::findRow(const QString& text, int column) const {
    // A row too short for the column reads as empty, so searching for empty text can find it.
    for (std::size_t r = 0; r < rows_.size(); ++r)
        if (rows_[r].cells.value(column) == text)
            return int(r);
    return -1;
}

void TQELListRows::setColumnKind(int column, ColumnKind kind) {
    // Used by the next sort; the rows stay as they are until then.
    kinds_.insert(column, kind);
}

bool TQELListRows::lessThan(ColumnKind kind, const QString& a, const QString& b) {
    const auto byText = [&] { return a.compare(b, Qt::CaseInsensitive) < 0; };
    switch (kind) {
    case ColumnKind::Number: {
        const auto x = listCellNumber(a), y = listCellNumber(b);
        // Equal numbers written differently, such as "1,000" and "1000.00", are ordered by their
        // text.
        if (x && y)
            return *x != *y ? *x < *y : byText();
        if (x.has_value() != y.has_value())
            return !x; // a cell without a number sorts first
        return byText();
    }
    case ColumnKind::Date: {
        const auto x = listCellDate(a), y = listCellDate(b);
        // The pair compares the day first, then the seconds within it.
        if (x && y)
            return *x != *y ? *x < *y : byText();
        if (x.has_value() != y.has_value())
            return !x;
        return byText();
    }
    case ColumnKind::Text:
        break;
    }
    return byText();
}

void TQELListRows::sortRows(const std::function<bool(int a, int b)>& before) {
    // The order is worked out while rows_ is untouched, because the comparison looks rows up by
    // their present numbers.
    std::vector<int> order(rows_.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), before);
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The inverse of order, from old row to new. With order {2, 0, 1}, old row 2 goes to 0, row 0
    // to 1 and row 1 to 2.
    std::vector<int> newRowOf(rows_.size());
    std::vector<Row> sorted;
    sorted.reserve(rows_.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        newRowOf[std::size_t(order[i])] = int(i);
        sorted.push_back(std::move(rows_[std::size_t(order[i])]));
    }
    rows_.swap(sorted);
    // Read after layoutAboutToBeChanged, since views may create persistent indexes in answer to
    // that signal. Mapping them to the new rows is what keeps selection and current row on their
    // data.
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& i : from)
        to << (i.isValid() ? index(newRowOf[std::size_t(i.row())], i.column()) : QModelIndex());
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int TQELListRows::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int TQELListRows::columnCount(const QModelIndex& parent) const {
    // Without captions there is still one column, so the first cell of a row can be shown.
    return parent.isValid() ? 0 : std::max(1, int(captions_.size()));
}

QVariant TQELListRows::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(rows_.size()))
        return {};
    const Row& row = rows_[std::size_t(index.row())];
    if (role == Qt::DisplayRole)
        return row.cells.value(index.column());
    if (role >= Qt::UserRole)
        return row.values.value(role);
    return {};
}

QVariant TQELListRows::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return captions_.value(section);
    if (role == Qt::DecorationRole && icons_.contains(section))
        return icons_.value(section);
    return {};
}

void TQELListRows::sort(int column, Qt::SortOrder order) {
    const ColumnKind kind = columnKind(column);
    sortRows([&](int a, int b) {
        const QString& x = rows_[std::size_t(a)].cells.value(column);
        const QString& y = rows_[std::size_t(b)].cells.value(column);
        // Descending swaps the arguments and does not negate the result: equal rows must compare
        // false both ways, and so they keep their order. Cells without a number or date then come
        // last.
        return order == Qt::AscendingOrder ? lessThan(kind, x, y) : lessThan(kind, y, x);
    });
}
