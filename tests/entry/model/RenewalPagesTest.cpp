// The Renewal/Sub and Duplicate pages over a real company database, with an
// injected clock (14 March 2026): the renewal years and periods, substitute
// tags, the substitute-sticker window, the saved expiration, the address
// boxes, the company's own address, and the dealer duplicate box.

#include "core/data/TCompany.h"
#include "core/shown/ShownDeal.h"
#include "entry/model/pages/DealSession.h"
#include "entry/model/pages/RenewalPages.h"
#include "platform/db/Query.h"
#include "tests/common/RegFixture.h"

#include <QDate>

using F = FieldId;

namespace {
// show() installs this as the renewal pages' clock, so the year and window results don't depend on
// the day the tests run.
const QDate kToday(2026, 3, 14);

// Opens its own Table on the company alias, so a check sees the stored row and not the model's
// copy. A missing row gives a null QString, which compares equal to "" just as an empty field
// does.
QString renewalRegtField(const QString& control, const QString& field) {
    db::Table t(QString::fromLatin1(db::Database::CompanyAlias), "Regt");
    t.open();
    return t.locate("Control", control) ? t[field].asString() : QString();
}
} // namespace

// Drives the renewal pages the way a user would. A test first writes its rows with deal(), then
// opens them with show(), edits fields with type() or the model, and finally compares either the
// model or the stored Regt row. The order matters, because show() selects a control number that
// must already be in the tables.
class RenewalPagesTest : public RegFixture {
protected:
    void SetUp() override {
        RegFixture::SetUp();
        ShownDeal::Table(*module_).open();
    }
    // The session was built on *module_, so it is destroyed before the base fixture tears down.
    void TearDown() override {
        session_.reset();
        RegFixture::TearDown();
    }

    void deal(const QString& control, const QString& code, const QString& status,
              QList<std::pair<QString, QString>> more = {}) {
        db::Table regt(QString::fromLatin1(db::Database::CompanyAlias), "Regt");
        // Each prepend goes to the front, so the row is written as Control, PlateTagCode,
        // TransType, TransactionStatus and then the caller's extra pairs.
        more.prepend({"TransactionStatus", status});
        // A renewal or substitution is a RENC transaction, a duplicate title
        // a REGT one, as the new-deal dialog makes them.
        more.prepend({"TransType", code == "LR" ? "REGT" : "RENC"});
        more.prepend({"PlateTagCode", code});
        more.prepend({"Control", control});
        addDeal(regt, more);
        // Regt2 gets a companion row under the same Control, with no other field set here.
        db::Table regt2(QString::fromLatin1(db::Database::CompanyAlias), "Regt2");
        addDeal(regt2, {{"Control", control}});
    }

    // Every call replaces session_, which leaves references from an earlier call dangling; take
    // the session and its model afresh after each show().
    DealSession& show(const QString& control) {
        ScreenContext ctx;
        ctx.companyType = 'D';
        session_ = std::make_unique<DealSession>(*module_, ctx);
        // The clock is set before ControlComboChange(), so date rules that run while the deal is
        // brought up already use the fixed day.
        session_->renewals().today = [] { return kToday; };
        session_->list().assign({{control, 'I'}});
        session_->setCurrentIndex(0);
        session_->skipSave = true;
        session_->ControlComboChange();
        return *session_;
    }

    // Entering text leaves the field focused. The final move to edSoundex adds the step of leaving
    // it, as a user does by tabbing on.
    static void type(FieldModel& m, FieldId id, const QString& text) {
        m.focus(id);
        m.userText(id, text);
        m.focus(F::edSoundex);
    }

    std::unique_ptr<DealSession> session_;
};

