// The Owner, Lessee, Lien and Beneficiary pages in the running program on
// the demonstration company, logged on as CLERK: new title deals made from
// the registration list and filled from the keyboard, a lienholder picked
// through the lienholder selection dialog, the deal closed with Exit, its
// stored row read back and the deal opened again from the list showing the
// same values; a customer ID no saved customer has leaves the party the
// clerk typed. Pictures of the four pages are kept beside the test program
// (screens/).
#include "core/config/TQELApplication.h"
#include "core/forms/validation/TValGroup.h"
#include "entry/model/pages/DealSession.h"
#include "entry/ui/FieldBinder.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/workflow/newreg/RegNewRules.h"
#include "host/workflow/newreg/TRegNewForm.h"
#include "host/workflow/dialogs/TfLienSelect.h"
#include "host/workflow/reglist/TfrmReglist.h"
#include "platform/db/Database.h"
#include "printing/engine/ReportPreview.h"
#include "tests/common/ClerkTyping.h"
#include "tests/shell/program/EntryWindowKeys.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using testing_support::pressAsClerk;
using testing_support::typeAsClerk;
using testing_support::settle;

using F = FieldId;

namespace {

// The clerk of these tests: a title registration chosen in the new-deal
// dialog; in the lienholder selection the search typed key by key, then a
// double click on the row `pickRow`. The rows the search left are kept in
// `listed`.
struct PartyClerk {
    int dealType = RegNew::dtTitleRegistration;
    QString search;
    int pickRow = 0;
    QStringList listed;
    // Previews shown (each pictured under `previewPicture`, then closed).
    int previews = 0;
    QString previewPicture;
    bool previewSeen = false;
    ProgramClerk clerk{[this](QWidget* modal, QStringList&) {
        if (auto* preview = qobject_cast<rpt::ReportPreview*>(modal)) {
            // One round of events first, so the page is laid out.
            if (!previewSeen) {
                previewSeen = true;
                return true;
            }
            previewSeen = false;
            ++previews;
            if (!previewPicture.isEmpty())
                preview->grab().save(previewPicture);
            pressAsClerk(preview, Qt::Key_Escape);
            return true;
        }
        if (auto* newDeal = qobject_cast<TRegNewForm*>(modal)) {
            QAbstractButton* type = newDeal->typeButtons.value(dealType);
            if (!type)
                return false;
            QTest::mouseClick(type, Qt::LeftButton);
            QTest::mouseClick(newDeal->btnDone, Qt::LeftButton);
            return true;
        }
        if (auto* lienholders = dynamic_cast<TfLienSelect*>(modal)) {
            // The keys go where the clerk's keys go: into the dialog once it
            // holds the focus (until then it is left for the next tick).
            if (!lienholders->isAncestorOf(QApplication::focusWidget()))
                return false;
            typeAsClerk(QApplication::focusWidget(), search);
            listed.clear();
            for (int r = 0; r < lienholders->grid->rowCount(); ++r)
                if (QTableWidgetItem* code = lienholders->grid->item(r, 0); code && !code->text().isEmpty())
                    listed << code->text();
            // The row is picked with a double click on its name.
            QTableWidgetItem* name = lienholders->grid->item(pickRow, 1);
            if (!name)
                return false;
            const QPoint at = lienholders->grid->visualItemRect(name).center();
            QTest::mouseDClick(lienholders->grid->viewport(), Qt::LeftButton, {}, at);
            return true;
        }
        return false;
    }};
};

QString partyStored(const QString& control, const QString& field) {
    return RunningProgram::regt(control, field);
}

// The texts the boxes of `fields` show.
QStringList partyShown(RegEntryWindow* entry, const QList<FieldId>& fields) {
    QStringList texts;
    for (FieldId f : fields)
        texts << ControlRegistry::nameOf(f) + '=' + entry->session().model().text(f);
    return texts;
}

// The message boxes the clerk answered, for a failure's message.
std::string partyBoxes(const PartyClerk& clerk) { return clerk.clerk.boxes.join('|').toStdString(); }

// The deal closed with Exit: its row holds `stored` (column, value).
void partyExitStores(RegEntryWindow* entry, const QString& control,
                     const QList<std::pair<const char*, QString>>& stored) {
    ASSERT_TRUE(entry_keys::exitDeal(entry));
    for (const auto& [column, value] : stored)
        EXPECT_EQ(partyStored(control, column), value) << column;
}

// The deal closed with Exit (its row holding `stored`) and opened again from
// the list into `entry`: the boxes of `fields` show what they showed before.
void partyExitAndOpenAgain(RunningProgram& program, const PartyClerk& clerk, RegEntryWindow*& entry,
                           const QList<FieldId>& fields, const QList<std::pair<const char*, QString>>& stored) {
    const QString control = entry->session().currentControl();
    const QStringList before = partyShown(entry, fields);
    ASSERT_NO_FATAL_FAILURE(partyExitStores(entry, control, stored));
    entry = entry_keys::openDeals(program, {control});
    ASSERT_TRUE(entry) << partyBoxes(clerk);
    EXPECT_EQ(partyShown(entry, fields).join('|').toStdString(), before.join('|').toStdString());
}

} // namespace

