/*
 * Runs backup and restore jobs on another thread while a small window shows their progress. A job
 * passes through begin(), which sets the busy flag, the wait cursor and blank panels, then the
 * off-thread work, then finish(), which clears flag and cursor, reports and hides. BackupAll()
 * does these closing steps itself because it gathers several results. The job speaks through the
 * callbacks of progressEvents(), which hand over to the window thread before a widget is touched.
 */
#include "shell/admin/backup/TRestoBacForm.h"

#include "core/config/TQELApplication.h"
#include "core/data/TCompany.h"
#include "platform/OffThread.h"
#include "platform/UiServices.h"
#include "shell/admin/backup/BackupListing.h"
#include "shell/admin/backup/CompanyRestore.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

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
    // Builds one row of caption and value. The caption goes back through the reference, which sets
    // the member pointer, so captionPanels() may run only once all three rows exist.
    const auto panel = [&](const char* name, QLabel*& caption, int row) {
        caption = new QLabel(this);
        panels->addWidget(caption, row, 0);
        auto* label = new QLabel(this);
        label->setObjectName(QString::fromUtf8(name));
        label->setFrameShape(QFrame::StyledPanel);
        label->setMinimumWidth(320);
        panels->addWidget(label, row, 1);
        return label;
    };
    NamePanel = panel("NamePanel", nameCaption_, 0);
    InfoPanel = panel("InfoPanel", infoCaption_, 1);
    NumberPanel = panel("NumberPanel", numberCaption_, 2);
    captionPanels(false);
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

void TRestoBacForm::captionPanels(bool step) {
    nameCaption_->setText(step ? QStringLiteral("Step:") : QStringLiteral("File:"));
    infoCaption_->setText(step ? QStringLiteral("Now:") : QStringLiteral("Size:"));
    numberCaption_->setText(step ? QStringLiteral("Done:") : QStringLiteral("Files:"));
}

void TRestoBacForm::showFile(const QString& file, qint64 size, int done, int count) {
    captionPanels(false);
    FileCount = count;
    FilesDone = done;
    // `done` and `count` arrive as running totals and are stored as they come, but `size` is one
    // file's and is added up: files of 300 and 200 bytes give 500. A file counts when it starts,
    // not when it ends.
    BytesDone += size;
    NamePanel->setText(QFileInfo(file).fileName());
    InfoPanel->setText(QString::number(size) + QStringLiteral(" bytes"));
    NumberPanel->setText(QStringLiteral("%1 of %2 files").arg(FilesDone).arg(FileCount));
}

// The events of a job, told on whichever thread runs it, shown on the
// window's own.
CompanyArchive::Events TRestoBacForm::progressEvents() {
    // The outer lambdas run on the job's thread, the inner ones on the window's. The inner
    // captures are copies, so they stay valid even if the arguments are gone by the time the
    // window gets to them. The form is captured by pointer and has to outlive the job.
    CompanyArchive::Events events;
    events.fileStarted = [this](const QString& file, qint64 size, int done, int count) {
        plat::onWindowThread(this, [this, file, size, done, count] { showFile(file, size, done, count); });
    };
    events.companyFound = [this](const QString& name) {
        plat::onWindowThread(this, [this, name] { CompanyNamePanel->setText(name); });
    };
    events.stepStarted = [this](const QString& step) {
        plat::onWindowThread(this, [this, step] {
            // The size and count of the last file do not apply to a step, so they are blanked
            // until stepItem brings new texts; the next showFile() switches the captions back.
            captionPanels(true);
            NamePanel->setText(step);
            InfoPanel->clear();
            NumberPanel->clear();
        });
    };
    events.stepItem = [this](const QString& now, const QString& count) {
        plat::onWindowThread(this, [this, now, count] {
            InfoPanel->setText(now);
            NumberPanel->setText(count);
        });
    };
    events.progressed = [this](int partPercent, int jobPercent) {
        plat::onWindowThread(this, [this, partPercent, jobPercent] {
            Meter->setValue(partPercent);
            TotalMeter->setValue(jobPercent);
        });
    };
    events.skipping = [this](const QString& file, int reason) {
        plat::onWindowThread(this, [this, file, reason] {
            // The log is optional and calling an empty std::function throws, so it is tested
            // first; SkipIsLogged() then decides from the file whether the skip gets a line.
            if (errorLog_ && BackupListing::SkipIsLogged(file))
                errorLog_(BackupListing::SkipLogLine(file, reason));
        });
    };
    return events;
}

