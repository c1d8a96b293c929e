// The address blocks of the entry form over a real company database: ZIP
// fill per block, county boxes, temporary-tag counties, long city names kept
// in the deal's own Section9, the number of lienholders, and the Address
// Change page's handlers and save.

#include "core/config/TQELApplication.h"
#include "core/shown/ShownDeal.h"
#include "entry/model/lookups/CityOverflow.h"
#include "entry/model/pages/AddressPages.h"
#include "entry/model/pages/DealSession.h"
#include "platform/db/Query.h"
#include "tests/common/RegFixture.h"
#include "tests/common/TestSupport.h"

#include <QDate>

#include <algorithm>

using F = FieldId;

namespace {

// Opens its own Regt table on each call, so it reads the stored row at that moment and not the
// form. A control that isn't found and a blank field both come back as an empty string, so an
// isEmpty check can't tell the two apart.
QString regtField(const QString& control, const QString& field) {
    db::Table t(QString::fromLatin1(db::Database::CompanyAlias), "Regt");
    t.open();
    return t.locate("Control", control) ? t[field].asString() : QString();
}

} // namespace

// A test writes rows with deal(), opens them in a session with show(), acts on the session's
// FieldModel as the clerk would, and reads the stored result back with regtField(). SetUp supplies
// the ZIP, county and state tables that the lookups need, so the expected places in the tests
// depend on the rows written there.
class AddressPagesTest : public RegFixture {
protected:
    void SetUp() override {
        RegFixture::SetUp();
        ShownDeal::Table(*module_).open();
        auto& tbls = db::Database::atPath(AppPaths->TblsDir);
        // 21201 and 21740 each have one city and 21117 has two, which separates the single-city
        // case from the drop-down case. 22201 is the row outside Maryland, and its county is not
        // among those in County.dat.
        const char* rows[][4] = {{"21201", "BALTIMORE", "BALTIMORE CITY", "MD"},
                                 {"21740", "HAGERSTOWN", "WASHINGTON", "MD"},
                                 {"21117", "OWINGS MILLS", "BALTIMORE COUNTY", "MD"},
                                 {"21117", "GARRISON", "BALTIMORE COUNTY", "MD"},
                                 {"22201", "ARLINGTON", "ARLINGTON", "VA"}};
        for (const auto& r : rows)
            tbls.execSql("insert into ZipCity (ZipCode, City, County, State) values (?, ?, ?, ?)",
                         {QString(r[0]), QString(r[1]), QString(r[2]), QString(r[3])});
        testing_support::writeFile(AppPaths->TblsDir + "/County.dat",
                                   "ALLEGANY\r\nBALTIMORE CITY\r\nBALTIMORE COUNTY\r\nWASHINGTON\r\n");
        testing_support::writeFile(AppPaths->TblsDir + "/StateCode.dat", "DE\r\nMD\r\nOC\r\nVA\r\n");
    }
    void TearDown() override {
        // The session was built on *module_, so it goes first, before the base fixture takes down
        // what it set up.
        session_.reset();
        RegFixture::TearDown();
    }

    // Adds one row to Regt and one to Regt2 under the same control; code that locates a deal in
    // both tables relies on the pair. The list is taken by value, so the prepends below don't
    // reach the caller's list. After them it starts with Control, PlateTagCode, TransType and
    // TransactionStatus, followed by the caller's fields.
    void deal(const QString& control, const QString& code, const QString& status,
              QList<std::pair<QString, QString>> more = {}) {
        db::Table regt(QString::fromLatin1(db::Database::CompanyAlias), "Regt");
        more.prepend({"TransactionStatus", status});
        more.prepend({"TransType", "REGT"});
        more.prepend({"PlateTagCode", code});
        more.prepend({"Control", control});
        // The owner type defaults to "I", but only if the caller gave none; appending it
        // regardless would put the field in the list twice.
        if (std::none_of(more.cbegin(), more.cend(), [](const auto& f) { return f.first == "Own1Type"; }))
            more.append(std::pair<QString, QString>{"Own1Type", "I"});
        addDeal(regt, more);
        db::Table regt2(QString::fromLatin1(db::Database::CompanyAlias), "Regt2");
        addDeal(regt2, {{"Control", control}});
    }

    // Opens the deal at the given index of the list. A QMap is ordered by key, so the index counts
    // controls in ascending order and not in the order written. The returned reference, and a
    // model taken from it, end with the next show() or with TearDown, because session_ then lets
    // go of the old session.
    DealSession& show(const QMap<QString, QChar>& list, int index = 0) {
        ScreenContext ctx;
        ctx.companyType = 'D';
        session_ = std::make_unique<DealSession>(*module_, ctx);
        session_->list().assign(list);
        session_->setCurrentIndex(index);
        // The list, the index and this flag are all in place before ControlComboChange runs; after
        // that call the tests find the deal's values in the model.
        session_->skipSave = true;
        session_->ControlComboChange();
        return *session_;
    }

