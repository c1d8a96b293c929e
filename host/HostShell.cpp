#include "host/HostShell.h"

#include "core/TCompany.h"

namespace {
HostShell* g_shell = nullptr;
}

HostShell* hostShell() { return g_shell; }
void setHostShell(HostShell* shell) { g_shell = shell; }

bool HostUnattended() { return g_shell && g_shell->unattended(); }
QString ActiveCompanyHostCode() { return ActiveCompany ? ActiveCompany->QELCode : QString(); }
