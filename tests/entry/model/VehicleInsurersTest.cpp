// The vehicle page's insurer boxes after a deal loads, over a real company
// database: the kept insurer selected, a listed code under an unlisted name
// bringing the name the deal then keeps, 60-day and in-transit deals
// writing their texts as they are, and renewal deals left to their page.

#include "entry/model/pages/DealSession.h"
#include "entry/model/vehicle/VehicleInsurers.h"
#include "tests/common/RegFixture.h"

using F = FieldId;

namespace {

struct Case {
    const char* what;
    const char* plateTagCode;
    const char* insCo;
    const char* insCode;
    const char* shownName;
    const char* shownCode;
    const char* keptName;
};

} // namespace

class VehicleInsurersTest : public RegFixture {
protected:
    void TearDown() override {
        session_.reset();
        RegFixture::TearDown();
    }

    static void addInsurer(const QString& code, const QString& name, bool favourite = false) {
        db::Table t(AppPaths->DataDir, "Insco");
        t.open();
        t.append();
        t["Code"].setAsString(code);
        t["Name"].setAsString(name);
        t["Favorite"].setAsString(favourite ? "Y" : "N");
        t.post();
    }

    DealSession& show(const Case& c) {
        const QString control = QStringLiteral("A0000001");
        db::Table regt(QString::fromLatin1(db::Database::CompanyAlias), "Regt");
        addDeal(regt, {{"Control", control},
                       {"TransType", "REGT"},
                       {"TransactionStatus", "I"},
                       {"PlateTagCode", c.plateTagCode},
                       {"InsCo", c.insCo},
                       {"InsCode", c.insCode}});
        db::Table regt2(QString::fromLatin1(db::Database::CompanyAlias), "Regt2");
        addDeal(regt2, {{"Control", control}});
        ScreenContext ctx;
        ctx.companyType = 'D';
        session_ = std::make_unique<DealSession>(*module_, ctx);
        VehicleInsurers::Install(*session_, *module_);
        session_->list().assign({{control, 'I'}});
        session_->setCurrentIndex(0);
        session_->skipSave = true;
        session_->ControlComboChange();
        return *session_;
    }

    std::unique_ptr<DealSession> session_;
};

TEST_F(VehicleInsurersTest, TheKeptInsurerShowsByTheDealsPageType) {
    const Case cases[] = {
        {"listed insurer selected", "", "GEICO", "0012", "GEICO", "0012", "GEICO"},
        {"listed code brings its name", "", "STATE FARM MUTUAL", "25178", "STATE FARM MUTUAL AUTO INS CO", "25178",
         "STATE FARM MUTUAL AUTO INS CO"},
        {"unlisted insurer kept as typed", "", "PRIVATE INS", "ZZ9", "PRIVATE INS", "ZZ9", "PRIVATE INS"},
        {"60-day deal written as it is", "X", "STATE FARM MUTUAL", "25178", "STATE FARM MUTUAL", "25178",
         "STATE FARM MUTUAL"},
        {"in-transit deal written as it is", "XI", "STATE FARM MUTUAL", "25178", "STATE FARM MUTUAL", "25178",
         "STATE FARM MUTUAL"},
    };
    addInsurer("25178", "STATE FARM MUTUAL AUTO INS CO");
    addInsurer("0012", "GEICO", true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db::Database::dbCompany().execSql("delete from Regt", {});
        db::Database::dbCompany().execSql("delete from Regt2", {});
        DealSession& s = show(c);
        FieldModel& m = s.model();
        // Favourites first, in both boxes.
        EXPECT_EQ(m.items(F::mcbVehInsuranceCompany), (QStringList{"GEICO", "STATE FARM MUTUAL AUTO INS CO"}));
        EXPECT_EQ(m.items(F::mcbVehMVAInsuranceCode), (QStringList{"0012", "25178"}));
        EXPECT_EQ(m.text(F::mcbVehInsuranceCompany), c.shownName);
        EXPECT_EQ(m.text(F::mcbVehMVAInsuranceCode), c.shownCode);
        EXPECT_EQ(s.snapshot().InsCo.str(), c.keptName);
        EXPECT_EQ(s.snapshot().InsCode.str(), c.insCode);
    }
}

TEST_F(VehicleInsurersTest, ARenewalDealLeavesTheVehicleBoxesEmpty) {
    addInsurer("25178", "STATE FARM MUTUAL AUTO INS CO");
    FieldModel model;
    DealSnapshot snap;
    snap.InsCo = "OLD NAME";
    snap.InsCode = "25178";
    VehicleInsurers::Show(*module_, model, snap, 4);
    EXPECT_EQ(model.items(F::mcbVehMVAInsuranceCode), QStringList{"25178"});
    EXPECT_TRUE(model.text(F::mcbVehInsuranceCompany).isEmpty());
    EXPECT_TRUE(model.text(F::mcbVehMVAInsuranceCode).isEmpty());
    EXPECT_EQ(snap.InsCo.str(), "OLD NAME");
}