    // The clerk enters the box, types the text and leaves.
    static void type(FieldModel& m, FieldId id, const QString& text, FieldId next = F::edOwn1Street) {
        // Entering the box matters as much as typing: the county rule compares the new ZIP with
        // the one the box held on entry. The next box must differ from the one typed in, or the
        // box is never left.
        m.focus(id);
        m.userText(id, text);
        m.focus(next);
    }

    // Replaced by each show() and released in TearDown; one test may run several sessions in turn
    // over the same stored rows.
    std::unique_ptr<DealSession> session_;
};

TEST_F(AddressPagesTest, TheOwnerZipFillsStateCitiesAndCounty) {
    deal("A0000001", "N", "I");
    FieldModel& m = show({{"A0000001", 'I'}}).model();
    m.focus(F::edOwn1Zip);
    // Four digits fill nothing. The fifth digit starts the lookup while the focus is still in the
    // box, so the checks after it need no leaving.
    m.userText(F::edOwn1Zip, "2120");
    EXPECT_TRUE(m.items(F::mcbOwn1City).isEmpty());
    EXPECT_TRUE(m.text(F::edOwn1State).isEmpty());
    m.userText(F::edOwn1Zip, "21201");
    EXPECT_EQ(m.text(F::edOwn1State), "MD");
    EXPECT_EQ(m.text(F::mcbOwn1City), "BALTIMORE"); // one city, status I: selected
    EXPECT_EQ(m.text(F::cbOwn1County), "BALTIMORE CITY");
    // A Maryland county is picked from a list, while the single city stays open to free typing.
    EXPECT_EQ(m.comboStyle(F::cbOwn1County), ComboStyle::List);
    EXPECT_EQ(m.comboStyle(F::mcbOwn1City), ComboStyle::FreeText);

    // Nine characters use the first five; two cities make a drop-down box.
    m.userText(F::edOwn1Zip, "211171234");
    // The expected order is that in which SetUp inserted the two 21117 rows.
    EXPECT_EQ(m.items(F::mcbOwn1City), QStringList({"OWINGS MILLS", "GARRISON"}));
    EXPECT_EQ(m.comboStyle(F::mcbOwn1City), ComboStyle::DropDown);
    EXPECT_EQ(m.text(F::cbOwn1County), "BALTIMORE COUNTY");

    // Virginia: the county becomes free text holding the table's county.
    m.userText(F::edOwn1Zip, "22201");
    EXPECT_EQ(m.text(F::edOwn1State), "VA");
    EXPECT_EQ(m.comboStyle(F::cbOwn1County), ComboStyle::FreeText);
    EXPECT_EQ(m.text(F::cbOwn1County), "ARLINGTON");

    // Unknown ZIP: the state of its first two digits, the city to be typed.
    m.userText(F::edOwn1Zip, "21999");
    EXPECT_EQ(m.text(F::edOwn1State), "MD");
    // The box held the ARLINGTON place a moment ago. An unknown ZIP has to empty the city and
    // county, or the old place would stand beside the new ZIP.
    EXPECT_TRUE(m.items(F::mcbOwn1City).isEmpty());
    EXPECT_TRUE(m.text(F::mcbOwn1City).isEmpty());
    EXPECT_TRUE(m.text(F::cbOwn1County).isEmpty());
    m.userText(F::mcbOwn1City, "SOMEWHERE");
    EXPECT_EQ(m.text(F::mcbOwn1City), "SOMEWHERE");
}

TEST_F(AddressPagesTest, ASingleCityIsOnlyOfferedOnAReadyDeal) {
    deal("A0000001", "N", "R");
    FieldModel& m = show({{"A0000001", 'R'}}).model();
    type(m, F::edOwn1Zip, "21740");
    EXPECT_EQ(m.items(F::mcbOwn1City), QStringList({"HAGERSTOWN"}));
    EXPECT_TRUE(m.text(F::mcbOwn1City).isEmpty());
}

TEST_F(AddressPagesTest, RetypingTheSameZipKeepsTheCountyAndANewOneResetsIt) {
    deal("A0000001", "N", "I");
    FieldModel& m = show({{"A0000001", 'I'}}).model();
    type(m, F::edOwn1Zip, "21201");
    m.userText(F::cbOwn1County, "ALLEGANY");
    // The box is entered holding 21201. Going to 2120 and back to 21201 ends on the entry value,
    // so the clerk's ALLEGANY stays even though the ZIP passed through an incomplete state.
    m.focus(F::edOwn1Zip);
    m.userText(F::edOwn1Zip, "2120");
    m.userText(F::edOwn1Zip, "21201");
    EXPECT_EQ(m.text(F::cbOwn1County), "ALLEGANY");
    // Leaving and coming back makes 21201 the entry value again. 21740 differs from it, so the
    // county is reset to WASHINGTON.
    m.focus(F::edOwn1Street);
    m.focus(F::edOwn1Zip);
    m.userText(F::edOwn1Zip, "21740");
    EXPECT_EQ(m.text(F::cbOwn1County), "WASHINGTON");
}

