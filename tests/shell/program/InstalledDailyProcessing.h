#pragma once

#include "core/CommandTargets.h"
#include "core/MainWindowServices.h"
#include "shell/daily/TDailySteps.h"
#include "shell/mainwindow/DailyProcessingInstall.h"
#include "shell/mainwindow/DailyRunTimer.h"

// The program's nightly run installed as main() installs it, for the life of
// one test: the runner, the updaters, the welcome hooks and Reports > Bundle
// go again when it ends, so the next test starts without them.
class InstalledDailyProcessing {
public:
    InstalledDailyProcessing() { InstallDailyProcessing(); }
    ~InstalledDailyProcessing() {
        DailyRunTimer::SetRunner(nullptr);
        RegisteredDailyUpdaters() = DailyUpdaters();
        Welcome() = WelcomeHooks();
        RegisterCommandTarget(QLatin1String(command_target::BundleReports), CommandTarget{});
    }
    InstalledDailyProcessing(const InstalledDailyProcessing&) = delete;
    InstalledDailyProcessing& operator=(const InstalledDailyProcessing&) = delete;
};