TEST_F(RenewalPagesTest, AStandardRenewalTakesOneToThreeYearsFromTheCurrentExpiration) {
    deal("A0000001", "SR", "I");
    DealSession& s = show("A0000001");
    FieldModel& m = s.model();
    RenewalPages& r = s.renewals();
    m.focus(F::dmeRenCurrentTagExpiration);
    m.userText(F::dmeRenCurrentTagExpiration, "03/05/2026");
    // Focus goes straight to the year field here; leaving the date is enough to have the 5th moved
    // to the 31st, the end of March.
    m.focus(F::edRenNewExpirationYear);
    EXPECT_EQ(m.storage(F::dmeRenCurrentTagExpiration), "20260331"); // snapped
    EXPECT_TRUE(ui_->texts().isEmpty());
    const struct {
        const char* year;
        bool passed;
        const char* period;
        const char* expiration;
    } cases[] = {{"2026", false, "", ""},
                 {"2027", true, "12", "20270331"},
                 {"2028", true, "24", "20280331"},
                 {"2029", true, "36", "20290331"}};
    for (const auto& c : cases) {
        // Without the clear, a date left by one year could be mistaken for the result of the next.
        // 2027 is one year after the March 2026 expiration, so it gives 12 months and 20270331.
        m.clear(F::deNewExpirationDate);
        type(m, F::edRenNewExpirationYear, c.year);
        SCOPED_TRACE(c.year);
        EXPECT_EQ(r.yearCheck(), c.passed);
        EXPECT_EQ(m.text(F::edRegistrationPeriod), c.period);
        EXPECT_EQ(m.storage(F::deNewExpirationDate), c.expiration);
    }
    // The loop ended on 2029, so that is the expiration the save must store.
    ASSERT_TRUE(s.SaveCurrentDeal());
    EXPECT_EQ(renewalRegtField("A0000001", "PlateExpDate"), "20290331");
}

TEST_F(RenewalPagesTest, ASubstituteTagKeepsMonthAndDayInTheNewYear) {
    deal("A0000001", "ST", "I");
    deal("A0000002", "ST", "I");
    // The second pair starts on a leap day: 2029 has no 29 February, so the day drops to the 28th.
    // The months are twelve per year of difference, 2028 - 2026 giving 24.
    for (const auto& [control, current, year, expected, months] :
         {std::tuple{"A0000001", "05/31/2026", "2028", "20280531", "24"},
          std::tuple{"A0000002", "02/29/2028", "2029", "20290228", "12"}}) {
        DealSession& s = show(control);
        FieldModel& m = s.model();
        type(m, F::dmeRenCurrentTagExpiration, current);
        type(m, F::edRenNewExpirationYear, year);
        EXPECT_EQ(m.storage(F::deNewExpirationDate), expected);
        // SaveCurrentDeal() is not called in this test, so the value must have reached the table
        // through the edit itself.
        EXPECT_EQ(renewalRegtField(control, "RegMonths"), months); // posted at once
        EXPECT_EQ(s.renewals().expirationText(), expected);
    }
}

TEST_F(RenewalPagesTest, ASubstituteStickerNextMonthShowsItsErrorAndReservesNothing) {
    deal("A0000001", "SS", "I");
    DealSession& s = show("A0000001");
    int issued = 0;
    // The counter stands in for the real reservation, so the test can tell whether one was asked
    // for.
    s.renewals().issueInventory = [&] { ++issued; };
    // April is one month after the fixed March date, inside the closed window, so the message
    // appears and the counter stays at 0.
    type(s.model(), F::dmeRenCurrentTagExpiration, "04/10/2026");
    ASSERT_EQ(ui_->texts().size(), 1);
    EXPECT_EQ(ui_->texts().first(), "Current Tag Expiration date cannot be within two months of the current month");
    EXPECT_EQ(issued, 0);
    // September 2025 is six months back, outside the window, so exactly one reservation is
    // requested.
    type(s.model(), F::dmeRenCurrentTagExpiration, "09/10/2025");
    EXPECT_EQ(issued, 1);
}

TEST_F(RenewalPagesTest, AYearOnlyExpirationIsSavedAsTheFifteenthOfJanuary) {
    deal("A0000001", "SS", "I");
    DealSession& s = show("A0000001");
    // Two digits are widened to four on entry: 27 becomes 2027, while 75 further down becomes 1975
    // and fails the year check as a past year.
    type(s.model(), F::edRenNewExpirationYear, "27");
    EXPECT_EQ(s.model().text(F::edRenNewExpirationYear), "2027");
    ASSERT_TRUE(s.SaveCurrentDeal());
    // Types other than SR, SW and ST store the default renewal year.
    EXPECT_EQ(renewalRegtField("A0000001", "PlateExpDate"), QString::number(kToday.year() + 1) + "0115");
    type(s.model(), F::edRenNewExpirationYear, "75");
    EXPECT_EQ(s.model().text(F::edRenNewExpirationYear), "1975");
    EXPECT_FALSE(s.renewals().yearCheck());
}

