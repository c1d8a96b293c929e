// The customer inquiry's answer read into the entry form over a real company
// database: which of a party's boxes each answer fills (person or company,
// two to five name words), the request's values, the parts of the answer's
// lines and the stops marker.

#include "core/config/TQELApplication.h"
#include "core/shown/ShownDeal.h"
#include "entry/model/pages/CustomerInquiry.h"
#include "entry/model/pages/DealSession.h"
#include "tests/common/RegFixture.h"
#include "tests/common/TestSupport.h"

using F = FieldId;
using Party = CustomerInquiry::Party;

namespace {

// Builds an answer as it arrives from the host, with name and ID packed into one line. The
// defaults describe an answer placed in Baltimore City, so a case spells out only what it is
// about. An empty birth together with an ID without a letter is how the cases below make a
// company.
CustomerAnswer customerAnswerOf(const QString& name, const QString& id, const QString& birth,
                                const QString& place = "BALTIMORE, MD 21230", const QString& county = "BALTIMORE CITY",
                                const QString& fein = QString()) {
    CustomerAnswer a;
    a.status = "0";
    // The ID is padded on the left to 14 characters, the width that NameOf takes off the end of
    // the line: a 13-character ID gets one blank before it, a 9-digit one gets five.
    // rightJustified does not shorten, so an ID of more than 14 characters would leave its start
    // in the name.
    a.ownLine1 = name + id.rightJustified(14);
    a.ownDL1 = birth;
    a.ownLine2 = "1407 E FORT AVE";
    a.ownLine3 = place;
    a.ownLine4 = county;
    a.ownLine7 = fein;
    // Ten empty conditions, the same count the HasStops checks use, so an answer built here
    // carries no stops text.
    for (int i = 0; i < 10; ++i)
        a.conditions << QString();
    return a;
}

} // namespace

class CustomerInquiryTest : public RegFixture {
protected:
    // The base set-up has to come first: the lines after it use module_, which this class does not
    // create itself. The two lists are on disk before show() builds a session.
    void SetUp() override {
        RegFixture::SetUp();
        ShownDeal::Table(*module_).open();
        // ARLINGTON is left out on purpose of the cases: an answer with that county must leave the
        // county box empty, while FREDERICK and BALTIMORE CITY are found.
        testing_support::writeFile(AppPaths->TblsDir + "/County.dat",
                                   "ALLEGANY\r\nBALTIMORE CITY\r\nBALTIMORE COUNTY\r\nFREDERICK\r\n");
        testing_support::writeFile(AppPaths->TblsDir + "/StateCode.dat", "DE\r\nMD\r\nOC\r\nVA\r\n");
    }
    // The session was built on *module_, and as a member it would otherwise live until the
    // fixture's destructor, after the base has torn down. Resetting it here keeps that order
    // right.
    void TearDown() override {
        session_.reset();
        RegFixture::TearDown();
    }

    // A deal of owner type `ownerType` (with a lessee of the same type on
    // a LEASE deal), shown in a new session.
    DealSession& show(const QString& ownerType) {
        // The counter is static, so it runs on through the cases of one test and through later
        // tests in the same process. The first deal is C0000001, the next C0000002, and no two
        // deals share a Control.
        static int n = 0;
        const QString control = QStringLiteral("C%1").arg(++n, 7, 10, QLatin1Char('0'));
        db::Table regt(QString::fromLatin1(db::Database::CompanyAlias), "Regt");
        addDeal(regt, {{"Control", control}, {"PlateTagCode", "N"}, {"TransType", "REGT"},
                       {"TransactionStatus", "I"}, {"Own1Type", ownerType}, {"OwnNames", "2"},
                       {"LeaseNameType", "I"}, {"LeaseNames", "2"}});
        db::Table regt2(QString::fromLatin1(db::Database::CompanyAlias), "Regt2");
        addDeal(regt2, {{"Control", control}});
        ScreenContext ctx;
        ctx.companyType = 'D';
        // Replaces the session of an earlier call. The new one is constructed before the old one
        // is destroyed, and references taken from the old one, such as its model, are invalid from
        // here on.
        session_ = std::make_unique<DealSession>(*module_, ctx);
        session_->list().assign({{control, 'I'}});
        session_->setCurrentIndex(0);
        // Set before ControlComboChange runs, so that the change of deal already finds it set.
        session_->skipSave = true;
        session_->ControlComboChange();
        return *session_;
    }
    // Needs show() first, since session_ is null until then. The child is looked up on each call,
    // so the result belongs to the current session even after show() has replaced it.
    CustomerInquiry& inquiry() { return *session_->findChild<CustomerInquiry*>(); }

