#include "shell/mainwindow/DailyRunTimer.h"

#include "core/MainWindowServices.h"
#include "core/config/TGlobal.h"
#include "core/data/TCompany.h"
#include "core/data/TRegDataModule.h"
#include "host/exchange/TCacheValues.h"
#include "platform/Clock.h"
#include "shell/daily/TDailySchedule.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <utility>

namespace {

DailyRunTimer::Runner& runner() {
    static DailyRunTimer::Runner run;
    return run;
}

} // namespace

DailyRunTimer::DailyRunTimer(Window window, QObject* parent) : QObject(parent), window_(std::move(window)) {
    timer_ = new QTimer(this);
    timer_->setInterval(60000);
    connect(timer_, &QTimer::timeout, this, &DailyRunTimer::Tick);
}

void DailyRunTimer::SetRunner(Runner run) { runner() = std::move(run); }

void DailyRunTimer::Reset() {
    failed_ = false;
    forced_ = false;
}

bool DailyRunTimer::DialogWaiting() {
    // The run would close the dialog's window and tables under the code
    // waiting for the clerk's answer: it starts at the first tick after.
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal)
        modal = QApplication::activePopupWidget();
    if (!modal) {
        waitLogged_ = false;
        return false;
    }
    // A box is named by its text (its caption is the program's name).
    QString what = modal->windowTitle();
    if (auto* box = qobject_cast<QMessageBox*>(modal))
        what = box->text().section(QLatin1Char('\n'), 0, 0);
    if (!waitLogged_)
        window_.logError(QStringLiteral("Daily processing is due; it starts once \"%1\" is answered.").arg(what));
    waitLogged_ = true;
    return true;
}

void DailyRunTimer::Fail() {
    failed_ = true;
    window_.disableAfterFailure();
}

void DailyRunTimer::Tick() {
    if (failed_)
        return;
    const QDateTime next = Settings->NextDailyProcessingTime();
    if (!TDailySchedule::Due(plat::clock().now(), next, forced_) || DialogWaiting())
        return;
    window_.showRunDate(plat::clock().today());
    if (!runner()) {
        // Without a daily run there is nothing to do but say so, once.
        if (!unavailableLogged_)
            window_.logError("Daily processing is due but not available in this installation.");
        unavailableLogged_ = true;
        return;
    }
    timer_->stop();
    inProgress_ = true;
    struct InProgressEnds {
        bool& flag;
        ~InProgressEnds() { flag = false; }
    } inProgressEnds{inProgress_};
    if (!window_.closeAll()) {
        // Tried again at the next tick.
        timer_->start();
        return;
    }
    const QDateTime runDate = plat::clock().now();
    QString thrown;
    const Result result = RunWithTablesClosed(thrown);
    if (!thrown.isEmpty()) {
        window_.logError(QStringLiteral("MD: Daily processing stopped: ") + thrown);
        window_.refreshCompanies();
        Fail();
        return;
    }
    if (result == Result::Failed) {
        Fail();
        return;
    }
    if (result == Result::Succeeded) {
        if (forced_) {
            forced_ = false;
        } else {
            Settings->SetNextDailyProcessingTime(TDailySchedule::NextAfterRun(runDate, next));
            Settings->SetLastDateProcessed(QDateTime(runDate.date(), QTime(0, 0)));
        }
    }
    timer_->start();
    window_.refreshCompanies();
}

DailyRunTimer::Result DailyRunTimer::RunWithTablesClosed(QString& thrown) {
    RegDataModule->CloseLookupTables();
    RegDataModule->RegTbl.close();
    if (Inventory().closeTables)
        Inventory().closeTables();
    unattended_ = true;
    InDailyProcessing = true;
    const int companyId = ActiveCompany->CompanyId;
    Result result = Result::Failed;
    try {
        result = runner()(forced_);
    } catch (const std::exception& e) {
        thrown = QString::fromUtf8(e.what());
    } catch (...) {
        thrown = QStringLiteral("unknown error");
    }
    unattended_ = false;
    InDailyProcessing = false;
    // The tables come back whatever the run did.
    try {
        if (companyId > 0)
            ActiveCompany->Load(companyId);
        RegDataModule->OpenLookupTables();
        if (companyId > 0 && Inventory().openTables)
            Inventory().openTables();
    } catch (const std::exception& e) {
        window_.logError(QStringLiteral("Tables could not be reopened after daily processing: ") +
                         QString::fromUtf8(e.what()));
    }
    return result;
}
