// The vehicle page's description handlers over a real company database with
// a few reference rows: what leaving the make, body, type, year, special
// processing and class boxes fills, clears or rebuilds, with the clerk's
// edits made on the field model and the inventory guard of the program.

#include "entry/model/pages/DealSession.h"
#include "entry/model/pages/InventoryChange.h"
#include "entry/model/vehicle/VehicleClassRules.h"
#include "entry/model/vehicle/VehicleDescription.h"
#include "platform/Clock.h"
#include "tests/common/RegFixture.h"

using F = FieldId;

namespace {

void addReferenceRow(const QString& table, const QList<std::pair<QString, QString>>& values) {
    db::Table t(AppPaths->TblsDir, table);
    t.open();
    t.append();
    for (const auto& [field, value] : values)
        t[field].setAsString(value);
    t.post();
}

} // namespace

// The tests work in two steps: show() stores one deal and loads it through a real session with
// both handler sets installed, then edit() plays the clerk. Reference rows have to be in place
// before the load.
class VehicleDescriptionHandlers : public RegFixture {
protected:
    void SetUp() override {
        RegFixture::SetUp();
        addReferenceRow("Make", {{"DMVMakeCode", "HOND"}, {"POLKMakeCode", "HOND"}, {"FullName", "HONDA"}});
        addReferenceRow("Make", {{"DMVMakeCode", "FORD"}, {"POLKMakeCode", "FORD"}, {"FullName", "FORD"}});
        addReferenceRow("Body", {{"PolkBodyCode", "4D"}, {"QELBodyCode", "4D"}, {"DMVBodyCode", "4D"},
                                 {"VehClass", "A"}, {"DMVBodyDesc", "4 DOOR SEDAN"}});
        addReferenceRow("Body", {{"PolkBodyCode", "PK"}, {"QELBodyCode", "PK"}, {"DMVBodyCode", "PK"},
                                 {"VehClass", "E"}, {"DMVBodyDesc", "PICKUP"}});
        // PRIVATE is listed for both bodies, BUSINESS only for 4D and TOW only for PK. A change
        // from 4D to PK can therefore keep PRIVATE while the rest of the list changes.
        for (const auto& [body, use, cls, desc] :
             {std::tuple{"4D", "PRIVATE", "A", "PASSENGER"}, std::tuple{"4D", "BUSINESS", "A", "PASSENGER"},
              std::tuple{"PK", "PRIVATE", "E", "TRUCK"}, std::tuple{"PK", "TOW", "E", "TRUCK"}})
            addReferenceRow("BodyUseClassWeightMapping",
                            {{"BodyCode", body}, {"UseType", use}, {"UseTypeDesc", QString(use) + " USE"},
                             {"VehicleClass", cls}, {"VehicleClassDesc", desc}, {"GVWRequired", "N"}});
        addReferenceRow("VehicleClass", {{"BodyClass", "A"}, {"VehicleClass", "A"}, {"DMVClassDesc", "PASSENGER"}});
        addReferenceRow("VehicleClass", {{"BodyClass", "E"}, {"VehicleClass", "E"}, {"DMVClassDesc", "TRUCK"}});
    }
    void TearDown() override {
        // The session was built on module_, which comes from the base fixture, so it has to go
        // before the base is torn down.
        session_.reset();
        RegFixture::TearDown();
    }

    // The control number is fixed, so a test that calls this twice must first drop the session and
    // delete the rows of the first deal, or two deals would share VD000001. The status must not be
    // empty, since its first letter goes into the session's list.
    DealSession& show(const QString& status, const QString& body = "4D", const QString& vehType = "A",
                      bool inCorrection = false) {
        const QString control = QStringLiteral("VD000001");
        db::Table regt(QString::fromLatin1(db::Database::CompanyAlias), "Regt");
        addDeal(regt, {{"Control", control},
                       {"TransType", "REGT"},
                       {"TransactionStatus", status},
                       {"PlateTagCode", "N"},
                       {"Own1Type", "I"},
                       {"VehBody", body},
                       {"VehType", vehType},
                       {"ExtraTax", "PRIVATE"},
                       {"VehMake", "FORD"},
                       {"VehYear", "2024"}});
        db::Table regt2(QString::fromLatin1(db::Database::CompanyAlias), "Regt2");
        addDeal(regt2, {{"Control", control}});
        ScreenContext ctx;
        ctx.companyType = 'D';
        ctx.inCorrection = inCorrection;
        session_ = std::make_unique<DealSession>(*module_, ctx);
        DealSession* s = session_.get();
        // The hook lives inside the session it points to, so the raw pointer stays valid as long
        // as the hook can run.
        session_->hooks().confirmInventoryChange = [s](const QString& subject) {
            return InventoryChange::Confirm(*s, subject, {});
        };
        description_ = new VehicleDescription(*session_, module_.get(), session_.get());
        description_->install();
        classRules_ = new VehicleClassRules(*session_, module_.get(), session_.get());
        classRules_->install();
        session_->list().assign({{control, status.at(0)}});
        session_->setCurrentIndex(0);
        session_->skipSave = true;
        // The load comes last: the handlers are installed and the deal is current by now, so the
        // lists they build are there when show() returns.
        session_->ControlComboChange();
        return *session_;
    }

