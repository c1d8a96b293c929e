// The defaults the deal switch gives the form's boxes, through the handlers
// the entry window's controller registers: the combo defaults per company
// kind, and nothing of one deal left in the boxes of the next.

#include "core/data/TRegDataModule.h"
#include "core/shown/ShownDeal.h"
#include "entry/model/actions/RegEntryController.h"
#include "entry/model/pages/DealSession.h"
#include "platform/UiServices.h"
#include "tests/common/RegFixture.h"

using F = FieldId;

class DealSwitchDefaultsTest : public RegFixture {
protected:
    void SetUp() override {
        RegFixture::SetUp();
        ShownDeal::Table(*module_).open();
    }
    void TearDown() override {
        // The controller is built on the session and the session on the fixture's module, so they
        // go in the reverse order, before the base class takes down the rest.
        controller_.reset();
        session_.reset();
        RegFixture::TearDown();
    }

    // Stores one deal as a row in Regt and a row in Regt2 under the same control number. The
    // fields in extra are appended to the four basic ones; Regt2 gets the control number alone.
    void deal(const QString& control, const QString& ptc, QList<std::pair<QString, QString>> extra = {}) {
        db::Table regt(QString::fromLatin1(db::Database::CompanyAlias), "Regt");
        QList<std::pair<QString, QString>> fields{{"Control", control}, {"PlateTagCode", ptc},
                                                  {"TransType", "REGT"}, {"TransactionStatus", "I"}};
        fields += extra;
        addDeal(regt, fields);
        db::Table regt2(QString::fromLatin1(db::Database::CompanyAlias), "Regt2");
        addDeal(regt2, {{"Control", control}});
    }

    // Starts the form over deals already stored, so deal() has to run first. The steps follow a
    // fixed order: session, controller, FormCreate, the edit list, FormActivate.
    void make(QChar companyType, const QStringList& controls) {
        ScreenContext ctx;
        ctx.companyType = companyType;
        // A fixed day, so that a default taken from today can be compared as text: the tag return
        // date below is expected as "20260310".
        ctx.today = QDate(2026, 3, 10);
        session_ = std::make_unique<DealSession>(*module_, ctx);
        controller_ = std::make_unique<RegEntryController>(*session_, *module_);
        controller_->FormCreate(1);
        // A QMap sorts by key, so the list runs by control number and not in the order of the
        // argument. The tests pass their numbers already sorted, which keeps selectDeal(1) on the
        // second one named.
        QMap<QString, QChar> list;
        for (const QString& c : controls)
            list.insert(c, u'I');
        // The list and its ready flag are set before FormActivate, after which the tests expect
        // the first deal to be the current one.
        module_->EditList = list;
        module_->EditListReady = true;
        controller_->FormActivate();
    }

    // Reads a column straight from the company database, so a check sees what was stored and not
    // what the boxes hold. The column name goes into the SQL text because a name cannot be a bound
    // parameter; the control number is bound.
    QString regt(const QString& control, const QString& field) {
        return db::Database::dbCompany()
            .scalar(QStringLiteral("select %1 from Regt where Control = ?").arg(field), {control})
            .toString();
    }

    plat::ScopedScriptedUi ui_;
    std::unique_ptr<DealSession> session_;
    std::unique_ptr<RegEntryController> controller_;
};