TEST_F(AddressPagesTest, AClearedLienholderZipEmptiesOnlyItsCityAndState) {
    deal("A0000001", "N", "I");
    FieldModel& m = show({{"A0000001", 'I'}}).model();
    type(m, F::edOwn1Zip, "21201");
    type(m, F::edLienholder1Zip, "21740");
    EXPECT_EQ(m.text(F::edLienholder1State), "MD");
    EXPECT_EQ(m.text(F::cbLienholder1City), "HAGERSTOWN");
    // The lienholder's city and state are checked after the emptied box has been left. The owner's
    // block, filled from 21201 beforehand, shows that the clearing stays within one block.
    m.focus(F::edLienholder1Zip);
    m.userText(F::edLienholder1Zip, "");
    m.focus(F::edOwn1Street);
    EXPECT_TRUE(m.text(F::cbLienholder1City).isEmpty());
    EXPECT_TRUE(m.text(F::edLienholder1State).isEmpty());
    EXPECT_EQ(m.text(F::cbOwn1County), "BALTIMORE CITY");
    EXPECT_EQ(m.text(F::edOwn1State), "MD");

    // An unknown mailing ZIP touches no county box.
    type(m, F::edOwn1MZip, "99999");
    EXPECT_EQ(m.text(F::cbOwn1County), "BALTIMORE CITY");
}

TEST_F(AddressPagesTest, NoLienholderClearsBothLienholderPlaces) {
    deal("A0000001", "N", "I");
    FieldModel& m = show({{"A0000001", 'I'}}).model();
    type(m, F::edLienholder1Zip, "21740");
    type(m, F::edLienholder2Zip, "21201");
    // The ZIP is emptied without the focus entering or leaving the box, and the place is checked
    // once the number of lienholders has been chosen.
    m.userText(F::edLienholder2Zip, "");
    // Code 1 empties the second lienholder's place and leaves the first one's MD standing; code N,
    // further down, empties the first one's too.
    m.userSelectCode(F::mcbLienNames, "1");
    EXPECT_TRUE(m.text(F::edLienholder2State).isEmpty());
    EXPECT_EQ(m.text(F::edLienholder1State), "MD");
    m.userText(F::edLienholder1Zip, "");
    m.userSelectCode(F::mcbLienNames, "N");
    EXPECT_TRUE(m.text(F::edLienholder1State).isEmpty());
    EXPECT_TRUE(m.text(F::cbLienholder1City).isEmpty());
}

TEST_F(AddressPagesTest, TheTemporaryTagAddressBoxFollowsTheOwnerType) {
    deal("A0000001", "X", "I");
    deal("A0000002", "N", "I");
    {
        // The two blocks keep the references apart: the show() in the second block replaces the
        // session that s and m of the first one refer to.
        DealSession& s = show({{"A0000001", 'I'}, {"A0000002", 'I'}});
        FieldModel& m = s.model();
        type(m, F::mcbOwnType, "INDIVIDUAL");
        EXPECT_TRUE(m.visible(F::cbxTempTagAddrChange));
        // The box is ticked on purpose, so that the change to COMPANY has a tick to remove. Going
        // back to INDIVIDUAL shows the box again but does not bring the tick back.
        m.setChecked(F::cbxTempTagAddrChange, true);
        type(m, F::mcbOwnType, "COMPANY");
        EXPECT_FALSE(m.visible(F::cbxTempTagAddrChange));
        EXPECT_FALSE(m.checked(F::cbxTempTagAddrChange));
        type(m, F::mcbOwnType, "INDIVIDUAL");
        EXPECT_TRUE(m.visible(F::cbxTempTagAddrChange));
        EXPECT_FALSE(m.checked(F::cbxTempTagAddrChange));
    }
    {
        // Index 1 is A0000002, whose plate code is N and not X, so even an individual owner
        // doesn't get the box.
        DealSession& s = show({{"A0000001", 'I'}, {"A0000002", 'I'}}, 1);
        FieldModel& m = s.model();
        type(m, F::mcbOwnType, "INDIVIDUAL");
        EXPECT_FALSE(m.visible(F::cbxTempTagAddrChange)) << "not a temporary tag";
    }
}

