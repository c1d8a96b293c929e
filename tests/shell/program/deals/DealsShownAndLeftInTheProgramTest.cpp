// A deal the clerk only looks at stays as it was stored, and every box shows
// what is stored. One table of deals of every kind and every status a deal
// stands in (the demonstration's deals brought in by Get Deals, and deals as
// the program stores them after typing, sending, completing, voiding and
// correcting), each opened from the registration list, every page it shows
// looked at, and left by Exit without a key: every column of its Regt and
// Regt2 rows is as it was before the deal was first shown. A deal New makes
// is stored as the window shows it from its first picture on, the same
// after a switch; one the clerk typed into and left by Alt+X is stored with
// the defaults it showed; a pending two-step deal shows its plate class and sends it
// with its second Transmit. Pictures are kept beside the test program
// (screens/).
#include "core/data/TCompany.h"
#include "entry/model/pages/DealSession.h"
#include "entry/ui/FieldBinder.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/workflow/newreg/RegNewRules.h"
#include "host/workflow/reglist/TfrmReglist.h"
#include "host/workflow/transmit/TCommitAbandon.h"
#include "platform/Clock.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "tests/common/ClerkTyping.h"
#include "tests/shell/program/EntryWindowKeys.h"
#include "tests/shell/program/RegListKeys.h"
#include "tests/support/FixtureDates.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"
#include "tests/support/StatusLineWatch.h"

#include <QApplication>
#include <QComboBox>
#include <QStatusBar>
#include <QToolBar>
#include <QDate>
#include <QTabWidget>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using F = FieldId;
using Fields = QList<std::pair<QString, QString>>;

// Both rows of a deal, "table.name=value" in table order.
QStringList shownAndLeftRows(const QString& control) {
    QStringList rows;
    for (const QString& f : RunningProgram::regtRow(control))
        rows << "Regt." + f;
    for (const QString& f : RunningProgram::regt2Row(control))
        rows << "Regt2." + f;
    return rows;
}

// The fields whose values differ, "field: before -> after".
QString shownAndLeftDifferences(const QStringList& before, const QStringList& after) {
    QStringList out;
    if (before.size() != after.size())
        out << QString("%1 fields before, %2 after").arg(before.size()).arg(after.size());
    for (int i = 0; i < qMin(before.size(), after.size()); ++i)
        if (before[i] != after[i])
            out << before[i] + " -> " + (after[i].contains(u'=') ? after[i].section(u'=', 1) : after[i]);
    return out.join("; ");
}

QString shownAndLeftDate(int daysFromToday) {
    return plat::clock().today().addDays(daysFromToday).toString("yyyyMMdd");
}

// A title-and-registration deal of a used car as the program stores it once
// typed: an individual owner with his middle name, a co-owner whose county
// the clerk left empty, an insurer, a lienholder of the shipped list, the
// new plate's class on the detail row.
Fields shownAndLeftTitleDeal(const QString& control, const QString& status) {
    return {{"Control", control},
            {"StateCode", "MD01"},
            {"TransactionStatus", status},
            {"TransType", "REGT"},
            {"PlateTagCode", "N"},
            {"PlateIssueDate", shownAndLeftDate(-3)},
            {"RegMonths", "24"},
            {"VehVIN", "1HGCM82633A004352"},
            {"VehYear", "2003"},
            {"VehMake", "HOND"},
            {"VehModel", "ACCORD"},
            {"VehBody", "4D"},
            {"VehType", "A"},
            {"VehicleStatus", "U"},
            {"VehicleClass", "S"},
            {"VehRecallInd", "Y"},
            {"VehOdom", "145200"},
            {"VehOdomStatus", "A"},
            {"VehGrossWeight", "9999"},
            {"Lease2Character", "BLK"},
            {"Own1Type", "I"},
            {"OwnNames", "2"},
            {"Own1FirstName", "JOHN"},
            {"Own1MiddleName", "Q"},
            {"Own1LastName", "PUBLIC"},
            {"Own1ID", "19800101"},
            {"Own2FirstName", "MARY"},
            {"Own2LastName", "PUBLIC"},
            {"Own2ID", "19820202"},
            {"OwnAddress1", "5 ELM ST"},
            {"OwnCity", "TOWSON"},
            {"OwnState", "MD"},
            {"OwnZIP", "21204"},
            {"OwnCounty", "BALTIMORE COUNTY"},
            {"OwnDwellAddr1", "7 OAK AVE"},
            {"OwnDwellCity", "TOWSON"},
            {"OwnDwellState", "MD"},
            {"OwnDwellZIP", "21204"},
            {"OwnSurvivor", "J"},
            {"LienNames", "1"},
            {"Lien1Code", "100101"},
            {"Lien1LastName", "ALLY BANK"},
            {"Lien1Address", "PO BOX 8128"},
            {"Lien1City", "COCKEYSVILLE"},
            {"Lien1State", "MD"},
            {"Lien1ZIP", "21030"},
            {"Lien1Date", shownAndLeftDate(-3)},
            {"Cost", "1450000"},
            {"InsCo", "STATE FARM MUTUAL AUTO INS CO"},
            {"InsCode", "25178"},
            {"InsPolicy", "P1234567"},
            {"Lien2Id", shownAndLeftDate(-60)},
            {"Lien1Chg", "N"},
            {"Own2Sex", "N"}};
}

