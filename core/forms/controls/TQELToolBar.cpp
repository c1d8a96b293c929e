#include "core/forms/controls/TQELToolBar.h"

#include <QAction>
#include <QActionEvent>
#include <QKeySequence>

namespace {

// Set on an action whose icon text the bar made its caption.
constexpr const char* ToolBarAltKeyCarried = "altKeyCarried";

void toolBarCarryAltKey(QAction* action) {
    if (!action || action->isSeparator())
        return;
    const bool carried = action->property(ToolBarAltKeyCarried).toBool();
    const bool carries = action->shortcuts().isEmpty() && !QKeySequence::mnemonic(action->text()).isEmpty();
    if (carries) {
        action->setProperty(ToolBarAltKeyCarried, true);
        // Setting the same text again would announce a change each time.
        if (action->iconText() != action->text())
            action->setIconText(action->text());
    } else if (carried) {
        action->setProperty(ToolBarAltKeyCarried, false);
        action->setIconText(QString());
    }
}

} // namespace

TQELToolBar::TQELToolBar(QWidget* parent) : QToolBar(parent) {}

void TQELToolBar::actionEvent(QActionEvent* event) {
    // Before the bar makes the action's button or hands the change on to
    // it: the button takes its text from the action as it is then.
    if (event->type() == QEvent::ActionAdded || event->type() == QEvent::ActionChanged)
        toolBarCarryAltKey(event->action());
    QToolBar::actionEvent(event);
}
