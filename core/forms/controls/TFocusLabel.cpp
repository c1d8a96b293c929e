/*
 * Passes a label's clicks, visibility and enabled state on to its buddy widget, the last two only
 * while their link is on.
 */
#include "core/forms/controls/TFocusLabel.h"

#include "core/forms/controls/SlotGuard.h"

#include <QMouseEvent>

TFocusLabel::TFocusLabel(QWidget* parent) : QLabel(parent) {}

TFocusLabel::TFocusLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

void TFocusLabel::setVisible(bool visible) {
    // Hiding a parent does not call this, so the buddy follows only the label's own show and hide.
    if (linkVisibility_ && buddy())
        buddy()->setVisible(visible);
    QLabel::setVisible(visible);
}

void TFocusLabel::click() {
    if (QWidget* control = buddy(); control && control->isEnabled())
        control->setFocus(Qt::MouseFocusReason);
    emit clicked();
}

void TFocusLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    // Releasing outside the label cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        click();
}

void TFocusLabel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
        // Only a change of the label's own flag is passed on.
        const bool own = !testAttribute(Qt::WA_ForceDisabled);
        if (own != ownEnabled_) {
            ownEnabled_ = own;
            if (linkEnabled_ && buddy())
                buddy()->setEnabled(own);
        }
    }
    QLabel::changeEvent(event);
}
