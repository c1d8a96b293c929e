/*
 * Builds the datasets for the active company and the shared reference data, and hangs the rules
 * for editing and deleting deals on their events. The constructor publishes the module in a global
 * pointer, wires the events and then points the database aliases at their folders. From then on
 * most of the work runs from dataset events: opening, editing, cancelling or refreshing a deal
 * carries its detail row along. A deletion runs in two halves, one before and one after the row
 * goes, which pass the linked deal's number through PendingAdminFlagsControl. Changing company
 * means re-pointing one alias first and refreshing the lists afterwards.
 */
#include "core/data/TRegDataModule.h"

#include "core/CoreHooks.h"
#include "core/MainWindowServices.h"
#include "core/data/TCompany.h"
#include "core/data/TGenTable.h"
#include "core/config/TQELApplication.h"
#include "platform/UiServices.h"
#include "platform/db/Database.h"

TRegDataModule* RegDataModule = nullptr;

namespace {
using db::Database;
} // namespace

void TNameAddressRec::Fit() {
    Id.truncate(13);
    Name.truncate(45);
    Address.truncate(30);
    City.truncate(30);
    State.truncate(2);
    Zip.truncate(9);
    ExemptionNumber.truncate(12);
    County.truncate(22);
    Continuation.truncate(45);
}

TRegDataModule::TRegDataModule()
    : RegTbl(Database::CompanyAlias, "Regt"), Regt2Tbl(Database::CompanyAlias, "Regt2"),
      RegCommTbl(Database::CompanyAlias, "RegtComm"), RegImportTbl(Database::CompanyAlias, "RegtImport"),
      RegPurgeTbl(Database::CompanyAlias, "RegtPurge"), RegCorrTbl(Database::CompanyAlias, "RegtCorr"),
      InqTbl(Database::CompanyAlias, "Inquiry"),
      InqArchTbl(Database::CompanyAlias, "InquiryArch"), InqRegTbl(Database::CompanyAlias, "InquiryReg"),
      DefTemplateTbl(Database::CompanyAlias, "DefTemplate"), FindKeyTbl(Database::CompanyAlias, "DefTemplate"),
      DefaultsTbl(Database::CompanyAlias, "Default"), MakeTbl(Database::TblsAlias, "Make"),
      BodyTbl(Database::TblsAlias, "Body"), PlateTbl(Database::TblsAlias, "Plate"),
      VehicleClassTbl(Database::TblsAlias, "VehicleClass"), CompanyTbl(Database::BaseAlias, "Company"),
      OwnerTbl(Database::BaseAlias, "Owner"), LienTbl(Database::BaseAlias, "Lien"),
      InsTbl(Database::BaseAlias, "Insco"), BaseQuery(Database::BaseAlias), TblsQuery(Database::TblsAlias),
      ZipQry(Database::TblsAlias), RegQuery(Database::CompanyAlias), TempTagQuery(Database::CompanyAlias),
      qryTempTag(Database::CompanyAlias) {
    RegDataModule = this;
    // Keys must be lower case, because FindDataSet lowers the name it is given before looking it
    // up.
    byName_ = {
        {"regcommtbl", &RegCommTbl},
        {"regimporttbl", &RegImportTbl}, {"regpurgetbl", &RegPurgeTbl}, {"regcorrtbl", &RegCorrTbl},
        {"inqtbl", &InqTbl},             {"inqarchtbl", &InqArchTbl},
        {"inqregtbl", &InqRegTbl},     {"deftemplatetbl", &DefTemplateTbl}, {"findkeytbl", &FindKeyTbl},
        {"defaultstbl", &DefaultsTbl}, {"maketbl", &MakeTbl},           {"bodytbl", &BodyTbl},
        {"platetbl", &PlateTbl},       {"vehicleclasstbl", &VehicleClassTbl}, {"companytbl", &CompanyTbl},
        {"ownertbl", &OwnerTbl},       {"lientbl", &LienTbl},           {"instbl", &InsTbl},
        {"basequery", &BaseQuery},     {"tblsquery", &TblsQuery},       {"zipqry", &ZipQry},
        {"regquery", &RegQuery},       {"temptagquery", &TempTagQuery}, {"qrytemptag", &qryTempTag},
    };
    // A plain union drops duplicate rows, so a row that is identical in both tables comes back
    // once.
    TempTagQuery.setSql(QStringList{"Select * from REGT", "union", "Select * from RegtPurge"});
    RegQuery.setDataSource(&RegTbl);

    WireDealCursor(RegTbl, Regt2Tbl);
    WireDealTable(RegImportTbl);

    // Template 0 is the built-in default. Throwing Abort from beforeEdit stops the edit before the
    // row changes.
    DefTemplateTbl.beforeEdit = [](db::DataSet& ds) {
        if (ds["Id"].asInteger() == 0) {
            plat::ui().showMessage("The standard default template cannot be renamed.", plat::MsgIcon::Warning);
            throw db::Abort("Aborting Edit");
        }
    };
    DefTemplateTbl.onNewRecord = [this](db::DataSet& ds) {
        // The search runs on a second cursor, so the row being added to DefTemplateTbl is not
        // disturbed. It takes the lowest free number from 1 up: with ids 0, 1, 2 and 4 stored, the
        // new template gets 3.
        FindKeyTbl.open();
        int candidate = 1;
        while (FindKeyTbl.locate("Id", candidate))
            ++candidate;
        FindKeyTbl.close();
        ds["Id"].setAsInteger(candidate);
    };

    // With no active company, step 2 leaves the company alias alone until SwitchCompany sets it.
    for (int which = 0; which < 3; ++which)
        SetDatabasePath(which);
    EnsureFavoriteColumns();
}

