#include "entry/ui/RegEntryKeys.h"

#include "core/forms/controls/ControlEvents.h"
#include "core/forms/controls/SlotGuard.h"
#include "core/forms/windows/MainWindowKeys.h"
#include "entry/model/actions/RegEntryController.h"
#include "entry/model/pages/DealSession.h"
#include "entry/ui/RegEntryWindow.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

using F = FieldId;

std::optional<bool> RegEntryKeys::filter(QObject* watched, QEvent* event) {
    // A dialog over the window gone: the shown page is made (New's own
    // answer decides on its page: a cancel that leaves no deal closes the window).
    if (event->type() == QEvent::WindowUnblocked && watched == w_.window() && !w_.inNew_)
        w_.makeShownPage();
    // The window watches the whole application: a key pressed in a dialog
    // over the window (New's Done, the estimate's Ok) is the dialog's, never
    // one of this window's commands or tabs.
    if ((event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) && !ownsKeysOf(watched))
        return std::nullopt;
    if (event->type() == QEvent::ShortcutOverride) {
        // The window's own action keys win over the main window's menu
        // mnemonics while the focus is in the window: each key runs one command.
        auto* key = static_cast<QKeyEvent*>(event);
        // A tab's Alt key is the window's own as well: the page comes up on
        // the key press below, and neither a box nor the main window's
        // commands see the key.
        if (ownShortcut(key) || pageOfKey(key) != EntryPage::Shell) {
            event->accept();
            return true;
        }
    }
    if (event->type() == QEvent::FocusIn) {
        if (watched->objectName().endsWith(QLatin1String("JumpPanel")) && watched->parent()) {
            // Only the clerk's way out of the shown page counts: the focus
            // Qt moves off a page being hidden may land on another's panel.
            QWidget* shown = w_.sheet(w_.session_->model().activePage());
            if (w_.pageSync_ || !movingOn_ || !shown || !shown->isAncestorOf(static_cast<QWidget*>(watched)))
                return false;
            SlotGuard::run([&] { w_.controller_->JumpPanelEnter(); });
            // Staying on the page: round to its first field.
            if (QApplication::focusWidget() == watched)
                w_.pageShown(w_.session_->model().activePage(), true);
            return false;
        }
    }
    // A click that would take the focus out of a box refusing to be left
    // (a page's tab, another field, a button) does not reach its target:
    // past the box's own check, a tab would show its page over the box.
    if (event->type() == QEvent::MouseButtonPress && clickLeavesFocus(watched) && refusedToLeave())
        return true;
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool movesOn = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
                             && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab
                                 || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter);
        // A box that refuses to be left (a date it cannot read) keeps the
        // clerk before the key moves on: a page's last box hands the focus
        // to the next page, which hides the box before its check could run.
        if (movesOn && refusedToLeave())
            return true;
        if (movesOn && !movingOn_) {
            // The key's own focus move runs before the events posted now.
            movingOn_ = true;
            QTimer::singleShot(0, &w_, [this] { movingOn_ = false; });
        }
        if (QAction* action = ownShortcut(key)) {
            action->trigger();
            return true;
        }
        const bool alt = (key->modifiers() & Qt::AltModifier)
                         && !(key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
        if (alt && !key->text().isEmpty() && key->text().at(0).isPrint()) {
            altKeyPressed(key);
            return true;
        }
        if (key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown) {
            bool swallowed = false;
            SlotGuard::run([&] {
                swallowed = w_.controller_->FormKeyDown(key->key() == Qt::Key_PageUp
                                                         ? RegEntryController::StepKey::PageUp
                                                         : RegEntryController::StepKey::PageDown);
            });
            if (swallowed) {
                // A refused step leaves the clerk in the box being typed in.
                if (w_.session_->model().focused() == F::ControlCombo)
                    w_.ControlCombo->setFocus();
                w_.refreshList();
            }
            return swallowed;
        }
        const QString text = key->text();
        // The form's key rules are for its own fields: the filter also sees
        // the keys typed into the program's other windows and dialogs.
        auto* target = qobject_cast<QWidget*>(watched);
        const bool ownKey = target && (target == &w_ || w_.isAncestorOf(target));
        if (ownKey && text.size() == 1 && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            const FieldId focused = ControlRegistry::idOf(QApplication::focusWidget()
                                                              ? QApplication::focusWidget()->objectName()
                                                              : QString());
            // An editable combo box's edit carries no name: its box counts.
            FieldId field = focused;
            if (field == F::Count && QApplication::focusWidget() && QApplication::focusWidget()->parentWidget())
                field = ControlRegistry::idOf(QApplication::focusWidget()->parentWidget()->objectName());
            if (!RegEntryController::KeyPasses(text.at(0), field))
                return true;
        }
    }
    return std::nullopt;
}

