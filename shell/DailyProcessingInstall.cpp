#include "shell/DailyProcessingInstall.h"

#include "shell/ReferenceUpdates.h"
#include "shell/TBundleForm.h"
#include "shell/TMainForm.h"
#include "shell/TOvernightForm.h"

#include <QApplication>

void InstallDailyProcessing() {
    RegisterBundleCommand();
    ReferenceUpdates::Install();
    TMainForm::SetDailyRunner([](bool forced) {
        QWidget* owner = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TMainForm*>(w))
                owner = w;
        return TOvernightForm::Run(forced, owner) == 1 ? TMainForm::DailyResult::Succeeded
                                                       : TMainForm::DailyResult::Failed;
    });
}