// A 60-day temporary tag as the program stores it: the owner's licence and
// the state to be titled in are Maryland's.
Fields shownAndLeftSixtyDayDeal(const QString& control, const QString& status) {
    return {{"Control", control},
            {"StateCode", "MD01"},
            {"TransactionStatus", status},
            {"TransType", "REGT"},
            {"PlateTagCode", "X"},
            {"PlateIssueDate", shownAndLeftDate(-2)},
            {"RegMonths", "24"},
            {"VehEmptyWeight", "3200"},
            {"VehVIN", "2T1BURHE0JC012345"},
            {"VehYear", "2018"},
            {"VehMake", "TOYT"},
            {"VehType", "P"},
            {"VehBody", "4D"},
            {"Lease2Character", "BLK"},
            {"Own1Type", "I"},
            {"OwnNames", "1"},
            {"Own1LastName", "BELL"},
            {"Own1FirstName", "JANE"},
            {"Own1ID", "19750505"},
            {"OwnAddress1", "5 ELM ST"},
            {"OwnCity", "TOWSON"},
            {"OwnState", "MD"},
            {"OwnZIP", "21204"},
            {"OwnCounty", "BALTIMORE COUNTY"},
            {"LienNames", "N"},
            {"Own1TimeState", "MD"},
            {"LeaseMailState", "MD"},
            {"NotaryDate", shownAndLeftDate(-2)},
            {"PlateExpDate", shownAndLeftDate(58)},
            {"InsCo", "STATE FARM MUTUAL AUTO INS CO"},
            {"InsCode", "25178"},
            {"InsPolicy", "P7654321"}};
}

// A renewal of a tag that expires at the end of next month.
Fields shownAndLeftRenewal(const QString& control, const QString& type, const QString& transType,
                           const QString& status) {
    QDate expires = plat::clock().today().addMonths(1);
    expires = QDate(expires.year(), expires.month(), expires.daysInMonth());
    return {{"Control", control},
            {"StateCode", "MD01"},
            {"TransactionStatus", status},
            {"TransType", transType},
            {"PlateTagCode", type},
            {"PlateIssueDate", shownAndLeftDate(-1)},
            {"Plate", "2DX4817"},
            {"Own1Type", "I"},
            {"OwnNames", "1"},
            {"Own1FirstName", "ANNA"},
            {"Own1LastName", "BELL"},
            {"OwnAddress1", "5 ELM ST"},
            {"OwnCity", "TOWSON"},
            {"OwnState", "MD"},
            {"OwnZIP", "21204"},
            {"OwnCounty", "BALTIMORE COUNTY"},
            {"VehVIN", "2T1BURHE0JC012345"},
            {"VehYear", "2018"},
            {"VehMake", "TOYT"},
            {"VehPrevTitleDate", expires.toString("yyyyMMdd")},
            {"InsCo", "STATE FARM MUTUAL AUTO INS CO"},
            {"InsCode", "25178"},
            {"InsPolicy", "P1234567"},
            {"Lien2Id", shownAndLeftDate(-180)}};
}

struct StoredDeal {
    const char* what;
    Fields regt;
    Fields regt2;
    bool detailRow = true; // a renewal made by New has none
};