// A lease: LEASE chosen shows the Lessee tab at once and no Beneficiary
// tab; the leasing company, the lessee and a lienholder picked through the
// selection dialog are in the row after Exit, and back when the deal is
// opened again.
TEST(PartyPagesInTheProgram, ALeaseWithAPickedLienholderComesBackWhenOpenedAgain) {
    PartyClerk clerk;
    // The lienholders the program ships: three names begin with A.
    clerk.search = "A";
    clerk.pickRow = 0;
    RunningProgram program;
    ASSERT_TRUE(program.start());

    RegEntryWindow* entry = entry_keys::newDeal(program);
    ASSERT_TRUE(entry) << partyBoxes(clerk);
    const QString control = entry->session().currentControl();
    FieldModel& model = entry->session().model();

    ASSERT_FALSE(entry_keys::tabShown(entry, EntryPage::Lessee));
    entry_keys::typeKeys(entry, F::mcbOwnType, "LEASE");
    ASSERT_EQ(model.code(F::mcbOwnType), "L");
    EXPECT_TRUE(entry_keys::tabShown(entry, EntryPage::Lessee)) << "the Lessee tab at once";
    EXPECT_FALSE(entry_keys::tabShown(entry, EntryPage::Beneficiary)) << "no beneficiary on a lease";
    entry_keys::typeKeys(entry, F::mcbOwn1AddrChgNewSoundex, "YES");
    entry_keys::typeKeys(entry, F::edOwn1FirstMiddleCompany, "FIRST AUTO LEASING LLC");
    entry_keys::typeKeys(entry, F::edOwn1Street, "400 LEASE PKWY");

    entry_keys::typeKeys(entry, F::mcbLesseeType, "INDIVIDUAL");
    entry_keys::typeKeys(entry, F::mcbNumOfLessee, "1");
    entry_keys::typeKeys(entry, F::edLesseeLastName, "JANE A DOE");
    entry_keys::typeKeys(entry, F::edLesseeMailStreet, "12 MAIN ST");

    entry_keys::typeKeys(entry, F::mcbLienNames, "1");
    entry_keys::showField(entry, F::btnLien1Dlg);
    auto* pick = qobject_cast<QPushButton*>(entry->binder().widget(F::btnLien1Dlg));
    if (!pick)
        pick = entry->findChild<QPushButton*>("btnLien1Dlg");
    ASSERT_TRUE(pick && pick->isVisible() && pick->isEnabled());
    entry_keys::focus(entry, pick);
    pressAsClerk(pick, Qt::Key_Space);
    ASSERT_TRUE(waitFor([&model] { return model.text(F::edLien1LienId) == "100101"; }))
        << model.text(F::edLien1LienId).toStdString() << " " << partyBoxes(clerk);
    EXPECT_EQ(clerk.listed, (QStringList{"100101", "100103", "100126"})) << "the names the search leaves, in order";
    EXPECT_EQ(model.text(F::cbLienholder1Name), "ALLY BANK (100101)");
    EXPECT_EQ(model.text(F::edLienholder1Address), "PO BOX 8128");
    EXPECT_EQ(model.text(F::edLienholder1Zip), "21030");

    const QList<FieldId> shownFields{F::mcbOwnType,         F::edOwn1FirstMiddleCompany, F::edOwn1Street,
                                     F::mcbLesseeType,      F::edLesseeLastName,         F::edLesseeMailStreet,
                                     F::mcbLienNames,       F::edLien1LienId,            F::cbLienholder1Name,
                                     F::edLienholder1Address, F::edLienholder1Zip};
    ASSERT_NO_FATAL_FAILURE(partyExitAndOpenAgain(program, clerk, entry, shownFields,
                                                  {{"Own1Type", "L"},
                                                   {"Own1LastName", "FIRST AUTO LEASING LLC"},
                                                   {"Own1FirstName", ""},
                                                   {"LeaseNameType", "I"},
                                                   {"LeaseName", "JANE A DOE"},
                                                   {"LeaseAddress", "12 MAIN ST"},
                                                   {"LienNames", "1"},
                                                   {"Lien1Code", "100101"},
                                                   {"Lien1LastName", "ALLY BANK"},
                                                   {"Lien1Address", "PO BOX 8128"},
                                                   {"Lien1City", "COCKEYSVILLE"},
                                                   {"Lien1ZIP", "21030"}}));
    ASSERT_EQ(entry->session().currentControl(), control);
    EXPECT_TRUE(entry_keys::tabShown(entry, EntryPage::Lessee));
    // The picked lienholder is its list item again, so its code stays when the name box is left.
    FieldModel& reopened = entry->session().model();
    EXPECT_TRUE(reopened.items(F::cbLienholder1Name).contains(reopened.text(F::cbLienholder1Name)));
    entry_keys::shootField(entry, F::mcbOwnType, "party-lease-owner-page");
    entry_keys::shootField(entry, F::mcbLesseeType, "party-lease-lessee-page");
    entry_keys::shootField(entry, F::mcbLienNames, "party-lease-lien-page");
    ASSERT_TRUE(entry_keys::exitDeal(entry));
}

