#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// The windows and dialogs the main menu and the navigation pane open, by the
// name of their target. The main window's command table (shell/mainwindow/CommandTable.h)
// names the target of every command; a command whose target is not registered
// is hidden, and a menu, pane page or separator left empty by that is hidden
// too. So a window is offered exactly from the moment the code that builds it
// registers it.
//
// How a window joins the menus:
// - A child window (list, entry form, maintenance view, purchase orders,
//   accounting list) registers its class with RegisterChildWindow
//   (core/MainWindowServices.h); the commands that open it name that kind and
//   show once it is registered. The main window runs the command's rules
//   (report mode, purchase-order prompt, page choice) itself.
// - A dialog or routine (Transaction List, Recover, Export, Backup, Restore,
//   Rebuild All, Options, the backup log listing, inventory reporting, bundle
//   reports) registers a CommandTarget under the target name the command table
//   gives (the constants below). `run` is the command's work as its window's
//   issue builds it (the tables it closes and reopens, what it shows); the
//   main window keeps the rules that decide whether it may run at all: the
//   enabling of the Tools menu (F&I station, no child window open), the
//   only-main-window check of Backup, Restore and Rebuild All, and the log-on
//   state. `visible` (optional) hides the command on a further condition of
//   its own (the accounting interface switched off).
// - The main window reads the registrations when it builds its commands, so a
//   registration made at start-up before the main window is created needs
//   nothing more; one made later (or a change of a `visible` condition) is
//   picked up by TMainForm::RefreshCommands (UpdateAccountingButton).
// - The command's entry in the table (shell/mainwindow/CommandTable.h) already exists for
//   every command of the menus and the pane; a new command is a new row there
//   with its place, texts and target name.
// Registrations are made on the GUI thread at start-up.
struct CommandTarget {
    // Does the command's work; `mainWindow` is the owner of what it shows.
    std::function<void(QWidget* mainWindow)> run;
    // Further visibility condition (default: visible).
    std::function<bool()> visible;
    // Recover: runs with the control numbers the Transaction List picked
    // (empty: none), in place of `run`.
    std::function<void(QWidget* mainWindow, const QStringList& controls)> runWithList;
    // Transaction List: shows the recovery-list dialog and returns the
    // control numbers of the lines picked, in order (empty: none), in place
    // of `run`; the main window then runs Recover with them.
    std::function<QStringList(QWidget* mainWindow)> pickList;
};

namespace command_target {
inline constexpr const char* TransactionList = "TransactionList";   // pickList: the recovery-list dialog
inline constexpr const char* Recover = "Recover";                   // runWithList: the recovery window
inline constexpr const char* Export = "Export";                     // the export window
inline constexpr const char* Backup = "Backup";                     // backup of the company
inline constexpr const char* Restore = "Restore";                   // restore of the company
inline constexpr const char* RebuildAll = "RebuildAll";             // table repair of the company
inline constexpr const char* Options = "Options";                   // the options dialog
inline constexpr const char* BackupLog = "BackupLog";               // View Logs > Backup: the archive listing
inline constexpr const char* InventoryReports = "InventoryReports"; // Reports > Inventory dialog
inline constexpr const char* BundleReports =
    "BundleReports"; // Reports > Bundle window (placed by the target)
inline constexpr const char* ReportConfiguration =
    "ReportConfiguration"; // Tools: the state-form configuration dialog
inline constexpr const char* AccountingEnabled =
    "AccountingEnabled"; // only `visible`: the accounting interface is on
} // namespace command_target

// Registers a target (one with no function set removes it).
void RegisterCommandTarget(const QString& name, CommandTarget target);
// The registered target, or nullptr.
const CommandTarget* CommandTargetOf(const QString& name);