TEST_F(AddressPagesTest, TemporaryTagOwnerCounty) {
    // The text column is compared only where list is false; the blank texts of the list cases are
    // placeholders.
    struct Case {
        const char* ownerType;
        const char* state;
        const char* licence;
        bool list;
        const char* text;
    };
    // A blank state is handled like MD and gives the list. With licence VA, state VA gives free
    // text reading "Out of State". With licence OC the box is free text and keeps what it held,
    // whether the state is MD or VA.
    const Case cases[] = {{"I", "MD", "MD", true, ""},           {"I", "", "MD", true, ""},
                          {"I", "VA", "VA", false, "Out of State"}, {"I", "MD", "OC", false, "KEPT"},
                          {"I", "VA", "OC", false, "KEPT"}};
    for (const Case& c : cases) {
        FieldModel m;
        // PlaceLookup runs here on a bare FieldModel, without a session or database. The reader
        // passed to it answers for County.dat alone, so a filled list can only have come from that
        // name.
        PlaceLookup place(m, {}, [](const QString& f) {
            return f == "County.dat" ? QStringList{"ALLEGANY", "KEPT"} : QStringList{};
        });
        // The county and the tick are set before the call, so that the checks can tell a kept
        // value from one that was never there.
        m.setText(F::cbOwn1County, "KEPT");
        m.setChecked(F::cbxTempTagAddrChange, true);
        place.ApplyTempTagOwnerCounty(true, c.ownerType, c.state, c.licence, F::cbOwn1County, F::gbOwn1MailingAddress,
                                      F::cbxTempTagAddrChange);
        SCOPED_TRACE(std::string(c.state) + "/" + c.licence);
        EXPECT_EQ(m.comboStyle(F::cbOwn1County) == ComboStyle::List, c.list);
        EXPECT_EQ(m.items(F::cbOwn1County).isEmpty(), !c.list);
        if (!c.list) {
            EXPECT_EQ(m.text(F::cbOwn1County), c.text);
        }
        EXPECT_TRUE(m.checked(F::cbxTempTagAddrChange));
    }
    FieldModel m;
    PlaceLookup place(m, {}, {});
    // For a company owner the same call removes the tick and hides the mailing address group,
    // whereas the individual owners above keep their tick.
    m.setChecked(F::cbxTempTagAddrChange, true);
    place.ApplyTempTagOwnerCounty(true, "C", "MD", "MD", F::cbOwn1County, F::gbOwn1MailingAddress,
                                  F::cbxTempTagAddrChange);
    EXPECT_FALSE(m.checked(F::cbxTempTagAddrChange));
    EXPECT_FALSE(m.visible(F::gbOwn1MailingAddress));
    // For a lessee in VA the given county goes into the box as free text.
    place.ApplyTempTagLesseeCounty("VA", "FAIRFAX", F::cbLesseeCounty);
    EXPECT_EQ(m.text(F::cbLesseeCounty), "FAIRFAX");
    EXPECT_EQ(m.comboStyle(F::cbLesseeCounty), ComboStyle::FreeText);
}

// An entry in Section9 has the form key, bar, rest, at sign, and holds the part of a city name
// that goes beyond 20 characters. A field without a key, such as OwnMailCity, gives an empty key.
TEST(CityOverflowTest, KeysRestsAndReplacement) {
    EXPECT_EQ(CityOverflow::keyOf("OwnCity"), "AOC1");
    EXPECT_EQ(CityOverflow::keyOf("LeaseCity"), "ALC6");
    EXPECT_EQ(CityOverflow::keyOf("OwnMailCity"), "");
    EXPECT_EQ(CityOverflow::restOf("TRTL1|X@AOC1|ABCDEF@", "AOC1"), "ABCDEF");
    // The closing at sign may be absent on the last entry; the rest then runs to the end of the
    // text.
    EXPECT_EQ(CityOverflow::restOf("AOC1|ABC", "AOC1"), "ABC");
    EXPECT_EQ(CityOverflow::restOf("TRTL1|X@", "AOC1"), "");
    // 26 characters: the 20 C's fit the city field, and the remaining ABCDEF is what the entry
    // must hold.
    const QString city = QString(20, 'C') + "ABCDEF";
    EXPECT_EQ(CityOverflow::section9WithCity("TRTL1|X@", "AOC1", city), "TRTL1|X@AOC1|ABCDEF@");
    // The old entry is taken out and the new one goes at the end, so the order of entries can
    // change while the others keep their content.
    EXPECT_EQ(CityOverflow::section9WithCity("AOC1|OLD@TRTL1|X@", "AOC1", city), "TRTL1|X@AOC1|ABCDEF@");
    // SHORT fits the field, so the old entry is removed and nothing is added. Left in place, its
    // rest would belong to a city that is no longer there.
    EXPECT_EQ(CityOverflow::section9WithCity("AOC1|OLD@TRTL1|X@", "AOC1", "SHORT"), "TRTL1|X@");
    // A missing closing sign is supplied before the new entry is added; without it the two entries
    // would run together.
    EXPECT_EQ(CityOverflow::section9WithCity("TRTL1|X", "AOC1", city), "TRTL1|X@AOC1|ABCDEF@");
}

