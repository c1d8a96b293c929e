#include "shell/ToolsCommands.h"

#include "core/CommandTargets.h"
#include "core/data/TCompany.h"
#include "core/config/TLogFile.h"
#include "core/config/TQELApplication.h"
#include "core/data/TRegDataModule.h"
#include "inventory/TInvDM.h"
#include "shell/AccountingServices.h"
#include "shell/TExportFrm.h"
#include "shell/TTableRepair.h"

#include <QApplication>
#include <QDir>

void RebuildAllTables(TLogFile& errorLog)
{
    if (!ActiveCompany || ActiveCompany->Folder.isEmpty() || !AppPaths)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString cwd = QDir::currentPath();
    auto reopen = [&] {
        try {
            if (RegDataModule)
                RegDataModule->OpenLookupTables();
            if (InvDM) {
                InvDM->OpenInventoryTables();
                InvDM->OpenOrderTables();
            }
            AccountingOpenTables();
        } catch (const std::exception& e) {
            errorLog.WriteEntry(QString::fromUtf8(e.what()), TLogLevel::Error);
        }
        QDir::setCurrent(cwd);
        QApplication::restoreOverrideCursor();
    };
    try {
        if (RegDataModule)
            RegDataModule->CloseLookupTables();
        if (InvDM) {
            InvDM->CloseInventoryTables();
            InvDM->CloseOrderTables();
        }
        AccountingCloseTables();
        TTableRepair repair;
        repair.Log = &errorLog;
        repair.SetAltSourceDirectory(AppPaths->DataBaseDir);
        repair.SetSourceDirectory(ActiveCompany->Folder);
        repair.SetRepairTempPath(AddBackslash(ActiveCompany->Folder) + QStringLiteral("Repair"));
        repair.FixAll();
        if (InvDM)
            InvDM->Resync();
    } catch (const std::exception& e) {
        errorLog.WriteEntry(QString::fromUtf8(e.what()), TLogLevel::Error);
    }
    reopen();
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
    RegisterCommandTarget(QLatin1String(command_target::RebuildAll), {});
    RegisterCommandTarget(QLatin1String(command_target::Export), {});
}
