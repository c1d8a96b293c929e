/*
 * Keeps the registration list's rows in their shown order and serves their texts to the views,
 * beside a tally of text widths that answers how wide a column must be. Rows come in as a whole
 * through swapRows or a few at a time through updateRows, which knows a row by its order value and
 * places it by the column and direction the list stands in. A text that comes or goes must be
 * tallied, and rows that come, go or move must be announced to Qt, or the widths and the selection
 * no longer fit the rows. The delegate paints its cells from the model's roles.
 */
#include "host/workflow/reglist/TRegListModel.h"

#include <QPainter>
#include <algorithm>
#include <numeric>

namespace {

// Indexed by visible column number, so the captions must stand in the order of the columns.
const char* const ColumnCaptions[RegListVisibleColumns] = {"Status",    "Control",    "Name",    "Title",
                                                     "Delivery",  "Tag",        "Sticker", "Type",
                                                     "Cust Fees", "MVA Amount", "Past",    "Doc Scan"};

} // namespace

TRegListModel::TRegListModel(QObject* parent) : QAbstractTableModel(parent) {}

// The table is flat: a valid parent is a cell, and a cell has no rows below it.
int TRegListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int TRegListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : RegListVisibleColumns;
}

QVariant TRegListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(rows_.size())) return {};
    const TRegListRow& row = rows_[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole: // made for the cells painted
        return row.columnText(index.column()).toString();
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(
            Qt::AlignVCenter |
            (index.column() == rcMvaAmount || index.column() == rcPast ? Qt::AlignRight : Qt::AlignLeft));
    case OpenTempTagRole:
        return row.openTempTag;
    default:
        return {};
    }
}

QVariant TRegListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= RegListVisibleColumns) return {};
    // The sticker column shows the caption set at run time, not its entry in ColumnCaptions.
    if (role == Qt::DisplayRole)
        return section == rcSticker ? stickerCaption_ : QString::fromLatin1(ColumnCaptions[section]);
    return {};
}

// Adding and removing must pair up on the same texts: a row is taken out while it still holds the
// texts it was added with.
void TRegListModel::tally(const TRegListRow& row, bool add) {
    for (int c = 0; c < RegListVisibleColumns; ++c)
        add ? set_.widths.add(c, row.columnText(c)) : set_.widths.remove(c, row.columnText(c));
}

// The model reset drops the selection and the current row, so a caller that wants them kept must
// restore them afterwards.
void TRegListModel::swapRows(TRegListRowSet& set) {
    beginResetModel();
    std::swap(rows_, set.rows);
    std::swap(set_.orderColumn, set.orderColumn);
    std::swap(set_.orderDirection, set.orderDirection);
    std::swap(set_.widths, set.widths);
    endResetModel();
}

TRegListRowSet TRegListModel::emptySet() const {
    TRegListRowSet set;
    set.widths = set_.widths.emptyLike();
    return set;
}

int TRegListModel::widestText(int column, const QFont& font) {
    // Another font, or a tally that lost track of its widest texts: the
    // rows' texts are counted again.
    if (set_.widths.setFont(font) || set_.widths.stale()) {
        set_.widths.clear();
        for (const TRegListRow& row : rows_)
            tally(row, true);
    }
    return set_.widths.widest(column);
}

// The row keeps its place even when its sort value changes; putting it in order is left to the
// caller. The old texts leave the tally before they are overwritten.
void TRegListModel::replaceRowAt(int row, const TRegListRow& value) {
    tally(rows_[std::size_t(row)], false);
    rows_[std::size_t(row)] = value;
    tally(value, true);
    emit dataChanged(index(row, 0), index(row, RegListVisibleColumns - 1));
}

void TRegListModel::removeRowAt(int row) {
    beginRemoveRows({}, row, row);
    tally(rows_[std::size_t(row)], false);
    rows_.erase(rows_.begin() + row);
    endRemoveRows();
}

// Gives the row number as it will be once the row at `skip` is taken out, which is what moveRow
// expects. With 10, 20, 30, 40 ascending and the 20 becoming 35, skip is 1: one row lies before it
// in the first part, so the search goes on behind skip, where 30 also comes before 35, and the
// place is 1 + 1 = 2.
int TRegListModel::placeOf(const TRegListRow& row, int skip) const {
    const auto before = [&](const TRegListRow& other) {
        return RegListRowBefore(other, row, set_.orderColumn, set_.orderDirection);
    };
    // The rows without `skip` are in order: the place is the count of those before `row`.
    const auto first = rows_.begin();
    const auto end = skip < 0 ? rows_.end() : first + skip;
    const int ahead = int(std::partition_point(first, end, before) - first);
    // Fewer than `skip` rows ahead means the place lies in the first part; the rows behind need no
    // search.
    if (skip < 0 || ahead < skip) return ahead;
    return skip + int(std::partition_point(first + skip + 1, rows_.end(), before) - (first + skip + 1));
}

