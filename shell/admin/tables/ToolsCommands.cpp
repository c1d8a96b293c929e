/*
 * Runs the table rebuild of the Tools menu, words its closing message and hooks the Tools commands
 * into the command targets. RebuildAllTables closes the shared tables, lets one TTableRepair work
 * through the company folder, and turns its counts and row lists into text with RebuildAllOutcome.
 * The tables are reopened before the message appears, after a finished run and after a caught
 * exception alike. The registered command keeps a reference to the error log, so the log must
 * outlive the registration.
 */
#include "shell/admin/tables/ToolsCommands.h"

#include "core/CommandTargets.h"
#include "core/data/TCompany.h"
#include "core/config/TLogFile.h"
#include "core/config/TQELApplication.h"
#include "inventory/stock/TInvDM.h"
#include "shell/admin/SharedTables.h"
#include "shell/admin/tables/TExportFrm.h"
#include "shell/admin/tables/TTableRepair.h"
#include "platform/UiServices.h"

#include <QApplication>
#include <QDir>

void RebuildAllTables(TLogFile& errorLog)
{
    if (!ActiveCompany || ActiveCompany->Folder.isEmpty() || !AppPaths) {
        plat::ui().showMessage(QStringLiteral("Rebuild All works on the active company's tables, and no company "
                                              "is active. Set up or choose a company first."),
                               plat::MsgIcon::Information);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString cwd = QDir::currentPath();
    // Both endings of the run come through here. A failed reopening is only logged, so the working
    // directory, the status line and the cursor are still put back. Override cursors stack in Qt,
    // so the one set above needs exactly one restore.
    auto reopen = [&] {
        try {
            OpenSharedTables();
        } catch (const std::exception& e) {
            errorLog.WriteEntry(QString::fromUtf8(e.what()), TLogLevel::Error);
        }
        QDir::setCurrent(cwd);
        plat::ui().showStatus(QString());
        QApplication::restoreOverrideCursor();
    };
    QString outcome;
    plat::MsgIcon icon = plat::MsgIcon::Information;
    try {
        CloseSharedTables();
        // Lives only inside the try block, so it is destroyed before reopen() opens the tables
        // again.
        TTableRepair repair;
        repair.Log = &errorLog;
        // The tables are checked off the window thread: the status line
        // follows them.
        repair.Progress = [](const QString& table, int done, int count) {
            plat::ui().showStatus(QStringLiteral("Rebuild All: checking %1 (%2 of %3)").arg(table).arg(done).arg(count));
        };
        repair.SetAltSourceDirectory(AppPaths->DataBaseDir);
        repair.SetSourceDirectory(ActiveCompany->Folder);
        repair.SetRepairTempPath(AddBackslash(ActiveCompany->Folder) + QStringLiteral("Repair"));
        const bool fixed = repair.FixAll();
        // InvDM may be null. Otherwise it is resynced whether or not FixAll succeeded, and before
        // the shared tables are reopened.
        if (InvDM)
            InvDM->Resync();
        outcome = RebuildAllOutcome(ActiveCompany->Name1, repair.CheckedCount(), repair.RepairedTables(),
                                    fixed ? QString() : repair.LastError(), repair.MendedRows(), repair.SetAsideRows());
        if (!fixed)
            icon = plat::MsgIcon::Error;
    } catch (const std::exception& e) {
        errorLog.WriteEntry(QString::fromUtf8(e.what()), TLogLevel::Error);
        // The repair object is already gone here, so its counts cannot be told: the message gives
        // 0 checked tables and the exception's text as the reason for stopping.
        outcome = RebuildAllOutcome(ActiveCompany->Name1, 0, {}, QString::fromUtf8(e.what()));
        icon = plat::MsgIcon::Error;
    }
    reopen();
    plat::ui().showMessage(outcome, icon);
}

namespace {

// "<heading>" and the first lines of a list, with how many more there are.
QString rowsTold(const QString& heading, const QStringList& rows)
{
    // An empty list adds nothing to the message, not even its heading.
    if (rows.isEmpty())
        return QString();
    // With 7 rows the text holds the heading, the first 5 rows and "... and 2 more."; with exactly
    // 5 the last line is left out.
    constexpr int shown = 5;
    QStringList lines{heading};
    lines << rows.mid(0, shown);
    if (rows.size() > shown)
        lines << QStringLiteral("... and %1 more.").arg(rows.size() - shown);
    return QStringLiteral("\n") + lines.join(QStringLiteral("\n"));
}

} // namespace

QString RebuildAllOutcome(const QString& company, int checked, const QStringList& repaired, const QString& failure,
                          const QStringList& mended, const QStringList& setAside)
{
    QString text = QStringLiteral("Rebuild All checked %1 table(s) of %2").arg(checked).arg(company.trimmed());
    text += repaired.isEmpty() ? QStringLiteral("; none needed repair.")
                               : QStringLiteral(" and rebuilt the damaged one(s): %1.").arg(repaired.join(QStringLiteral(", ")));
    text += rowsTold(QStringLiteral("Values longer than their field were cut to its width:"), mended);
    text += rowsTold(QStringLiteral("Rows that could not be put back were set aside:"), setAside);
    if (!mended.isEmpty() || !setAside.isEmpty())
        text += QStringLiteral("\nThe error log holds each of them as it was.");
    if (!failure.isEmpty())
        text += QStringLiteral("\nIt stopped early: %1\nThe details are in the error log; "
                               "run Rebuild All again or call support.")
                    .arg(failure);
    return text;
}

void RegisterToolsCommands(TLogFile& errorLog)
{
    CommandTarget rebuild;
    rebuild.run = [&errorLog](QWidget*) { RebuildAllTables(errorLog); };
    RegisterCommandTarget(QLatin1String(command_target::RebuildAll), rebuild);
    CommandTarget exportTarget;
    exportTarget.run = [](QWidget* mainWindow) { ShowExportForm(mainWindow); };
    RegisterCommandTarget(QLatin1String(command_target::Export), exportTarget);
}

void UnregisterToolsCommands()
{
    // An empty target takes the place of the registered one, and with it goes the lambda that
    // refers to the error log.
    RegisterCommandTarget(QLatin1String(command_target::RebuildAll), {});
    RegisterCommandTarget(QLatin1String(command_target::Export), {});
}
