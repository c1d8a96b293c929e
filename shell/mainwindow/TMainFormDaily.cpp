#include "shell/mainwindow/TMainForm.h"

#include "platform/OffThread.h"
#include "platform/UiServices.h"
#include "shell/mainwindow/TAboutBox.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <utility>

// ---- daily processing -----------------------------------------------------------------------

void TMainForm::BuildDailyTimer() {
    DailyRunTimer::Window window;
    window.logError = [this](const QString& text) { LogError(text); };
    window.closeAll = [this] { return CloseAllForDaily(); };
    window.showRunDate = [this](const QDate& date) { statusPanels_[3]->setText(date.toString("MM/dd/yyyy")); };
    window.refreshCompanies = [this] { FillCompanyCombo(); };
    window.disableAfterFailure = [this] { DisableAfterFailedDaily(); };
    daily_ = new DailyRunTimer(std::move(window), this);
    MainTimer = daily_->Timer();
}

void TMainForm::CloseOwnedWindows(QWidget* owner) {
    const QObjectList children = owner->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* window = qobject_cast<QWidget*>(*it);
        if (!window || !window->isWindow() || window == splash_.get())
            continue;
        QPointer<QWidget> alive(window);
        CloseOwnedWindows(window);
        if (alive)
            window->close();
        // Pump: the night closes the windows before its run; what a closed
        // window still has to do (its close posted, its deletion) runs
        // before the next goes.
        plat::pumpEventsHoldingInput();
    }
}

bool TMainForm::CloseAllForDaily() {
    CloseOwnedWindows(this);
    const auto stillOpen = [this] {
        QStringList open;
        for (QMdiSubWindow* frame : mdi_->subWindowList())
            if (QWidget* window = frame->widget())
                open << window->windowTitle();
        return open;
    };
    // In the Close All order, entry forms first; a window that refused
    // because another was still open (the list behind its entry form) is
    // asked again once that one is gone.
    for (int round = 0; round < 3 && !stillOpen().isEmpty(); ++round) {
        CloseAllItemClick();
        mdi_->closeAllSubWindows();
        // Windows that close late (deferred deletes) finish their own close
        // handling before the tables go.
        for (int pass = 0; pass < 100 && !stillOpen().isEmpty(); ++pass) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // Pump: as above, until the windows that close late are gone.
            plat::pumpEventsHoldingInput();
        }
    }
    std::uint8_t openKinds = 0;
    for (std::size_t kind = 0; kind < childWindows_.size(); ++kind)
        if (childWindows_[kind])
            openKinds |= std::uint8_t(1u << kind);
    children_.SetOpenChildForms(openKinds);
    repaint();
    const QStringList refused = stillOpen();
    if (!refused.isEmpty()) {
        LogError(QStringLiteral("Daily processing is due; it starts once these windows can close: %1")
                     .arg(refused.join(QStringLiteral(", "))));
        return false;
    }
    return true;
}

void TMainForm::DisableAfterFailedDaily() {
    plat::ui().showMessage("Failure in overnight processing - functionality disabled", plat::MsgIcon::Error);
    SetFunctionsEnabled(false);
    LogonItem->setEnabled(false);
}

