/*
 * Runs the backup, restore and listing commands: registration hands three functions to the command
 * table and keeps the error log, the restore log and the company callback in file-level variables
 * that they read. Backup and restore take the same path: remember the current directory, ask for
 * the archive, close the shared tables, let a TRestoBacForm do the work, then reopen the tables
 * and put the directory back. A successful restore also revises the tables before they reopen and
 * calls the company callback last.
 */
#include "shell/admin/backup/BackupCommands.h"

#include "core/CommandTargets.h"
#include "core/config/TLogFile.h"
#include "core/config/TQELApplication.h"
#include "core/data/TCompany.h"
#include "core/data/TableUpkeep.h"
#include "host/exchange/HostSettings.h"
#include "platform/UiServices.h"
#include "shell/admin/SharedTables.h"
#include "shell/admin/backup/BackupListing.h"
#include "shell/admin/backup/TDateSelDlg.h"
#include "shell/admin/backup/TRestoBacForm.h"
#include "shell/admin/backup/TZipLogForm.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QTreeView>
#include <QFileInfo>

namespace {

// These three are set by RegisterBackupCommands and emptied by UnregisterBackupCommands, and each
// is tested before use. The restore log is borrowed, so its owner must keep it alive until the
// commands are unregistered.
std::function<void(const QString&)> gBackupLogError;
TLogFile* gRestoreLog = nullptr;
std::function<void()> gCompaniesChanged;

QString companyBackupFolder() {
    return ActiveCompany ? AddBackslash(ActiveCompany->Folder) + QStringLiteral("Backup") : QString();
}

// The archive the clerk names in a file dialog (empty: cancelled). With
// `allCompanies` and more than one company, the dialog offers the choice of
// backing up every company; the clerk's choice is put there.
QString askArchiveFile(QWidget* owner, const char* title, bool save, bool* allCompanies = nullptr) {
    const QString folder = companyBackupFolder();
    // Made ahead of the dialog, so that it can open there before the company has its first backup.
    QDir().mkpath(folder);
    QFileDialog dialog(owner, QString::fromLatin1(title), folder, QStringLiteral("Backup archive (*.ZIP)"));
    // The code below reaches into the dialog's tree view and grid layout, which exist only in Qt's
    // own dialog, not in the platform's.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setDefaultSuffix(QStringLiteral("zip"));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The archives' names, sizes and dates shown whole.
    dialog.resize(900, 520);
    if (auto* files = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        files->header()->setStretchLastSection(false);
        files->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
        files->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    }
    // Stays null unless the box is really added, and then *allCompanies keeps the false set below.
    // The dialog owns the box, so its state must be read before this function returns.
    QCheckBox* every = nullptr;
    if (allCompanies) {
        *allCompanies = false;
        auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
        if (grid && ActiveCompany && ActiveCompany->Count() > 1) {
            every = new QCheckBox(QString::fromLatin1(BackupAllCompaniesCaption), &dialog);
            every->setObjectName(QStringLiteral("AllCompaniesCheck"));
            every->setToolTip(QStringLiteral("This company's archive goes where you name it; every other "
                                             "company's goes into its own Backup folder under the same name."));
            // Grid rows count from zero, so rowCount() is the first free row; the box spans the
            // full width there.
            grid->addWidget(every, grid->rowCount(), 0, 1, grid->columnCount());
        }
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    if (every)
        *allCompanies = every->isChecked();
    return dialog.selectedFiles().first();
}

void logBackupError(const QString& text) {
    if (gBackupLogError)
        gBackupLogError(text);
}

// Ends backup and restore alike, whether or not they succeeded. A failure to open is logged and
// shown rather than thrown, so the directory is put back in either case.
void reopenTablesAfterArchive(const QString& currentDir) {
    try {
        OpenSharedTables();
    } catch (const std::exception& e) {
        logBackupError(QString::fromUtf8(e.what()));
        plat::ui().showMessage(QStringLiteral("The company's tables could not be opened again: %1\nRestart the "
                                              "program before you go on.")
                                   .arg(QString::fromUtf8(e.what())),
                               plat::MsgIcon::Error);
    }
    QDir::setCurrent(currentDir);
}

// Every table of the data root visited and brought to the current
// structures, then the active company loaded again.
void reviseTablesAfterRestore() {
    // Noted before the upkeep run, so that the same company can be loaded afterwards; 0 stands for
    // no company and skips the load.
    const int companyId = ActiveCompany ? ActiveCompany->CompanyId : 0;
    try {
        TableUpkeepRun run;
        run.force = true;
        run.rootSetUpBefore = true;
        run.seedFolder = AppPaths->AppDir + QStringLiteral("TBLS/");
        if (HostLinkIsStandIn())
            run.moreDatabaseFolders << AddBackslash(HostStandInFolder());
        // Upkeep comes before Load, so the company is read from tables already in the current
        // structure. An exception from either is caught below, and the caller still goes on to
        // reopen the tables.
        RunTableUpkeep(run);
        if (ActiveCompany && companyId > 0)
            ActiveCompany->Load(companyId);
    } catch (const std::exception& e) {
        logBackupError(QString::fromUtf8(e.what()));
        plat::ui().showMessage(QStringLiteral("The tables could not be brought up to date after the restore: %1\n"
                                              "Run Tools > Rebuild All, or restart the program.")
                                   .arg(QString::fromUtf8(e.what())),
                               plat::MsgIcon::Error);
    }
}

void runBackupCommand(QWidget* mainWindow) {
    const QString currentDir = QDir::currentPath();
    bool allCompanies = false;
    const QString archive = askArchiveFile(mainWindow, BackupSaveDialogTitle, true, &allCompanies);
    if (archive.isEmpty())
        return;
    // Closed only once an archive is named: a cancelled dialog returns above with the tables still
    // open.
    CloseSharedTables();
    {
        // The inner block destroys the form before the tables are opened again.
        TRestoBacForm form(mainWindow, logBackupError);
        if (allCompanies)
            form.BackupAll(archive);
        else
            form.Backup(archive);
    }
    reopenTablesAfterArchive(currentDir);
}

void runRestoreCommand(QWidget* mainWindow) {
    const QString currentDir = QDir::currentPath();
    const QString archive = askArchiveFile(mainWindow, RestoreOpenDialogTitle, false);
    if (archive.isEmpty())
        return;
    CloseSharedTables();
    bool restored = false;
    // Copied out of the form, which no longer exists when the restore log is written.
    QString why;
    {
        TRestoBacForm form(mainWindow, logBackupError);
        form.setWindowTitle(QStringLiteral("Restore Progress Status"));
        restored = form.Restore(archive);
        why = form.LastError;
    }
    if (gRestoreLog) {
        // The archive's name is logged for either outcome; a failed restore adds its reason as a
        // second entry at error level.
        gRestoreLog->WriteEntry(QFileInfo(archive).fileName(), TLogLevel::I);
        if (!restored)
            gRestoreLog->WriteEntry(why, TLogLevel::Error);
    }
    // A restore that failed changed nothing (CompanyRestore is all or
    // nothing): the tables stay as they are.
    if (restored)
        reviseTablesAfterRestore();
    reopenTablesAfterArchive(currentDir);
    // Called after the reopening step, so a callback that reads the shared tables does not meet
    // them closed by this command.
    if (restored && gCompaniesChanged)
        gCompaniesChanged();
}

// The selection runs first, and the listing is shown only for a chosen name. Both use the same
// folder, because ArchiveFile looks the shown name up there. Accepting without a selected name
// counts as cancelling.
void runBackupListing(QWidget* mainWindow) {
    const QString folder = companyBackupFolder();
    TZipLogForm listing(mainWindow);
    TDateSelDlg dates(mainWindow, folder);
    dates.setWindowTitle(QStringLiteral("Backup Report Selection"));
    if (dates.exec() != QDialog::Accepted || dates.SelectedName().isEmpty())
        return;
    listing.SetArchive(BackupListing::ArchiveFile(folder, dates.SelectedName()));
    listing.exec();
}

} // namespace

// Stores the address of restoreLog, not a copy, and takes over both functions. The variables are
// filled before the targets are registered, so a command finds them ready from its first run.
void RegisterBackupCommands(std::function<void(const QString&)> logError, TLogFile& restoreLog,
                            std::function<void()> companiesChanged) {
    gBackupLogError = std::move(logError);
    gRestoreLog = &restoreLog;
    gCompaniesChanged = std::move(companiesChanged);
    CommandTarget backup;
    backup.run = runBackupCommand;
    RegisterCommandTarget(QLatin1String(command_target::Backup), backup);
    CommandTarget restore;
    restore.run = runRestoreCommand;
    RegisterCommandTarget(QLatin1String(command_target::Restore), restore);
    CommandTarget listing;
    listing.run = runBackupListing;
    RegisterCommandTarget(QLatin1String(command_target::BackupLog), listing);
}

// The targets are replaced by empty ones before the variables are cleared, and clearing also
// releases whatever the two stored functions had captured.
void UnregisterBackupCommands() {
    RegisterCommandTarget(QLatin1String(command_target::Backup), {});
    RegisterCommandTarget(QLatin1String(command_target::Restore), {});
    RegisterCommandTarget(QLatin1String(command_target::BackupLog), {});
    gBackupLogError = nullptr;
    gRestoreLog = nullptr;
    gCompaniesChanged = nullptr;
}