TEST_F(AddressPagesTest, ALongCityIsKeptInTheDealsOwnSection9) {
    // The TRTL1 entry is there to show that saving a long city leaves other entries in Section9
    // alone.
    deal("A0000001", "N", "I", {{"Section9", "TRTL1|T1@"}});
    deal("A0000002", "N", "I");
    // The first 20 characters are "NORTH EAST BALTIMORE", so the rest is " ABCDEF" with its
    // leading space. Section9 becomes "TRTL1|T1@AOC1| ABCDEF@"; trimming the rest would join the
    // two parts without the space on the next load.
    const QString longCity = "NORTH EAST BALTIMORE ABCDEF"; // 27 characters
    {
        DealSession& s = show({{"A0000001", 'I'}, {"A0000002", 'I'}});
        s.model().userText(F::mcbOwn1City, longCity);
        ASSERT_TRUE(s.SaveCurrentDeal());
        ASSERT_TRUE(s.SaveCurrentDeal()); // two saves leave one entry
    }
    EXPECT_EQ(regtField("A0000001", "OwnCity"), longCity.left(20));
    EXPECT_EQ(regtField("A0000001", "Section9"), "TRTL1|T1@AOC1|" + longCity.mid(20) + "@");
    {
        // A new session has to put the name together again from OwnCity and the entry in Section9.
        DealSession& s = show({{"A0000001", 'I'}, {"A0000002", 'I'}});
        EXPECT_EQ(s.model().text(F::mcbOwn1City), longCity);
    }
    // The packing for a transmit keeps the deal's city rest; another deal's packing never gets it.
    for (const char* control : {"A0000001", "A0000002"}) {
        // Both tables are opened anew for each deal and placed on its row before the call, which
        // is given the two tables along with the control.
        db::Table regt(QString::fromLatin1(db::Database::CompanyAlias), "Regt");
        db::Table regt2(QString::fromLatin1(db::Database::CompanyAlias), "Regt2");
        regt.open();
        regt2.open();
        ASSERT_TRUE(regt.locate("Control", control));
        ASSERT_TRUE(regt2.locate("Control", control));
        module_->DocumentListOfDeal(control, regt, regt2);
    }
    EXPECT_TRUE(regtField("A0000001", "Section9").contains("AOC1|" + longCity.mid(20) + "@"));
    EXPECT_FALSE(regtField("A0000002", "Section9").contains("AOC1"));
    {
        DealSession& s = show({{"A0000001", 'I'}, {"A0000002", 'I'}});
        EXPECT_EQ(s.model().text(F::mcbOwn1City), longCity);
        // BALTIMORE fits in 20 characters, so this save must also drop the AOC1 entry; otherwise
        // the old rest would be there to be added to the new city at the next load.
        s.model().userText(F::mcbOwn1City, "BALTIMORE");
        ASSERT_TRUE(s.SaveCurrentDeal());
    }
    EXPECT_EQ(regtField("A0000001", "OwnCity"), "BALTIMORE");
    EXPECT_FALSE(regtField("A0000001", "Section9").contains("AOC1"));
}

TEST_F(AddressPagesTest, AddressChangeDeletesTheMailingAddressAndStampsTheNotaryDate) {
    // The OwnLoc fields hold the mailing address that the page shows in its ACM boxes. OwnCheck
    // starts as "n", which shows as an unticked box, so the "Y" found after the save comes from
    // the clerk's tick.
    deal("A0000001", "MA", "I",
         {{"OwnLocAddress1", "1 MAIL ST"}, {"OwnLocZIP", "21740"}, {"OwnLocCity", "HAGERSTOWN"},
          {"OwnLocState", "MD"}, {"OwnCheck", "n"}});
    DealSession& s = show({{"A0000001", 'I'}});
    // The clock is replaced before the tick and the save, so the notary date expected below is the
    // same on whatever day the test runs.
    s.addresses().today = [] { return QDate(2026, 3, 14); };
    FieldModel& m = s.model();
    EXPECT_EQ(m.text(F::edtACMAdd), "1 MAIL ST");
    EXPECT_FALSE(m.checked(F::chkDEMA));
    // Ticking empties the four mailing boxes at once, before anything is saved; the save then
    // carries the blank street to OwnLocAddress1.
    m.userCheck(F::chkDEMA, true);
    EXPECT_TRUE(m.text(F::edtACMAdd).isEmpty());
    EXPECT_TRUE(m.text(F::edtACMZIP).isEmpty());
    EXPECT_TRUE(m.text(F::cbbACMCity).isEmpty());
    EXPECT_TRUE(m.text(F::edtACMState).isEmpty());
    // The focus moves on to the street box of this same page instead of the default owner street.
    // The ZIP typed here is stored in OwnZIP, apart from the mailing fields.
    type(m, F::edtACZip, "21201", F::edtACStreet);
    EXPECT_EQ(m.text(F::edtACState), "MD");
    EXPECT_EQ(m.text(F::cbbACCounty), "BALTIMORE CITY");
    ASSERT_TRUE(s.SaveCurrentDeal());
    EXPECT_EQ(regtField("A0000001", "OwnCheck"), "Y");
    EXPECT_EQ(regtField("A0000001", "NotaryDate"), "20260314");
    EXPECT_TRUE(regtField("A0000001", "OwnLocAddress1").isEmpty());
    EXPECT_EQ(regtField("A0000001", "OwnZIP"), "21201");

    // From here on s and m refer to the session that this call replaced; only the new reference
    // may be used.
    DealSession& again = show({{"A0000001", 'I'}});
    EXPECT_TRUE(again.model().checked(F::chkDEMA));
}

