#pragma once

#include <QStyledItemDelegate>

class DealSession;

// Draws the items of the control-number box: the check mark for deals that
// are ready, the number 18 pixels in, bold in the box's own field.
class ControlComboDelegate : public QStyledItemDelegate {
public:
    ControlComboDelegate(DealSession& session, QObject* parent) : QStyledItemDelegate(parent), session_(session) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Whether the item at `row` is drawn with the check mark.
    bool checkMark(int row) const;

private:
    DealSession& session_;
};
