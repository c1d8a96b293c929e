/*
 * Closes and reopens the look-up, inventory, order and accounting tables as one set, so both
 * functions must name the same tables; a data module that is null is passed over.
 */
#include "shell/admin/SharedTables.h"

#include "core/data/TRegDataModule.h"
#include "inventory/stock/TInvDM.h"
#include "shell/admin/AccountingServices.h"

void CloseSharedTables() {
    if (RegDataModule)
        RegDataModule->CloseLookupTables();
    if (InvDM) {
        InvDM->CloseInventoryTables();
        InvDM->CloseOrderTables();
    }
    AccountingCloseTables();
}

void OpenSharedTables() {
    if (RegDataModule)
        RegDataModule->OpenLookupTables();
    if (InvDM) {
        InvDM->OpenInventoryTables();
        InvDM->OpenOrderTables();
    }
    AccountingOpenTables();
}
