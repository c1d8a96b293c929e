/*
 * Reads the active company afresh on each call, checking for null.
 */
#include "host/exchange/HostShell.h"

#include "core/data/TCompany.h"

QString ActiveCompanyHostCode() { return ActiveCompany ? ActiveCompany->QELCode : QString(); }
