#include "shell/TRestoBacForm.h"

#include "core/config/TQELApplication.h"
#include "core/data/TCompany.h"
#include "platform/UiServices.h"
#include "shell/BackupListing.h"
#include "shell/CompanyRestore.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <cmath>

TRestoBacForm::TRestoBacForm(QWidget* owner, std::function<void(const QString&)> errorLog)
    : QDialog(owner), errorLog_(std::move(errorLog)) {
    setObjectName(QStringLiteral("RestoBacForm"));
    setWindowTitle(QStringLiteral("Backup Progress Status"));
    setMinimumWidth(460);
    auto* layout = new QVBoxLayout(this);
    CompanyNamePanel = new QLabel(this);
    CompanyNamePanel->setObjectName(QStringLiteral("CompanyNamePanel"));
    CompanyNamePanel->setAlignment(Qt::AlignCenter);
    CompanyNamePanel->setStyleSheet(QStringLiteral("font-weight: bold; color: maroon; font-size: 19px;"));
    layout->addWidget(CompanyNamePanel);
    auto* panels = new QGridLayout;
    const auto panel = [&](const char* name, const char* caption, int row) {
        panels->addWidget(new QLabel(QString::fromUtf8(caption), this), row, 0);
        auto* label = new QLabel(this);
        label->setObjectName(QString::fromUtf8(name));
        label->setFrameShape(QFrame::StyledPanel);
        label->setMinimumWidth(320);
        panels->addWidget(label, row, 1);
        return label;
    };
    NamePanel = panel("NamePanel", "File:", 0);
    InfoPanel = panel("InfoPanel", "Size:", 1);
    NumberPanel = panel("NumberPanel", "Files:", 2);
    layout->addLayout(panels);
    Meter = new QProgressBar(this);
    Meter->setObjectName(QStringLiteral("Meter"));
    TotalMeter = new QProgressBar(this);
    TotalMeter->setObjectName(QStringLiteral("TotalMeter"));
    for (QProgressBar* bar : {Meter, TotalMeter}) {
        bar->setRange(0, 100);
        layout->addWidget(bar);
    }
}

void TRestoBacForm::ResetMeters() {
    Meter->setValue(0);
    TotalMeter->setValue(0);
}

CompanyArchive::Events TRestoBacForm::progressEvents() {
    CompanyArchive::Events events;
    events.fileStarted = [this](const QString& file, qint64 size, int done, int count) {
        FileCount = count;
        FilesDone = done;
        BytesDone += size;
        NamePanel->setText(QFileInfo(file).fileName());
        InfoPanel->setText(QString::number(size) + QStringLiteral(" bytes"));
        NumberPanel->setText(QStringLiteral("%1 of %2 files").arg(FilesDone).arg(FileCount));
        Meter->setValue(100);
        TotalMeter->setValue(FileCount > 0 ? int(std::lround(FilesDone * 100.0 / FileCount)) : 0);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    events.skipping = [this](const QString& file, int reason) {
        if (errorLog_ && BackupListing::SkipIsLogged(file))
            errorLog_(BackupListing::SkipLogLine(file, reason));
    };
    return events;
}

void TRestoBacForm::begin() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    CompanyNamePanel->setText(ActiveCompany ? ActiveCompany->Name1 : QString());
    FileCount = FilesDone = 0;
    BytesDone = 0;
    LastError.clear();
    ResetMeters();
    show();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool TRestoBacForm::finish(const CompanyArchive::Result& result, const QString& successText,
                           const QString& failureText, const QString& zipFileName) {
    QApplication::restoreOverrideCursor();
    LastError = result.error;
    if (ShowMessages) {
        if (result.ok())
            plat::ui().showMessage(successText.arg(QDir::toNativeSeparators(zipFileName)), plat::MsgIcon::Information);
        else
            plat::ui().showMessage(failureText.arg(result.status) + QStringLiteral("\n\n") + result.error,
                                   plat::MsgIcon::Warning);
    }
    hide();
    return result.ok();
}

bool TRestoBacForm::Backup(const QString& zipFileName) {
    begin();
    CompanyArchive::Result result;
    if (!ActiveCompany || ActiveCompany->Folder.isEmpty() || !AppPaths) {
        result.status = CompanyArchive::AccessFailed;
        result.error = QStringLiteral("No company is loaded; log on to a company first.");
    } else {
        result = CompanyArchive::Write(AppPaths->DataDir, ActiveCompany->Folder, zipFileName, progressEvents());
    }
    return finish(result, QStringLiteral("Backup Completed Successfully to %1"),
                  QStringLiteral("Backup Failed (Status = %1)"), zipFileName);
}

bool TRestoBacForm::Restore(const QString& zipFileName) {
    begin();
    CompanyArchive::Result result;
    if (!AppPaths) {
        result.status = CompanyArchive::AccessFailed;
        result.error = QStringLiteral("The program's folders are not set up.");
    } else {
        result = CompanyRestore::Restore(zipFileName, AppPaths->DataDir, progressEvents());
    }
    return finish(result, QStringLiteral("Restore Completed Successfully from %1"),
                  QStringLiteral("Restore Failed (Status = %1)"), zipFileName);
}
