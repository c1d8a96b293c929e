// Names, customer IDs, cities and tag numbers in capitals in the running
// program on the demonstration company, by the clerk's keys and clicks. The
// owners of a 60-day tag typed in small letters show in capitals in their
// boxes, and are stored, listed, exported (Tools > Export, CSV) and sent to
// the host (Estimate Fees, the request the stand-in recorded) so. A saved
// customer is found by its ID whatever letters were typed or stored. A deal
// an earlier version or an import stored in small letters stays as it is
// while it is only shown, and goes in capitals with the clerk's next change
// or its send from the list. A lease's lessee, a sale's co-owner and a
// renewal's current tag number take capitals as typed. Pictures are kept
// beside the test program (screens/).
#include "core/config/TQELApplication.h"
#include "entry/model/actions/RegEntryController.h"
#include "entry/model/pages/DealSession.h"
#include "entry/ui/FieldBinder.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/standin/HostStandIn.h"
#include "host/workflow/newreg/RegNewRules.h"
#include "host/workflow/newreg/TRegNewForm.h"
#include "host/workflow/reglist/RegListRules.h"
#include "host/workflow/reglist/TfrmReglist.h"
#include "platform/db/Database.h"
#include "tests/shell/program/EntryWindowKeys.h"
#include "tests/shell/program/RegListKeys.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

using F = FieldId;

namespace {

using Fields = QList<std::pair<QString, QString>>;

// A 60-day tag deal of two individual owners, both licensed in Maryland, as
// the temporary-tag loader keeps it: complete, its transfer sticker and VIN
// typed.
Fields capitalsTempTagDeal(const QString& control) {
    return {{"Control", control},         {"StateCode", "MD01"},        {"TransactionStatus", "I"},
            {"TransType", "PEND"},        {"PlateTagCode", "X"},        {"RegMonths", "24"},
            {"VehEmptyWeight", "3200"},   {"VehGrossWeight", "3700"},   {"VehVIN", "2T1BURHE0JC012345"},
            {"VehYear", "2018"},          {"VehMake", "TOYT"},          {"VehType", "P"},
            {"Lease2Character", "BLK"},   {"Own1Type", "I"},            {"OwnNames", "2"},
            {"Own1LastName", "BELL"},     {"Own1FirstName", "JANE"},    {"OwnAddress1", "5 ELM ST"},
            {"OwnCity", "TOWSON"},        {"OwnState", "MD"},           {"OwnZIP", "21204"},
            {"OwnCounty", "BALTIMORE COUNTY"}, {"Own2FirstName", "ANN"},     {"Own2LastName", "BELL"},
            {"OwnDwellAddr1", "5 ELM ST"}, {"OwnDwellCity", "TOWSON"},  {"OwnDwellState", "MD"},
            {"OwnDwellZIP", "21204"},     {"OwnMailCity", "BALTIMORE COUNTY"}, {"OwnSurvivor", "J"},
            {"Own1TimeZIP", "MD"},        {"LienNames", "N"},           {"Cost", "2450000"},
            {"TradeAmount", "300000"},    {"LocalTax", "5000"},         {"Own1ID", "19800101"},
            {"OwnSupp1", "B400"},         {"OwnSupp2", "B401"},         {"Own1TimeState", "MD"},
            {"LienA2MiddleName", "20260501"}, {"VehModel", "CAMRY"},    {"VehGVW", "4500"},
            {"VehOdom", "12"},            {"LeaseMailState", "MD"},     {"ExtraTax", "PRIVATE"},
            {"VehBody", "4D"},            {"VehFuel", "G"},             {"OwnExempt", "P"},
            {"VehicleClass", "A"},        {"VehOdomStatus", "A"},       {"VehicleStatus", "N"},
            {"Lien1FirstName", "S0000009"}, {"Lien2FirstName", "2T1BURHE0JC054321"}};
}

// A complete title deal whose last send got no answer (V): ready to send
// again from the list, and left as stored by the entry form.
Fields capitalsSentDeal(const QString& control) {
    return {{"Control", control},         {"StateCode", "MD01"},  {"TransactionStatus", "V"}, {"TransType", "REGT"},
            {"PlateTagCode", "N"},        {"RegMonths", "24"},    {"VehEmptyWeight", "3200"},
            {"VehVIN", "2T1BURHE0JC012345"}, {"VehYear", "2018"}, {"VehMake", "TOYT"},        {"VehType", "P"},
            {"Lease2Character", "BLK"},   {"Own1Type", "I"},      {"OwnNames", "1"},          {"Own1LastName", "LOWE"},
            {"Own1FirstName", "PETER"},   {"OwnAddress1", "5 ELM ST"}, {"OwnCity", "TOWSON"}, {"OwnState", "MD"},
            {"OwnZIP", "21204"},          {"LienNames", "N"},     {"NotaryDate", "20261101"}};
}

// What the line box of `field` shows.
QString capitalsShown(RegEntryWindow* entry, FieldId field) {
    auto* edit = qobject_cast<QLineEdit*>(entry->binder().widget(field));
    return edit ? edit->text() : QStringLiteral("<no line box>");
}

// The requests of kind 0 (deals) the stand-in received for `control`, in order.
QStringList capitalsRequests(RunningProgram& program, const QString& control) {
    QStringList out;
    for (const StandInRequest& r : program.host().requests())
        if (r.control == control)
            out << r.request;
    return out;
}

// The name column of the registration list's row of `control`, as the list
// shows it once opened anew.
QString capitalsListedName(RunningProgram& program, const QString& control) {
    TfrmReglist* list = program.freshRegistrationList();
    if (!list)
        return QStringLiteral("<no list>");
    for (int r = 0; r < list->model->rowCount(); ++r)
        if (list->model->rowAt(r).control() == control)
            return list->model->index(r, rcName).data().toString();
    return QStringLiteral("<not listed>");
}

// The words of `text` that hold a small letter.
QStringList smallLetterWords(const QString& text) {
    QStringList words;
    for (const QString& word : text.split(QRegularExpression(QStringLiteral("[^A-Za-z0-9'-]+")), Qt::SkipEmptyParts))
        if (word != word.toUpper())
            words << word;
    return words;
}

} // namespace