// A customer ID no saved customer has, typed after the party's name and
// address, leaves them as the clerk typed them: the owner and co-owner of a
// company's sale, the lessor and the lessee of a lease and of a 60-day tag
// for a leased vehicle; Exit stores them. An ID a customer was saved under
// (the sale's owner and the lease's lessor, kept by the owner-save offer at
// their Exit) still fills the lessee, the owner and the co-owner in place of
// what was typed.
TEST(PartyPagesInTheProgram, AnIdNoSavedCustomerHasKeepsThePartyTypedAndASavedOneFillsIt) {
    struct Keys {
        FieldId box;
        const char* keys;
    };
    struct Deal {
        const char* what;
        const char* picture;
        int dealType;
        QList<Keys> typed; // in order, each party's ID after its name and address
        QList<std::pair<FieldId, QString>> shown;
        // Then typed as the lessee's ID: the sale's owner, saved at its Exit.
        const char* savedLesseeId;
        QList<std::pair<const char*, QString>> stored;
    };
    const Deal deals[]{
        {"sale",
         "party-unknown-id-sale",
         RegNew::dtTitleRegistration,
         {{F::mcbOwnType, "COMPANY"},
          {F::mcbNumOfOwners, "2"},
          {F::mcbOwn1AddrChgNewSoundex, "YES"},
          {F::edOwn1FirstMiddleCompany, "HARBOR FREIGHT CO"},
          {F::edOwn1Street, "9 DOCK RD"},
          {F::edOwn1Zip, "21230"},
          {F::edOwn1Soundex, "Q000000000001"},
          {F::edOwn2FirstMiddle, "LUIS"},
          {F::edOwn2LastName, "DIAZ"},
          {F::edOwn2Street, "3 OAK LN"},
          {F::edOwn2Zip, "21204"},
          {F::edOwn2Soundex, "Q000000000002"}},
         {{F::edOwn1FirstMiddleCompany, "HARBOR FREIGHT CO"},
          {F::edOwn1Street, "9 DOCK RD"},
          {F::edOwn1Zip, "21230"},
          {F::edOwn1State, "MD"},
          {F::edOwn2FirstMiddle, "LUIS"},
          {F::edOwn2LastName, "DIAZ"},
          {F::edOwn2Street, "3 OAK LN"},
          {F::edOwn2Zip, "21204"},
          {F::edOwn2State, "MD"}},
         nullptr,
         {{"Own1LastName", "HARBOR FREIGHT CO"},
          {"OwnAddress1", "9 DOCK RD"},
          {"OwnZIP", "21230"},
          {"OwnState", "MD"},
          {"OwnSupp1", "Q000000000001"},
          {"Own2FirstName", "LUIS"},
          {"Own2LastName", "DIAZ"},
          {"OwnDwellAddr1", "3 OAK LN"},
          {"OwnDwellZIP", "21204"},
          {"OwnSupp2", "Q000000000002"}}},
        {"lease",
         "party-unknown-id-lease",
         RegNew::dtTitleRegistration,
         {{F::mcbOwnType, "LEASE"},
          {F::mcbOwn1AddrChgNewSoundex, "YES"},
          {F::edOwn1FirstMiddleCompany, "FIRST AUTO LEASING LLC"},
          {F::edOwn1Street, "400 LEASE PKWY"},
          {F::edOwn1Zip, "21030"},
          {F::edOwn1Soundex, "Q000000000003"},
          {F::mcbLesseeType, "COMPANY"},
          {F::mcbNumOfLessee, "1"},
          {F::mcbNewLesseeSoundex, "YES"},
          {F::edLesseeLastName, "ACME LEASE-CO"},
          {F::edLesseeMailStreet, "12 MAIN ST"},
          {F::edLesseeZip, "21204"},
          {F::edLesseeSoundex, "Q000000000004"}},
         {{F::edOwn1FirstMiddleCompany, "FIRST AUTO LEASING LLC"},
          {F::edOwn1Street, "400 LEASE PKWY"},
          {F::edOwn1Zip, "21030"},
          {F::edOwn1State, "MD"},
          {F::edLesseeLastName, "ACME LEASE-CO"},
          {F::edLesseeMailStreet, "12 MAIN ST"},
          {F::edLesseeZip, "21204"},
          {F::edLesseeState, "MD"}},
         "Q000000000001",
         {{"Own1LastName", "FIRST AUTO LEASING LLC"},
          {"OwnAddress1", "400 LEASE PKWY"},
          {"OwnZIP", "21030"},
          {"OwnSupp1", "Q000000000003"},
          {"LeaseName", "HARBOR FREIGHT CO"},
          {"LeaseAddress", "9 DOCK RD"},
          {"LeaseZIP", "21230"},
          {"Lease1Id", "Q000000000001"}}},
        {"60-day tag for a leased vehicle",
         "party-unknown-id-temp-tag-lease",
         RegNew::dtTempTag60,
         {{F::mcbOwnType, "LEASE"},
          {F::mcbOwn1AddrChgNewSoundex, "YES"},
          {F::edOwn1FirstMiddleCompany, "CAPITAL AUTO LEASE INC"},
          {F::edOwn1Street, "77 FLEET ST"},
          {F::edOwn1Soundex, "Q000000000005"},
          {F::mcbLesseeType, "COMPANY"},
          {F::edLesseeLastName, "BAYSIDE MOVERS"},
          {F::edLesseeMailStreet, "8 PIER RD"},
          {F::edLesseeSoundex, "Q000000000006"}},
         {{F::edOwn1FirstMiddleCompany, "CAPITAL AUTO LEASE INC"},
          {F::edOwn1Street, "77 FLEET ST"},
          {F::edLesseeLastName, "BAYSIDE MOVERS"},
          {F::edLesseeMailStreet, "8 PIER RD"}},
         nullptr,
         {{"Own1LastName", "CAPITAL AUTO LEASE INC"},
          {"OwnAddress1", "77 FLEET ST"},
          {"OwnSupp1", "Q000000000005"},
          {"LeaseName", "BAYSIDE MOVERS"},
          {"LeaseAddress", "8 PIER RD"},
          {"Lease1Id", "Q000000000006"}}},
        {"sale to saved customers",
         "party-saved-ids-sale",
         RegNew::dtTitleRegistration,
         {{F::mcbOwnType, "COMPANY"},
          {F::mcbNumOfOwners, "2"},
          {F::mcbOwn1AddrChgNewSoundex, "YES"},
          {F::edOwn1FirstMiddleCompany, "WRONG NAME CO"},
          {F::edOwn1Street, "1 WRONG ST"},
          {F::edOwn1Zip, "21204"},
          {F::edOwn1Soundex, "Q000000000003"},
          {F::edOwn2FirstMiddle, "ANN"},
          {F::edOwn2LastName, "LEE"},
          {F::edOwn2Street, "5 ELM ST"},
          {F::edOwn2Zip, "21204"},
          {F::edOwn2Soundex, "Q000000000001"}},
         {{F::edOwn1FirstMiddleCompany, "FIRST AUTO LEASING LLC"},
          {F::edOwn1Street, "400 LEASE PKWY"},
          {F::edOwn1Zip, "21030"},
          {F::edOwn2FirstMiddle, "HARBOR FREIGHT CO"},
          {F::edOwn2LastName, ""},
          {F::edOwn2Street, "9 DOCK RD"},
          {F::edOwn2Zip, "21230"},
          {F::cbOwn2County, "BALTIMORE CITY"}},
         nullptr,
         {{"Own1LastName", "FIRST AUTO LEASING LLC"},
          {"OwnAddress1", "400 LEASE PKWY"},
          {"OwnZIP", "21030"},
          {"OwnSupp1", "Q000000000003"},
          {"Own2FirstName", "HARBOR FREIGHT CO"},
          {"Own2LastName", ""},
          {"OwnDwellAddr1", "9 DOCK RD"},
          {"OwnDwellZIP", "21230"},
          {"OwnMailCity", "BALTIMORE CITY"},
          {"OwnSupp2", "Q000000000001"}}},
    };
    PartyClerk clerk;
    clerk.clerk.answerYes = QStringLiteral("Save owner information for future use?");
    RunningProgram program;
    ASSERT_TRUE(program.start());
    for (const Deal& deal : deals) {
        SCOPED_TRACE(deal.what);
        clerk.dealType = deal.dealType;
        RegEntryWindow* entry = entry_keys::newDeal(program);
        ASSERT_TRUE(entry) << partyBoxes(clerk);
        const QString control = entry->session().currentControl();
        for (const Keys& k : deal.typed)
            entry_keys::typeKeys(entry, k.box, QString::fromLatin1(k.keys));
        FieldModel& model = entry->session().model();
        for (const auto& [box, text] : deal.shown)
            EXPECT_EQ(model.text(box), text) << ControlRegistry::nameOf(box).toStdString();
        entry_keys::shootField(entry, F::edOwn1Soundex, deal.picture);
        if (deal.savedLesseeId) {
            entry_keys::typeKeys(entry, F::edLesseeSoundex, QString::fromLatin1(deal.savedLesseeId));
            EXPECT_EQ(model.text(F::edLesseeLastName), "HARBOR FREIGHT CO");
            EXPECT_EQ(model.text(F::edLesseeMailStreet), "9 DOCK RD");
            EXPECT_EQ(model.text(F::edLesseeZip), "21230");
        }
        ASSERT_NO_FATAL_FAILURE(partyExitStores(entry, control, deal.stored));
    }
}