TEST_F(AddressPagesTest, AddressChangeCaptionsFollowTheOwnerType) {
    deal("A0000001", "MA", "I");
    DealSession& s = show({{"A0000001", 'I'}});
    FieldModel& m = s.model();
    s.addresses().tsAddChShow();
    // The "I" comes from deal(), which adds that owner type when the caller names none.
    EXPECT_EQ(m.code(F::mcbACOwnerType), "I");
    EXPECT_EQ(m.caption(F::edtACFirstMiddle), "First Middle:");
    EXPECT_EQ(m.caption(F::edtACLast), "Last Name:");
    m.focus(F::mcbACOwnerType);
    m.userSelectCode(F::mcbACOwnerType, "C");
    m.focus(F::edtACFirstMiddle);
    // The new owner type is in the session's snapshot as soon as the box is left, without a save.
    EXPECT_EQ(s.snapshot().Own1Type.str(), "C");
    EXPECT_EQ(m.caption(F::edtACFirstMiddle), "Company:");
    EXPECT_EQ(m.caption(F::edtACLast), "Continuation:");
    EXPECT_EQ(AddressPages::ownerNameCaptions("C").at(1), "Enter Company Name");
}

namespace {
// Every stored address of a deal, each with a ZIP of another state than the
// one stored with it (17401 is in Pennsylvania).
const QList<std::pair<QString, QString>>& storedAddresses() {
    // 17401 leads to YORK and PA, while the rows hold EMMITSBURG, ALLEGANY and MD, so a fill from
    // the ZIP would show as a difference. The list is built once and shared; callers copy it
    // before they add fields of their own.
    static const QList<std::pair<QString, QString>> fields{
        {"OwnAddress1", "1 MAIN ST"},    {"OwnZIP", "17401"},         {"OwnCity", "EMMITSBURG"},
        {"OwnState", "MD"},              {"OwnCounty", "ALLEGANY"},   {"OwnDwellAddr1", "2 MAIN ST"},
        {"OwnDwellZIP", "17401"},        {"OwnDwellCity", "EMMITSBURG"}, {"OwnDwellState", "MD"},
        {"OwnMailCity", "ALLEGANY"},     {"OwnLocAddress1", "3 MAIL ST"}, {"OwnLocZIP", "17401"},
        {"OwnLocCity", "EMMITSBURG"},    {"OwnLocState", "MD"},       {"LeaseAddress", "4 LEASE ST"},
        {"LeaseZIP", "17401"},           {"LeaseCity", "EMMITSBURG"}, {"LeaseState", "MD"},
        {"LeaseCounty", "ALLEGANY"},     {"Lien1Address", "5 BANK ST"}, {"Lien1ZIP", "17401"},
        {"Lien1City", "EMMITSBURG"},     {"Lien1State", "MD"},        {"Lien2Address", "6 BANK ST"},
        {"Lien2ZIP", "17401"},           {"Lien2City", "EMMITSBURG"}, {"Lien2State", "MD"},
        {"OwnNames", "2"},               {"LienNames", "2"},          {"Own1TimeState", "MD"},
        {"Own1TimeZIP", "MD"}};
    return fields;
}

// Reads each listed field from the stored row, so two calls around an action give the states
// before and after it.
QMap<QString, QString> addressesOf(const QString& control) {
    QMap<QString, QString> out;
    for (const auto& f : storedAddresses())
        out.insert(f.first, regtField(control, f.first));
    return out;
}

// Goes through the keys of the first map and returns one line per difference, such as "OwnState:
// MD -> PA". An empty list means no change; otherwise the failure message names the fields.
QStringList changedFields(const QMap<QString, QString>& before, const QMap<QString, QString>& after) {
    QStringList out;
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (after.value(it.key()) != it.value())
            out << it.key() + ": " + it.value() + " -> " + after.value(it.key());
    return out;
}

// Must run before a deal with 17401 is shown. Without this row the ZIP would be unknown and would
// offer no city or county that could overwrite the stored ones.
void addPennsylvaniaZip() {
    db::Database::atPath(AppPaths->TblsDir)
        .execSql("insert into ZipCity (ZipCode, City, County, State) values ('17401', 'YORK', 'YORK', 'PA')");
}
} // namespace

