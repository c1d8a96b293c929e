#pragma once

#include <QStyledItemDelegate>

// A list column of long texts (messages): each wraps within the width the
// list gives the column and its row grows to show all of it, so the column
// asks for no more than `chars` average characters however long a text is
// and never pushes its heading or the columns before it out of the window.
// The view must wrap its texts (the default) and fit its rows to their
// contents (QHeaderView::ResizeToContents on its row header).
class WrappedColumnDelegate : public QStyledItemDelegate {
public:
    WrappedColumnDelegate(int chars, QObject* parent);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int chars_;
};