QList<StoredDeal> shownAndLeftDeals() {
    QList<StoredDeal> deals;
    int n = 0;
    const auto next = [&n] { return QString("S%1").arg(++n, 7, 10, QLatin1Char('0')); };
    // A title deal in every status.
    for (const char* status : {"I", "J", "N", "O", "R", "T", "V", "W", "X", "Y", "Z"}) {
        Fields f = shownAndLeftTitleDeal(next(), status);
        if (QByteArray(status) == "X")
            f = RunningProgram::dealWith(f, {{"TransType", "BACK"}});
        if (QByteArray("RTVWYZ").contains(status))
            f = RunningProgram::dealWith(f, {{"TransStat", QByteArray(status) == "T" ? "0" : "0R"},
                                     {"Plate", "1AB2345"},
                                     {"PlateExpDate", shownAndLeftDate(700)},
                                     {"Msg1", "0001I TRANSACTION ACCEPTED"}});
        if (QByteArray("YZ").contains(status))
            f = RunningProgram::dealWith(f, {{"TransType", "PNDR"}});
        deals.append({status, f, {{"PlateType", "PAS"}, {"OldPlateType", "PAS"}}});
    }
    // The two-step deal sent once: pending, its plate class kept on the detail row.
    deals.append({"two-step pending",
                  RunningProgram::dealWith(shownAndLeftTitleDeal(next(), "P"),
                                   {{"TransType", "PEND"}, {"TransStat", "0R"}, {"Msg1", "0001I PRELIMINARY ACCEPTED"}}),
                  {{"PlateType", "PASB"}}});
    // A company owner, and a lease with its individual lessee.
    deals.append({"company owner",
                  RunningProgram::dealWith(shownAndLeftTitleDeal(next(), "N"),
                                   {{"Own1Type", "C"}, {"OwnNames", "1"}, {"Own1FirstName", ""}, {"Own1MiddleName", ""},
                                    {"Own1LastName", "ACME HAULING INC"}, {"Own2FirstName", ""},
                                    {"Own2LastName", ""}, {"Own2ID", ""}, {"Lien1Supp", "521234567"},
                                    {"OwnDwellAddr1", ""}, {"OwnDwellCity", ""}, {"OwnDwellState", ""},
                                    {"OwnDwellZIP", ""}, {"OwnSurvivor", ""}}),
                  {{"PlateType", "PAS"}}});
    deals.append({"lease",
                  RunningProgram::dealWith(shownAndLeftTitleDeal(next(), "I"),
                                   {{"Own1Type", "L"}, {"OwnNames", "1"}, {"Own1FirstName", ""},
                                    {"Own1MiddleName", ""}, {"Own1LastName", "TOYOTA LEASE TRUST"},
                                    {"Own2FirstName", ""}, {"Own2LastName", ""}, {"Own2ID", ""},
                                    {"OwnDwellAddr1", ""}, {"OwnDwellCity", ""}, {"OwnDwellState", ""},
                                    {"OwnDwellZIP", ""}, {"OwnSurvivor", ""}, {"LeaseNameType", "I"},
                                    {"LeaseNames", "1"}, {"LeaseName", "SMITH"}, {"LeaseFirstName", "C123456789012"},
                                    {"LeaseAddress", "9 PINE RD"}, {"LeaseCity", "DOVER"}, {"LeaseState", "DE"},
                                    {"LeaseZIP", "19901"}}),
                  {{"PlateType", "PAS"}}});
    // 60-day temporary tags: unsent, ready, sent and complete; an in-transit tag.
    for (const char* status : {"I", "N", "P", "T"}) {
        Fields f = shownAndLeftSixtyDayDeal(next(), status);
        if (QByteArray("PT").contains(status))
            f = RunningProgram::dealWith(f, {{"TransStat", "0"}, {"Plate", "T123456"}, {"Lease2Sex", "1"},
                                     {"EmisOdom", "1"}});
        deals.append({status, f, {{"PlateType", "TMP"}}});
    }
    // A transfer tag (its number the deal's replacement tag, its type the
    // detail row's class); tags the host took a report on: reissued, stolen,
    // corrected.
    deals.append({"transfer tag", RunningProgram::dealWith(shownAndLeftSixtyDayDeal(next(), "N"), {{"RepPlate", "2DX4817"}}),
                  {{"PlateType", "PAS"}}});
    for (const char* current : {"2", "5", "8"})
        deals.append({current,
                      RunningProgram::dealWith(shownAndLeftSixtyDayDeal(next(), "T"),
                                       {{"TransStat", "0"}, {"Plate", "T123456"}, {"Lease2Sex", "1"},
                                        {"EmisOdom", current}, {"Msg1", "0001I TRANSACTION ACCEPTED"}}),
                      {}});
    deals.append({"in-transit", RunningProgram::dealWith(shownAndLeftSixtyDayDeal(next(), "N"), {{"PlateTagCode", "XI"}}), {}});
    // Renewals, substitutes and a duplicate registration.
    for (const char* status : {"I", "N", "T"}) {
        Fields f = shownAndLeftRenewal(next(), "SR", "RENI", status);
        if (QByteArray(status) == "T")
            f = RunningProgram::dealWith(f, {{"TransStat", "0"}, {"PlateExpDate", shownAndLeftDate(400)}});
        deals.append({status, f, {}, false});
    }
    deals.append({"substitute tag", shownAndLeftRenewal(next(), "ST", "RENC", "I"), {}, false});
    deals.append({"substitute sticker", shownAndLeftRenewal(next(), "SS", "RENC", "I"), {}, false});
    deals.append({"duplicate registration", shownAndLeftRenewal(next(), "D", "RENC", "I"), {}, false});
    deals.append({"safety inspection",
                  RunningProgram::dealWith(shownAndLeftRenewal(next(), "SI", "RENI", "I"),
                                   {{"SafetyInspDate", shownAndLeftDate(-5)}, {"OutOfStateTitle", "19034512"}}),
                  {{"PlateType", "PAS"}}});
    // The title kinds without a plate, a tag return, admin flags, an address change.
    const Fields owner{{"Own1Type", "I"},       {"OwnNames", "1"},     {"Own1FirstName", "ANNA"},
                       {"Own1LastName", "BELL"}, {"OwnAddress1", "5 ELM ST"}, {"OwnCity", "TOWSON"},
                       {"OwnState", "MD"},      {"OwnZIP", "21204"},    {"OwnCounty", "BALTIMORE COUNTY"},
                       {"VehVIN", "2T1BURHE0JC012345"}, {"VehYear", "2018"}, {"VehMake", "TOYT"}};
    const auto kind = [&](const char* what, const Fields& own, const Fields& detail = {}) {
        deals.append({what,
                      RunningProgram::dealWith(owner, RunningProgram::dealWith({{"Control", next()},
                                                                {"StateCode", "MD01"},
                                                                {"TransactionStatus", "I"},
                                                                {"TransType", "REGT"},
                                                                {"PlateIssueDate", shownAndLeftDate(-4)}},
                                                               own)),
                      detail});
    };
    kind("duplicate title", {{"PlateTagCode", "LR"}, {"OutOfStateTitle", "19034512"}});
    kind("title only", {{"PlateTagCode", "L"}, {"LienNames", "N"}});
    kind("salvage title", {{"PlateTagCode", "LG"}, {"LienNames", "N"}});
    kind("tag only", {{"PlateTagCode", "NR"}, {"LienNames", "N"}}, {{"PlateType", "PAS"}});
    kind("tag transfer", {{"PlateTagCode", "GT"}, {"LienNames", "N"}, {"Plate", "2DX4817"}}, {{"PlateType", "PAS"}});
    kind("tag return", {{"PlateTagCode", "CP"}, {"Plate", "2DX4817"}, {"PlateExpDate", shownAndLeftDate(200)},
                        {"LeaseNames", "C"}, {"InsEffDate", shownAndLeftDate(-1)}},
         {{"PlateType", "PAS"}});
    kind("admin flags", {{"PlateTagCode", "AF"}, {"Plate", "2DX4817"}, {"PlateType", "PAS"}});
    kind("address change", {{"PlateTagCode", "MA"}, {"OwnSupp1", "B123456789012"}});
    return deals;
}