// A deal is only looked at: shown, each of its pages opened, then the clerk
// switches to the next deal (which saves the shown one). No address field
// may change, even when a stored ZIP belongs to another state than the one
// stored with it.
TEST_F(AddressPagesTest, ViewingADealLeavesItsStoredAddressesAlone) {
    addPennsylvaniaZip();
    struct Case {
        const char* code;
        const char* status;
        const char* ownerType;
    };
    const Case cases[] = {{"N", "I", "I"},  {"N", "N", "I"}, {"N", "R", "I"},  {"N", "I", "L"}, {"X", "I", "I"},
                          {"X", "N", "L"},  {"XI", "I", "I"}, {"T", "I", "I"}, {"T", "N", "C"}, {"MA", "I", "I"},
                          {"LR", "I", "I"}, {"SR", "I", "I"}, {"SI", "I", "I"}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " status " + c.status + " owner " + c.ownerType);
        // The number is padded to seven digits, giving V0000001 and W0000001 for the first case.
        // Each case needs new controls because the rows of earlier cases stay in the table, and V
        // sorts before W, so the viewed deal is at index 0.
        const QString viewed = QString("V%1").arg(++n, 7, 10, QChar('0'));
        const QString next = QString("W%1").arg(n, 7, 10, QChar('0'));
        auto fields = storedAddresses();
        fields.prepend({"Own1Type", c.ownerType});
        deal(viewed, c.code, c.status, fields);
        deal(next, "N", "I");
        // Taken from the table and not from the list of literals, so a change made by the storing
        // itself would not count as one made by viewing.
        const QMap<QString, QString> before = addressesOf(viewed);
        DealSession& s = show({{viewed, QChar(c.status[0])}, {next, 'I'}});
        // Each page the deal shows is made active in turn, so that whatever a page does on opening
        // has happened before the switch away.
        for (EntryPage page : s.pages().shown)
            s.model().setActivePage(page);
        s.selectDeal(1);
        EXPECT_EQ(changedFields(before, addressesOf(viewed)), QStringList());
    }
}

// The clerk's focus was left in a ZIP box of one deal when another deal is
// opened (from the registration list the focus does not move): the load's
// ZIP is not the clerk's typing, and switching away writes nothing.
TEST_F(AddressPagesTest, ADealOpenedWhileTheFocusIsInAZipBoxKeepsItsAddresses) {
    addPennsylvaniaZip();
    // Each pair names a plate code and the ZIP box in which the focus is left.
    const std::pair<const char*, FieldId> cases[] = {
        {"N", F::edOwn1Zip},   {"N", F::edOwn2Zip},        {"N", F::edLesseeZip}, {"N", F::edLienholder1Zip},
        {"N", F::edOwn1MZip},  {"X", F::edOwn1Zip},        {"X", F::edLesseeZip}, {"T", F::edOwn1Zip},
        {"MA", F::edtACZip},   {"MA", F::edtACMZIP},       {"LR", F::edDlrMailZip}, {"SR", F::edZip},
        {"SR", F::edZipM},     {"SI", F::edStnZip}};
    int n = 0;
    for (const auto& [code, box] : cases) {
        SCOPED_TRACE(std::string(code) + " " + ControlRegistry::nameOf(box).toStdString());
        const QString first = QString("F%1").arg(++n, 7, 10, QChar('0'));
        const QString viewed = QString("V%1").arg(n, 7, 10, QChar('0'));
        // The first deal has 21201 where the viewed one has 17401, so loading the second changes
        // the text of a focused ZIP box, which is just what typing there would do.
        deal(first, code, "I", {{"OwnZIP", "21201"}, {"OwnDwellZIP", "21201"}, {"LeaseZIP", "21201"},
                                {"Lien1ZIP", "21201"}, {"OwnLocZIP", "21201"}, {"OwnNames", "2"}, {"Own1Type", "L"}});
        auto fields = storedAddresses();
        fields.prepend({"Own1Type", "L"});
        deal(viewed, code, "I", fields);
        const QMap<QString, QString> before = addressesOf(viewed);
        DealSession& s = show({{first, 'I'}, {viewed, 'I'}});
        // No focus call follows this one: the box keeps the focus through both switches.
        s.model().focus(box);
        s.selectDeal(1);
        // Going back to the first deal is the switch away from the viewed one, where an unwanted
        // fill would reach its row.
        s.selectDeal(0);
        EXPECT_EQ(changedFields(before, addressesOf(viewed)), QStringList());
    }
}

