#include "shell/mainwindow/TMainForm.h"

#include "core/data/TCompany.h"
#include "core/forms/windows/ModalCloseGuard.h"
#include "platform/UiServices.h"
#include "shell/admin/options/TPasswordDlg.h"
#include "shell/mainwindow/TAboutBox.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <QToolBox>

#include <utility>

// ---- child windows ---------------------------------------------------------------------

bool TMainForm::ChildFormOpening(ChildKind kind) {
    if (!children_.ChildFormOpening(kind))
        return false;
    if (kind != ChildKind::InventoryList)
        CompanyCombo->setEnabled(false);
    LogonItem->setEnabled(!daily_->Failed() && children_.CompanySwitchAllowed());
    UpdateCommandStates();
    return true;
}

bool TMainForm::ChildFormClosed(ChildKind kind) {
    if (!children_.ChildFormClosed(kind))
        return false;
    // The caption is the closed window's no more: it names the window the
    // work area has already put in front, else none.
    const QWidget* front = FrontChildWindow();
    if (front && front != ChildWindow(kind) && !front->windowTitle().isEmpty())
        ActiveFormLbl->setText(front->windowTitle());
    else
        ActiveFormLbl->clear();
    FollowOpenChildForms();
    return true;
}

const QWidget* TMainForm::FrontChildWindow() const {
    const QMdiSubWindow* front = mdi_->activeSubWindow();
    return front ? front->widget() : nullptr;
}

void TMainForm::FollowOpenChildForms() {
    // Before a log-on the company box stays off whatever closes.
    if (children_.CompanySwitchAllowed() && loggedOn_)
        CompanyCombo->setEnabled(true);
    LogonItem->setEnabled(!daily_->Failed() && children_.CompanySwitchAllowed());
    UpdateCommandStates();
}

bool TMainForm::NotAvailable(ChildKind kind) {
    const QString text = QString("The window \"%1\" is not available in this installation.").arg(ChildKindCaption(kind));
    if (Unattended())
        LogError(text);
    else
        plat::ui().showMessage(text, plat::MsgIcon::Information);
    return false;
}

bool TMainForm::OpenChild(ChildKind kind, const std::function<void(QWidget*)>& afterShow) {
    if (daily_->InProgress()) {
        // A window closing before the run (an entry form handing back its
        // list) opens nothing; the clerk opens what is needed afterwards.
        LogError(QStringLiteral("The window \"%1\" was not opened: daily processing is in progress.")
                     .arg(ChildKindCaption(kind)));
        return false;
    }
    const ChildWindowClass* windowClass = ChildWindowClassOf(kind);
    if (!windowClass)
        return NotAvailable(kind);
    QPointer<QWidget>& slot = childWindows_[std::size_t(kind)];
    if (!slot) {
        // The company's own values another station may have changed (its
        // price limit, its control numbers) as the new window should use them.
        if (ActiveCompany)
            ActiveCompany->Reread();
        if (!ChildFormOpening(kind)) {
            // Marked open by a window this one does not hold: leave it be.
            LogError(QString("The window \"%1\" is marked open but cannot be found.").arg(ChildKindCaption(kind)));
            return false;
        }
        QWidget* window = nullptr;
        try {
            window = windowClass->create(this);
        } catch (const std::exception& e) {
            ChildFormClosed(kind);
            LogError(QString("The window \"%1\" could not be opened: %2").arg(ChildKindCaption(kind), QString::fromUtf8(e.what())));
            plat::ui().showMessage(QString("The window \"%1\" could not be opened: %2")
                                       .arg(ChildKindCaption(kind), QString::fromUtf8(e.what())),
                                   plat::MsgIcon::Error);
            return false;
        }
        if (!window) {
            ChildFormClosed(kind);
            return NotAvailable(kind);
        }
        if (window->windowTitle().isEmpty())
            window->setWindowTitle(ChildKindCaption(kind));
        window->setAttribute(Qt::WA_DeleteOnClose);
        // Closed while one of its dialogs or boxes runs (the nightly run, a
        // screen reader), it ends them first and goes once they returned.
        ModalCloseGuard::Install(window);
        // However the window goes, its kind is free again.
        connect(window, &QObject::destroyed, this, [this, kind] { ChildFormClosed(kind); });
        QMdiSubWindow* frame = mdi_->addSubWindow(window);
        // The frame goes with the window however the window is closed.
        connect(window, &QObject::destroyed, frame, &QObject::deleteLater);
        slot = window;
    }
    QWidget* window = slot;
    const bool opening = !window->isVisible();
    window->show();
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget())) {
        if (opening && windowClass->maximized) {
            sub->showMaximized();
        } else if (opening && !sub->isMaximized()) {
            // A window larger than the work area opens fitted into it, its
            // title bar and left edge in view.
            const QSize room = mdi_->viewport()->size();
            sub->resize(sub->size().boundedTo(room).expandedTo(sub->minimumSize()));
            sub->move(qBound(0, sub->x(), qMax(0, room.width() - sub->width())),
                      qBound(0, sub->y(), qMax(0, room.height() - sub->height())));
        }
        // A window of a kind already open comes to the front.
        BringToFront(sub);
    }
    if (afterShow)
        afterShow(window);
    RefreshWindowState();
    return true;
}