// The tester's owners, typed in small letters on a 60-day tag of two
// owners: the boxes show capitals as the keys go in (the form's filters
// still drop "!" and "'"); Exit stores them so; the registration list and
// the CSV export show them so; Estimate Fees sends them so.
TEST(CapitalsInTheProgram, TypedOwnersAreCapitalsInTheBoxRowListExportAndRequest) {
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const QString csv = out.path() + "/deals.csv";
    ProgramClerk clerk([&](QWidget* modal, QStringList& boxes) {
        return ProgramClerk::ExportAsCsv(modal, csv) || ProgramClerk::EstimateAsNewIssue(modal, boxes) ||
               ProgramClerk::CloseEstimatedFees(modal);
    });
    RunningProgram program;
    ASSERT_TRUE(program.start());
    RunningProgram::addDeal(capitalsTempTagDeal("X0000001"));

    RegEntryWindow* entry = entry_keys::openDeals(program, {"X0000001"});
    ASSERT_TRUE(entry) << clerk.said();
    const struct {
        FieldId box;
        const char* keys;
        const char* shown;
    } typed[]{
        {F::edOwn1FirstMiddleCompany, "john! q-", "JOHN Q-"},
        {F::edOwn1LastNameContinuation, "o'brien-smith", "OBRIEN-SMITH"},
        {F::edOwn1Soundex, "s123456789012", "S123456789012"},
        {F::edOwn2FirstMiddle, "ann m", "ANN M"},
        {F::edOwn2LastName, "o'brien", "OBRIEN"},
        {F::edOwn2Soundex, "s210987654321", "S210987654321"},
    };
    for (const auto& t : typed) {
        entry_keys::typeKeys(entry, t.box, QString::fromLatin1(t.keys));
        EXPECT_EQ(capitalsShown(entry, t.box), t.shown) << ControlRegistry::nameOf(t.box).toStdString();
    }
    entry_keys::shootField(entry, F::edOwn1Soundex, "capitals-typed-owners");
    ASSERT_TRUE(entry_keys::exitDeal(entry));
    const Fields stored{{"Own1FirstName", "JOHN Q-"}, {"Own1MiddleName", ""},        {"Own1LastName", "OBRIEN-SMITH"},
                        {"OwnSupp1", "S123456789012"}, {"Own2FirstName", "ANN M"}, {"Own2MiddleName", ""},
                        {"Own2LastName", "OBRIEN"},     {"OwnSupp2", "S210987654321"}};
    for (const auto& [column, value] : stored)
        EXPECT_EQ(RunningProgram::regt("X0000001", column), value) << column.toStdString();

    const QString listed = capitalsListedName(program, "X0000001");
    EXPECT_TRUE(listed.contains("OBRIEN-SMITH") && listed.contains("JOHN Q-")) << listed.toStdString();
    EXPECT_EQ(smallLetterWords(listed), QStringList()) << listed.toStdString();

    // Tools > Export, today's deals with the owners' columns.
    clicks::chooseFromMenu(program.form().ToolsMenu, program.form().Command("mniExport"));
    ASSERT_TRUE(waitFor([&] { return QFile::exists(csv) && !QApplication::activeModalWidget(); }))
        << clerk.said();
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString exported;
    for (const QString& line : QString::fromUtf8(file.readAll()).split("\r\n"))
        if (line.startsWith("\"X0000001\""))
            exported = line;
    EXPECT_TRUE(exported.contains("\"JOHN Q-\",\"\",\"OBRIEN-SMITH\",\"ANN M\",\"\",\"OBRIEN\""))
        << exported.toStdString();
    EXPECT_EQ(smallLetterWords(exported), QStringList()) << exported.toStdString();

    // Estimate Fees: the preliminary request the host gets.
    entry = entry_keys::openDeals(program, {"X0000001"});
    ASSERT_TRUE(entry) << clerk.said();
    auto* estimate = entry->SheetToolBar->findChild<QToolButton*>("btnEstimatedFees");
    ASSERT_TRUE(estimate);
    ASSERT_TRUE(waitFor([estimate] { return estimate->isEnabled(); })) << "the deal is not complete";
    entry_keys::click(entry, estimate);
    ASSERT_TRUE(waitFor([&] {
        return !capitalsRequests(program, "X0000001").isEmpty() && entry->SheetToolBar->isEnabled() &&
               !entry->controller().hostBusy();
    })) << clerk.said();
    const QString request = capitalsRequests(program, "X0000001").last();
    EXPECT_TRUE(request.contains("PRLM")) << request.toStdString();
    for (const char* sent : {"JOHN Q-", "OBRIEN-SMITH", "S123456789012", "ANN M", "OBRIEN", "S210987654321"})
        EXPECT_TRUE(request.contains(QLatin1String(sent))) << sent << " in " << request.toStdString();
    for (const char* notSent : {"john", "brien", "s123456789012", "s210987654321"})
        EXPECT_FALSE(request.contains(QLatin1String(notSent))) << notSent << " in " << request.toStdString();
    ASSERT_TRUE(entry_keys::exitDeal(entry));
    EXPECT_EQ(RunningProgram::regt("X0000001", "Own1FirstName"), "JOHN Q-");
}