TRegDataModule::~TRegDataModule() {
    InqTbl.close();
    // Closing the deal table also closes Regt2Tbl through the afterClose handler, which needs both
    // members still alive.
    RegTbl.close();
    RegCommTbl.close();
    CloseLookupTables();
    // Cleared only while it still points here, so a module that has since taken the pointer keeps
    // it.
    if (RegDataModule == this)
        RegDataModule = nullptr;
}

db::DataSet* TRegDataModule::FindDataSet(const QString& componentName) const {
    return byName_.value(componentName.toLower(), nullptr);
}

void TRegDataModule::RereadShownDeal() {
    // A window's edit under way is the window's to post or cancel.
    for (db::Table* t : {&RegTbl, &Regt2Tbl})
        if (t->active() && t->state() == db::DataSetState::Browse)
            t->refresh();
}

QString TRegDataModule::ShownDealField(const QString& field) {
    return RegTbl.active() && !RegTbl.isEmpty() ? RegTbl[field].asString() : QString();
}

void TRegDataModule::SetDatabasePath(int which) {
    QString folder;
    switch (which) {
    case 0: folder = AppPaths->DataDir; break;
    case 1: folder = AppPaths->TblsDir; break;
    case 2: folder = ActiveCompany ? ActiveCompany->Folder : QString(); break;
    default: return;
    }
    // An empty folder, as when no company is active, keeps the alias on its present path.
    if (folder.isEmpty())
        return;
    // The order must match the cases above, since `which` indexes both.
    static const char* const aliases[] = {Database::BaseAlias, Database::TblsAlias, Database::CompanyAlias};
    Database::alias(aliases[which]).setPath(folder);
}

void TRegDataModule::SwitchCompany() {
    // Re-pointing the alias closes its open datasets and reopens them in order.
    SetDatabasePath(2);
    // The lists are refreshed only after the alias has moved, so that they read the new company's
    // rows. Either hook may be unset.
    if (Hooks().refreshRegistrationList)
        Hooks().refreshRegistrationList();
    if (Hooks().refreshInquiryList)
        Hooks().refreshInquiryList();
}

void TRegDataModule::OpenLookupTables() {
    // Opened outside the try, so a failure here reaches the caller, while each of the two tables
    // below may fail without stopping the other.
    PlateTbl.open();
    for (db::Table* t : {&DefTemplateTbl, &DefaultsTbl}) {
        try {
            t->open();
        } catch (const db::Error&) {
            // A company without templates works on without them.
        }
    }
}

void TRegDataModule::CloseLookupTables() {
    DefTemplateTbl.close();
    DefaultsTbl.close();
    PlateTbl.close();
}

void TRegDataModule::EmptyRegtComm() {
    // Rows go one at a time until the table reports itself empty, so the loop relies on each
    // delete succeeding or throwing.
    RegCommTbl.first();
    while (!RegCommTbl.isEmpty())
        RegCommTbl.deleteRecord();
}

int TRegDataModule::CurrentTemplateId() { return DefTemplateTbl["Id"].asInteger(); }

QString TRegDataModule::CurrentTemplateName() { return DefTemplateTbl["Description"].asString(); }

void TRegDataModule::LocateTemplate(const QString& description) {
    // A cursor already on a matching row stays there, which matters when two templates share a
    // description.
    if (DefTemplateTbl["Description"].asString() != description)
        DefTemplateTbl.locate("Description", description);
}

void TRegDataModule::ListTemplates(QStringList& names, QList<int>& ids) {
    if (!DefTemplateTbl.active())
        DefTemplateTbl.open();
    // The walk moves the shared cursor, so its row is remembered and restored afterwards. Both
    // lists grow together, which keeps a name and its id at the same index if the lists came in
    // equally long.
    const db::Bookmark here = DefTemplateTbl.bookmark();
    for (DefTemplateTbl.first(); !DefTemplateTbl.eof(); DefTemplateTbl.next()) {
        names << DefTemplateTbl["Description"].asString();
        ids << DefTemplateTbl["Id"].asInteger();
    }
    if (here.isValid())
        DefTemplateTbl.gotoBookmark(here);
}

