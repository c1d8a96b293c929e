#include "app/PlovanApplication.h"
#include "core/data/TransactionPumpGuard.h"
#include "host/standin/StandInInstall.h"
#include "host/workflow/recovery/TRcvrForm.h"
#include "platform/SingleInstance.h"
#include "printing/dmv/TCfgSetup.h"
#include "shell/daily/ReferenceUpdates.h"
#include "shell/mainwindow/DailyProcessingInstall.h"
#include "shell/mainwindow/TMainForm.h"
#include "shell/mainwindow/WidgetUi.h"

#include <memory>

namespace {

// The program's main block: one instance per machine; a second start ends at
// once, without a window or a message.
int ProgramMain(int argc, char** argv) {
    plat::SingleInstance guard(QStringLiteral("MD1_SingleInstance"));
    if (!guard.tryAcquire())
        return 0;

    PlovanApplication app(argc, argv);
#ifndef NDEBUG
    // A debug build stops where the window thread's events would run inside
    // an open transaction.
    InstallTransactionPumpGuard();
#endif
    QApplication::setApplicationName(QStringLiteral("plovan"));
    QApplication::setApplicationDisplayName(QString::fromLatin1(TMainForm::ProgramName));
    WidgetUi screen;
    plat::setUi(&screen);
    // The host settings may name the stand-in host: it is there to be made.
    InstallHostStandIn();

    // Targets of the main window's commands, registered before it lays out
    // its menus.
    InstallRecoveryWindows();
    InstallDailyProcessing();
    struct Targets {
        ~Targets() { UninstallRecoveryWindows(); }
    } targets;

    TMainForm::Options options;
    options.demoCompany = QCoreApplication::arguments().contains(QStringLiteral("--demo-company"));
    std::unique_ptr<TMainForm> mainForm;
    try {
        mainForm = std::make_unique<TMainForm>(options);
    } catch (const TCfgSetupFatal& e) {
        // The state-form configuration cannot be had: its own exit code.
        screen.showMessage(e.text(), plat::MsgIcon::Error, QString());
        plat::setUi(nullptr);
        return e.exitCode();
    } catch (const std::exception& e) {
        // Start-up could not build the shared objects: say why and end.
        screen.showMessage(QStringLiteral("Plovan could not start: ") + QString::fromUtf8(e.what()),
                           plat::MsgIcon::Error, QString());
        plat::setUi(nullptr);
        return 1;
    }
    if (options.demoCompany)
        ReferenceUpdates::PublishSamplesToStandIn();
    mainForm->UseScreen(screen);
    app.setErrorLogger([&mainForm](const QString& text) { mainForm->LogError(text); });
    mainForm->showMaximized();
    const int rc = app.exec();
    mainForm.reset();
    plat::setUi(nullptr);
    return rc;
}

} // namespace

int main(int argc, char** argv) { return ProgramMain(argc, argv); }
