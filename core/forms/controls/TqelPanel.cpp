/*
 * Lays out children by an alignment kept as a dynamic property on each child, and turns a left
 * click into focus and a signal. setChildAlign() only stores the value; the layout follows at the
 * next resize or AlignControls() call.
 */
#include "core/forms/controls/TqelPanel.h"

#include <QMouseEvent>

namespace {
const char* const AlignProperty = "qelAlign";
}

TqelPanel::TqelPanel(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    resize(94, 22);
    setProperty("Tag", 1);
}

void TqelPanel::setChildAlign(QWidget* child, Align align) {
    if (child)
        child->setProperty(AlignProperty, int(align));
}

TqelPanel::Align TqelPanel::childAlign(const QWidget* child) {
    // A child never given an alignment has no such property; its invalid value reads as 0, which
    // is alNone.
    return child ? Align(child->property(AlignProperty).toInt()) : alNone;
}

void TqelPanel::Loaded() {
    // A second call changes nothing, as the caption then starts with a blank. An empty caption
    // becomes two blanks.
    if (!caption_.startsWith(QLatin1Char(' ')))
        caption_ = QLatin1Char(' ') + caption_ + QLatin1Char(' ');
}

void TqelPanel::click() {
    if (QWidget* c = focusControl_.data(); c && c->isEnabled() && c->focusPolicy() != Qt::NoFocus)
        c->setFocus(Qt::MouseFocusReason);
    emit clicked();
}

void TqelPanel::mouseReleaseEvent(QMouseEvent* event) {
    QFrame::mouseReleaseEvent(event);
    // Releasing the button outside the panel drops the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        click();
}

void TqelPanel::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    AlignControls();
}

void TqelPanel::AlignControls() {
    QList<QWidget*> children;
    bool any = false;
    for (QObject* o : QObject::children())
        if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow()) {
            children.append(w);
            any = any || childAlign(w) != alNone;
        }
    // Without an aligned child, every child keeps the geometry it was given.
    if (!any)
        return;
    QRect r = contentsRect();
    // Each child placed cuts its strip off r, the space left for those after it; once r is empty
    // the rest keep their geometry.
    const auto place = [&r](QWidget* w, Align a) {
        if (r.isEmpty())
            return;
        switch (a) {
        case alTop:
            w->setGeometry(r.left(), r.top(), r.width(), w->height());
            r.setTop(r.top() + w->height());
            break;
        case alBottom:
            // QRect::bottom() is the last row inside, hence the + 1: with bottom 20, a child 5
            // high starts at 16 and the space left ends at 15.
            w->setGeometry(r.left(), r.bottom() - w->height() + 1, r.width(), w->height());
            r.setBottom(r.bottom() - w->height());
            break;
        case alLeft:
            w->setGeometry(r.left(), r.top(), w->width(), r.height());
            r.setLeft(r.left() + w->width());
            break;
        case alRight:
            w->setGeometry(r.right() - w->width() + 1, r.top(), w->width(), r.height());
            r.setRight(r.right() - w->width());
            break;
        case alClient:
            w->setGeometry(r);
            r = QRect();
            break;
        case alNone:
            break;
        }
    };
    // Bottom and right run in reverse, so the last child lies at the outer edge and the children
    // still read in child order.
    const auto pass = [&](Align a, bool reverse) {
        const int n = int(children.size());
        for (int k = 0; k < n; ++k) {
            QWidget* w = children.at(reverse ? n - 1 - k : k);
            if (childAlign(w) == a && !w->isHidden())
                place(w, a);
        }
    };
    pass(alTop, false);
    pass(alBottom, true);
    pass(alLeft, false);
    pass(alRight, true);
    pass(alClient, false);
}
