#include "shell/mainwindow/DemoCompany.h"

#include "core/MainWindowServices.h"
#include "core/config/SecretCipher.h"
#include "core/config/TGlobal.h"
#include "core/config/TQELApplication.h"
#include "core/config/TQELIniFile.h"
#include "core/data/TCompany.h"
#include "core/data/TGenTable.h"
#include "core/data/TableDefs.h"
#include "host/exchange/HostLink.h"
#include "host/exchange/StandInControl.h"
#include "inventory/stock/TInvDM.h"
#include "platform/Clock.h"
#include "platform/db/Database.h"
#include "platform/db/SchemaOps.h"
#include "platform/db/Table.h"
#include "services/dms/AdpDmsStandIn.h"
#include "services/web/WebServices.h"
#include "services/web/WebServiceStandIn.h"
#include "shell/mainwindow/DemoStock.h"

#include <QFile>
#include <QFileInfo>
#include <memory>

namespace {

// The stand-in ADP dealer system the demonstration company posts to (only
// with the host stand-in), on 127.0.0.1.
std::unique_ptr<AdpDmsStandIn>& DemoDms() {
    static std::unique_ptr<AdpDmsStandIn> dms;
    return dms;
}

// Starts the stand-in dealer system: on the port of the setting
// AdpDmsStandInPort when one is set and free, else on any free port the
// system offers (a fixed port may be held by another program, which would
// then answer the postings or leave them unanswered).
void StartDemoDms() {
    const int wanted = ConfigIniFile()->ReadValue(QStringLiteral("AdpDmsStandInPort"), ivInteger, 0, QString()).toInt();
    if (wanted > 0 && wanted <= 65535) {
        DemoDms() = std::make_unique<AdpDmsStandIn>(quint16(wanted));
        if (DemoDms()->listening())
            return;
        MainWindow().LogError(QStringLiteral("The stand-in ADP dealer system could not listen on port %1 "
                                             "(AdpDmsStandInPort); it listens on a free port instead.")
                                  .arg(wanted));
    }
    DemoDms() = std::make_unique<AdpDmsStandIn>(quint16(0));
    if (!DemoDms()->listening())
        MainWindow().LogError(QStringLiteral("The stand-in ADP dealer system could not listen on any port."));
}

// The port of the stand-in dealer system's last start (before the port was
// chosen at start it was 15301): a settings row on 127.0.0.1 and this port
// points at the stand-in.
QString LastDmsPort() {
    return QString::number(
        ConfigIniFile()->ReadValue(QStringLiteral("AdpDmsStandInLastPort"), ivInteger, 15301, QString()).toInt());
}

// The demonstration company posts its day to the stand-in ADP system: the
// station's accounting system, the ADP settings row (pointing at the
// stand-in's last port; the stand-in is started when a posting first needs
// it, UseDealerSystem) and a header and detail template (title and
// registration fees from the customer's account 1200 to the fees payable,
// 2000), each set once; a row the clerk pointed elsewhere is left alone.
void SetUpDemoAccounting(const QString& folder) {
    if (Settings->AcctIntrfcType().isEmpty())
        Settings->SetAcctIntrfcType(QStringLiteral("ADP"));
    db::Database& d = db::Database::atPath(folder);
    for (int id : {TableDefs::tiAdpAcctgIntrfc, TableDefs::tiAIPostTmpltHdr, TableDefs::tiAIPostTmpltDtl})
        if (!d.tableExists(TableDefs::TableName(id))) db::SchemaOps::createTable(d, TableDefs::Definition(id));
    if (d.scalar("select count(*) from AdpAcctgIntrfc where HostDmsIpAddress <> ''").toInt() == 0) {
        d.execSql("delete from AdpAcctgIntrfc");
        d.execSql("insert into AdpAcctgIntrfc (Enabled, UserID, LoginName, LoginPassword, HostDmsIpAddress, TimeOut, "
                  "GroupName, ProductName, ProductServerName, PortNumber, PostingOption, PostingTrigger) "
                  "values (1, 'CLERK', 'CLERK', ?, '127.0.0.1', 30, 'DEMO', 'QEL', 'DMS', ?, 'S', 'O')",
                  {SecretCipher::Seal(QStringLiteral("DEMO")), LastDmsPort()});
    }
    if (d.scalar("select count(*) from AIPostTmpltHdr").toInt() == 0)
        d.execSql("insert into AIPostTmpltHdr (SourceCo, ReferNoPrefix, ReferNo, ReferNoSuffix, AcctgDate, DocType, "
                  "JournalNo, JrnlDesc) values (2, 22, 23, 24, 13, 14, 15, 17)");
    // The fees are debited to the customer's account (element 28, 1200) and
    // credited to the fees payable to the state (element 9, 2000), the
    // company (element 2) on both lines.
    if (d.scalar("select count(*) from AIPostTmpltDtl").toInt() == 0)
        d.execSql("insert into AIPostTmpltDtl (TargetCo, AccountNo, Amount1, Sign1, ControlNo, PostDesc) values "
                  "(2, 28, '3|4', 25, 11, 17), (2, 9, '3|4', 26, 11, 17)");
}

} // namespace