bool RegEntryKeys::clickLeavesFocus(QObject* watched) const {
    auto* target = qobject_cast<QWidget*>(watched);
    QWidget* focused = QApplication::focusWidget();
    if (!target || !focused || target == focused || !w_.isAncestorOf(target) || !target->isEnabled())
        return false;
    return qobject_cast<QTabBar*>(target) || (target->focusPolicy() & Qt::ClickFocus);
}

bool RegEntryKeys::refusedToLeave() const {
    QWidget* focused = QApplication::focusWidget();
    auto* gate = dynamic_cast<FocusGate*>(focused);
    if (!gate || !w_.isAncestorOf(focused) || gate->acceptExit())
        return false;
    gate->exitRefused();
    return true;
}

bool RegEntryKeys::ownsKeysOf(QObject* watched) const {
    // A list box's drop-down is a window of its own, still the box's.
    for (auto* w = qobject_cast<QWidget*>(watched); w; w = w->parentWidget()) {
        if (w == &w_ || w_.isAncestorOf(w))
            return true;
        if (w->isWindow() && w->windowType() != Qt::Popup)
            return false;
    }
    return false;
}

QAction* RegEntryKeys::ownShortcut(const QKeyEvent* key) const {
    if (!(key->modifiers() & (Qt::AltModifier | Qt::ControlModifier)))
        return nullptr;
    const QKeySequence pressed(key->keyCombination());
    for (QAction* action : w_.actions())
        if (action->isEnabled() && !action->shortcut().isEmpty() && action->shortcut() == pressed)
            return action;
    return nullptr;
}

EntryPage RegEntryKeys::pageOfKey(const QKeyEvent* key) {
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if (mods != Qt::AltModifier && mods != (Qt::AltModifier | Qt::ShiftModifier))
        return EntryPage::Shell;
    if (key->key() < Qt::Key_A || key->key() > Qt::Key_Z)
        return EntryPage::Shell;
    return ControlRegistry::pageOfAltKey(QChar(u'A' + (key->key() - Qt::Key_A)));
}

void RegEntryKeys::altKeyPressed(const QKeyEvent* key) {
    const EntryPage page = pageOfKey(key);
    QWidget* target = page != EntryPage::Shell ? w_.sheet(page) : nullptr;
    const int index = target ? w_.RegEntryPageControl->indexOf(target->parentWidget()->parentWidget()) : -1;
    if (index >= 0 && w_.RegEntryPageControl->isTabVisible(index) && w_.RegEntryPageControl->isTabEnabled(index)) {
        // As a click on the tab: the page the clerk chose, the focus into it.
        // A box that refuses to be left (a date it cannot read) keeps the
        // clerk first, as the click does: the page change would hide it
        // unchecked.
        if (index != w_.RegEntryPageControl->currentIndex() && refusedToLeave())
            return;
        w_.RegEntryPageControl->setCurrentIndex(index);
        return;
    }
    // Alt+I, Alt+R and Alt+V run the main window's commands.
    PassKeyToMainWindow(&w_, key);
}