// A shown deal's ZIP completes an address stored without its city, state
// and county (as an imported deal comes), and a ZIP the table does not know
// leaves the stored place as it is. A deal only looked at shows and keeps
// what it holds; the completed place is shown and stored with the clerk's
// work on the deal or when it goes to the host.
TEST_F(AddressPagesTest, AShownZipCompletesOnlyWhatIsBlank) {
    addPennsylvaniaZip();
    // B0000001 has a known ZIP and no place; B0000002 has a full place and a ZIP that is not in
    // the table. The first can be completed, and the second has to stay as stored.
    deal("B0000001", "N", "I", {{"OwnZIP", "17401"}, {"OwnAddress1", "1 MAIN ST"}});
    deal("B0000002", "N", "I",
         {{"OwnZIP", "90210"}, {"OwnCity", "BEVERLY HILLS"}, {"OwnState", "CA"}, {"OwnCounty", "LOS ANGELES"}});
    DealSession& s = show({{"B0000001", 'I'}, {"B0000002", 'I'}});
    FieldModel& m = s.model();
    // The lookup has run, since YORK is offered in the list, yet the boxes stay blank: offering a
    // city and filling it in are separate steps.
    EXPECT_EQ(m.text(F::edOwn1State), "");
    EXPECT_EQ(m.text(F::mcbOwn1City), "");
    EXPECT_EQ(m.text(F::cbOwn1County), "");
    EXPECT_TRUE(m.items(F::mcbOwn1City).join('|').contains("YORK")) << "the ZIP's cities are offered";
    s.selectDeal(1);
    EXPECT_EQ(regtField("B0000001", "OwnState"), "");
    s.selectDeal(0);
    // Saving with the reason Send is what fills the blanks. YORK and PA appear in the boxes and in
    // the stored row, although the clerk typed nothing.
    ASSERT_TRUE(s.SaveCurrentDeal(DealSession::SaveReason::Send));
    EXPECT_EQ(m.text(F::edOwn1State), "PA");
    EXPECT_EQ(m.text(F::mcbOwn1City), "YORK");
    EXPECT_EQ(m.text(F::cbOwn1County), "YORK");
    EXPECT_EQ(regtField("B0000001", "OwnState"), "PA");
    EXPECT_EQ(regtField("B0000001", "OwnCity"), "YORK");
    s.selectDeal(1);
    EXPECT_EQ(m.text(F::edOwn1State), "CA");
    EXPECT_EQ(m.text(F::mcbOwn1City), "BEVERLY HILLS");
    // Moves away from B0000002, so the checks below read its row after it has been both shown and
    // left.
    s.selectDeal(0);
    EXPECT_EQ(regtField("B0000002", "OwnState"), "CA");
    EXPECT_EQ(regtField("B0000002", "OwnCity"), "BEVERLY HILLS");
    EXPECT_EQ(regtField("B0000002", "OwnCounty"), "LOS ANGELES");
}

// The shown deal's ZIP leaves a stored place alone; the clerk's own ZIP
// still fills it, even right after a load that left the focus in the box.
TEST_F(AddressPagesTest, AShownZipOffersItsCitiesAndTheClerksZipStillFills) {
    addPennsylvaniaZip();
    deal("A0000001", "N", "I");
    auto fields = storedAddresses();
    deal("A0000002", "N", "I", fields);
    DealSession& s = show({{"A0000001", 'I'}, {"A0000002", 'I'}});
    FieldModel& m = s.model();
    // The focus is put in the ZIP box before the second deal is loaded, so the load happens
    // underneath it.
    m.focus(F::edOwn1Zip);
    s.selectDeal(1);
    EXPECT_EQ(m.items(F::mcbOwn1City), QStringList({"YORK"}));
    EXPECT_EQ(m.text(F::mcbOwn1City), "EMMITSBURG");
    EXPECT_EQ(m.items(F::cbLesseeCity), QStringList({"YORK"}));
    EXPECT_EQ(m.text(F::edOwn1State), "MD");
    // Typed without entering the box again. 21201 is in MD just as the stored state was, so the
    // unchanged state says little; the new city and county show that the fill took place.
    m.userText(F::edOwn1Zip, "21201");
    EXPECT_EQ(m.text(F::edOwn1State), "MD");
    EXPECT_EQ(m.text(F::mcbOwn1City), "BALTIMORE");
    EXPECT_EQ(m.text(F::cbOwn1County), "BALTIMORE CITY");
    // The county follows a ZIP other than the one the box was entered with:
    // the clerk comes back to the box for the deal's own ZIP.
    m.focus(F::edOwn1Street);
    m.focus(F::edOwn1Zip);
    // The box was entered with 21201, so 17401 counts as a new ZIP and the county follows to YORK,
    // even though 17401 is the ZIP the deal was stored with.
    m.userText(F::edOwn1Zip, "17401");
    EXPECT_EQ(m.text(F::edOwn1State), "PA");
    EXPECT_EQ(m.text(F::cbOwn1County), "YORK");
    m.focus(F::edOwn1Street);
    ASSERT_TRUE(s.SaveCurrentDeal());
    // Now that the clerk has typed the ZIP, the stored MD and EMMITSBURG do give way, unlike when
    // the deal was merely shown.
    EXPECT_EQ(regtField("A0000002", "OwnState"), "PA");
    EXPECT_EQ(regtField("A0000002", "OwnCity"), "YORK");
}
