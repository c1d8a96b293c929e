#pragma once

#include <QString>
#include <functional>

class QWidget;
class TLogFile;

// Tools > Backup, Tools > Restore and View Logs > Backup as the main
// window's command targets.
// - Backup: the clerk names the archive (opening in the company's Backup
//   folder) and, with more than one company, may tick "Back up all
//   companies"; the lookup, inventory, order and accounting tables close, the
//   backup window archives the company (or every company:
//   TRestoBacForm::BackupAll), the tables reopen.
// - Restore: the clerk picks an archive; with the same tables closed the
//   backup window restores it, the archive's name goes to the restore log,
//   after a restore every table of the data root is revisited (created,
//   completed and brought to the current structures, as at start-up), the
//   company is loaded again and the main window is told that the companies
//   may have changed (a restore brings back a company's name and may bring
//   back a company); a restore that failed changed nothing and is left at
//   that. Then the tables reopen.
// - View Logs > Backup: the date selection of the company's archives, then
//   the listing of the chosen one.
// `logError` writes the main window's error log, `restoreLog` is its restore
// log, `companiesChanged` refills its company box. Unregister at the main
// window's end.
void RegisterBackupCommands(std::function<void(const QString&)> logError, TLogFile& restoreLog,
                            std::function<void()> companiesChanged);
void UnregisterBackupCommands();

// The captions of the two file dialogs in which the clerk names the archive.
inline constexpr const char* BackupSaveDialogTitle = "Specify Backup File";
inline constexpr const char* RestoreOpenDialogTitle = "Select Archive file";
// The check box of the save dialog that backs up every company.
inline constexpr const char* BackupAllCompaniesCaption = "Back up &all companies";
