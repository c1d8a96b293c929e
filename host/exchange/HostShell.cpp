#include "host/exchange/HostShell.h"

#include "core/MainWindowServices.h"
#include "core/data/TCompany.h"

bool HostUnattended() { return IsUnattended(); }
QString ActiveCompanyHostCode() { return ActiveCompany ? ActiveCompany->QELCode : QString(); }
