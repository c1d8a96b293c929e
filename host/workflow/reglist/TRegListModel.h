#pragma once

#include "core/forms/controls/ColumnWidthTally.h"
#include "host/workflow/reglist/RegListRules.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <vector>

// Rows of the registration list with their order and the widths of their
// texts, kept aside while the list shows other rows.
struct TRegListRowSet {
    std::vector<TRegListRow> rows;
    int orderColumn = -1;
    int orderDirection = 1;
    ColumnWidthTally widths{RegListVisibleColumns};
};

// The rows of the registration list as a table model: the visible columns,
// the right-aligned amounts, sorting by a column and direction, and the
// widest text of each column. The rows stay in their order (a sort column
// and direction, or the order they were read in) as rows change, come and
// go, so a long list that changed in a few rows is not sorted again.
class TRegListModel : public QAbstractTableModel {
public:
    explicit TRegListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // All rows (with their order and widths) exchanged with `set`.
    void swapRows(TRegListRowSet& set);
    // An empty set of rows measuring its texts as this list does.
    TRegListRowSet emptySet() const;
    void removeRowAt(int row);
    void replaceRowAt(int row, const TRegListRow& value);
    // Rows changed in place: each of `changed` replaces the row of its
    // `order` or joins the list, `gone` (orders) leave it; each row goes to
    // its place in the list's order, and the selection and current row stay
    // on their deals. Beyond ManyChanges rows the list is sorted anew.
    void updateRows(std::vector<TRegListRow> changed, const std::vector<qint64>& gone);
    static constexpr std::size_t ManyChanges = 64;
    const TRegListRow& rowAt(int row) const { return rows_[std::size_t(row)]; }
    const std::vector<TRegListRow>& rows() const { return rows_; }
    void sortRows(int column, int direction);
    // The order the rows stand in: column (-1 the order read) and direction.
    int orderColumn() const { return set_.orderColumn; }
    int orderDirection() const { return set_.orderDirection; }
    void setStickerCaption(const QString& caption) { stickerCaption_ = caption; }
    // The width of the widest text of a visible column in `font`.
    int widestText(int column, const QFont& font);

    // The flag role: true for an open temporary tag.
    static constexpr int OpenTempTagRole = Qt::UserRole + 1;

private:
    void tally(const TRegListRow& row, bool add);
    // Where `row` goes among the rows other than the one at `skip` (-1 none).
    int placeOf(const TRegListRow& row, int skip) const;
    void moveRow(int from, int to);

    TRegListRowSet set_;
    std::vector<TRegListRow>& rows_ = set_.rows;
    QString stickerCaption_ = QStringLiteral("Sticker");
};

// Draws a row's cell: red text for open temporary tags, one line, vertically
// centred, cut with an end ellipsis.
class TRegListDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};
