#include "core/ControlEvents.h"

#include "core/SlotGuard.h"
#include "core/TCombo2Box.h"
#include "core/TMapComboBox.h"

#include <QAbstractSpinBox>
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

namespace {

// Calls a handler when its control gains or loses the focus.
class FocusWatcher : public QObject {
public:
    FocusWatcher(QWidget* control, QEvent::Type type, ControlEvents::Handler handler)
        : QObject(control), control_(control), type_(type), handler_(std::move(handler)) {
        control->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == control_ && event->type() == type_)
            SlotGuard::run([this] { handler_(control_); });
        return false;
    }

private:
    QWidget* control_;
    QEvent::Type type_;
    ControlEvents::Handler handler_;
};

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
        new FocusWatcher(control, QEvent::FocusIn, std::move(handler));
}

void ControlEvents::onExit(QWidget* control, Handler handler) {
    if (control)
        new FocusWatcher(control, QEvent::FocusOut, std::move(handler));
}