// The owner-save offer keeps a company typed in small letters in capitals;
// a new deal finds it by its ID typed in small letters, and finds a
// customer an earlier version saved in small letters by its ID typed in
// capitals, also through the owner's ID selection, which opens on it.
TEST(CapitalsInTheProgram, ASavedCustomerIsFoundByItsIdInEitherCase) {
    QStringList picked;
    ProgramClerk clerk([&](QWidget* modal, QStringList&) {
        return ProgramClerk::NewTitleRegistration(modal) || ProgramClerk::TakeSelectedCustomer(modal, picked);
    });
    clerk.answerYes = QStringLiteral("Save owner information for future use?");
    RunningProgram program;
    ASSERT_TRUE(program.startAfter([] {
        db::Database::atPath(AppPaths->DataDir)
            .execSql("insert into Owner (CustomerID, Name, Address, City, State, Zip, County) "
                     "values ('t123456789012', 'acme hauling', '7 pier st', 'baltimore', 'MD', '21230', "
                     "'BALTIMORE CITY')");
    }));
    const auto savedCustomers = [] {
        return db::Database::atPath(AppPaths->DataDir)
            .scalar("select group_concat(CustomerID || ' ' || Name, '|') from Owner")
            .toString();
    };

    RegEntryWindow* entry = entry_keys::newDeal(program);
    ASSERT_TRUE(entry) << clerk.said();
    FieldModel& model = entry->session().model();
    entry_keys::typeKeys(entry, F::mcbOwnType, "COMPANY");
    ASSERT_EQ(model.code(F::mcbOwnType), "C");
    entry_keys::typeKeys(entry, F::mcbOwn1AddrChgNewSoundex, "YES");
    entry_keys::typeKeys(entry, F::edOwn1Soundex, "s123456789012");
    entry_keys::typeKeys(entry, F::edOwn1FirstMiddleCompany, "acme trucking");
    entry_keys::typeKeys(entry, F::edOwn1Street, "9 dock rd");
    EXPECT_EQ(capitalsShown(entry, F::edOwn1FirstMiddleCompany), "ACME TRUCKING");
    ASSERT_TRUE(entry_keys::exitDeal(entry));
    EXPECT_TRUE(clerk.boxes.contains("Save owner information for future use?")) << clerk.said();
    EXPECT_EQ(savedCustomers(), "t123456789012 acme hauling|S123456789012 ACME TRUCKING");

    const struct {
        const char* keys;
        const char* name;
        const char* street;
    } lookups[]{
        {"s123456789012", "ACME TRUCKING", "9 DOCK RD"},  // saved today, typed in small letters
        {"T123456789012", "ACME HAULING", "7 PIER ST"},   // saved by an earlier version
        {"t123456789012", "ACME HAULING", "7 PIER ST"},
    };
    for (const auto& l : lookups) {
        SCOPED_TRACE(l.keys);
        entry = entry_keys::newDeal(program);
        ASSERT_TRUE(entry) << clerk.said();
        FieldModel& m = entry->session().model();
        entry_keys::typeKeys(entry, F::mcbOwnType, "COMPANY");
        entry_keys::typeKeys(entry, F::mcbOwn1AddrChgNewSoundex, "YES");
        entry_keys::typeKeys(entry, F::edOwn1Soundex, QString::fromLatin1(l.keys));
        EXPECT_EQ(m.text(F::edOwn1Soundex), QString::fromLatin1(l.keys).toUpper());
        EXPECT_EQ(m.text(F::edOwn1FirstMiddleCompany), l.name) << clerk.said();
        EXPECT_EQ(m.text(F::edOwn1Street), l.street);
        EXPECT_EQ(capitalsShown(entry, F::edOwn1FirstMiddleCompany), l.name);
        const QString control = entry->session().currentControl();
        ASSERT_TRUE(entry_keys::exitDeal(entry));
        EXPECT_EQ(RunningProgram::regt(control, "OwnSupp1"), QString::fromLatin1(l.keys).toUpper());
        EXPECT_EQ(RunningProgram::regt(control, "Own1LastName"), l.name);
        EXPECT_EQ(RunningProgram::regt(control, "OwnAddress1"), l.street);
    }

    // The owner's ID selection opens on the customer of the ID in the box.
    entry = entry_keys::newDeal(program);
    ASSERT_TRUE(entry) << clerk.said();
    entry_keys::typeKeys(entry, F::mcbOwnType, "COMPANY");
    entry_keys::typeKeys(entry, F::mcbOwn1AddrChgNewSoundex, "YES");
    entry_keys::typeKeys(entry, F::edOwn1Soundex, "T123456789012");
    auto* pick = entry->findChild<QAbstractButton*>("sbtnOwn1Soundex");
    ASSERT_TRUE(pick && pick->isVisible() && pick->isEnabled());
    entry_keys::click(entry, pick);
    ASSERT_TRUE(waitFor([&picked] { return !picked.isEmpty(); })) << clerk.said();
    EXPECT_EQ(picked, QStringList{"t123456789012"});
    EXPECT_EQ(entry->session().model().text(F::edOwn1FirstMiddleCompany), "ACME HAULING");
    ASSERT_TRUE(entry_keys::exitDeal(entry));
    EXPECT_EQ(savedCustomers(), "t123456789012 acme hauling|S123456789012 ACME TRUCKING")
        << "the customers found were not saved again";
}