    // The clerk enters the box, edits it and leaves it for the model field.
    void edit(FieldId id, const std::function<void(FieldModel&)>& change) {
        // The handlers under test run when a box loses the focus, so the change alone is not
        // enough. The box needs the focus first, and the model field is merely the place to go, so
        // this helper can't play the leaving of the model field itself.
        FieldModel& m = session_->model();
        m.focus(id);
        change(m);
        m.focus(F::edtVehicleModel);
    }

    std::unique_ptr<DealSession> session_;
    VehicleDescription* description_ = nullptr;
    VehicleClassRules* classRules_ = nullptr;
    plat::ScopedScriptedUi ui_;
};

TEST_F(VehicleDescriptionHandlers, ALoadedDealShowsItsListsAndCodes) {
    FieldModel& m = show("I").model();
    EXPECT_EQ(m.text(F::cbVehMake), "FORD (FORD)");
    EXPECT_EQ(m.items(F::cbVehMake), QStringList({"FORD (FORD)", "HONDA (HOND)"}));
    EXPECT_EQ(m.code(F::mcbVehBody), "4D");
    EXPECT_EQ(m.text(F::mcbVehBody), "4 DOOR SEDAN (4D)");
    EXPECT_EQ(m.code(F::mcbUseType), "PRIVATE");
    EXPECT_EQ(m.text(F::mcbUseType), "PRIVATE USE");
    EXPECT_EQ(m.code(F::mcbVehicleClass), "A");
    // Both classes of the table are offered after a load, though the mapping rows for 4D name only
    // A. Choosing a use type narrows the list, as a later test shows.
    EXPECT_EQ(m.items(F::mcbVehicleClass).size(), 2);
    EXPECT_EQ(m.items(F::mcbCALLEV).size(), 15) << "a 2024 passenger car";
    EXPECT_EQ(m.items(F::mcbVehGVW).size(), 80) << "the bands of class A";
    EXPECT_EQ(m.items(F::mcbVehTaxExempt).size(), 7);
}

TEST_F(VehicleDescriptionHandlers, LeavingTheMakeStoresItsCode) {
    struct Case {
        const char* typed;
        const char* shown;
        const char* stored;
    };
    const Case cases[] = {
        {"HON", "HONDA (HOND)", "HOND"},      // the first make the letters begin
        {"HONDA (HOND)", "HONDA (HOND)", "HOND"}, // picked from the list
        {"ZZTOP", "ZZTOP", "ZZTOP"},          // no make begins so: kept as typed
        {"", "", ""},                          // nothing typed is no make
    };
    // One session serves the cases in turn, so each starts from what the previous one left. The
    // empty case must clear ZZTOP and not match the first make, which an empty beginning would
    // fit.
    DealSession& s = show("I");
    for (const Case& c : cases) {
        edit(F::cbVehMake, [&](FieldModel& m) { m.userText(F::cbVehMake, c.typed); });
        EXPECT_EQ(s.model().text(F::cbVehMake), c.shown) << c.typed;
        EXPECT_EQ(s.snapshot().VehMake.str(), c.stored) << c.typed;
    }
}