    std::unique_ptr<DealSession> session_;
};

// Every party's boxes after an answer: names split by the party's rule,
// the date of birth only for a person, the address, county and FEIN.
TEST_F(CustomerInquiryTest, AnswersFillThePartysBoxes) {
    // A case lists just the boxes it is about; boxes left out are not checked. An expected empty
    // text states that the answer must not reach that box, as with owner 1's first name in the
    // co-owner case.
    struct FillCase {
        const char* title;
        const char* ownerType;
        Party party;
        CustomerAnswer answer;
        QList<std::pair<F, QString>> expected;
    };
    const CustomerAnswer marySmith = customerAnswerOf("MARY K SMITH", "J520184736291", "19710423");
    // Carries two variations besides its four words: a nine-digit ZIP without a hyphen and a
    // county in lower case, which has to come out as the list's FREDERICK.
    const CustomerAnswer fourWords = customerAnswerOf("JOHN A SMITH JR", "S53071229834", "19660218",
                                                      "FREDERICK, MD 217014321", "frederick");
    const CustomerAnswer twoWords = customerAnswerOf("MARIA GARCIA", "G65041886205", "19901107");
    const CustomerAnswer fiveWords = customerAnswerOf("ANNA MARIA DE LA CRUZ", "C12345678901", "19800101");
    const CustomerAnswer company = customerAnswerOf("ACME LEASING CORP", "100234567", "", "BALTIMORE, MD 21201",
                                                    "BALTIMORE CITY", "521234567");
    const CustomerAnswer outOfState = customerAnswerOf("ROCKVILLE PLUMBING LLC", "200118745", "",
                                                       "ARLINGTON, VA 22201", "ARLINGTON");
    // How the words divide differs by party. Owner 1 puts two words in the first box and the rest
    // in the second, except that two words go one and one; the co-owner does the same but drops a
    // fifth word. Lessees get the whole name in one box. The co-signer has three boxes: first
    // word, last word, and what lies between, so four words split 1, 2, 1.
    const QList<FillCase> cases{
        {"owner 1, three words", "I", Party::Owner1, marySmith,
         {{F::edOwn1FirstMiddleCompany, "MARY K"}, {F::edOwn1LastNameContinuation, "SMITH"},
          {F::deOwn1DateOfBirth, "04/23/1971"}, {F::edOwn1Street, "1407 E FORT AVE"}, {F::edOwn1Zip, "21230"},
          {F::mcbOwn1City, "BALTIMORE"}, {F::edOwn1State, "MD"}, {F::cbOwn1County, "BALTIMORE CITY"}}},
        {"owner 1, four words, nine-digit ZIP, county upper-cased", "I", Party::Owner1, fourWords,
         {{F::edOwn1FirstMiddleCompany, "JOHN A"}, {F::edOwn1LastNameContinuation, "SMITH JR"},
          {F::edOwn1Zip, "217014321"}, {F::mcbOwn1City, "FREDERICK"}, {F::cbOwn1County, "FREDERICK"}}},
        {"owner 1, two words", "I", Party::Owner1, twoWords,
         {{F::edOwn1FirstMiddleCompany, "MARIA"}, {F::edOwn1LastNameContinuation, "GARCIA"}}},
        {"owner 1, five words", "I", Party::Owner1, fiveWords,
         {{F::edOwn1FirstMiddleCompany, "ANNA MARIA"}, {F::edOwn1LastNameContinuation, "DE LA CRUZ"}}},
        {"owner 1, company with its FEIN", "C", Party::Owner1, company,
         {{F::edOwn1FirstMiddleCompany, "ACME LEASING CORP"}, {F::deOwn1DateOfBirth, ""},
          {F::edOwn1Zip, "21201"}, {F::edFEIN, "521234567"}}},
        {"owner 1, county not in the list", "C", Party::Owner1, outOfState,
         {{F::edOwn1State, "VA"}, {F::mcbOwn1City, "ARLINGTON"}, {F::cbOwn1County, ""}}},
        {"co-owner, four words", "I", Party::CoOwner, fourWords,
         {{F::edOwn2FirstMiddle, "JOHN A"}, {F::edOwn2LastName, "SMITH JR"}, {F::deOwn2DateOfBirth, "02/18/1966"},
          {F::edOwn2Street, "1407 E FORT AVE"}, {F::edOwn2Zip, "217014321"}, {F::mcbOwn2City, "FREDERICK"},
          {F::edOwn2State, "MD"}, {F::cbOwn2County, "FREDERICK"}, {F::edOwn1FirstMiddleCompany, ""}}},
        {"co-owner, five words keep four", "I", Party::CoOwner, fiveWords,
         {{F::edOwn2FirstMiddle, "ANNA MARIA"}, {F::edOwn2LastName, "DE LA"}}},
        {"lessee 1, four words in one box", "L", Party::Lessee1, fourWords,
         {{F::edLesseeLastName, "JOHN A SMITH JR"}, {F::deLesseeDateOfBirth, "02/18/1966"},
          {F::edLesseeMailStreet, "1407 E FORT AVE"}, {F::edLesseeZip, "217014321"},
          {F::cbLesseeCity, "FREDERICK"}, {F::edLesseeState, "MD"}, {F::cbLesseeCounty, "FREDERICK"}}},
        {"lessee 1, two words joined", "L", Party::Lessee1, twoWords, {{F::edLesseeLastName, "MARIA GARCIA"}}},
        {"lessee 1, company", "L", Party::Lessee1, company, {{F::edLesseeLastName, "ACME LEASING CORP"}}},
        {"lessee 2, person", "L", Party::Lessee2, marySmith,
         {{F::edLesseeLastName2, "MARY K SMITH"}, {F::deLesseeDateOfBirth2, "04/23/1971"},
          {F::edLesseeMailStreet, ""}}},
        {"lessee 2, company fills nothing", "L", Party::Lessee2, company,
         {{F::edLesseeLastName2, ""}, {F::edLesseeLastName, ""}}},
        {"address change, person", "I", Party::AddressChange, fourWords,
         {{F::edtACFirstMiddle, "JOHN A"}, {F::edtACLast, "SMITH JR"}, {F::edtACStreet, "1407 E FORT AVE"},
          {F::edtACZip, "217014321"}, {F::edtACState, "MD"}, {F::cbbACCounty, "FREDERICK"}}},
        {"co-signer, three words", "I", Party::CoSigner, marySmith,
         {{F::edCSFName, "MARY"}, {F::edCSMName, "K"}, {F::edCSLName, "SMITH"}, {F::deCSDoB, "04/23/1971"},
          {F::edOwn1Street, ""}}},
        {"co-signer, four words: two middle names", "I", Party::CoSigner, fourWords,
         {{F::edCSFName, "JOHN"}, {F::edCSMName, "A SMITH"}, {F::edCSLName, "JR"}}},
        {"co-signer, two words", "I", Party::CoSigner, twoWords,
         {{F::edCSFName, "MARIA"}, {F::edCSMName, ""}, {F::edCSLName, "GARCIA"}}},
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.title);
        // A new deal and session for each case. The empty texts expected above depend on it,
        // because boxes filled by the previous case would otherwise still hold their values. It
        // also has to precede inquiry(), which searches the session made here.
        FieldModel& m = show(c.ownerType).model();
        inquiry().Fill(c.party, c.answer);
        for (const auto& [id, text] : c.expected)
            EXPECT_EQ(m.text(id), text) << ControlRegistry::nameOf(id).toStdString();
    }
}

