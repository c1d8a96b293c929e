#include "core/TValForm.h"

#include "core/EntryControl.h"
#include "core/SlotGuard.h"
#include "core/TCombo2Box.h"
#include "core/TMapComboBox.h"
#include "core/TValControlItem.h"
#include "core/TValGroup.h"
#include "core/TValMasterGroup.h"
#include "platform/UiServices.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>

TValForm::TValForm(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), ColorValid(btnFaceColor()), ColorInvalid(windowColor()), ColorOptional(btnFaceColor()),
      ColorDisabled(btnFaceColor()) {
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget* old, QWidget* now) { SlotGuard::run([&] { focusChanged(old, now); }); });
    // An editable combo box keeps Enter to itself; the filter hands it to the form.
    qApp->installEventFilter(this);
}

TValForm::~TValForm() {
    qApp->removeEventFilter(this);
    disconnect(qApp, nullptr, this, nullptr);
}

QColor TValForm::btnFaceColor() {
    return QColor(0xF0, 0xF0, 0xF0);
}

QColor TValForm::windowColor() {
    return QColor(Qt::white);
}

TValControlItem* TValForm::itemOf(QWidget* widget) const {
    EntryControl* ec = EntryControl::owning(widget, this);
    return ec ? ec->valItem() : nullptr;
}

void TValForm::RecheckControl(QObject* control) {
    if (!Checking || !control)
        return;
    EntryControl* ec = EntryControl::of(control);
    if (!ec)
        return;
    if (TValControlItem* item = ec->valItem())
        item->CheckValid(true, true);
}

void TValForm::ColorValControl(TValStatus status, EntryControl* control) {
    if (!control)
        return;
    try {
        control->paintStatus(btnFaceColor(), status != vsDisabled);
        switch (status) {
        case vsValid:
            control->paintStatus(ColorValid, true);
            break;
        case vsInvalid:
            control->paintStatus(ColorInvalid, true);
            break;
        case vsOptional:
            control->paintStatus(ColorOptional, true);
            break;
        case vsDisabled:
            control->paintStatus(ColorDisabled, false);
            break;
        default:
            plat::ui().showMessage(QStringLiteral("Status = ") + QString::number(status));
            break;
        }
    } catch (...) {
        plat::ui().showMessage(QStringLiteral("Error in TValForm.ColorValControl!"), plat::MsgIcon::Error);
    }
}

void TValForm::FormLoaded() {
    if (loaded_)
        return;
    loaded_ = true;
    for (TMapComboBox* box : findChildren<TMapComboBox*>())
        box->Loaded();
    for (TCombo2Box* box : findChildren<TCombo2Box*>())
        box->Loaded();
}

void TValForm::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) {
        FormLoaded();
        if (Checking) {
            masterGroup_ = findChild<TValMasterGroup*>();
            if (masterGroup_)
                masterGroup_->Validate();
            else
                for (TValGroup* g : findChildren<TValGroup*>())
                    g->Validate();
        }
    }
    QDialog::showEvent(event);
}

bool TValForm::event(QEvent* event) {
    const bool result = QDialog::event(event);
    if (event->type() == QEvent::WindowActivate && firstActivation_) {
        firstActivation_ = false;
        // The jump runs once the activation has given the form its focus.
        if (ValidationJump)
            QTimer::singleShot(0, this, [this] { SlotGuard::run([this] { RunValidationJump(); }); });
    }
    return result;
}

bool TValForm::askValTab(TValControlItem* item, TValTabEvent direction) {
    if (!item || item->ValTabEvent == vteNone || !item->OnValTab)
        return false;
    if (item->ValTabEvent != direction && item->ValTabEvent != vteBoth)
        return false;
    bool done = false;
    item->OnValTab(this, direction, done);
    return done;
}

bool TValForm::handleTab(bool forward) {
    QWidget* focused = QApplication::focusWidget();
    TValControlItem* item = focused && isAncestorOf(focused) ? itemOf(focused) : nullptr;
    if (askValTab(item, forward ? vteForward : vteBackward))
        return true;
    if (item && item->Required && !item->Valid())
        return true;
    QDialog::focusNextPrevChild(forward);
    if (forward && ValidationJump)
        RunValidationJump();
    return true;
}

bool TValForm::focusNextPrevChild(bool next) {
    return handleTab(next);
}

QWidget* TValForm::nextTabStop(QWidget* from) const {
    QWidget* w = from;
    for (int guard = 0; guard < 10000; ++guard) {
        w = w->nextInFocusChain();
        if (!w || w == from)
            return nullptr;
        if (!isAncestorOf(w))
            continue;
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(this) && w->isEnabled() && !w->focusProxy())
            return w;
    }
    return nullptr;
}

void TValForm::RunValidationJump() {
    QWidget* start = QApplication::focusWidget();
    if (!start || !isAncestorOf(start))
        return;
    QWidget* w = start;
    for (int guard = 0; guard < 10000; ++guard) {
        TValControlItem* item = itemOf(w);
        if (!item)
            break;
        if (item->Validate && !item->Valid())
            break;
        if (askValTab(item, vteForward))
            break;
        QWidget* next = nextTabStop(w);
        if (!next || next == start)
            break;
        w = next;
    }
    if (w != start)
        w->setFocus(Qt::TabFocusReason);
}

void TValForm::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && EnterToTab && !(event->modifiers() & Qt::ControlModifier)) {
        QWidget* focused = QApplication::focusWidget();
        // A push button takes Enter itself; check and radio boxes move on.
        if (!qobject_cast<QPushButton*>(focused)) {
            handleTab(!(event->modifiers() & Qt::ShiftModifier));
            event->accept();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

bool TValForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    auto* combo = qobject_cast<QComboBox*>(watched);
    if (!combo) // its edit passes the key on to the combo box
        return false;
    if (!combo->isEditable() || !isAncestorOf(combo) || !EnterToTab || (key->modifiers() & Qt::ControlModifier))
        return false;
    if (combo->view() && combo->view()->isVisible())
        return false;
    handleTab(!(key->modifiers() & Qt::ShiftModifier));
    return true;
}

void TValForm::focusChanged(QWidget* old, QWidget* now) {
    if (!ValidateOnExit || !Checking || !old || !now || !isAncestorOf(old))
        return;
    if (now->window() != old->window())
        return;
    EntryControl* ec = EntryControl::owning(old, this);
    if (!ec || !ec->valItem())
        return;
    // Moving inside one control (an editable combo box and its edit) is no exit.
    if (QWidget* cw = ec->widget(); cw && (cw == now || cw->isAncestorOf(now)))
        return;
    RecheckControl(ec);
}
