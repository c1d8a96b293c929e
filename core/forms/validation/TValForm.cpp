#include "core/forms/validation/TValForm.h"

#include "core/forms/controls/ControlEvents.h"
#include "core/forms/validation/EntryControl.h"
#include "core/forms/controls/SlotGuard.h"
#include "core/forms/controls/TCombo2Box.h"
#include "core/forms/controls/TMapComboBox.h"
#include "core/forms/validation/TValControlItem.h"
#include "core/forms/validation/TValGroup.h"
#include "core/forms/validation/TValMasterGroup.h"
#include "platform/UiServices.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>

TValForm::TValForm(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), ColorValid(btnFaceColor()), ColorInvalid(windowColor()), ColorOptional(btnFaceColor()),
      ColorDisabled(btnFaceColor()) {
    connect(FocusTracker::instance(), &FocusTracker::exitDone, this,
            [this](QWidget* control, QWidget* next) { SlotGuard::run([&] { controlExited(control, next); }); });
    // The events of the form's own widgets reach its filter (an editable combo
    // box keeps Enter to itself; the filter hands it to the form).
    ownEvents_ = new OwnWidgetEvents(*this);
    qApp->installEventFilter(ownEvents_);
}

TValForm::~TValForm() {
    // The controls go after this destructor, and their focus moves then
    // must not reach the form's handlers.
    qApp->removeEventFilter(ownEvents_);
    delete ownEvents_;
    if (watchesApplication_)
        qApp->removeEventFilter(this);
    disconnect(FocusTracker::instance(), nullptr, this, nullptr);
}

void TValForm::WatchApplication() {
    watchesApplication_ = true;
    qApp->installEventFilter(this);
}

bool TValForm::OwnWidgetEvents::eventFilter(QObject* watched, QEvent* event) {
    // A form watching the whole program has every event handed to it already.
    if (form_.watchesApplication_ || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget != &form_ && !form_.isAncestorOf(widget))
        return false;
    return form_.eventFilter(watched, event);
}

QColor TValForm::btnFaceColor() {
    return QColor(0xF0, 0xF0, 0xF0);
}

QColor TValForm::windowColor() {
    return QColor(Qt::white);
}

void TValForm::PaintBox(QWidget* box, const QColor& color) {
    QPalette pal = box->palette();
    pal.setColor(QPalette::Base, color);
    pal.setColor(QPalette::Button, color);
    box->setPalette(pal);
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
    // A list builder that fails (a missing list file) is reported; the
    // other boxes are still built and the form still shows.
    for (TMapComboBox* box : findChildren<TMapComboBox*>())
        SlotGuard::run([box] { box->Loaded(); });
    for (TCombo2Box* box : findChildren<TCombo2Box*>())
        SlotGuard::run([box] { box->Loaded(); });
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
    switch (event->type()) {
    case QEvent::ParentChange:
    case QEvent::Show: // a frame added to its area directly is found once shown
        hookMdiArea();
        break;
    case QEvent::WindowActivate:
        if (!MdiFrame())
            setActive(true);
        break;
    case QEvent::WindowDeactivate:
        if (!MdiFrame())
            setActive(false);
        break;
    case QEvent::Hide:
        // The frame hides and shows its child again while it changes its
        // state (maximizing): only a child still hidden afterwards is left.
        if (MdiFrame())
            QTimer::singleShot(0, this, [this] {
                if (!isVisible())
                    setActive(false);
            });
        break;
    default:
        break;
    }
    return result;
}

void TValForm::setActive(bool active) {
    if (active == active_)
        return;
    active_ = active;
    SlotGuard::run([&] {
        if (active)
            Activated();
        else
            Deactivated();
    });
}

void TValForm::Activated() {
    if (firstActivation_) {
        firstActivation_ = false;
        // The jump runs once the activation has given the form its focus.
        if (ValidationJump)
            QTimer::singleShot(0, this, [this] { SlotGuard::run([this] { RunValidationJump(); }); });
    }
    emit formActivated();
}

void TValForm::Deactivated() {
    emit formDeactivated();
}

QMdiSubWindow* TValForm::MdiFrame() const {
    return qobject_cast<QMdiSubWindow*>(parentWidget());
}

QMdiSubWindow* TValForm::ShowInMdi(QMdiArea* area) {
    QMdiSubWindow* frame = area->addSubWindow(this);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->setWindowTitle(windowTitle());
    connect(this, &QWidget::windowTitleChanged, frame, &QWidget::setWindowTitle);
    hookMdiArea();
    frame->show();
    area->setActiveSubWindow(frame);
    return frame;
}

void TValForm::hookMdiArea() {
    QMdiSubWindow* frame = MdiFrame();
    QMdiArea* area = frame ? frame->mdiArea() : nullptr;
    if (area == mdiArea_)
        return;
    if (mdiArea_)
        disconnect(mdiArea_, nullptr, this, nullptr);
    mdiArea_ = area;
    if (!area)
        return;
    connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* window) {
        QMdiSubWindow* frame = MdiFrame();
        if (!frame)
            return;
        if (window == frame)
            setActive(true);
        else if (window) // null: the main window lost the focus, the child stays active
            setActive(false);
    });
    if (area->activeSubWindow() == frame)
        setActive(true);
}

void TValForm::done(int result) {
    QMdiSubWindow* frame = MdiFrame();
    QDialog::done(result);
    // A finished MDI child closes its frame too (never an empty frame).
    if (frame && !closingFrame_ && !isVisible()) {
        closingFrame_ = true;
        QPointer<TValForm> self(this);
        frame->close();
        if (self)
            closingFrame_ = false;
    }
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
    // No jump when the field refused to be left (or nothing took the focus).
    if (forward && ValidationJump && QApplication::focusWidget() != focused)
        RunValidationJump();
    return true;
}

bool TValForm::focusNextPrevChild(bool next) {
    // Qt moves the focus on by itself when the program disables or hides the
    // focused field: that is no Tab, so no field may hold the focus and no
    // validation jump runs.
    QWidget* focused = QApplication::focusWidget();
    if (focused && isAncestorOf(focused) && (!focused->isEnabled() || !focused->isVisible()))
        return QDialog::focusNextPrevChild(next);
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
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (QMdiSubWindow* frame = MdiFrame()) {
            // The frame's close asks the form (closeEvent) and closes both.
            frame->close();
            event->accept();
            return;
        }
    }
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

void TValForm::controlExited(QWidget* control, QWidget*) {
    if (!ValidateOnExit || !Checking || !control || !isAncestorOf(control))
        return;
    if (EntryControl* ec = EntryControl::owning(control, this); ec && ec->valItem())
        RecheckControl(ec);
}