void TMainForm::BringToFront(QMdiSubWindow* frame) {
    if (frame->isMinimized())
        frame->showNormal();
    frame->show();
    frame->raise();
    mdi_->setActiveSubWindow(frame);
    RefreshWindowState();
}

bool TMainForm::ShowRegEntryForm(int flag) {
    entryFormFlag_ = flag;
    return OpenChild(ChildKind::RegistrationEntry);
}

bool TMainForm::ShowInqEntryForm() { return OpenChild(ChildKind::InquiryEntry); }

bool TMainForm::AskSupportPassword(QWidget* owner) {
    std::unique_ptr<TPasswordDlg> dialog(TPasswordDlg::CreateForMode(0, owner ? owner : this));
    return dialog->exec() == QDialog::Accepted;
}

void TMainForm::SetNavigationEnabled(bool enabled) {
    if (napMain)
        napMain->setEnabled(enabled);
}

bool TMainForm::ShowPurchaseOrders(bool startNew) {
    return OpenChild(ChildKind::PurchaseOrders, [startNew](QWidget* window) {
        const ChildWindowClass* windowClass = ChildWindowClassOf(ChildKind::PurchaseOrders);
        if (!startNew || !windowClass || !windowClass->startNew)
            return;
        // Started once the window has been shown, as a posted message would.
        QPointer<QWidget> target(window);
        QTimer::singleShot(0, window, [target] {
            const ChildWindowClass* current = ChildWindowClassOf(ChildKind::PurchaseOrders);
            if (target && current && current->startNew)
                current->startNew(target);
        });
    });
}

bool TMainForm::ShowMaintView(int page) {
    if (page < int(MaintPage::Company) || page > int(MaintPage::DefaultTemplates)) {
        LogError(QString("Maintenance view page %1 does not exist.").arg(page));
        return false;
    }
    return OpenChild(ChildKind::MaintenanceView, [page](QWidget* window) {
        const ChildWindowClass* windowClass = ChildWindowClassOf(ChildKind::MaintenanceView);
        if (windowClass && windowClass->showPage &&
            (!windowClass->currentPage || windowClass->currentPage(window) != page))
            windowClass->showPage(window, page);
    });
}

bool TMainForm::OnlyMainOpen() {
    // The windows in the way, by their captions, so the clerk knows which to close.
    QStringList open;
    const auto caption = [](const QWidget* w) {
        const QString title = w->windowTitle().trimmed();
        return title.isEmpty() ? QStringLiteral("(untitled window)") : QStringLiteral("\"%1\"").arg(title);
    };
    for (QMdiSubWindow* frame : mdi_->subWindowList())
        if (frame->widget())
            open << caption(frame->widget());
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top == this || top == splash_.get() || !top->isVisible() || !top->isWindow())
            continue;
        const Qt::WindowType type = top->windowType();
        if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen || type == Qt::Desktop)
            continue;
        open << caption(top);
    }
    if (open.isEmpty())
        return true;
    plat::ui().showMessage("Only the main menu may be open when selecting this option. Please close all pop-up "
                           "windows, exit the registration, Inquiry and inventory screens, then select this option "
                           "again.\nStill open: " + open.join(QStringLiteral(", ")) + ".",
                           plat::MsgIcon::Information);
    return false;
}

