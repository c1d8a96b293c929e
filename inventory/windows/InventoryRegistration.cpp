/*
 * Wires the inventory into the shell at start-up: it makes the data module, installs the services
 * and fills the callbacks, some leading from the inventory to the main window and the others from
 * the core to the data module.
 */
#include "inventory/windows/InventoryRegistration.h"

#include "core/MainWindowServices.h"
#include "core/data/TCompany.h"
#include "inventory/stock/InvShell.h"
#include "inventory/stock/TInvDM.h"
#include "inventory/windows/TInvServices.h"

void RegisterInventory(MainWindowServices& mainWindow) {
    new TInvDM();
    static TInvServices inventory;
    setInventoryServices(&inventory);
    // The main window is held by reference, so it must outlive every call made through this hook.
    InvHooks().postResMessage = [&mainWindow](int boxType, int textId) { mainWindow.PostResMessage(boxType, textId); };
    InvHooks().showOrderNeeded = [&mainWindow](bool needed) { mainWindow.ShowOrderNeeded(needed); };
    Inventory().hasPendingUpdates = [] { return InvDM->HasPendingUpdates(); };
    Inventory().orderNeeded = [] { return InvDM->OrderNeeded(); };
    Inventory().ensureStationCodes = [] { InvDM->EnsureStationCodes(); };
    Inventory().openTables = [] {
        InvDM->OpenInventoryTables();
        InvDM->OpenOrderTables();
    };
    Inventory().closeTables = [] {
        InvDM->CloseInventoryTables();
        InvDM->CloseOrderTables();
    };
    ActiveCompany->SetLoadListener(TCompany::LoadListener::Inventory, [](TCompany&) {
        InvDM->ReopenForCompany();
        // An open inventory window locks its maintenance again for the new company.
        if (InvHooks().leaveEditMode)
            InvHooks().leaveEditMode();
    });
}