void shownAndLeftAdd(const StoredDeal& deal) {
    if (deal.detailRow) {
        RunningProgram::addDeal(deal.regt, deal.regt2);
        return;
    }
    db::Table regt(QString::fromLatin1(db::Database::CompanyAlias), "Regt");
    regt.open();
    regt.append();
    for (const auto& [field, value] : deal.regt)
        regt[field].setAsString(value);
    regt.post();
}

// Every page the deal shows brought up by a click on its tab.
void shownAndLeftLookAtEveryPage(RegEntryWindow* entry) {
    for (EntryPage page : {EntryPage::Owner, EntryPage::Lessee, EntryPage::Vehicle, EntryPage::Lien,
                           EntryPage::TagSticker, EntryPage::Duplicate, EntryPage::Renewal, EntryPage::AdminFlags,
                           EntryPage::SafetyInspection, EntryPage::Beneficiary, EntryPage::AddressChange})
        if (entry_keys::tabShown(entry, page))
            entry_keys::clickTab(entry, page);
}

} // namespace

TEST(DealsShownAndLeftInTheProgram, EveryDealIsStoredAsBeforeAfterItWasShownAndLeft) {
    const plat::ScopedFixedClock fixedToday(fixture_dates::shippedStickersDay());
    ProgramClerk clerk;
    // A complete 60-day tag asks whether to convert it; the clerk keeps it.
    clerk.answerNo = QStringLiteral("convert this 60 Day Temp Tag");
    RunningProgram program;
    ASSERT_TRUE(program.start());

    // Get Deals brings the demonstration's deals in and hands them to the
    // entry form, which shows the first one at once (showing reads and
    // writes nothing): their rows are taken as the import stored them,
    // before the entry form has shown any.
    TfrmReglist* list = program.registrationList();
    ASSERT_TRUE(list);
    const QStringList imported{"A0000001", "A0000002", "A0000003"};
    QMap<QString, QStringList> before;
    ASSERT_TRUE(list_keys::getDealsTakingRows(list, [&imported, &before] {
        for (const QString& control : imported)
            before[control] = shownAndLeftRows(control);
    })) << clerk.boxes.join('|').toStdString();
    ASSERT_TRUE(waitFor([] { return RegEntryWindow::Instance() && RegEntryWindow::Instance()->activations() >= 1; }))
        << clerk.boxes.join('|').toStdString();
    ASSERT_EQ(RegEntryWindow::Instance()->session().currentControl(), "A0000001");
    ASSERT_TRUE(entry_keys::exitDeal(RegEntryWindow::Instance()));
    EXPECT_EQ(shownAndLeftRows("A0000001"), before["A0000001"])
        << shownAndLeftDifferences(before["A0000001"], shownAndLeftRows("A0000001")).toStdString();
    // Each opened from the list and left again, the first one too.
    for (const QString& control : imported) {
        SCOPED_TRACE(control.toStdString());
        ASSERT_FALSE(before[control].isEmpty()) << "not imported";
        ASSERT_TRUE(program.registrationList());
        RegEntryWindow* entry = entry_keys::openDeals(program, {control});
        ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
        EXPECT_EQ(entry->session().currentControl(), control);
        shownAndLeftLookAtEveryPage(entry);
        ASSERT_TRUE(entry_keys::exitDeal(entry));
        EXPECT_EQ(shownAndLeftRows(control), before[control])
            << shownAndLeftDifferences(before[control], shownAndLeftRows(control)).toStdString();
    }

    // Deals of every kind and status, as the program stores them.
    const QList<StoredDeal> deals = shownAndLeftDeals();
    for (const StoredDeal& deal : deals)
        shownAndLeftAdd(deal);
    for (const StoredDeal& deal : deals) {
        QString control, kind, status;
        for (const auto& [field, value] : deal.regt) {
            if (field == "Control") control = value;
            if (field == "PlateTagCode") kind = value;
            if (field == "TransactionStatus") status = value;
        }
        SCOPED_TRACE(QString("%1 %2 %3 (%4)").arg(control, kind, status, deal.what).toStdString());
        const QStringList rows = shownAndLeftRows(control);
        clerk.boxes.clear();
        // The list is the window the clerk works in again (its activation has run).
        ASSERT_TRUE(program.registrationList());
        RegEntryWindow* entry = entry_keys::openDeals(program, {control});
        ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
        EXPECT_EQ(entry->session().currentControl(), control);
        shownAndLeftLookAtEveryPage(entry);
        ASSERT_TRUE(entry_keys::exitDeal(entry));
        EXPECT_EQ(shownAndLeftRows(control), rows) << shownAndLeftDifferences(rows, shownAndLeftRows(control)).toStdString();
    }
}

