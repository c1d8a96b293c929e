/*
 * Holds the program's single set of accounting callbacks; the wrappers call one only when it is
 * set, so an unset one reads as switched off or does nothing.
 */
#include "shell/admin/AccountingServices.h"

AccountingServices& Accounting()
{
    static AccountingServices services;
    return services;
}

bool AccountingInterfaceEnabled()
{
    const auto& a = Accounting();
    return a.InterfaceEnabled && a.InterfaceEnabled();
}

void AccountingCloseTables()
{
    if (Accounting().CloseTables)
        Accounting().CloseTables();
}

void AccountingOpenTables()
{
    if (Accounting().OpenTables)
        Accounting().OpenTables();
}

void AccountingUpdateEnabled()
{
    if (Accounting().UpdateEnabled)
        Accounting().UpdateEnabled();
}