TEST_F(VehicleDescriptionHandlers, LeavingTheBodyRebuildsUseTypesOrKeepsTheOldBody) {
    {
        DealSession& s = show("I");
        edit(F::mcbVehBody, [](FieldModel& m) { m.userSelectCode(F::mcbVehBody, "PK"); });
        EXPECT_EQ(s.model().code(F::mcbVehBody), "PK") << "no inventory: no question";
        EXPECT_EQ(s.model().items(F::mcbUseType), QStringList({"PRIVATE USE|PRIVATE", "TOW USE|TOW"}));
        EXPECT_EQ(s.model().code(F::mcbUseType), "PRIVATE") << "the use type listed for the new body stays";
        EXPECT_TRUE(ui_->shown().isEmpty());
    }
    // The second deal reuses the control number, so the first session and both its rows must be
    // gone before show() stores it again. The block above ends first, as its reference would
    // otherwise point to a deleted session.
    session_.reset();
    db::Database::dbCompany().execSql("delete from Regt");
    db::Database::dbCompany().execSql("delete from Regt2");
    {
        DealSession& s = show("P");
        edit(F::mcbVehBody, [](FieldModel& m) { m.userSelectCode(F::mcbVehBody, "PK"); });
        EXPECT_EQ(s.model().code(F::mcbVehBody), "4D") << "a pending deal keeps its body";
    }
}

TEST_F(VehicleDescriptionHandlers, TypeYearAndSpecialRebuildTheirLists) {
    DealSession& s = show("I");
    FieldModel& m = s.model();
    edit(F::mcbVehType, [](FieldModel& fm) { fm.userSelectCode(F::mcbVehType, "U"); });
    EXPECT_TRUE(m.items(F::mcbVehSpecial).contains("LEASE END BUYOUT|L"));
    edit(F::mcbVehType, [](FieldModel& fm) { fm.userSelectCode(F::mcbVehType, "N"); });
    EXPECT_FALSE(m.items(F::mcbVehSpecial).contains("LEASE END BUYOUT|L"));
    EXPECT_EQ(m.code(F::mcbVehTaxExempt), "") << "the exemption's default: NONE";

    // Two digits get a century: 98 becomes 1998 and 50 becomes 2050, so the split lies between
    // them. Four digits stay as typed.
    const std::pair<const char*, const char*> years[] = {{"98", "1998"}, {"50", "2050"}, {"2011", "2011"}};
    for (const auto& [typed, shown] : years) {
        edit(F::edVehYear, [&, typed = typed](FieldModel& fm) { fm.userText(F::edVehYear, typed); });
        EXPECT_EQ(m.text(F::edVehYear), shown);
    }
    // The loop ended on 2011, which still has the list, and 2010 has none, so the two checks mark
    // the edge between those years.
    EXPECT_EQ(m.items(F::mcbCALLEV).size(), 15);
    edit(F::edVehYear, [](FieldModel& fm) { fm.userText(F::edVehYear, "2010"); });
    EXPECT_TRUE(m.items(F::mcbCALLEV).isEmpty());

    edit(F::mcbUseType, [](FieldModel& fm) { fm.userSelectCode(F::mcbUseType, "BUSINESS"); });
    // Only one mapping row joins 4D with BUSINESS, so the two classes shown since the load shrink
    // to one, and the deal's code A is still in the list.
    EXPECT_EQ(m.items(F::mcbVehicleClass), QStringList({"PASSENGER|A"})) << "the classes of body and use type";
    EXPECT_EQ(m.code(F::mcbVehicleClass), "A");
}

TEST_F(VehicleDescriptionHandlers, AHistoricClassTooYoungEmptiesTheYear) {
    // A 2020 car is six years old on the program's today.
    const plat::ScopedFixedClock clock(QDateTime(QDate(2026, 12, 17), QTime(12, 0)));
    DealSession& s = show("I");
    FieldModel& m = s.model();
    // The seeded classes hold no L, so the list is set by hand after the load. With class L
    // already chosen, leaving the year is enough to run the age check: 2026 less 2020 is 6, under
    // the 20 needed.
    m.setItems(F::mcbVehicleClass, {"HISTORIC|L", "PASSENGER|A"});
    m.selectCode(F::mcbVehicleClass, "L");
    edit(F::edVehYear, [](FieldModel& fm) { fm.userText(F::edVehYear, "2020"); });
    EXPECT_EQ(m.text(F::edVehYear), "");
    ASSERT_FALSE(ui_->texts().isEmpty());
    EXPECT_EQ(ui_->texts().last(), "Historic vehicles must be at least 20 years old!");
}