// Deals an earlier version or an import stored in small letters: only shown
// (every page looked at) and left, the rows are as they were; the clerk's
// next change, or the send from the list, puts their names, IDs and cities
// in capitals, and the host gets them so.
TEST(CapitalsInTheProgram, AStoredDealIsInCapitalsFromTheNextChangeOrTheSendAndUntouchedWhenShown) {
    ProgramClerk clerk(
        [](QWidget* modal, QStringList& boxes) { return list_keys::answerTransmitDialogs(modal, boxes); });
    RunningProgram program;
    program.printers().addPrinter("Office", {{"Auto", 7}});
    ASSERT_TRUE(program.start());
    const Fields small{{"Own1FirstName", "peter"},      {"Own1MiddleName", "k"}, {"Own1LastName", "lowe"},
                       {"OwnSupp1", "l123456789012"},   {"OwnAddress1", "5 elm st"}, {"OwnCity", "towson"}};
    RunningProgram::addDeal(RunningProgram::dealWith(capitalsTempTagDeal("X0000002"), small));
    RunningProgram::addDeal(RunningProgram::dealWith(capitalsSentDeal("W0000001"), small));

    const QStringList before = RunningProgram::regtRow("X0000002");
    RegEntryWindow* entry = entry_keys::openDeals(program, {"X0000002"});
    ASSERT_TRUE(entry) << clerk.said();
    for (EntryPage page : {EntryPage::Owner, EntryPage::Vehicle, EntryPage::TagSticker})
        if (entry_keys::tabShown(entry, page))
            entry_keys::showPage(entry, page);
    EXPECT_EQ(capitalsShown(entry, F::edOwn1FirstMiddleCompany), "peter k") << "shown as stored";
    EXPECT_EQ(capitalsShown(entry, F::edOwn1Soundex), "l123456789012");
    ASSERT_TRUE(entry_keys::exitDeal(entry));
    EXPECT_EQ(RunningProgram::regtRow("X0000002"), before) << "a deal only shown is left as stored";

    // The clerk's next change: the customer number.
    entry = entry_keys::openDeals(program, {"X0000002"});
    ASSERT_TRUE(entry) << clerk.said();
    entry_keys::typeKeys(entry, F::edOwnCustNumber, "77");
    EXPECT_EQ(capitalsShown(entry, F::edOwn1FirstMiddleCompany), "PETER K");
    EXPECT_EQ(capitalsShown(entry, F::edOwn1Soundex), "L123456789012");
    entry_keys::shootField(entry, F::edOwn1FirstMiddleCompany, "capitals-stored-deal-changed");
    ASSERT_TRUE(entry_keys::exitDeal(entry));
    for (const auto& [column, value] :
         Fields{{"Own1FirstName", "PETER K"}, {"Own1MiddleName", ""}, {"Own1LastName", "LOWE"},
                {"OwnSupp1", "L123456789012"}, {"OwnAddress1", "5 ELM ST"}, {"OwnCity", "TOWSON"},
                {"EmissionsDoc", "77"}})
        EXPECT_EQ(RunningProgram::regt("X0000002", column), value) << column.toStdString();

    // The send: a deal the form leaves as stored, sent from the list.
    const QString summary = list_keys::transmitByKeys(program, {"W0000001"});
    const QStringList sent = capitalsRequests(program, "W0000001");
    ASSERT_FALSE(sent.isEmpty()) << summary.toStdString() << " " << clerk.said();
    for (const QString& request : sent) {
        EXPECT_TRUE(request.contains("PETER") && request.contains("LOWE") && request.contains("L123456789012") &&
                    request.contains("5 ELM ST") && request.contains("TOWSON"))
            << request.toStdString();
        for (const char* notSent : {"peter", "lowe", "l123456789012", "elm", "towson"})
            EXPECT_FALSE(request.contains(QLatin1String(notSent))) << notSent << " in " << request.toStdString();
    }
    for (const auto& [column, value] : Fields{{"Own1FirstName", "PETER"}, {"Own1MiddleName", "K"},
                                              {"Own1LastName", "LOWE"}, {"OwnSupp1", "L123456789012"},
                                              {"OwnCity", "TOWSON"}})
        EXPECT_EQ(RunningProgram::regt("W0000001", column), value) << column.toStdString();
}