// A company answer for the co-signer empties the first name and fills
// nothing else; the owner's names reach the deal snapshot.
TEST_F(CustomerInquiryTest, CompanyCoSignerAndTheSnapshot) {
    FieldModel& m = show("I").model();
    // Both boxes start with a text so that the two outcomes can be told apart: the first name must
    // be emptied, while the last name must keep what it had.
    m.setText(F::edCSFName, "OLD");
    m.setText(F::edCSLName, "NAME");
    inquiry().Fill(Party::CoSigner, customerAnswerOf("ACME LEASING CORP", "100234567", ""));
    EXPECT_EQ(m.text(F::edCSFName), "");
    EXPECT_EQ(m.text(F::edCSLName), "NAME");
    EXPECT_EQ(m.text(F::deCSDoB), "");

    // Runs in the same session after the company answer. The name must arrive in the snapshot
    // already split two words and two, not just in the boxes.
    inquiry().Fill(Party::Owner1, customerAnswerOf("JOHN A SMITH JR", "S53071229834", "19660218"));
    EXPECT_EQ(session_->snapshot().Own1Name.str(), "JOHN A");
    EXPECT_EQ(session_->snapshot().Own1LastName.str(), "SMITH JR");
}

// Calls the parsing functions on the class itself, so no deal is shown and show() is not needed.
TEST_F(CustomerInquiryTest, PartsOfTheAnswerAndTheRequest) {
    // The line has 26 characters; taking off the 14 of the ID part leaves the 12 of the name. In
    // the next check the ID is one character shorter with one more blank before it, and the name
    // comes out the same.
    EXPECT_EQ(CustomerInquiry::NameOf("MARY K SMITH J520184736291"), "MARY K SMITH");
    EXPECT_EQ(CustomerInquiry::NameOf("MARY K SMITH  J52018473629"), "MARY K SMITH");
    // Five characters are fewer than the ID part alone, so there is no name to return.
    EXPECT_EQ(CustomerInquiry::NameOf("SHORT"), "");
    struct PlaceCase {
        const char* line;
        const char* city;
        const char* state;
        const char* zip;
    };
    // The comma ends the city, which may itself contain a blank. State and ZIP follow it, the ZIP
    // with as many digits as it came with. A line without a comma is taken whole as the city, with
    // state and ZIP empty.
    const PlaceCase places[]{{"BALTIMORE, MD 21230", "BALTIMORE", "MD", "21230"},
                             {"ELLICOTT CITY, MD 210431234", "ELLICOTT CITY", "MD", "210431234"},
                             {"ARLINGTON, VA 22201", "ARLINGTON", "VA", "22201"},
                             {"NOWHERE", "NOWHERE", "", ""}};
    for (const PlaceCase& p : places) {
        const CustomerInquiry::Place place = CustomerInquiry::PlaceOf(p.line);
        EXPECT_EQ(place.city, p.city) << p.line;
        EXPECT_EQ(place.state, p.state) << p.line;
        EXPECT_EQ(place.zip, p.zip) << p.line;
    }
    QStringList none(10);
    EXPECT_FALSE(CustomerInquiry::HasStops(none));
    QStringList first = none;
    first[0] = "STOPS - UNPAID TICKETS";
    EXPECT_TRUE(CustomerInquiry::HasStops(first));
    QStringList seventh = none;
    // Index 6 is the seventh condition, and the word stands at the end of its text here rather
    // than at the start, so neither the position in the list nor in the text may matter.
    seventh[6] = "REGISTRATION STOPS";
    EXPECT_TRUE(CustomerInquiry::HasStops(seventh));
    QStringList split = none;
    // Neither entry contains the word; it appears only when the two are put together with nothing
    // between them.
    split[1] = "ST";
    split[2] = "OPS";
    EXPECT_TRUE(CustomerInquiry::HasStops(split)) << "the later conditions are read joined";

    // The ID goes out under two names and BatchSeq is a fixed M. Lists are compared, so the order
    // of the pairs counts too.
    const auto fields = CustomerInquiry::RequestFields("J520184736291");
    EXPECT_EQ(fields, (QList<std::pair<QString, QString>>{
                          {"NameReq", "J520184736291"}, {"Request", "J520184736291"}, {"BatchSeq", "M"}}));
}

// The stops marker goes when owner 1's ID changes.
TEST_F(CustomerInquiryTest, TheStopsMarkerGoesWithAnotherId) {
    FieldModel& m = show("I").model();
    // Set directly, so the test needs no answer with stops in it.
    inquiry().setStopsShown(true);
    // The box gets the focus before the text is typed, as with a user. The deal made by show()
    // sets no owner ID, so X1 is a change.
    m.focus(F::edOwn1Soundex);
    m.userText(F::edOwn1Soundex, "X1");
    EXPECT_FALSE(inquiry().stopsShown());
}
