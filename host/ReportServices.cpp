/*
 * Gives access to the registered print module, or to a null one while there is none, and supplies
 * the state-form defaults. Run objects tell the module when a caller's group of print-outs begins
 * and ends.
 */
#include "host/ReportServices.h"

#include "core/config/TQELApplication.h"
#include "core/config/TQELIniFile.h"
#include "platform/UiServices.h"

#include <QFileInfo>

bool ReportServices::PrintOnCompletion() {
    if (!AppPaths) return false;
    TQELIniFile ini(0, QString(), AppPaths->DataRoot + "DMVFormsCfg.Ini");
    // A missing file gives the same answer as a missing key: no printing on completion.
    if (!QFileInfo::exists(ini.FileName())) return false;
    return ini.ReadBool("Options", "PrintOnCompletion", false);
}

void ReportServices::PrintForms(const QString&, const QString&, int, const QString& control) {
    plat::ui().showMessage(QString::fromLatin1(StateFormsNotInstalledText).arg(control),
                           plat::MsgIcon::Information);
}

namespace {
NullReportServices& nullServices() {
    static NullReportServices services;
    return services;
}
ReportServices* registeredReports = nullptr;
} // namespace

ReportServices& reportServices() {
    return registeredReports ? *registeredReports : nullServices();
}
void setReportServices(ReportServices* services) {
    registeredReports = services;
}
// Constructor and destructor each look the module up, so the registration must not change while a
// run is open.
PrintRun::PrintRun() { reportServices().BeginPrintRun(); }
PrintRun::~PrintRun() { reportServices().EndPrintRun(); }

ReportServices& StateFormRun::reportServicesOfRun() {
    return reportServices();
}