TEST_F(DealSwitchDefaultsTest, ComboDefaultsPerCompanyKind) {
    struct Case {
        const char* why;
        QChar company;
        const char* ptc;
        FieldId sender;
        // Applied from left to right, so a row can set the owner type before the number of owners
        // that depends on it.
        QList<std::pair<FieldId, const char*>> before; // codes chosen first ("" clears)
        const char* code;                              // the sender's code afterwards
    };
    // Some defaults only fill an empty box: on an N deal an empty vehicle type becomes "N", but a
    // chosen "U" stays. Others replace a choice: GT turns "N" into "U", a lease turns two owners
    // into one, and a salvage company turns owner type "I" into "C".
    const QList<Case> cases{
        {"a used vehicle by default on an NR deal", u'D', "NR", F::mcbVehType, {{F::mcbVehType, ""}}, "U"},
        {"a new vehicle by default", u'D', "N", F::mcbVehType, {{F::mcbVehType, ""}}, "N"},
        {"the chosen vehicle type stays", u'D', "N", F::mcbVehType, {{F::mcbVehType, "U"}}, "U"},
        {"a tag transfer is a used vehicle", u'D', "GT", F::mcbVehType, {{F::mcbVehType, "N"}}, "U"},
        {"special processing S when empty", u'D', "N", F::mcbVehSpecial, {{F::mcbVehSpecial, ""}}, "S"},
        {"a tag transfer titled in MD", u'D', "GW", F::mcbVehPrevTitleState, {{F::mcbVehPrevTitleState, ""}}, "MD"},
        {"no previous state by default", u'D', "N", F::mcbVehPrevTitleState, {{F::mcbVehPrevTitleState, ""}}, ""},
        {"one owner by default", u'D', "N", F::mcbNumOfOwners, {{F::mcbNumOfOwners, ""}}, "1"},
        {"one owner for a lease", u'D', "N", F::mcbNumOfOwners, {{F::mcbOwnType, "L"}, {F::mcbNumOfOwners, "2"}}, "1"},
        {"two individuals stay two", u'D', "N", F::mcbNumOfOwners, {{F::mcbOwnType, "I"}, {F::mcbNumOfOwners, "2"}},
         "2"},
        {"an individual owner while no number is chosen", u'D', "N", F::mcbOwnType,
         {{F::mcbOwnType, ""}, {F::mcbNumOfOwners, ""}}, "I"},
        {"one lessee of a lease", u'D', "N", F::mcbNumOfLessee, {{F::mcbOwnType, "L"}, {F::mcbNumOfLessee, ""}}, "1"},
        {"no trade-in without trade-in VINs", u'D', "N", F::mcbNumOfTradeIn, {{F::mcbNumOfTradeIn, "0"}}, "0"},
        {"a salvage company's owner is a company", u'S', "LG", F::mcbOwnType, {{F::mcbOwnType, "I"}}, "C"},
        {"a salvage company's vehicle is used", u'S', "LG", F::mcbVehType, {{F::mcbVehType, "N"}}, "U"},
        {"a salvage company's lienholders: none", u'S', "LG", F::mcbLienNames, {{F::mcbLienNames, "1"}}, "N"},
        {"a salvage type by default", u'S', "LG", F::mcbVehSalvageType, {{F::mcbVehSalvageType, ""}}, "LG"},
        {"a tag return takes its defaults", u'D', "CP", F::mcbVehType, {{F::mcbVehType, "N"}}, "U"},
        {"an earlier row first: no joint tenancy chosen", u'D', "CP", F::mcbOwn2JointTenants,
         {{F::mcbOwn2JointTenants, ""}, {F::mcbVehType, "N"}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // SetUp runs once per test and not once per row, so each row drops the old form and
        // empties both tables itself. C1 is then the only deal, and its number can be used again.
        controller_.reset();
        session_.reset();
        db::Database::dbCompany().execSql("delete from Regt");
        db::Database::dbCompany().execSql("delete from Regt2");
        deal("C1", QString::fromLatin1(c.ptc));
        make(c.company, {"C1"});
        FieldModel& m = session_->model();
        // An empty code here means that nothing is chosen, so it goes to clear(). Passing it to
        // selectCode() could choose an item whose own code is empty, as the next test does.
        for (const auto& [id, code] : c.before) {
            if (*code)
                m.selectCode(id, QString::fromLatin1(code));
            else
                m.clear(id);
        }
        // Runs the default handler for one box only, after all the choices of the row are in
        // place.
        session_->pageHooks().call(DealHook::ApplyComboDefault, c.sender);
        EXPECT_EQ(m.code(c.sender), QString::fromLatin1(c.code));
        // Both CP rows start with vehicle type "N". When the joint tenancy box is the sender, its
        // own rule comes first and ends the handling, so the "N" has to survive.
        if (c.sender == F::mcbOwn2JointTenants) {
            EXPECT_EQ(m.code(F::mcbVehType), "N") << "no tag-return defaults after an earlier row";
        } else if (QLatin1String(c.ptc) == QLatin1String("CP")) {
            // With the vehicle type as sender, the one call fills the boxes of the tag return too,
            // not just the sender.
            EXPECT_EQ(m.code(F::mcbVehType), "U");
            EXPECT_EQ(m.code(F::cbTagStickerReturnTagCondition), "U");
            EXPECT_EQ(m.code(F::cbTagStickerReturnStickerCondition), "U");
            EXPECT_EQ(m.code(F::cbTagStickerReturnRegistrationCardReturned), "N");
            EXPECT_EQ(m.storage(F::deTagStickerReturnReturnDate), "20260310");
        }
    }
}

// NONE of the tax exemption and NO of the address change are items whose
// code is empty: chosen, they stay chosen when their box is left (only a box
// with nothing chosen is cleared), for a dealer and a salvage company alike.
TEST_F(DealSwitchDefaultsTest, AnItemWithAnEmptyCodeStaysChosen) {
    // The row holds the shown text because the code cannot tell the cases apart: it is empty both
    // for the chosen item and for a box with nothing chosen.
    struct Case {
        QChar company;
        FieldId sender;
        const char* shown;
    };
    for (const Case& c : {Case{u'D', F::mcbVehTaxExempt, "NONE"}, Case{u'D', F::mcbOwn1AddrChgNewSoundex, "NO"},
                          Case{u'S', F::mcbOwn1AddrChgNewSoundex, "NO"}}) {
        SCOPED_TRACE(ControlRegistry::nameOf(c.sender).toStdString() + " " + QString(c.company).toStdString());
        controller_.reset();
        session_.reset();
        db::Database::dbCompany().execSql("delete from Regt");
        db::Database::dbCompany().execSql("delete from Regt2");
        deal("C1", "N");
        make(c.company, {"C1"});
        FieldModel& m = session_->model();
        // Each entry is the shown text and the code with a bar between them, so "NONE|" is an item
        // with an empty code. A list that is already filled is left alone.
        if (m.items(c.sender).isEmpty()) // the exemptions the vehicle page lists (not made here)
            m.setItems(c.sender, {"NONE|", "INSURANCE COMPANY CLAIM|INSUR", "RENTAL VEHICLE|RENTAL"});
        m.selectCode(c.sender, QString());
        // Stops here if the item was not chosen, since the checks after the hook would then prove
        // nothing.
        ASSERT_EQ(m.text(c.sender), c.shown);
        session_->pageHooks().call(DealHook::ApplyComboDefault, c.sender);
        EXPECT_EQ(m.text(c.sender), c.shown);
        EXPECT_GE(m.index(c.sender), 0);
        // The opposite case: with the index at -1 the same hook must not choose the empty-code
        // item by itself.
        m.clear(c.sender);
        session_->pageHooks().call(DealHook::ApplyComboDefault, c.sender);
        EXPECT_EQ(m.index(c.sender), -1) << "nothing chosen stays so";
    }
}

// A deal with one trade-in, then one without: the count follows each deal,
// and the deal without stores no trade-in. The owner boxes of a title deal
// are empty again on a renewal, whose pages hide them.
TEST_F(DealSwitchDefaultsTest, NothingOfOneDealIsLeftInTheNext) {
    // A1 fills the boxes that A2 and A3 must not inherit: trade-in VIN, insurance date and a
    // company owner. A2 names neither a VIN nor an insurance date, and A3 has no owner type at
    // all.
    deal("A1", "N", {{"Own1Type", "C"}, {"OwnNames", "2"}, {"TradeVIN", "1FAHP2E86GG100247"},
                     {"VehicleStatus", "U"}, {"InsExpDate", "20260105"}});
    deal("A2", "N", {{"Own1Type", "I"}, {"OwnNames", "1"}, {"VehicleStatus", "U"}});
    deal("A3", "SR");
    make(u'D', {"A1", "A2", "A3"});
    FieldModel& m = session_->model();
    ASSERT_EQ(session_->currentControl(), "A1");
    EXPECT_EQ(m.code(F::mcbNumOfTradeIn), "1");
    EXPECT_EQ(m.code(F::mcbOwnType), "C");

    // Positions count from 0, so this goes from A1 to A2. The trade-in boxes must be emptied, not
    // merely left unfilled.
    session_->selectDeal(1);
    EXPECT_EQ(m.code(F::mcbNumOfTradeIn), "0");
    EXPECT_TRUE(m.text(F::edtTrade1Vin).isEmpty());
    EXPECT_TRUE(m.storage(F::deTrade1Date).isEmpty());

    session_->selectDeal(2);
    EXPECT_EQ(m.code(F::mcbOwnType), "") << "the owner type of a deal whose pages hide it";
    EXPECT_EQ(m.code(F::mcbNumOfTradeIn), "0");

    // Going back to A1 also leaves A3, so each deal has been left once before the rows are read. A
    // value carried over would show up here, such as the "C" of A1 or the "I" of A2 in the owner
    // type of A3.
    session_->selectDeal(0);
    EXPECT_EQ(regt("A2", "TradeVIN"), "");
    EXPECT_EQ(regt("A2", "InsExpDate"), "");
    EXPECT_EQ(regt("A2", "Own1Type"), "I");
    EXPECT_EQ(regt("A3", "Own1Type"), "");
    EXPECT_EQ(regt("A1", "TradeVIN"), "1FAHP2E86GG100247");
    // The count is 1 again after the 0 of the two other deals, so it comes from the deal loaded
    // and not from the last state of the box.
    EXPECT_EQ(m.code(F::mcbNumOfTradeIn), "1");
}

// A deal shown while the focus stands in a customer ID box: leaving the box
// compares with the ID of this deal, not with the one the form showed before
// it, so a company owner keeps its street and ZIP as stored.
TEST_F(DealSwitchDefaultsTest, AnIdBoxFocusedWhileADealLoadsKeepsTheOwner) {
    // The two IDs must differ: B1 has none and B2 has C1234. Compared with the ID of B1, the box
    // would look changed on leaving it, although nobody typed anything.
    deal("B1", "N", {{"Own1Type", "C"}, {"OwnSupp1", ""}});
    deal("B2", "N", {{"Own1Type", "C"}, {"OwnSupp1", "C1234"}, {"OwnAddress1", "12 MAIN ST"}, {"OwnZIP", "21204"}});
    make(u'D', {"B1", "B2"});
    FieldModel& m = session_->model();
    // The focus enters the box while B1 is shown and stays there through the switch, so whatever
    // was remembered on entering belongs to B1.
    m.focus(F::edOwn1Soundex);
    session_->selectDeal(1);
    ASSERT_EQ(m.text(F::edOwn1Soundex), "C1234");
    // Moving to the street box is what leaves the ID box and sets off the comparison.
    m.focus(F::edOwn1Street);
    EXPECT_EQ(m.text(F::edOwn1Street), "12 MAIN ST");
    EXPECT_EQ(m.text(F::edOwn1Zip), "21204");
    // Leaves B2 before its row is read, so the check covers the stored street and ZIP as well as
    // the boxes.
    session_->selectDeal(0);
    EXPECT_EQ(regt("B2", "OwnAddress1"), "12 MAIN ST");
    EXPECT_EQ(regt("B2", "OwnZIP"), "21204");
}