// A company with a continuation of its name, typed on a new deal and kept
// for later through the owner-save offer answered Yes when Exit leaves the
// Owner page: the saved customer holds the continuation, and on the next
// deal the customer's ID typed fills the name, the continuation and the
// street, which Exit stores in the deal.
TEST(PartyPagesInTheProgram, ACompanysContinuationIsSavedWithTheCustomerAndFilledBackByItsId) {
    PartyClerk clerk;
    clerk.clerk.answerYes = QStringLiteral("Save owner information for future use?");
    RunningProgram program;
    ASSERT_TRUE(program.start());

    RegEntryWindow* entry = entry_keys::newDeal(program);
    ASSERT_TRUE(entry) << partyBoxes(clerk);
    entry_keys::typeKeys(entry, F::mcbOwnType, "COMPANY");
    ASSERT_EQ(entry->session().model().code(F::mcbOwnType), "C");
    entry_keys::typeKeys(entry, F::mcbOwn1AddrChgNewSoundex, "YES");
    entry_keys::typeKeys(entry, F::edOwn1Soundex, "T111222333444");
    entry_keys::typeKeys(entry, F::edOwn1FirstMiddleCompany, "ACME TRUCKING");
    entry_keys::typeKeys(entry, F::edOwn1LastNameContinuation, "EAST DIV");
    entry_keys::typeKeys(entry, F::edOwn1Street, "9 DOCK RD");
    ASSERT_NO_FATAL_FAILURE(
        partyExitStores(entry, entry->session().currentControl(),
                        {{"Own1LastName", "ACME TRUCKING"}, {"Own2LastName", "EAST DIV"}}));
    EXPECT_TRUE(clerk.clerk.boxes.contains("Save owner information for future use?")) << partyBoxes(clerk);
    EXPECT_EQ(
        db::Database::atPath(AppPaths->DataDir)
            .scalar("select Name || '|' || Continuation || '|' || Address from Owner where CustomerID = ?",
                    {"T111222333444"})
            .toString(),
        "ACME TRUCKING|EAST DIV|9 DOCK RD");

    entry = entry_keys::newDeal(program);
    ASSERT_TRUE(entry) << partyBoxes(clerk);
    const QString control = entry->session().currentControl();
    FieldModel& model = entry->session().model();
    entry_keys::typeKeys(entry, F::mcbOwnType, "COMPANY");
    entry_keys::typeKeys(entry, F::mcbOwn1AddrChgNewSoundex, "YES");
    entry_keys::typeKeys(entry, F::edOwn1Soundex, "T111222333444");
    EXPECT_EQ(model.text(F::edOwn1FirstMiddleCompany), "ACME TRUCKING");
    EXPECT_EQ(model.text(F::edOwn1LastNameContinuation), "EAST DIV");
    EXPECT_EQ(model.text(F::edOwn1Street), "9 DOCK RD");
    entry_keys::shootField(entry, F::edOwn1LastNameContinuation, "party-saved-company-continuation");
    partyExitStores(entry, control,
                    {{"OwnSupp1", "T111222333444"},
                     {"Own1LastName", "ACME TRUCKING"},
                     {"Own2LastName", "EAST DIV"},
                     {"OwnAddress1", "9 DOCK RD"}});
}