// New of each kind of deal the new-deal dialog makes without a number to
// look up stores the deal as the entry window shows it, the defaults of a
// new deal included; left by Exit, and opened from the list and left again,
// the deal is stored as New left it.
TEST(DealsShownAndLeftInTheProgram, ANewDealIsStoredAsNewMadeItAfterItWasShownAndLeft) {
    const plat::ScopedFixedClock fixedToday(fixture_dates::shippedStickersDay());
    int type = RegNew::dtTitleRegistration;
    QString made;
    ProgramClerk clerk(
        [&](QWidget* modal, QStringList&) { return ProgramClerk::NewDealOfType(modal, type, made); });
    RunningProgram program;
    ASSERT_TRUE(program.start());
    for (int t : {RegNew::dtTitleRegistration, RegNew::dtTempTag60, RegNew::dtInTransit, RegNew::dtTitleOnly}) {
        type = t;
        SCOPED_TRACE(RegNew::CaptionOf(t).toStdString());
        RegEntryWindow* entry = entry_keys::newDeal(program);
        ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
        ASSERT_EQ(entry->session().currentControl(), made);
        const QStringList atNew = shownAndLeftRows(made);
        ASSERT_TRUE(entry_keys::exitDeal(entry));
        EXPECT_EQ(shownAndLeftRows(made), atNew) << shownAndLeftDifferences(atNew, shownAndLeftRows(made)).toStdString();
        ASSERT_TRUE(program.registrationList());
        entry = entry_keys::openDeals(program, {made});
        ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
        ASSERT_TRUE(entry_keys::exitDeal(entry));
        EXPECT_EQ(shownAndLeftRows(made), atNew) << shownAndLeftDifferences(atNew, shownAndLeftRows(made)).toStdString();
    }
}

