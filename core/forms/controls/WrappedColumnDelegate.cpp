#include "core/forms/controls/WrappedColumnDelegate.h"

#include <algorithm>

WrappedColumnDelegate::WrappedColumnDelegate(int chars, QObject* parent) : QStyledItemDelegate(parent), chars_(chars) {}

QSize WrappedColumnDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The height follows the width the row is measured at (the column's);
    // the width asked for stays within the cap.
    QSize hint = QStyledItemDelegate::sizeHint(option, index);
    hint.setWidth(std::min(hint.width(), option.fontMetrics.averageCharWidth() * chars_));
    return hint;
}
