#include "core/forms/controls/ControlEvents.h"

#include "core/forms/controls/SlotGuard.h"
#include "core/forms/controls/TCombo2Box.h"
#include "core/forms/controls/TMapComboBox.h"
#include "core/forms/controls/TQELListView.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QMdiSubWindow>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTreeWidget>

FocusTracker::FocusTracker() : QObject(qApp) {
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget* old, QWidget* now) { SlotGuard::run([&] { focusChanged(old, now); }); });
    qApp->installEventFilter(this);
}

bool FocusTracker::eventFilter(QObject* watched, QEvent* event) {
    // A click on a page tab is the clerk leaving the field for the page
    // control: the tab bar takes the focus before the page changes, so the
    // field is left as by a click on another control (a page that is hidden
    // under the focused field would otherwise move the focus like the program).
    if (event->type() == QEvent::MouseButtonPress) {
        if (auto* bar = qobject_cast<QTabBar*>(watched)) {
            QWidget* focused = QApplication::focusWidget();
            if (focused && focused != bar && formOf(focused) == formOf(bar) && bar->isEnabled())
                bar->setFocus(Qt::MouseFocusReason);
        }
    }
    return false;
}

FocusTracker* FocusTracker::instance() {
    static QPointer<FocusTracker> tracker;
    if (!tracker && qApp)
        tracker = new FocusTracker;
    return tracker.data();
}

QWidget* FocusTracker::formOf(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (w->isWindow())
            return w;
        if (qobject_cast<QMdiSubWindow*>(w->parentWidget()))
            return w;
    }
    return nullptr;
}

QWidget* FocusTracker::controlOf(QWidget* widget) {
    if (!widget)
        return nullptr;
    QWidget* parent = widget->parentWidget();
    if (parent && !widget->isWindow() && (qobject_cast<QComboBox*>(parent) || qobject_cast<QAbstractSpinBox*>(parent)))
        return parent;
    return widget;
}

void FocusTracker::focusChanged(QWidget*, QWidget* now) {
    if (!now || bouncing_)
        return; // focus left the program; coming back to the same control is no move
    QWidget* form = formOf(now);
    QWidget* control = controlOf(now);
    if (!form || control == form)
        return; // the form itself holds the focus: no control was entered
    if (!active_.contains(form))
        connect(form, &QObject::destroyed, this, [this, form] { active_.remove(form); });
    const Active before = active_.value(form);
    QWidget* previous = before.control.data();
    if (previous == control)
        return; // back from a popup, a message box or another window
    // Hidden since it was entered (or disabled): Qt moved the focus on.
    const bool programMove = previous && (!previous->isEnabled() || (before.shown && !previous->isVisible()));
    const bool userMove = previous && formOf(previous) == form && !programMove;
    if (!userMove) {
        active_[form] = Active{control, control->isVisible()};
        if (!previous) {
            if (auto* gate = dynamic_cast<FocusGate*>(control))
                gate->focusEntered();
            emit entered(control, nullptr);
        }
        return; // a program-side move: the focused control was disabled, hidden or removed
    }
    if (auto* gate = dynamic_cast<FocusGate*>(previous); gate && !gate->acceptExit()) {
        // The control refuses to be left: the focus goes back, no event fires.
        bouncing_ = true;
        previous->setFocus(Qt::OtherFocusReason);
        bouncing_ = false;
        gate->exitRefused();
        return;
    }
    active_[form] = Active{control, control->isVisible()};
    const QPointer<QWidget> guardNext(control);
    const QPointer<QWidget> guardPrevious(previous);
    emit exited(previous, control);
    if (guardPrevious && guardNext)
        emit exitDone(previous, control);
    if (!guardNext)
        return;
    if (auto* gate = dynamic_cast<FocusGate*>(control))
        gate->focusEntered();
    emit entered(control, previous);
}

namespace {

// Calls a handler for the tracker's enter or exit events of one control.
void watch(QWidget* control, bool enter, ControlEvents::Handler handler) {
    FocusTracker* tracker = FocusTracker::instance();
    const QPointer<QWidget> target(control);
    auto call = [target, handler = std::move(handler)](QWidget* which, QWidget*) {
        if (target && which == target)
            SlotGuard::run([&] { handler(which); });
    };
    if (enter)
        QObject::connect(tracker, &FocusTracker::entered, control, call);
    else
        QObject::connect(tracker, &FocusTracker::exited, control, call);
}

} // namespace

bool ControlEvents::onChange(QWidget* control, QObject* context, Handler handler) {
    if (!control)
        return false;
    auto call = [control, handler] { SlotGuard::run([&] { handler(control); }); };
    if (auto* map = qobject_cast<TMapComboBox*>(control)) {
        QObject::connect(map, &TMapComboBox::changed, context, call);
        return true;
    }
    if (auto* combo2 = qobject_cast<TCombo2Box*>(control)) {
        QObject::connect(combo2, &TCombo2Box::changed, context, call);
        return true;
    }
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        QObject::connect(combo, &QComboBox::activated, context, call);
        if (combo->lineEdit())
            QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, context, call);
        return true;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        QObject::connect(edit, &QLineEdit::textChanged, context, call);
        return true;
    }
    if (auto* radio = qobject_cast<QRadioButton*>(control)) {
        QObject::connect(radio, &QRadioButton::toggled, context, [call](bool on) {
            if (on)
                call();
        });
        return true;
    }
    if (auto* check = qobject_cast<QCheckBox*>(control)) {
        QObject::connect(check, &QCheckBox::toggled, context, call);
        return true;
    }
    if (auto* tabs = qobject_cast<QTabWidget*>(control)) {
        QObject::connect(tabs->tabBar(), &QTabBar::tabBarClicked, context, call);
        return true;
    }
    if (auto* list = qobject_cast<TQELListView*>(control)) {
        QObject::connect(list, &TQELListView::selectedRowsChanged, context, call);
        return true;
    }
    if (auto* tree = qobject_cast<QTreeWidget*>(control)) {
        QObject::connect(tree, &QTreeWidget::itemSelectionChanged, context, call);
        return true;
    }
    if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) {
        QObject::connect(plain, &QPlainTextEdit::textChanged, context, call);
        return true;
    }
    if (auto* text = qobject_cast<QTextEdit*>(control)) {
        QObject::connect(text, &QTextEdit::textChanged, context, call);
        return true;
    }
    if (auto* spin = qobject_cast<QSpinBox*>(control)) {
        QObject::connect(spin, &QSpinBox::valueChanged, context, call);
        return true;
    }
    return false;
}

void ControlEvents::onEnter(QWidget* control, Handler handler) {
    if (control)
        watch(control, true, std::move(handler));
}

void ControlEvents::onExit(QWidget* control, Handler handler) {
    if (control)
        watch(control, false, std::move(handler));
}