namespace {

// What every box of the window shows and holds, and which boxes are still
// to be filled.
QStringList shownAndLeftScreen(RegEntryWindow* entry) {
    const FieldModel& m = entry->session().model();
    QStringList values;
    for (const ControlDef& def : ControlRegistry::all())
        if (def.page != EntryPage::Shell && ControlRegistry::holdsValue(def.type))
            values << def.name + u'=' + m.text(def.id) + u'|' + m.storage(def.id) + u'|'
                          + (m.checked(def.id) ? u'X' : u'-') + (m.effectivelyEnabled(def.id) ? u'e' : u'd');
    QStringList missing;
    for (FieldId id : entry->session().groups().invalidFields())
        missing << ControlRegistry::nameOf(id);
    missing.sort();
    return values << "missing: " + missing.join(' ');
}

} // namespace

// A new deal the clerk types into and leaves with Alt+X is stored as the
// window showed it, the defaults New showed with it: opened again from the
// list, every box shows what it showed before Alt+X, the same boxes are
// still to be filled, and the row holds each default the window showed
// (the template's owner state among them, which the ZIP box the clerk
// passed through empty leaves as it is). One case for each title deal New
// makes, the owner's name and street typed and Alt+X pressed in the ZIP box.
TEST(DealsShownAndLeftInTheProgram, ANewDealTypedIntoIsStoredAsShownWithItsDefaults) {
    const plat::ScopedFixedClock fixedToday(fixture_dates::shippedStickersDay());
    int type = RegNew::dtTitleRegistration;
    QString made;
    ProgramClerk clerk(
        [&](QWidget* modal, QStringList&) { return ProgramClerk::NewDealOfType(modal, type, made); });
    RunningProgram program;
    ASSERT_TRUE(program.start());
    program.form().showMaximized();
    for (int t : {RegNew::dtTitleRegistration, RegNew::dtTitleOnly}) {
        type = t;
        SCOPED_TRACE(RegNew::CaptionOf(t).toStdString());
        RegEntryWindow* entry = entry_keys::newDeal(program);
        ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
        ASSERT_EQ(entry->session().currentControl(), made);
        const QString stateAtNew = entry_keys::shownText(entry, F::edOwn1State);
        entry_keys::typeKeys(entry, F::edOwn1FirstMiddleCompany, "JOHN");
        entry_keys::typeKeys(entry, F::edOwn1LastNameContinuation, "SMITH");
        entry_keys::typeKeys(entry, F::edOwn1Street, "10 MAIN ST");
        EXPECT_EQ(stateAtNew, "MD") << "the template's owner state";
        EXPECT_EQ(entry_keys::shownText(entry, F::edOwn1State), stateAtNew) << "the state the window showed at New";
        ASSERT_EQ(entry->session().model().focused(), F::edOwn1Zip) << "Tab from the street is in the ZIP box";
        const QStringList screen = shownAndLeftScreen(entry);
        const QPointer<RegEntryWindow> alive(entry);
        entry_keys::backToWindow(entry);
        entry_keys::press(entry, Qt::Key_X, Qt::AltModifier);
        ASSERT_TRUE(testing_support::waitForStep("the entry window closed by Alt+X", [&alive] { return !alive; }));
        EXPECT_EQ(RunningProgram::regt(made, "Own1LastName"), "SMITH");
        EXPECT_EQ(RunningProgram::regt(made, "OwnAddress1"), "10 MAIN ST");
        EXPECT_EQ(RunningProgram::regt(made, "OwnState"), stateAtNew) << "the row holds the state the window showed";
        ASSERT_TRUE(program.registrationList());
        entry = entry_keys::openDeals(program, {made});
        ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
        EXPECT_EQ(entry_keys::shownText(entry, F::edOwn1State), stateAtNew) << "the state shown again on reopening";
        const QStringList again = shownAndLeftScreen(entry);
        EXPECT_EQ(again, screen) << shownAndLeftDifferences(screen, again).toStdString();
        ASSERT_TRUE(entry_keys::exitDeal(entry));
    }
}