namespace DemoCompany {

void SetUp() {
    // The stand-in host knows only users set up explicitly: make sure it knows
    // the demonstration clerks (a password changed since stays).
    if (StandInControl* standIn = hostStandInControl()) {
        standIn->ensureCompanyClerks(QStringLiteral("DEMO0001"));
        // The state records, fees, plates and flags of the demonstration's deals.
        standIn->loadDemonstrationRecords(QStringLiteral("DEMO0001"), AppPaths->AppDir);
    }
    // The stand-in title-processing service knows the demonstration company.
    if (auto* webStandIn = dynamic_cast<WebServiceStandIn*>(&webServices()))
        webStandIn->LinkJyvCompany(QStringLiteral("MD_DEMO0001"));
    const int id = 1;
    const QString demoCode = QStringLiteral("DEMO0001");
    db::Table companies(AppPaths->DataDir, "Company");
    companies.open();
    if (companies.recordCount() > 0) {
        // Set up already, or a first start that was cut short: complete the
        // demonstration company when its row is there, leave others alone.
        const bool demoThere = companies.locate("CompanyId", id) &&
                               companies["QELCode"].asString().trimmed() == demoCode;
        companies.close();
        if (!demoThere)
            return;
    } else {
        companies.append();
        companies["CompanyId"].setAsInteger(id);
        companies["CompType"].setAsString("D");
        companies["QELCode"].setAsString(demoCode);
        companies["Name1"].setAsString(QStringLiteral("Demo Motors"));
        companies["Address1"].setAsString(QStringLiteral("100 Main Street"));
        companies["City"].setAsString(QStringLiteral("Baltimore"));
        companies["State"].setAsString(QStringLiteral("MD"));
        companies["ZIP"].setAsString(QStringLiteral("21201"));
        companies["DMVLicense"].setAsString(QStringLiteral("D1234"));
        companies["CompM1"].setAsString(QStringLiteral("A0000001"));
        companies["UseAutoControl"].setAsBoolean(true);
        companies.post();
        companies.close();
    }
    ForceDir(TCompany::FolderOf(id));
    TGenTable::CompleteCompanyTables(TCompany::FolderOf(id));
    if (hostStandInControl()) {
        try {
            SetUpDemoAccounting(TCompany::FolderOf(id));
        } catch (const std::exception& e) {
            MainWindow().LogError(QStringLiteral("The demonstration accounting set-up failed: ") + QString::fromUtf8(e.what()));
        }
    }
    if (Settings->ActiveCompanyId() <= 0)
        Settings->SetActiveCompanyId(id);
    // Get Deals of the demonstration imports ADP deal files from a folder of
    // the data root, where one demonstration file waits. Set up once: when
    // that folder is not there yet (the import folder setting always has a
    // value, so it cannot tell).
    const QString deals = AppPaths->DataRoot + QStringLiteral("DEMODEALS/");
    if (!QFileInfo::exists(deals)) {
        ForceDir(deals);
        if (!QFile::copy(AppPaths->AppDir + QStringLiteral("DemoDeals.ADP"), deals + QStringLiteral("DEMO1.ADP")))
            MainWindow().LogError(QStringLiteral("The demonstration deal file %1 could not be copied to %2.")
                         .arg(AppPaths->AppDir + QStringLiteral("DemoDeals.ADP"), deals));
        Settings->SetImportDir(deals);
        Settings->SetImportExtension(QStringLiteral("ADP"));
        Settings->SetImportType(QStringLiteral("F"));
        Settings->SetFnIImport(true);
    }
}

void ReceiveStock() {
    if (!InvDM || ActiveCompany->QELCode.trimmed() != QLatin1String("DEMO0001"))
        return;
    int received = 0;
    const QString missing = DemoStock::ReceiveIfEmpty(*InvDM, hostStandInControl(), ActiveCompany->QELCode.trimmed(),
                                                      plat::clock().today().year(), received);
    if (!missing.isEmpty())
        MainWindow().LogError(missing);
}

void UseDealerSystem() {
    if (!hostStandInControl() || !ActiveCompany || ActiveCompany->QELCode.trimmed() != QLatin1String("DEMO0001"))
        return;
    db::Database& d = db::Database::dbCompany();
    if (d.path().isEmpty() || !d.tableExists(QStringLiteral("AdpAcctgIntrfc")))
        return;
    // Only a settings row that points at the stand-in needs it.
    const QString last = LastDmsPort();
    if (d.scalar("select count(*) from AdpAcctgIntrfc where trim(HostDmsIpAddress) = '127.0.0.1' and "
                 "trim(PortNumber) = ?",
                 {last})
            .toInt() == 0)
        return;
    if (!DemoDms()) {
        StartDemoDms();
        DemoDms()->SetLogFile(AppPaths->LogsDir + QStringLiteral("AdpDms.log"));
    }
    if (!DemoDms()->listening())
        return;
    // The rows of the stand-in follow it to the port it listens on.
    const QString port = QString::number(DemoDms()->port());
    if (last != port) {
        d.execSql("update AdpAcctgIntrfc set PortNumber = ? where trim(HostDmsIpAddress) = '127.0.0.1' and "
                  "trim(PortNumber) = ?",
                  {port, last});
        ConfigIniFile()->WriteValue(QStringLiteral("AdpDmsStandInLastPort"), int(DemoDms()->port()), ivInteger);
    }
}

void StopDealerSystem() { DemoDms().reset(); }

} // namespace DemoCompany