TEST_F(VehicleDescriptionHandlers, AClassChangeInCorrectionWarns) {
    // The correction copy holds the class the deal was sent with.
    db::Table corr(QString::fromLatin1(db::Database::CompanyAlias), "RegtCorr");
    addDeal(corr, {{"Control", "VD000001"}, {"VehType", "A"}});
    DealSession& s = show("Z", "4D", "A", true);
    FieldModel& m = s.model();
    edit(F::mcbVehicleClass, [](FieldModel& fm) { fm.userSelectCode(F::mcbVehicleClass, "E"); });
    EXPECT_EQ(m.code(F::mcbVehicleClass), "E") << "in correction no inventory question";
    // PK is a class E body, so this second edit agrees with the class just chosen but still
    // differs from the A in the correction copy. Only the last message is checked, after both
    // edits.
    edit(F::mcbVehBody, [](FieldModel& fm) { fm.userSelectCode(F::mcbVehBody, "PK"); });
    EXPECT_EQ(m.code(F::mcbVehBody), "PK");
    ASSERT_FALSE(ui_->texts().isEmpty());
    EXPECT_EQ(ui_->texts().last(), "A change in the Vehicle Class requires\ra Backout instead of a Correction.");
}

TEST_F(VehicleDescriptionHandlers, ASalesPriceGivesTheEstimateWithinTheCompanyLimit) {
    DealSession& s = show("I");
    FieldModel& m = s.model();
    m.setStorage(F::deDeliveryDate, "20090601");
    // Amounts are stored in cents. The expected 605 is 6% of 100.99, which is 6.0594, cut down to
    // 6.05 and not rounded up.
    edit(F::ceVehSalesPrice, [](FieldModel& fm) { fm.userText(F::ceVehSalesPrice, "100.99"); });
    EXPECT_EQ(m.storage(F::ceVehTaxAmount), "605");
    EXPECT_EQ(m.caption(F::ceVehTaxAmount), "Est. Tax Amount:");
    // With the 2007 delivery date the numbers fit 5%, taken after the trade-in: 100.00 less 20.00
    // leaves 80.00, and 5% of that is 4.00, stored as 400.
    m.setStorage(F::deDeliveryDate, "20070601");
    edit(F::ceVehSalesPrice, [](FieldModel& fm) { fm.userText(F::ceVehSalesPrice, "100.00"); });
    m.selectCode(F::mcbNumOfTradeIn, "1");
    edit(F::ceTrade1Amt, [](FieldModel& fm) { fm.userText(F::ceTrade1Amt, "20.00"); });
    EXPECT_EQ(m.storage(F::ceVehTradein), "2000");
    EXPECT_EQ(m.storage(F::ceVehTaxAmount), "400");
    // A price above the company's limit (as company maintenance stores it)
    // is refused and emptied.
    db::Database::atPath(AppPaths->DataDir)
        .execSql("UPDATE Company SET MaxPrice = ? WHERE CompanyId = ?", {"5000000", ActiveCompany->CompanyId});
    // The limit of 5000000 cents is 50000.00, so this price is one cent over. The limit was
    // changed after the deal was loaded, so the handler must not rely on a value kept from the
    // load. An emptied price is stored as 0.
    edit(F::ceVehSalesPrice, [](FieldModel& fm) { fm.userText(F::ceVehSalesPrice, "50000.01"); });
    EXPECT_EQ(m.storage(F::ceVehSalesPrice), "0");
    ASSERT_FALSE(ui_->texts().isEmpty());
    EXPECT_EQ(ui_->texts().last(), "Sales price exceeds specified company limit.\rChange company master value first.");
}

TEST_F(VehicleDescriptionHandlers, AfterALoanerDealTheNextOneOffersEveryExemption) {
    DealSession& s = show("I");
    FieldModel& m = s.model();
    db::Table regt(QString::fromLatin1(db::Database::CompanyAlias), "Regt");
    addDeal(regt, {{"Control", "VD000002"}, {"TransType", "REGT"}, {"TransactionStatus", "I"},
                   {"PlateTagCode", "N"}, {"Own1Type", "I"}, {"ExtraTax", "LOANER"}, {"ExemptNumber", "LOANER"}});
    db::Table regt2(QString::fromLatin1(db::Database::CompanyAlias), "Regt2");
    addDeal(regt2, {{"Control", "VD000002"}});
    s.list().assign({{"VD000001", u'I'}, {"VD000002", u'I'}});
    // One field model serves both deals, so a list cut to the loaner's single item stays cut
    // unless loading the next deal builds it again. Going to the second deal and back tests that.
    s.selectDeal(1);
    EXPECT_EQ(m.items(F::mcbVehTaxExempt), QStringList({"LOANER|LOANER"}));
    s.selectDeal(0);
    EXPECT_EQ(m.items(F::mcbVehTaxExempt).size(), 7) << "the loaner's single item is gone";
}