// `to` is the row's number after the move. From 1 to 3, Qt is told 4, and the rotation brings rows
// 2 and 3 up by one and puts the moved row behind them. Equal numbers must return early, since Qt
// refuses a move onto itself.
void TRegListModel::moveRow(int from, int to) {
    if (from == to) return;
    // Qt counts the destination before the move.
    beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
    const auto at = rows_.begin();
    if (to < from)
        std::rotate(at + to, at + from, at + from + 1);
    else
        std::rotate(at + from, at + from + 1, at + to + 1);
    endMoveRows();
}

void TRegListModel::updateRows(std::vector<TRegListRow> changed, const std::vector<qint64>& gone) {
    if (changed.empty() && gone.empty()) return;
    // Changed and gone rows count together: 64 still go one by one, 65 take this path.
    if (changed.size() + gone.size() > ManyChanges) {
        // Many: changed in place, then sorted once.
        QHash<qint64, int> at; // where the named rows stand now
        for (const TRegListRow& row : changed) at.insert(row.order, -1);
        for (qint64 order : gone) at.insert(order, -1);
        for (int r = 0; r < int(rows_.size()); ++r)
            if (auto found = at.find(rows_[std::size_t(r)].order); found != at.end()) *found = r;
        // Leaving rows are only flagged at first, because removing one now would shift the row
        // numbers held in `at`. New rows are appended, which leaves those numbers valid, and the
        // flags grow with them.
        std::vector<char> leaving(rows_.size(), 0);
        for (qint64 order : gone)
            if (const int r = at.value(order, -1); r >= 0) leaving[std::size_t(r)] = 1;
        for (TRegListRow& row : changed) {
            const int r = at.value(row.order, -1);
            if (r >= 0) {
                replaceRowAt(r, row);
            } else {
                beginInsertRows({}, int(rows_.size()), int(rows_.size()));
                tally(row, true);
                rows_.push_back(std::move(row));
                leaving.push_back(0);
                endInsertRows();
            }
        }
        // From the end backwards, so that a removal does not shift the rows still to be looked at.
        for (int r = int(rows_.size()) - 1; r >= 0; --r)
            if (leaving[std::size_t(r)]) removeRowAt(r);
        sortRows(set_.orderColumn, set_.orderDirection);
        return;
    }
    // Few: each row leaves or moves to its place, one at a time (the rows
    // before and after stay in order, so each place is found by halving).
    for (qint64 order : gone) {
        for (int r = 0; r < int(rows_.size()); ++r)
            if (rows_[std::size_t(r)].order == order) {
                removeRowAt(r);
                break;
            }
    }
    for (TRegListRow& row : changed) {
        int r = -1;
        for (int i = 0; i < int(rows_.size()); ++i)
            if (rows_[std::size_t(i)].order == row.order) {
                r = i;
                break;
            }
        if (r < 0) {
            const int place = placeOf(row, -1);
            beginInsertRows({}, place, place);
            tally(row, true);
            rows_.insert(rows_.begin() + place, std::move(row));
            endInsertRows();
            continue;
        }
        // A row read again without a difference sends no signal and causes no repainting.
        if (rows_[std::size_t(r)] == row) continue;
        // The old row still stands at r with its old values, so the search for the new place
        // passes over it. The move carries the selection and current row along before the new
        // values go in.
        const int place = placeOf(row, r);
        moveRow(r, place);
        replaceRowAt(place, row);
    }
}

// The layout signals must enclose the whole change: views and selection models hold on to their
// indexes at the first and take them up again at the last.
void TRegListModel::sortRows(int column, int direction) {
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const std::vector<int> order = RegListSortOrder(rows_, column, direction);
    set_.orderColumn = column;
    set_.orderDirection = direction;
    std::vector<int> newRowOf(rows_.size());
    std::vector<TRegListRow> sorted;
    sorted.reserve(rows_.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        // The sort order turned round, from old row to new. An order of 2, 0, 1 makes newRowOf 1,
        // 2, 0: the deal from row 0 now stands in row 1.
        newRowOf[std::size_t(order[i])] = int(i);
        sorted.push_back(std::move(rows_[std::size_t(order[i])]));
    }
    rows_.swap(sorted);
    // The selection and the current row stay on their deals, not on their
    // row numbers.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& i : before)
        after << (i.isValid() ? index(newRowOf[std::size_t(i.row())], i.column()) : QModelIndex());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TRegListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const bool selected = opt.state & QStyle::State_Selected;
    painter->save();
    painter->fillRect(opt.rect, selected ? opt.palette.highlight() : QBrush(Qt::white));
    // Red wins over the highlight's text colour, so an open temporary tag stays recognisable while
    // marked.
    const bool red = index.data(TRegListModel::OpenTempTagRole).toBool();
    painter->setPen(red ? QColor(Qt::red)
                        : (selected ? opt.palette.highlightedText().color() : QColor(Qt::black)));
    // The text is cut to the width left after the side margins, so the ellipsis falls inside the
    // cell.
    const QRect r = opt.rect.adjusted(2, 0, -2, 0);
    const QString text = opt.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, r.width());
    painter->drawText(r, int(index.data(Qt::TextAlignmentRole).toInt()) | Qt::TextSingleLine, text);
    painter->restore();
}