CompanyArchive::Result TRestoBacForm::writeArchive(const QString& companyFolder, const QString& zipFileName,
                                                   CompanyArchive::Place place) {
    // Needs AppPaths set, which both callers check beforehand. The folder is copied before the job
    // starts, so this lambda does not read the global from the other thread.
    const QString dataFolder = AppPaths->DataDir;
    const CompanyArchive::Events events = progressEvents();
    // Capturing by reference works because the call waits for the job's result, which keeps the
    // locals and parameters alive.
    return plat::runOffThread<CompanyArchive::Result>(
        [&] { return CompanyArchive::Write(dataFolder, companyFolder, zipFileName, events, place); });
}

// Esc and the window's close button come through here, and not calling the base keeps the window
// up during a job. The end of a job uses hide(), which does not pass this test.
void TRestoBacForm::reject() {
    // Closing the window does not stop a job: it ends by itself.
    if (!busy_)
        QDialog::reject();
}

// Each call needs the closing steps of finish() or of BackupAll(). Qt stacks override cursors, so
// a second begin() without a restore between would leave the wait cursor on.
void TRestoBacForm::begin() {
    busy_ = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    LastError.clear();
    // A restore can run with no company loaded; the name is then empty until companyFound puts one
    // there.
    startCompany(ActiveCompany ? ActiveCompany->Name1 : QString());
    // Painted by the wait for the job (plat::runOffThread), as each step is.
    show();
}

// The counters restart for each company, so after BackupAll() the public counts are those of the
// last company, not a sum.
void TRestoBacForm::startCompany(const QString& name) {
    CompanyNamePanel->setText(name);
    FileCount = FilesDone = 0;
    BytesDone = 0;
    captionPanels(false);
    NamePanel->clear();
    InfoPanel->clear();
    NumberPanel->clear();
    ResetMeters();
}

bool TRestoBacForm::finish(const CompanyArchive::Result& result, const QString& successText,
                           const QString& failureText, const QString& zipFileName) {
    // Flag and cursor are reset before the message box opens; otherwise it would wait for its
    // click under the wait cursor.
    busy_ = false;
    QApplication::restoreOverrideCursor();
    // Set whether or not a message is shown, so a caller that turned ShowMessages off can still
    // read the reason.
    LastError = result.error;
    if (ShowMessages) {
        if (result.ok())
            plat::ui().showMessage(successText.arg(QDir::toNativeSeparators(zipFileName)) +
                                       (result.note.isEmpty() ? QString() : QStringLiteral("\n\n") + result.note),
                                   plat::MsgIcon::Information);
        else
            plat::ui().showMessage(failureText.arg(result.status) + QStringLiteral("\n\n") + result.error,
                                   plat::MsgIcon::Warning);
    }
    hide();
    return result.ok();
}

bool TRestoBacForm::Backup(const QString& zipFileName, CompanyArchive::Place place) {
    begin();
    // A backup that cannot start also goes through finish(), so the cursor is restored and the
    // failure is reported the same way as one from the job.
    CompanyArchive::Result result;
    if (!ActiveCompany || ActiveCompany->Folder.isEmpty() || !AppPaths) {
        result.status = CompanyArchive::AccessFailed;
        result.error = QStringLiteral("No company is loaded; log on to a company first.");
    } else {
        result = writeArchive(ActiveCompany->Folder, zipFileName, place);
    }
    return finish(result, QStringLiteral("Backup Completed Successfully to %1"),
                  QStringLiteral("Backup Failed (Status = %1)"), zipFileName);
}