TEST_F(RenewalPagesTest, ChangeAddressBoxesRoundTripAndTheStickerTypeHidesTheOwner) {
    // A stands for the first box alone, C for the second alone, B for both and blank for neither.
    for (const char* check : {"A", "B", "C", ""}) {
        const QString control = QString("A000000%1").arg(QString(check).isEmpty() ? "9" : check);
        deal(control, "SR", "I", {{"OwnCheck", check}});
        DealSession& s = show(control);
        EXPECT_EQ(s.model().checked(F::ckbAddressChange), QString(check) == "A" || QString(check) == "B");
        EXPECT_EQ(s.model().checked(F::ckbAddressChangeM), QString(check) == "C" || QString(check) == "B");
        // Only the first box is inverted and the second must survive the save, so B turns into C
        // and C into B, while A and blank swap.
        s.model().userCheck(F::ckbAddressChange, !s.model().checked(F::ckbAddressChange));
        ASSERT_TRUE(s.SaveCurrentDeal());
        const char* flipped = QString(check) == "A" ? "" : QString(check) == "B" ? "C" : QString(check) == "C" ? "B" : "A";
        EXPECT_EQ(renewalRegtField(control, "OwnCheck").trimmed(), flipped) << check;
    }
    deal("A0000010", "SS", "I");
    DealSession& s = show("A0000010");
    s.renewals().RenewSheetShow();
    EXPECT_FALSE(s.model().visible(F::gbOwnerInformation));
    EXPECT_EQ(s.model().items(F::mcbTypeOfRenewal), QStringList{"SUBSTITUTE STICKER|SS"});
}

TEST_F(RenewalPagesTest, AnOwnerAddressEqualToTheDealersIsInvalid) {
    ASSERT_NE(ActiveCompany, nullptr);
    ActiveCompany->Address1 = "1 DEALER WAY";
    ActiveCompany->Zip = "21201";
    deal("A0000001", "SR", "I");
    DealSession& s = show("A0000001");
    FieldModel& m = s.model();
    // Calls the validator hooked to the field. The status starts as vsInvalid, so a validator that
    // never sets it cannot pass for vsOptional.
    const auto status = [&s](FieldId id) {
        TValStatus v = vsInvalid;
        s.hooks().validator(id)(nullptr, s.model().control(id), v);
        return v;
    };
    EXPECT_EQ(status(F::edStreetAddress), vsOptional); // empty: optional
    // Case and the trailing space don't count, and 212011234 matches 21201 on its first five
    // digits. Both fields turn invalid together, and changing the ZIP alone clears the address.
    m.userText(F::edStreetAddress, "1 dealer way ");
    m.userText(F::edZip, "212011234");
    EXPECT_EQ(status(F::edStreetAddress), vsInvalid);
    EXPECT_EQ(status(F::edZip), vsInvalid);
    m.userText(F::edZip, "21202");
    EXPECT_EQ(status(F::edStreetAddress), vsOptional);
}

TEST_F(RenewalPagesTest, TheDealerDuplicateBoxAndTheCompanyAddress) {
    ASSERT_NE(ActiveCompany, nullptr);
    ActiveCompany->Name1 = "BEST MOTORS";
    ActiveCompany->Address1 = "1 DEALER WAY";
    ActiveCompany->Zip = "21201";
    ActiveCompany->City = "BALTIMORE";
    ActiveCompany->State = "MD";
    deal("A0000001", "LR", "I", {{"RepPlateType", "YNN"}});
    {
        DealSession& s = show("A0000001");
        FieldModel& m = s.model();
        EXPECT_FALSE(m.checked(F::cbIsDealerDuplicate));
        m.userCheck(F::cbIsDealerDuplicate, true);
        // A single space typed as the mail name is enough to bring in the company's street and
        // city.
        m.userText(F::edDlrMailName, " ");
        EXPECT_EQ(m.text(F::edDlrMailAddress), "1 DEALER WAY");
        EXPECT_EQ(m.text(F::cbDlrMailCity), "BALTIMORE");
        // Three characters of the VIN fail the recheck and four pass.
        m.userText(F::edDuplicateTitleVIN, "1FA");
        EXPECT_FALSE(s.groups().recheck(F::edDuplicateTitleVIN));
        m.userText(F::edDuplicateTitleVIN, "1FAH");
        EXPECT_TRUE(s.groups().recheck(F::edDuplicateTitleVIN));
        ASSERT_TRUE(s.SaveCurrentDeal());
    }
    // Ticking the box changes only the third letter of the stored YNN.
    EXPECT_EQ(renewalRegtField("A0000001", "RepPlateType"), "YNY");
    // A new session has to read the tick back from the row, since nothing of the first session's
    // model remains.
    DealSession& again = show("A0000001");
    EXPECT_TRUE(again.model().checked(F::cbIsDealerDuplicate));
}