// An individual owner with a beneficiary: the names and the beneficiary
// typed are in the row after Exit and back when the deal is opened again.
TEST(PartyPagesInTheProgram, AnOwnersBeneficiaryComesBackWhenOpenedAgain) {
    PartyClerk clerk;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    RegEntryWindow* entry = entry_keys::newDeal(program);
    ASSERT_TRUE(entry) << partyBoxes(clerk);
    const QString control = entry->session().currentControl();
    FieldModel& model = entry->session().model();

    entry_keys::typeKeys(entry, F::mcbOwnType, "INDIVIDUAL");
    entry_keys::typeKeys(entry, F::mcbNumOfOwners, "1");
    ASSERT_TRUE(entry_keys::tabShown(entry, EntryPage::Beneficiary));
    // An individual's names are open without the company's Add FEIN question.
    entry_keys::typeKeys(entry, F::edOwn1FirstMiddleCompany, "JOHN Q");
    entry_keys::typeKeys(entry, F::edOwn1LastNameContinuation, "SMITH-JONES");

    entry_keys::typeKeys(entry, F::mcbBeneType, "INDIVIDUAL");
    entry_keys::typeKeys(entry, F::mcbBeneRelation, "SPOUSE");
    EXPECT_EQ(model.code(F::mcbBeneRelation), "SPOUSE");
    entry_keys::typeKeys(entry, F::edBeneFName, "MARY-ANN");
    entry_keys::typeKeys(entry, F::edBeneLName, "SMITH-JONES");
    entry_keys::typeKeys(entry, F::deBeneDOB, "03141985");
    TValGroup* beneficiary = entry->session().groups().group(QStringLiteral("BeneficiaryValGroup"));
    ASSERT_TRUE(beneficiary);
    EXPECT_TRUE(beneficiary->Valid()) << "every required beneficiary field filled";

    const QList<FieldId> shownFields{F::edOwn1FirstMiddleCompany, F::edOwn1LastNameContinuation, F::mcbBeneType,
                                     F::mcbBeneRelation, F::edBeneFName, F::edBeneLName, F::deBeneDOB};
    ASSERT_NO_FATAL_FAILURE(partyExitAndOpenAgain(program, clerk, entry, shownFields,
                                                  {{"Own1FirstName", "JOHN Q"},
                                                   {"Own1LastName", "SMITH-JONES"},
                                                   {"Own1TimeAddress1", "MARY-ANN"},
                                                   {"Own1TimeAddress2", "SMITH-JONES"},
                                                   {"OwnA2MiddleName", "/SPOUSE/19850314"}}));
    entry_keys::shootField(entry, F::mcbBeneType, "party-beneficiary-page");
    ASSERT_TRUE(entry_keys::exitDeal(entry));
}

