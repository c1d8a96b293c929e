/*
 * Paints each control number itself, with a tick in front when the session's deal list reports one
 * for that row and station type.
 */
#include "entry/ui/ControlComboDelegate.h"

#include "entry/model/pages/DealSession.h"

#include <QPainter>

bool ControlComboDelegate::checkMark(int row) const {
    // The box's row is used directly as an index into the deal list, so both must keep the same
    // order. The range test covers rows the list does not hold.
    return row >= 0 && row < session_.list().count()
           && session_.list().checkMark(row, session_.engine().context().settings.stationType);
}

void ControlComboDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    painter->save();
    const bool selected = option.state & QStyle::State_Selected;
    painter->fillRect(option.rect, option.palette.brush(selected ? QPalette::Highlight : QPalette::Base));
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    if (checkMark(index.row())) {
        // The check mark at the left edge.
        const QRect r = option.rect;
        const int y = r.center().y();
        QPen pen(QColor(0, 128, 0), 2);
        painter->setPen(pen);
        painter->drawLine(r.left() + 3, y, r.left() + 6, y + 3);
        painter->drawLine(r.left() + 6, y + 3, r.left() + 13, y - 4);
        // The tick changed the pen to green, so the text colour is set again before the number is
        // drawn.
        painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    }
    painter->drawText(option.rect.adjusted(18, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, index.data().toString());
    painter->restore();
}

QSize ControlComboDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    // Matches the 18-pixel inset in paint: a 60-pixel item asks for 78, so its number is not cut
    // off.
    s.setWidth(s.width() + 18);
    return s;
}