// A lease on a title deal, a sale with a co-owner and a renewal: the
// lessee's name and ID, the co-owner's names and ID and the renewal's
// current tag number typed in small letters are shown and stored in
// capitals.
TEST(CapitalsInTheProgram, ALeaseACoOwnerAndARenewalTakeCapitals) {
    int dealType = RegNew::dtTitleRegistration;
    ProgramClerk clerk([&dealType](QWidget* modal, QStringList&) {
        auto* newDeal = qobject_cast<TRegNewForm*>(modal);
        if (!newDeal)
            return false;
        QTest::mouseClick(newDeal->typeButtons.value(dealType), Qt::LeftButton);
        QTest::mouseClick(newDeal->btnDone, Qt::LeftButton);
        return true;
    });
    RunningProgram program;
    ASSERT_TRUE(program.startAfter([] {
        // A standard renewal the clerk has not typed into yet.
        RunningProgram::addDeal({{"Control", "R0000001"}, {"StateCode", "MD01"},    {"TransactionStatus", "I"},
                                 {"TransType", "RENI"},   {"PlateTagCode", "SR"},   {"VehVIN", "2T1BURHE0JC012345"},
                                 {"Own1Type", "I"},       {"OwnNames", "1"},        {"Own1LastName", "BELL"},
                                 {"Own1FirstName", "JANE"}, {"OwnZIP", "21204"}});
    }));

    RegEntryWindow* entry = entry_keys::newDeal(program);
    ASSERT_TRUE(entry) << clerk.said();
    QString control = entry->session().currentControl();
    entry_keys::typeKeys(entry, F::mcbOwnType, "LEASE");
    ASSERT_EQ(entry->session().model().code(F::mcbOwnType), "L");
    entry_keys::typeKeys(entry, F::mcbOwn1AddrChgNewSoundex, "YES");
    entry_keys::typeKeys(entry, F::edOwn1FirstMiddleCompany, "first auto leasing llc");
    entry_keys::typeKeys(entry, F::mcbLesseeType, "INDIVIDUAL");
    entry_keys::typeKeys(entry, F::mcbNumOfLessee, "1");
    entry_keys::typeKeys(entry, F::edLesseeLastName, "jane a doe");
    entry_keys::typeKeys(entry, F::edLesseeMailStreet, "12 main st");
    EXPECT_EQ(capitalsShown(entry, F::edLesseeLastName), "JANE A DOE");
    entry_keys::shootField(entry, F::edLesseeLastName, "capitals-lessee");
    ASSERT_TRUE(entry_keys::exitDeal(entry));
    for (const auto& [column, value] : Fields{{"Own1LastName", "FIRST AUTO LEASING LLC"},
                                              {"LeaseName", "JANE A DOE"},
                                              {"LeaseAddress", "12 MAIN ST"}})
        EXPECT_EQ(RunningProgram::regt(control, column), value) << column.toStdString();

    entry = entry_keys::newDeal(program);
    ASSERT_TRUE(entry) << clerk.said();
    control = entry->session().currentControl();
    entry_keys::typeKeys(entry, F::mcbOwnType, "INDIVIDUAL");
    entry_keys::typeKeys(entry, F::mcbNumOfOwners, "2");
    entry_keys::typeKeys(entry, F::edOwn1FirstMiddleCompany, "mary");
    entry_keys::typeKeys(entry, F::edOwn1LastNameContinuation, "diaz");
    entry_keys::typeKeys(entry, F::edOwn2FirstMiddle, "luis");
    entry_keys::typeKeys(entry, F::edOwn2LastName, "diaz-ruiz");
    entry_keys::typeKeys(entry, F::edOwn2Soundex, "d987654321098");
    entry_keys::typeKeys(entry, F::edOwn2Street, "3 oak ln");
    // Cities of no ZIP yet: the boxes take the clerk's text.
    entry_keys::typeKeys(entry, F::mcbOwn1City, "towson");
    entry_keys::typeKeys(entry, F::mcbOwn2City, "bel air");
    EXPECT_EQ(capitalsShown(entry, F::edOwn2LastName), "DIAZ-RUIZ");
    for (const auto& [city, shown] : {std::pair{F::mcbOwn1City, "TOWSON"}, std::pair{F::mcbOwn2City, "BEL AIR"}}) {
        auto* box = qobject_cast<QComboBox*>(entry->binder().widget(city));
        ASSERT_TRUE(box);
        EXPECT_EQ(box->currentText(), shown);
    }
    ASSERT_TRUE(entry_keys::exitDeal(entry));
    for (const auto& [column, value] :
         Fields{{"Own1FirstName", "MARY"}, {"Own1LastName", "DIAZ"}, {"Own2FirstName", "LUIS"},
                {"Own2LastName", "DIAZ-RUIZ"}, {"OwnSupp2", "D987654321098"}, {"OwnDwellAddr1", "3 OAK LN"},
                {"OwnCity", "TOWSON"}, {"OwnDwellCity", "BEL AIR"}})
        EXPECT_EQ(RunningProgram::regt(control, column), value) << column.toStdString();

    entry = entry_keys::openDeals(program, {"R0000001"});
    ASSERT_TRUE(entry) << clerk.said();
    entry_keys::typeKeys(entry, F::edRenCurrentTagNumber, "2dx4817");
    EXPECT_EQ(capitalsShown(entry, F::edRenCurrentTagNumber), "2DX4817");
    entry_keys::shootField(entry, F::edRenCurrentTagNumber, "capitals-renewal-current-tag");
    ASSERT_TRUE(entry_keys::exitDeal(entry));
    EXPECT_EQ(RunningProgram::regt("R0000001", "Plate"), "2DX4817");
}
