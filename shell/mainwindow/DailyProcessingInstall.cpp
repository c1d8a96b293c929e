/*
 * Plugs the overnight form into DailyRunTimer, whose tick calls the runner set here once windows
 * and tables are closed.
 */
#include "shell/mainwindow/DailyProcessingInstall.h"

#include "shell/daily/ReferenceUpdates.h"
#include "shell/daily/TBundleForm.h"
#include "shell/daily/TOvernightForm.h"
#include "shell/mainwindow/TMainForm.h"

#include <QApplication>

void InstallDailyProcessing() {
    RegisterBundleCommand();
    ReferenceUpdates::Install();
    DailyRunTimer::SetRunner([](bool forced) {
        // Looked up afresh at each run; stays null when no TMainForm exists.
        QWidget* owner = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TMainForm*>(w))
                owner = w;
        // Any result but 1 bars further runs until DailyRunTimer::Reset.
        return TOvernightForm::Run(forced, owner) == 1 ? DailyRunTimer::Result::Succeeded
                                                       : DailyRunTimer::Result::Failed;
    });
}
