#include "shell/TMainForm.h"

#include "core/TQELApplication.h"
#include "core/TStringLibrary.h"
#include "platform/Clock.h"

#include <QLabel>
#include <QMdiArea>
#include <QStatusBar>

TMainForm* MainForm = nullptr;

namespace {
constexpr int StatusPanelWidths[] = {55, 50, 370, 75};
}

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent) {
    MainForm = this;
    BuildWindow();
    FormCreate();
}

TMainForm::~TMainForm() {
    if (MainForm == this)
        MainForm = nullptr;
}

void TMainForm::BuildWindow() {
    setWindowTitle(QStringLiteral("QEL Maryland WOX"));
    setMinimumSize(800, 600);
    mdi_ = new QMdiArea(this);
    setCentralWidget(mdi_);
    for (const int width : StatusPanelWidths) {
        auto* panel = new QLabel(this);
        panel->setMinimumWidth(width);
        statusBar()->addWidget(panel, width == 370 ? 1 : 0);
        statusPanels_ << panel;
    }
    statusPanels_[3]->setText(plat::clock().today().toString("MM/dd/yyyy"));
}

void TMainForm::FormCreate() {
    if (!AppPaths)
        AppPaths = new TQELApplication();
    StringLib = LoadStringLibrary(AppPaths->AppDir, QStringLiteral("WOXSR.DLL"));
    ErrorLogFile.LogFileName = QStringLiteral("Error.log");
    ErrorLogFile.SetLogFileRoot(AppPaths->LogsDir);
    RestoreLogFile.LogFileName = QStringLiteral("Restore.log");
    RestoreLogFile.SetLogFileRoot(AppPaths->LogsDir);
}

void TMainForm::LogError(const QString& text) {
    QString line = text;
    line.replace('\r', ' ');
    ErrorLogFile.WriteEntry(line, TLogLevel::Error);
}