// A 60-day temporary tag for a leased vehicle: the lessee group stands on
// the Owner page above the lessor; the lessee typed there is in the row
// after Exit and back in the same place when the deal is opened again.
TEST(PartyPagesInTheProgram, ATemporaryTagLeaseNamesTheLesseeOnTheOwnerPage) {
    PartyClerk clerk;
    clerk.dealType = RegNew::dtTempTag60;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    RegEntryWindow* entry = entry_keys::newDeal(program);
    ASSERT_TRUE(entry) << partyBoxes(clerk);
    const QString control = entry->session().currentControl();
    ASSERT_EQ(partyStored(control, "PlateTagCode"), "X");

    entry_keys::typeKeys(entry, F::mcbOwnType, "LEASE");
    ASSERT_EQ(entry->session().model().code(F::mcbOwnType), "L");
    auto* lessee = entry->findChild<QGroupBox*>("gbLessee");
    auto* owner = entry->findChild<QGroupBox*>("gbOwner");
    ASSERT_TRUE(lessee && owner);
    EXPECT_TRUE(entry->sheet(EntryPage::Owner)->isAncestorOf(lessee));
    EXPECT_EQ(owner->title(), "Lessor");
    entry_keys::typeKeys(entry, F::edOwn1FirstMiddleCompany, "FIRST AUTO LEASING LLC");

    // The lessee's boxes are typed into on the Owner page.
    QScrollArea* ownerPage = entry_keys::pageArea(entry, EntryPage::Owner);
    entry_keys::showPage(entry, EntryPage::Owner);
    for (const auto& [field, keys] : {std::pair{F::mcbLesseeType, QStringLiteral("COMPANY")},
                                      std::pair{F::edLesseeLastName, QStringLiteral("ACME LEASE-CO")}}) {
        QWidget* w = entry->binder().widget(field);
        ASSERT_TRUE(w && w->isVisible() && w->isEnabled()) << ControlRegistry::nameOf(field).toStdString();
        entry_keys::focus(entry, w);
        if (auto* box = qobject_cast<QComboBox*>(w))
            entry_keys::pauseBeforeTypingInto(box);
        typeAsClerk(QApplication::focusWidget(), keys);
        pressAsClerk(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_TRUE(settle());
        EXPECT_EQ(entry->RegEntryPageControl->currentWidget(), ownerPage);
    }
    ASSERT_NO_FATAL_FAILURE(partyExitStores(entry, control,
                                            {{"Own1Type", "L"},
                                             {"Own1LastName", "FIRST AUTO LEASING LLC"},
                                             {"LeaseNameType", "C"},
                                             {"LeaseName", "ACME LEASE-CO"}}));

    entry = entry_keys::openDeals(program, {control});
    ASSERT_TRUE(entry) << partyBoxes(clerk);
    lessee = entry->findChild<QGroupBox*>("gbLessee");
    ASSERT_TRUE(lessee);
    EXPECT_TRUE(entry->sheet(EntryPage::Owner)->isAncestorOf(lessee));
    EXPECT_EQ(entry->session().model().text(F::edLesseeLastName), "ACME LEASE-CO");
    EXPECT_EQ(entry->session().model().text(F::edOwn1FirstMiddleCompany), "FIRST AUTO LEASING LLC");
    entry_keys::showPage(entry, EntryPage::Owner);
    entry_keys::shoot(entry->window(), "party-temp-tag-lease-owner-page");
    ASSERT_TRUE(entry_keys::exitDeal(entry));
}

// The owner's customer ID typed and ".I." pressed from the keyboard in the
// running program: the stand-in answers the customer inquiry from the
// demonstration's state records, the inquiry print-out is previewed, the
// answer fills the owner's names, date of birth and address, and Exit
// stores them in the deal.
TEST(PartyPagesInTheProgram, TheOwnersCustomerInquiryFillsTheOwner) {
    PartyClerk clerk;
    clerk.previewPicture = entry_keys::screensFolder() + QString("party-customer-inquiry-preview-%1.png").arg(QGuiApplication::platformName());
    RunningProgram program;
    ASSERT_TRUE(program.start());
    RegEntryWindow* entry = entry_keys::newDeal(program);
    ASSERT_TRUE(entry) << partyBoxes(clerk);
    const QString control = entry->session().currentControl();
    FieldModel& model = entry->session().model();

    entry_keys::typeKeys(entry, F::mcbOwnType, "INDIVIDUAL");
    entry_keys::typeKeys(entry, F::mcbNumOfOwners, "1");
    entry_keys::showField(entry, F::edOwn1Soundex);
    QWidget* id = entry->binder().widget(F::edOwn1Soundex);
    ASSERT_TRUE(id && id->isEnabled());
    entry_keys::focus(entry, id);
    typeAsClerk(QApplication::focusWidget(), "J52018473629");
    auto* ask = entry->findChild<QPushButton*>("btnSoundexInq");
    ASSERT_TRUE(ask && ask->isVisible() && ask->isEnabled());
    for (int guard = 0; guard < 6 && QApplication::focusWidget() != ask; ++guard)
        pressAsClerk(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), ask) << "Tab reaches the .I. button";
    pressAsClerk(ask, Qt::Key_Space);
    ASSERT_TRUE(waitFor([&model] { return model.text(F::edOwn1FirstMiddleCompany) == "MARY K"; }))
        << model.text(F::edOwn1FirstMiddleCompany).toStdString() << " " << partyBoxes(clerk);
    EXPECT_EQ(clerk.previews, 1) << "the inquiry print-out is previewed";
    EXPECT_EQ(model.text(F::edOwn1LastNameContinuation), "JONES");
    EXPECT_EQ(model.text(F::deOwn1DateOfBirth), "04/23/1971");
    EXPECT_EQ(model.text(F::edOwn1Street), "1407 E FORT AVE");
    EXPECT_EQ(model.text(F::edOwn1Zip), "21230");
    EXPECT_EQ(model.text(F::mcbOwn1City), "BALTIMORE");
    EXPECT_EQ(model.text(F::edOwn1State), "MD");
    EXPECT_EQ(model.text(F::cbOwn1County), "BALTIMORE CITY");
    entry_keys::shootField(entry, F::edOwn1Soundex, "party-customer-inquiry-owner");

    partyExitStores(entry, control,
                    {{"OwnSupp1", "J52018473629"},
                     {"Own1FirstName", "MARY K"},
                     {"Own1LastName", "JONES"},
                     {"Own1ID", "19710423"},
                     {"OwnAddress1", "1407 E FORT AVE"},
                     {"OwnZIP", "21230"}});
}