// A 60-day deal made by New in the entry window shows, from its first
// picture on, what it is stored with: right after New and after Page Down
// to another deal and Page Up back, every box shows the same, the same boxes
// are still to be filled, the pictures are the same, and the row is as New
// left it.
TEST(DealsShownAndLeftInTheProgram, ANewSixtyDayDealShowsTheSameBeforeAndAfterASwitch) {
    const plat::ScopedFixedClock fixedToday(fixture_dates::shippedStickersDay());
    QString made;
    ProgramClerk clerk([&](QWidget* modal, QStringList&) {
        return ProgramClerk::NewDealOfType(modal, RegNew::dtTempTag60, made);
    });
    RunningProgram program;
    ASSERT_TRUE(program.start());
    program.form().showMaximized();
    RunningProgram::addDeal(shownAndLeftTitleDeal("S0000001", "I"), {{"PlateType", "PAS"}});
    RegEntryWindow* entry = entry_keys::openDeals(program, {"S0000001"});
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    DealSession& session = entry->session();

    entry_keys::press(entry, Qt::Key_N, Qt::AltModifier);
    ASSERT_TRUE(waitFor([&] { return !made.isEmpty() && session.currentControl() == made; }))
        << clerk.boxes.join('|').toStdString();
    const QStringList storedAfterNew = shownAndLeftRows(made);
    // Both pictures with the clerk in the owner type box, where New leaves him.
    QWidget* ownerType = entry->binder().widget(FieldId::mcbOwnType);
    entry_keys::focus(entry, ownerType);
    // The pictures as the clerk sees the window: what its work posted (a
    // box's new size laid out) done first.
    testing_support::runQueuedWork();
    const QStringList shownAfterNew = shownAndLeftScreen(entry);
    const QImage pictureAfterNew = entry->RegEntryPageControl->grab().toImage();
    pictureAfterNew.save(entry_keys::screenFile("new-sixty-day-deal-after-new"));
    program.form().grab().save(entry_keys::screenFile("new-sixty-day-deal-window-after-new"));

    // The new deal sorts before S0000001.
    entry_keys::press(entry, Qt::Key_PageDown);
    ASSERT_TRUE(waitFor([&] { return session.currentControl() == "S0000001"; }));
    entry_keys::press(entry, Qt::Key_PageUp);
    ASSERT_TRUE(waitFor([&] { return session.currentControl() == made; }));
    entry_keys::focus(entry, ownerType);
    testing_support::runQueuedWork();
    const QStringList shownAfterSwitch = shownAndLeftScreen(entry);
    const QImage pictureAfterSwitch = entry->RegEntryPageControl->grab().toImage();
    pictureAfterSwitch.save(entry_keys::screenFile("new-sixty-day-deal-after-switch"));
    program.form().grab().save(entry_keys::screenFile("new-sixty-day-deal-window-after-switch"));

    EXPECT_EQ(shownAfterSwitch, shownAfterNew) << shownAndLeftDifferences(shownAfterNew, shownAfterSwitch).toStdString();
    EXPECT_EQ(shownAndLeftRows(made), storedAfterNew)
        << shownAndLeftDifferences(storedAfterNew, shownAndLeftRows(made)).toStdString();
    EXPECT_FALSE(pictureAfterNew.isNull());
    EXPECT_TRUE(pictureAfterSwitch == pictureAfterNew) << "the two pictures differ";
    FieldModel& m = session.model();
    EXPECT_EQ(m.code(FieldId::mcb60dayOwn1License), RunningProgram::regt(made, "Own1TimeState"));
    EXPECT_EQ(m.code(FieldId::mcbStateToBeTitled), RunningProgram::regt(made, "LeaseMailState"));
    ASSERT_TRUE(entry_keys::exitDeal(entry));
    EXPECT_EQ(shownAndLeftRows(made), storedAfterNew)
        << shownAndLeftDifferences(storedAfterNew, shownAndLeftRows(made)).toStdString();
}