void TRegDataModule::EnsureFavoriteColumns() {
    for (const char* table : {"Lien.db", "Insco.db"})
        for (const char* column : {"FAVORITE", "UserChanged"})
            TGenTable::EnsureColumn(AppPaths->DataDir, table, column, "Char(1)");
}

void TRegDataModule::WireDealTable(db::Table& table) {
    // Only the delete rules apply to such a table; opening, editing and cancelling it do not touch
    // the detail table.
    table.beforeDelete = [this](db::DataSet& ds) { DealBeforeDelete(ds, &Regt2Tbl); };
    table.afterDelete = [this](db::DataSet& ds) { DealAfterDelete(ds); };
}

namespace {

// Stands `details` on the detail row stored now when it stands on none.
// Read from the file: inside a transaction the cursor trusts what it read
// before, and the row came from another station's commit.
void followStoredDetail(db::Table& details) {
    if (details.active() && details.state() == db::DataSetState::Browse && details.recNo() == 0)
        details.refresh();
}

} // namespace

// The handlers hold `details` by reference, so it must live for as long as `deals` can raise
// events.
void TRegDataModule::WireDealCursor(db::Table& deals, db::Table& details) {
    details.setMasterSource(&deals, "Control", "Control");
    deals.beforeDelete = [this, &details](db::DataSet& ds) { DealBeforeDelete(ds, &details); };
    deals.afterDelete = [this](db::DataSet& ds) { DealAfterDelete(ds); };
    deals.afterOpen = [&details](db::DataSet&) { details.open(); };
    deals.afterClose = [&details](db::DataSet&) { details.close(); };
    const auto editDetail = [&details](db::DataSet&) {
        if (!details.active() || details.state() != db::DataSetState::Browse)
            return;
        // Editing a deal without a detail row starts one; the master link fills its Control.
        followStoredDetail(details);
        if (details.isEmpty())
            details.append();
        else
            details.edit();
    };
    // One handler serves both events. Once the first call has put the detail row into edit or
    // insert, the second returns at the state check, so no second row is started.
    deals.beforeEdit = editDetail;
    deals.afterEdit = editDetail;
    deals.beforeCancel = [&details](db::DataSet&) {
        if (details.active())
            details.cancel();
    };
    deals.afterRefresh = [&details](db::DataSet&) {
        if (details.active())
            details.refresh();
    };
}

void TRegDataModule::FollowStoredDealDetail() { followStoredDetail(Regt2Tbl); }

void TRegDataModule::DealBeforeDelete(db::DataSet& ds, db::Table* details) {
    const QString control = ds["Control"].asString();
    if (!IsUnattended()) {
        // Lease1Character holds the control number of the linked admin-flags deal. It is noted now
        // because the row is gone by the time DealAfterDelete runs. An unattended run skips both
        // the check and the linked deletion.
        PendingAdminFlagsControl = ds["Lease1Character"].asString();
        if (const QString kept = AdminFlagsKeepDeal(PendingAdminFlagsControl); !kept.isEmpty()) {
            // The deletion is refused, so the number is dropped before the Abort and cannot be
            // picked up by a later one. The detail row is still untouched at this point.
            PendingAdminFlagsControl.clear();
            plat::ui().showMessage(kept, plat::MsgIcon::Error);
            throw db::Abort(kept);
        }
    }
    if (details && details->active() && !details->isEmpty() && details->locate("Control", control))
        details->deleteRecord();
}

QString TRegDataModule::AdminFlagsKeepDeal(const QString& linkedControl) const {
    if (linkedControl.trimmed().isEmpty())
        return {};
    const QVariant status = Database::dbCompany().scalar("select TransactionStatus from Regt where Control = ?",
                                                         {linkedControl.trimmed()});
    // A linked deal that is not found, or whose status starts with I, J, N or O, does not block
    // the deletion. Status "J" gives an empty answer, while "P" gives the refusal text.
    if (!status.isValid() || QStringList{"I", "J", "N", "O"}.contains(status.toString().left(1)))
        return {};
    return QStringLiteral("Associated Admin Flags record cannot be deleted.");
}

void TRegDataModule::DealAfterDelete(db::DataSet& ds) {
    if (IsUnattended())
        return;
    // Deleting the linked deal below runs both delete handlers again, and they reuse this field.
    // The number is therefore taken into a local and the field cleared first.
    const QString attached = PendingAdminFlagsControl;
    PendingAdminFlagsControl.clear();
    if (!attached.isEmpty() && ds.locate("Control", attached))
        ds.deleteRecord();
}
