/*
 * Turns Tab or Shift+Tab in a combo box's open list into two synchronous key events: Return to the
 * list, then the original key to the box. The order matters, since the choice must be committed
 * before focus leaves.
 */
#include "core/forms/controls/DropDownTabKey.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>

DropDownTabKey::DropDownTabKey(QComboBox* box) : QObject(box), box_(box) {}

void DropDownTabKey::watchList() {
    if (watching_) return;
    watching_ = true;
    box_->view()->installEventFilter(this);
}

bool DropDownTabKey::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || watched != box_->view())
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
    // The Return sent below passes through this filter again and leaves here, so it reaches the
    // list.
    if (!tab || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    // Return commits the highlighted item and closes the list.
    QKeyEvent commit(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(box_->view(), &commit);
    if (box_->view()->isVisible())
        box_->hidePopup();
    // The same key again on the closed box moves the focus on.
    QKeyEvent move(QEvent::KeyPress, key->key(), key->modifiers(), key->text());
    // Keeping the modifiers lets Shift+Tab still move backwards.
    QCoreApplication::sendEvent(box_, &move);
    return true;
}