bool TRestoBacForm::BackupAll(const QString& zipFileName) {
    // Leaves before begin() is called here, because Backup() makes that call itself and the wait
    // cursor would be stacked twice.
    if (!ActiveCompany || ActiveCompany->Folder.isEmpty() || !AppPaths)
        return Backup(zipFileName); // tells the clerk to log on first
    QStringList names;
    QList<int> ids;
    ActiveCompany->ListCompanies(names, ids);
    QList<CompanyArchive::Planned> companies;
    // Pairs the two lists by index and stops at the shorter: three names with two ids give two
    // companies. The archive path is left empty here; the loop below takes it from the plan that
    // EveryCompany() returns.
    for (int i = 0; i < names.size() && i < ids.size(); ++i)
        companies.append({ids[i], names[i], TCompany::FolderOf(ids[i]), QString()});
    const QList<CompanyArchive::Planned> plan =
        CompanyArchive::EveryCompany(zipFileName, ActiveCompany->CompanyId, companies);
    begin();
    QStringList written, failed;
    for (const CompanyArchive::Planned& company : plan) {
        startCompany(company.name);
        // The place is decided by id: the active company's archive goes to the folder the clerk
        // chose, the others to their own Backup folders. ActiveCompany is read again in each
        // round, so it has to stay loaded until the loop ends.
        const CompanyArchive::Result result =
            writeArchive(company.folder, company.archive,
                         company.companyId == ActiveCompany->CompanyId ? CompanyArchive::Place::ChosenFolder
                                                                       : CompanyArchive::Place::CompanyBackupFolder);
        if (result.ok()) {
            written << QStringLiteral("Backup Completed Successfully to %1")
                           .arg(QDir::toNativeSeparators(company.archive));
        } else {
            failed << QStringLiteral("%1: Backup Failed (Status = %2)\n%3")
                          .arg(company.name.trimmed())
                          .arg(result.status)
                          .arg(result.error);
            // Logged even with ShowMessages off; the loop then goes on to the next company.
            if (errorLog_)
                errorLog_(QStringLiteral("Backup of %1 to %2 failed: %3")
                              .arg(company.name.trimmed(), company.archive, result.error));
        }
    }
    // The closing steps of finish(), done once after the loop so that the window and the wait
    // cursor stay up between companies.
    busy_ = false;
    QApplication::restoreOverrideCursor();
    LastError = failed.join(QStringLiteral("\n"));
    if (ShowMessages) {
        // The failures first, then the archives written, then what to do.
        QStringList told;
        if (!failed.isEmpty())
            told << failed.join(QStringLiteral("\n\n"));
        if (!written.isEmpty())
            told << written.join(QStringLiteral("\n"));
        if (!failed.isEmpty())
            told << QStringLiteral("The companies that failed have no new archive; "
                                   "mend what the message names and back them up again.");
        plat::ui().showMessage(told.join(QStringLiteral("\n\n")),
                               failed.isEmpty() ? plat::MsgIcon::Information : plat::MsgIcon::Warning);
    }
    hide();
    return failed.isEmpty();
}

bool TRestoBacForm::Restore(const QString& zipFileName) {
    begin();
    CompanyArchive::Result result;
    // Only the folders are required, unlike in Backup(): the archive tells which company it
    // belongs to, so ActiveCompany may be null.
    if (!AppPaths) {
        result.status = CompanyArchive::AccessFailed;
        result.error = QStringLiteral("The program's folders are not set up.");
    } else {
        // Off the window thread: the windows keep painting and this one says
        // what is being restored. The caller has closed every window and
        // table of the company, and the wait takes no keys or clicks, so
        // nothing else touches the company meanwhile.
        const QString dataFolder = AppPaths->DataDir;
        const CompanyArchive::Events events = progressEvents();
        result = plat::runOffThread<CompanyArchive::Result>(
            [&] { return CompanyRestore::Restore(zipFileName, dataFolder, events); });
    }
    return finish(result, QStringLiteral("Restore Completed Successfully from %1"),
                  QStringLiteral("Restore Failed (Status = %1)"), zipFileName);
}
