#include "host/HostShell.h"

#include "core/MainWindowServices.h"
#include "core/TCompany.h"

bool HostUnattended() { return IsUnattended(); }
QString ActiveCompanyHostCode() { return ActiveCompany ? ActiveCompany->QELCode : QString(); }