// A two-step deal sent once is pending (P) with its plate class on the
// detail row. Opened again it shows that class, and left by Exit it is
// stored as before; its second Transmit carries the class to the host.
TEST(DealsShownAndLeftInTheProgram, APendingTwoStepDealKeepsItsPlateClassForItsSecondTransmit) {
    const plat::ScopedFixedClock fixedToday(fixture_dates::shippedStickersDay());
    ProgramClerk clerk([](QWidget* modal, QStringList& boxes) {
        auto* dialog = dynamic_cast<TCommitAbandon*>(modal);
        if (!dialog || !dialog->btnOk->isEnabled())
            return false;
        boxes << dialog->windowTitle();
        QTest::mouseClick(dialog->btnOk, Qt::LeftButton);
        return true;
    });
    RunningProgram program;
    // The pull ticket of the first send goes to the station's printer.
    program.printers().addPrinter("Office", {{"Auto", 7}});
    ASSERT_TRUE(program.start());
    program.form().showMaximized();
    // A complete two-step title deal whose last send got no answer: ready to send.
    RunningProgram::addDeal(
        {{"Control", "W0000001"}, {"StateCode", "MD01"},   {"TransactionStatus", "V"}, {"TransType", "PEND"},
         {"PlateTagCode", "N"},   {"RegMonths", "24"},     {"VehEmptyWeight", "3200"}, {"VehVIN", "2T1BURHE0JC012345"},
         {"VehYear", "2018"},     {"VehMake", "TOYT"},     {"VehType", "P"},           {"Lease2Character", "BLK"},
         {"Own1Type", "I"},       {"OwnNames", "1"},       {"Own1LastName", "WAITE"},  {"Own1FirstName", "JANE"},
         {"OwnAddress1", "5 ELM ST"}, {"OwnCity", "TOWSON"}, {"OwnState", "MD"},       {"OwnZIP", "21204"},
         {"LienNames", "N"},      {"NotaryDate", plat::clock().today().toString("yyyyMMdd")}},
        {{"PlateType", "PASB"}});
    QStatusBar* status = program.form().statusBar();
    const auto transmitFromTheList = [&] {
        TfrmReglist* list = program.registrationList();
        ASSERT_TRUE(list);
        ASSERT_TRUE(clicks::clickRow(list, "W0000001"));
        const StatusLineWatch statusLine(status);
        QTest::mouseClick(list->tbRegToolBar->widgetForAction(list->actTransmit), Qt::LeftButton);
        ASSERT_TRUE(waitFor([&statusLine] { return statusLine.shownStartingWith("Transmit:"); }, 30000))
            << clerk.boxes.join('|').toStdString();
        ASSERT_TRUE(waitFor([] { return RegEntryWindow::Instance() == nullptr; })) << clerk.boxes.join('|').toStdString();
    };
    ASSERT_NO_FATAL_FAILURE(transmitFromTheList());
    ASSERT_EQ(RunningProgram::regt("W0000001", "TransactionStatus"), "P") << clerk.boxes.join('|').toStdString();
    ASSERT_EQ(RunningProgram::regt2Row("W0000001").filter("PlateType=").value(0), "PlateType=PASB");
    const QStringList pending = shownAndLeftRows("W0000001");

    ASSERT_TRUE(program.registrationList());
    RegEntryWindow* entry = entry_keys::openDeals(program, {"W0000001"});
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    auto* plateClass = qobject_cast<QComboBox*>(entry->binder().widget(FieldId::mcbTagStickerNewVehicleClass));
    ASSERT_TRUE(plateClass);
    entry_keys::showField(entry, FieldId::mcbTagStickerNewVehicleClass);
    EXPECT_EQ(entry->session().model().code(FieldId::mcbTagStickerNewVehicleClass), "PASB");
    EXPECT_TRUE(plateClass->currentText().startsWith("PASB")) << plateClass->currentText().toStdString();
    entry_keys::shootField(entry, FieldId::mcbTagStickerNewVehicleClass, "pending-two-step-deal-plate-class");
    ASSERT_TRUE(entry_keys::exitDeal(entry));
    EXPECT_EQ(shownAndLeftRows("W0000001"), pending)
        << shownAndLeftDifferences(pending, shownAndLeftRows("W0000001")).toStdString();

    // The second Transmit carries the plate class.
    const int sent = int(program.host().requests().size());
    ASSERT_NO_FATAL_FAILURE(transmitFromTheList());
    const QList<StandInRequest> requests = program.host().requests();
    QStringList second;
    for (int i = sent; i < requests.size(); ++i)
        if (requests[i].control == "W0000001")
            second << requests[i].request;
    ASSERT_FALSE(second.isEmpty()) << clerk.boxes.join('|').toStdString();
    EXPECT_TRUE(second.last().contains("PLTTYP|PASB@")) << second.last().toStdString();
}
