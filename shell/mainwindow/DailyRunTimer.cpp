#include "shell/mainwindow/DailyRunTimer.h"

#include "core/MainWindowServices.h"
#include "core/config/TGlobal.h"
#include "core/data/TCompany.h"
#include "core/data/TRegDataModule.h"
#include "core/shown/ShownDeal.h"
#include "host/exchange/TCacheValues.h"
#include "platform/Clock.h"
#include "platform/OffThread.h"
#include "shell/daily/TDailySchedule.h"

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

// The longest wait between two looks at the schedule; and the shortest, so
// that a clock standing still just before the moment is not asked without
// pause.
constexpr qint64 kLookEveryMs = 60000;
constexpr qint64 kShortestWaitMs = 250;
// Windows that did not close yet are asked again after a second, then after
// twice as long each time, up to the minute.
constexpr qint64 kFirstAskAgainMs = 1000;

DailyRunTimer::Runner& runner() {
    static DailyRunTimer::Runner run;
    return run;
}

} // namespace

DailyRunTimer::DailyRunTimer(Window window, QObject* parent) : QObject(parent), window_(std::move(window)) {
    timer_ = new QTimer(this);
    timer_->setTimerType(Qt::PreciseTimer);
    timer_->setInterval(int(kLookEveryMs));
    connect(timer_, &QTimer::timeout, this, &DailyRunTimer::Tick);
}

void DailyRunTimer::Watch() {
    // One millisecond past the moment: the run is due once now is later. A
    // run due already (held back, or not available) is looked at again in a
    // minute.
    const qint64 untilDue = plat::clock().now().msecsTo(Settings->NextDailyProcessingTime()) + 1;
    timer_->start(int(untilDue <= 0 ? kLookEveryMs : std::clamp(untilDue, kShortestWaitMs, kLookEveryMs)));
}

void DailyRunTimer::CheckSoon() {
    if (timer_->isActive())
        timer_->start(0);
}

bool DailyRunTimer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == heldBy_ && event->type() == QEvent::Hide) {
        heldBy_->removeEventFilter(this);
        heldBy_ = nullptr;
        CheckSoon();
    }
    return QObject::eventFilter(watched, event);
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
    if (heldBy_ != modal) {
        if (heldBy_)
            heldBy_->removeEventFilter(this);
        heldBy_ = modal;
        modal->installEventFilter(this);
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
    if (failed_) {
        timer_->stop();
        return;
    }
    const QDateTime next = Settings->NextDailyProcessingTime();
    if (!TDailySchedule::Due(plat::clock().now(), next, forced_)) {
        if (timer_->isActive())
            Watch();
        return;
    }
    if (DialogWaiting() || plat::offThreadWorkRunning()) {
        // Due: it comes once the dialog closes, or at the next look.
        Watch();
        return;
    }
    window_.showRunDate(plat::clock().today());
    if (!runner()) {
        // Without a daily run there is nothing to do but say so, once.
        if (!unavailableLogged_)
            window_.logError("Daily processing is due but not available in this installation.");
        unavailableLogged_ = true;
        if (timer_->isActive())
            Watch();
        return;
    }
    timer_->stop();
    inProgress_ = true;
    struct InProgressEnds {
        bool& flag;
        ~InProgressEnds() { flag = false; }
    } inProgressEnds{inProgress_};
    if (!window_.closeAll()) {
        // Often a window only closes once the code that showed the held-back
        // dialog has returned to the event loop that deletes it.
        timer_->start(int(std::min(kLookEveryMs, kFirstAskAgainMs << std::min(refusals_++, 6))));
        return;
    }
    refusals_ = 0;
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
    Watch();
    window_.refreshCompanies();
}

DailyRunTimer::Result DailyRunTimer::RunWithTablesClosed(QString& thrown) {
    RegDataModule->CloseLookupTables();
    ShownDeal::Table(*RegDataModule).close();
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
