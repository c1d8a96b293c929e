#include "core/forms/windows/ModalCloseGuard.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QMdiSubWindow>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace {

// Whether `owner` is `widget` or one of the windows it belongs to.
bool ownedBy(const QWidget* widget, const QWidget* owner) {
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (w == owner)
            return true;
    return false;
}

} // namespace

void ModalCloseGuard::Install(QWidget* window) {
    if (window && !window->findChild<ModalCloseGuard*>(QString(), Qt::FindDirectChildrenOnly))
        new ModalCloseGuard(window);
}

ModalCloseGuard::ModalCloseGuard(QWidget* window)
    : QObject(window), window_(window), retry_(new QTimer(this)), baseLevel_(QThread::currentThread()->loopLevel()) {
    retry_->setInterval(50);
    connect(retry_, &QTimer::timeout, this, &ModalCloseGuard::retry);
    window->installEventFilter(this);
}

QList<QWidget*> ModalCloseGuard::OwnedModals(const QWidget* window) {
    QList<QWidget*> modals;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top != window && top->isVisible() && top->isModal() && ownedBy(top, window))
            modals << top;
    // Innermost first: a box owned by a dialog ends before the dialog.
    const auto depth = [](const QWidget* w) {
        int n = 0;
        for (; w; w = w->parentWidget())
            ++n;
        return n;
    };
    std::stable_sort(modals.begin(), modals.end(),
                     [&](const QWidget* a, const QWidget* b) { return depth(a) > depth(b); });
    return modals;
}

bool ModalCloseGuard::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_ || event->type() != QEvent::Close || closing_)
        return QObject::eventFilter(watched, event);
    if (!dialogRunning())
        return QObject::eventFilter(watched, event);
    // A dialog runs: the window stays until it has returned.
    event->ignore();
    endOwnedModals();
    retry_->start();
    return true;
}

bool ModalCloseGuard::dialogRunning() const {
    // A dialog that was ended is hidden at once, but the code that ran it
    // goes on until its loop has returned: the loop level tells.
    return QThread::currentThread()->loopLevel() > baseLevel_ || QApplication::activeModalWidget() ||
           QApplication::activePopupWidget();
}

void ModalCloseGuard::endOwnedModals() {
    for (QWidget* modal : OwnedModals(window_))
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
}

void ModalCloseGuard::retry() {
    if (!window_) {
        retry_->stop();
        return;
    }
    if (dialogRunning()) {
        // The waiting code may open another box before it returns.
        endOwnedModals();
        return;
    }
    retry_->stop();
    closing_ = true;
    QWidget* target = window_;
    if (auto* frame = qobject_cast<QMdiSubWindow*>(target->parentWidget()))
        target = frame;
    const QPointer<ModalCloseGuard> alive(this);
    target->close();
    if (alive)
        closing_ = false;
}
