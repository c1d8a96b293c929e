// The Tag/Sticker page without a screen: its rules as tables (deal types
// offered, default periods, class changes, the validators) and its handlers
// on a deal loaded from a real company database at a fixed date: what each
// one fills, clears, asks and rebuilds.

#include "core/data/TableDefs.h"
#include "core/shown/ShownDeal.h"
#include "entry/model/pages/DealSession.h"
#include "entry/model/pages/PlateClassStock.h"
#include "entry/model/pages/PlatePage.h"
#include "entry/model/pages/PlateRules.h"
#include "entry/model/rules/DealPredicates.h"
#include "platform/db/Query.h"
#include "tests/common/RegFixture.h"

#include <QDate>
#include <QFile>

using F = FieldId;
using namespace DealPredicates;

namespace {

QDate plateDay(const char* yyyymmdd) { return QDate::fromString(QString::fromLatin1(yyyymmdd), "yyyyMMdd"); }

// The day every handler case runs on.
const QDate kPlateToday(2026, 6, 15);

} // namespace

// The deal types a deal's type box offers: one fixed item for the tag-only,
// tag-return and temporary-tag deals, the tag-transfer pair, and for every
// other deal (a new Title Registration has none yet) NEW ISSUE with TRANSFER
// and RENEWAL TRANSFER unless the deal is a temporary title or a lease-end
// buyout.
TEST(PlatePageRules, RegistrationTypesPerDealType) {
    struct Case {
        const char* code;
        bool transferAllowed;
        QStringList items;
    };
    const QStringList full{"NEW ISSUE|N", "TRANSFER|T", "RENEWAL TRANSFER|W"};
    const Case cases[] = {
        {"NR", true, {"TAG ONLY|NR"}},
        {"CP", true, {"TAG RETURN|CP"}},
        {"X", true, {"60 Day Temp Tag|X"}},
        {"XI", true, {"In-Transit|XI"}},
        {"GT", true, {"Tag Transfer Renewal|GW", "Tag Transfer|GT"}},
        {"GW", false, {"Tag Transfer Renewal|GW", "Tag Transfer|GT"}},
        {"", true, full},
        {"N", true, full},
        {"T", true, full},
        {"W", true, full},
        {"LD", true, full},
        {"", false, {"NEW ISSUE|N"}},
        {"T", false, {"NEW ISSUE|N"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlateRules::RegistrationTypeItems(c.code, c.transferAllowed), c.items)
            << c.code << " transfer allowed " << c.transferAllowed;
}

// The default period of a new issue: heavy vehicles one year (exactly
// 10000 lb in class group 4 one year only as a one-ton truck), classes
// EF, K, T and FF one year, otherwise the months to the new expiration
// (this month counts as a year); G-type trailers always by the months.
TEST(PlatePageRules, NewIssuePeriods) {
    struct Case {
        const char* name;
        int group;
        int weight;
        bool oneTon;
        const char* expiration;
        const char* code;
    };
    const Case cases[] = {
        {"A, 10001 lb", 0, 10001, false, "20280630", "12"},
        {"A, 10000 lb", 0, 10000, false, "20280630", "12"},
        {"E, 10000 lb one-ton", GroupE, 10000, true, "20280630", "12"},
        {"E, 10000 lb", GroupE, 10000, false, "20280630", "24"},
        {"G trailer, 20000 lb", GroupG, 20000, false, "20280630", "24"},
        {"GGA, 20000 lb", GroupGF, 20000, false, "20270630", "12"},
        {"EF", 5, 3000, false, "20280630", "12"},
        {"K", GroupK, 3000, false, "20280630", "12"},
        {"T", GroupT, 3000, false, "20280630", "12"},
        {"FF", 11, 3000, false, "20280630", "12"},
        {"A, two years ahead", 0, 3000, false, "20280630", "24"},
        {"A, three years ahead", 0, 3000, false, "20290601", "36"},
        {"A, this month", 0, 3000, false, "20260630", "12"},
        {"A, thirteen months", 0, 3000, false, "20270731", "13"},
        {"A, none", 0, 3000, false, "", "-1"},
    };
    for (const Case& c : cases) {
        PlateRules::PeriodInputs in;
        in.classGroup = c.group;
        in.grossWeight = c.weight;
        in.oneTonTruck = c.oneTon;
        in.newExpiration = plateDay(c.expiration);
        in.today = kPlateToday;
        EXPECT_EQ(PlateRules::NewIssuePeriodCode(in), c.code) << c.name;
    }
}

TEST(PlatePageRules, DateArithmetic) {
    EXPECT_EQ(PlateRules::MonthsBetween(plateDay("20260601"), plateDay("20260630")), -1) << "before, same month";
    EXPECT_EQ(PlateRules::MonthsBetween(plateDay("20260630"), plateDay("20260601")), 0);
    EXPECT_EQ(PlateRules::MonthsBetween(plateDay("20270101"), plateDay("20261231")), 1);
    EXPECT_EQ(PlateRules::NewExpirationFrom(12, plateDay("20260615"), false, kPlateToday), plateDay("20270630"));
    EXPECT_EQ(PlateRules::NewExpirationFrom(0, plateDay("20260131"), false, kPlateToday), plateDay("20260131"));
    // A temporary title runs 30 days from today whatever the period.
    EXPECT_EQ(PlateRules::NewExpirationFrom(24, plateDay("20260101"), true, kPlateToday), plateDay("20260715"));
}

// Class changes a renewal transfer far from its expiration accepts.
TEST(PlatePageRules, ClassChangesAllowed) {
    struct Case {
        const char* previous;
        const char* next;
        const char* vehicle;
        bool allowed;
    };
    const Case cases[] = {
        {"A", "M", "A", true},      {"A", "EPO", "A", true},    {"EPO", "A", "E", true},
        {"EPO", "M", "E", true},    {"M", "A", "M", true},      {"M", "EPO", "M", true},
        {"M", "B", "M", false},     {"HAP", "HMP", "M", true},  {"HAP", "HAP", "A", false},
        {"ABY", "MBY", "M", true},  {"ABY", "ABY", "A", false}, {"DAV", "AAV", "A", false},
        {"GGA", "GGA", "G", false}, {"A", "B", "A", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlateRules::ClassChangeAllowed(c.previous, c.next, c.vehicle), c.allowed)
            << c.previous << " -> " << c.next << " on " << c.vehicle;
    EXPECT_TRUE(PlateRules::GGAChange("GGA", "E"));
    EXPECT_FALSE(PlateRules::GGAChange("GGA", "G"));
}

// The validators of the current expiration and the new plate class.
TEST(PlatePageRules, CurrentExpirationAndNewClassValidators) {
    struct Exp {
        const char* name;
        quint8 kind;
        const char* date;
        const char* previous;
        TValStatus status;
    };
    const Exp exps[] = {
        {"transfer, 12 months back", KindT, "20250630", "A", vsValid},
        {"transfer, 1 month back", KindT, "20260531", "A", vsValid},
        {"renewal transfer, 11 ahead", KindW, "20270531", "A", vsValid},
        {"renewal transfer, 12 ahead", KindW, "20270630", "A", vsInvalid},
        {"transfer, 12 ahead", KindT, "20270630", "A", vsValid},
        {"transfer, none", KindT, "", "A", vsInvalid},
        {"transfer, none, B029 plate", KindT, "", "B029", vsValid},
        {"new issue, none", KindN, "", "B029", vsInvalid},
    };
    for (const Exp& c : exps) {
        PlateRules::CurrentExpirationInputs in;
        in.dealKind = c.kind;
        in.text = QString::fromLatin1(c.date);
        in.date = plateDay(c.date);
        in.previousClass = c.previous;
        in.newClass = "A";
        in.vehicleClass = "A";
        in.today = kPlateToday;
        EXPECT_EQ(PlateRules::CurrentExpirationStatus(in), c.status) << c.name;
    }
    PlateRules::CurrentExpirationInputs change;
    change.dealKind = KindW;
    change.text = "20270630";
    change.date = plateDay("20270630");
    change.previousClass = "A";
    change.newClass = "M";
    change.vehicleClass = "A";
    change.today = kPlateToday;
    EXPECT_EQ(PlateRules::CurrentExpirationStatus(change), vsValid) << "an accepted class change";

    struct Cls {
        const char* name;
        quint8 kind;
        bool chosen, held, backedOut, laser;
        TValStatus status;
    };
    const Cls classes[] = {
        {"nothing chosen", KindT, false, true, false, true, vsInvalid},
        {"new issue holding its plate", KindN, true, true, false, true, vsValid},
        {"new issue without stock", KindN, true, false, false, true, vsInvalid},
        {"transfer, printed unsticker", KindT, true, false, false, true, vsValid},
        {"transfer, unsticker from stock", KindT, true, false, false, false, vsInvalid},
        {"tag transfer", KindGT, true, false, false, true, vsValid},
        {"renewal transfer", KindW, true, false, false, true, vsInvalid},
        {"renewal transfer backed out", KindW, true, false, true, true, vsValid},
    };
    for (const Cls& c : classes) {
        PlateRules::NewClassInputs in;
        in.dealKind = c.kind;
        in.classChosen = c.chosen;
        in.inventoryHeld = c.held;
        in.backedOut = c.backedOut;
        in.laserRegCert = c.laser;
        EXPECT_EQ(PlateRules::NewClassStatus(in), c.status) << c.name;
    }
    EXPECT_EQ(PlateRules::NewExpirationStatus("2027"), vsInvalid);
    EXPECT_EQ(PlateRules::NewExpirationStatus("20270630"), vsValid);
}

// ---- the handlers on a loaded deal ------------------------------------------------------------

class PlatePageTest : public RegFixture {
protected:
    void prepareDataRoot() override {
        createAll(AppPaths->DataDir, {TableDefs::Definition(TableDefs::tiIvSelect)});
    }
    void SetUp() override {
        RegFixture::SetUp();
        ShownDeal::Table(*module_).open();
        db::Database& tbls = db::Database::atPath(AppPaths->TblsDir);
        for (const auto& [code, name] : {std::pair{"A", "PASSENGER"}, std::pair{"M", "MULTIPURPOSE"},
                                         std::pair{"E", "TRUCK"}})
            tbls.execSql("insert into PlateXfr (PlateTypeCode, Description) values (?, ?)", {code, name});
        QFile switches(AppPaths->TblsDir + "PltSwtch.dat");
        ASSERT_TRUE(switches.open(QIODevice::WriteOnly));
        switches.write("HAP\n");
        switches.close();
        // The series of the dealer's stock: passenger plates with items, an
        // empty truck batch, and the stickers, which are never a plate class.
        db::Database& base = db::Database::atPath(AppPaths->DataDir);
        const struct {
            int id;
            const char* type;
            const char* code;
        } selects[] = {{1, "P", "A"}, {2, "P", "E"}, {3, "Y", "2027"}};
        for (const auto& s : selects)
            base.execSql("insert into IvSelect (IvSelectIdCode, IvTagType, IvTagCode, IvDescription) values (?, ?, ?, ?)",
                         {s.id, s.type, s.code, QString("SERIES %1").arg(s.code)});
        db::Database& company = db::Database::dbCompany();
        const struct {
            int series;
            const char* code;
            const char* description;
            int available;
        } batches[] = {{1, "A", "PASSENGER PLATES", 5}, {2, "E", "TRUCK PLATES", 0}, {3, "2027", "STICKERS 2027", 9}};
        for (const auto& b : batches)
            company.execSql("insert into IvMaster (IvSelectID, IvTagCode, IvDescription, IvAvailable) values (?, ?, ?, ?)",
                            {b.series, b.code, b.description, b.available});
    }
    void TearDown() override {
        session_.reset();
        RegFixture::TearDown();
    }

    void addPlateDeal(const QString& control, QList<std::pair<QString, QString>> fields) {
        db::Table regt(QString::fromLatin1(db::Database::CompanyAlias), "Regt");
        fields.prepend({"Control", control});
        fields << std::pair<QString, QString>{"Own1Type", "I"} << std::pair<QString, QString>{"OwnNames", "1"};
        addDeal(regt, fields);
        db::Table regt2(QString::fromLatin1(db::Database::CompanyAlias), "Regt2");
        addDeal(regt2, {{"Control", control}});
    }

    // The deal shown on a session of a dealer (or the given company type).
    DealSession& shown(const QString& control, QChar companyType = 'D') {
        ScreenContext ctx;
        ctx.companyType = companyType;
        ctx.today = kPlateToday;
        session_ = std::make_unique<DealSession>(*module_, ctx);
        session_->list().assign({{control, 'I'}});
        session_->setCurrentIndex(0);
        session_->skipSave = true;
        session_->ControlComboChange();
        return *session_;
    }

    // The clerk enters a field, sets it and leaves it for the deal-type box.
    void typeDate(DealSession& s, FieldId id, const QString& yyyymmdd) {
        FieldModel& m = s.model();
        m.focus(id);
        m.userText(id, QDate::fromString(yyyymmdd, "yyyyMMdd").toString("MM/dd/yyyy"));
        m.focus(F::mcbPlateTagCode);
    }

    plat::ScopedScriptedUi ui_;
    std::unique_ptr<DealSession> session_;
};

// A new Title Registration deal (no deal type yet) is offered its three
// types; choosing NEW ISSUE stores N, lists the dealer's plate series with
// items, picks one year and an expiration at that month's end.
TEST_F(PlatePageTest, ANewDealChoosesItsTypeAndGetsItsPeriodAndPlateClasses) {
    addPlateDeal("P1", {{"PlateTagCode", ""}, {"TransType", "PEND"}, {"TransactionStatus", "I"}});
    DealSession& s = shown("P1");
    FieldModel& m = s.model();
    EXPECT_EQ(m.items(F::mcbPlateTagCode), (QStringList{"NEW ISSUE|N", "TRANSFER|T", "RENEWAL TRANSFER|W"}));
    EXPECT_EQ(m.index(F::mcbPlateTagCode), -1);
    EXPECT_FALSE(s.groups().recheck(F::mcbPlateTagCode)) << "nothing chosen is not ready";

    m.setActivePage(EntryPage::TagSticker);
    m.focus(F::mcbPlateTagCode);
    m.userSelectCode(F::mcbPlateTagCode, "N");
    m.focus(F::mcbTagStickerCurrentRegistrationPeriod);
    EXPECT_EQ(s.snapshot().PlateTagCode.str(), "N");
    EXPECT_TRUE(s.groups().recheck(F::mcbPlateTagCode));
    EXPECT_EQ(m.code(F::mcbTagStickerCurrentRegistrationPeriod), "12");
    EXPECT_EQ(m.storage(F::dePlateIssueDate), "20260615");
    EXPECT_EQ(m.storage(F::deTagStickerNewExpirationDate), "20270630");
    EXPECT_EQ(m.items(F::mcbTagStickerNewVehicleClass), QStringList{TRegDataModule::PadCode("A") + " PASSENGER PLATES|A"})
        << "stock with items, no stickers, no empty batch";
    EXPECT_EQ(m.hint(F::mcbTagStickerNewVehicleClass), "Not offered, none available: E TRUCK PLATES: 0 available.")
        << "the empty truck batch is named";
    EXPECT_TRUE(m.effectivelyEnabled(F::mcbTagStickerNewVehicleClass));
    EXPECT_EQ(m.caption(F::dePlateIssueDate), "    Issue Date:");
    ASSERT_TRUE(s.SaveCurrentDeal());
    EXPECT_EQ(db::Database::dbCompany().scalar("select PlateTagCode from Regt where Control = 'P1'").toString(), "N");
    EXPECT_EQ(db::Database::dbCompany().scalar("select RegMonths from Regt where Control = 'P1'").toString(), "12");
}

// With nothing of the dealer's stock available the new plate class box says
// which classes are missing and how many of each are available.
TEST_F(PlatePageTest, NoStockIsToldOnTheNewPlateClass) {
    db::Database::dbCompany().execSql("update IvMaster set IvAvailable = 0");
    addPlateDeal("S1", {{"PlateTagCode", "N"}, {"TransType", "REGT"}, {"TransactionStatus", "I"}});
    DealSession& s = shown("S1");
    EXPECT_EQ(s.model().items(F::mcbTagStickerNewVehicleClass), QStringList());
    EXPECT_EQ(s.model().hint(F::mcbTagStickerNewVehicleClass),
              "No plates are available to issue: A PASSENGER PLATES: 0 available; E TRUCK PLATES: 0 available. "
              "Receive plates in Inventory > Purchase Order > Receive PO, or give back plates held by deals that no longer need them, then choose the class.");

    // No plate batch at all: nothing was ever received.
    db::Database::dbCompany().execSql("delete from IvMaster where IvTagCode in ('A', 'E')");
    s.plate().RebuildPlateTypeList();
    EXPECT_EQ(s.model().hint(F::mcbTagStickerNewVehicleClass), QString::fromLatin1(PlateClassStock::kNoStock));
}

// Plates ordered on a purchase order come in boxes of kind "B" (PASB, TRKB):
// they are plate classes the box offers and a deal takes its plate from.
// Stickers, unstickers, temporary tags, permits, salvage certificates and
// the kinds C and AT never are; a received class with nothing available is
// named in the hint.
TEST_F(PlatePageTest, OrderedPlateBoxesAreOfferedAsPlateClasses) {
    db::Database& base = db::Database::atPath(AppPaths->DataDir);
    const struct {
        int id;
        const char* type;
        const char* code;
    } more[] = {{40, "B", "PASB"}, {41, "B", "TRKB"}, {60, "X", "VR1A"}, {70, "VR", "VRP"},
                {80, "SA", "SALV"}, {90, "C", "CC"},  {91, "AT", "ATV"}, {10, "ST", "STK"},
                {12, "ST", "UNST"}, {20, "TT", "T60"}, {22, "TT", "TRN"}, {30, "PM", "TMP"}};
    for (const auto& m : more)
        base.execSql("insert into IvSelect (IvSelectIdCode, IvTagType, IvTagCode, IvDescription) values (?, ?, ?, ?)",
                     {m.id, m.type, m.code, QString("SERIES %1").arg(m.code)});
    EXPECT_EQ(PlateClassStock::AllowedTagCodes(), QStringList({"A", "E", "PASB", "TRKB"}));

    db::Database& company = db::Database::dbCompany();
    const struct {
        int series;
        const char* code;
        const char* description;
        int available;
    } batches[] = {{40, "PASB", "PASSENGER PLATES BOX", 9}, {41, "TRKB", "TRUCK PLATES BOX", 0},
                   {60, "VR1A", "UNSTICKERS", 5},           {70, "VRP", "PERMITS", 5},
                   {80, "SALV", "SALVAGE", 5}};
    for (const auto& b : batches)
        company.execSql("insert into IvMaster (IvSelectID, IvTagCode, IvDescription, IvAvailable, IvCount) "
                        "values (?, ?, ?, ?, 10)",
                        {b.series, b.code, b.description, b.available});
    addPlateDeal("B1", {{"PlateTagCode", "N"}, {"TransType", "REGT"}, {"TransactionStatus", "I"}});
    DealSession& s = shown("B1");
    EXPECT_EQ(s.model().items(F::mcbTagStickerNewVehicleClass),
              QStringList({TRegDataModule::PadCode("A") + " PASSENGER PLATES|A",
                           TRegDataModule::PadCode("PASB") + " PASSENGER PLATES BOX|PASB"}));
    EXPECT_EQ(s.model().hint(F::mcbTagStickerNewVehicleClass),
              "Not offered, none available: E TRUCK PLATES: 0 available; TRKB TRUCK PLATES BOX: 0 available.");
}

// The periods per deal type and company: a tag-only deal at a dealer loses
// CURRENT and NONEXP, a title service keeps them; a transfer runs on the
// current registration, a renewal transfer on one to three years.
TEST_F(PlatePageTest, PeriodListsPerDealTypeAndCompany) {
    struct Case {
        const char* ptc;
        QChar company;
        QStringList items;
        const char* selected;
    };
    const Case cases[] = {
        {"NR", 'D', {"1 YEAR|12", "2 YEAR|24", "3 YEAR|36"}, "12"},
        {"NR", 'L', {"1 YEAR|12", "2 YEAR|24", "3 YEAR|36", "CURRENT|0", "NONEXP|00"}, "12"},
        {"N", 'D', {"1 YEAR|12", "2 YEAR|24", "3 YEAR|36", "CURRENT|0", "NONEXP|00"}, "12"},
        {"T", 'D', {"CURRENT|0"}, "0"},
        {"W", 'D', {"1YEAR|12", "2YEAR|24", "3YEAR|36"}, "12"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString control = QString("Q%1").arg(++n);
        addPlateDeal(control, {{"PlateTagCode", c.ptc}, {"TransType", "REGT"}, {"TransactionStatus", "I"}});
        DealSession& s = shown(control, c.company);
        EXPECT_EQ(s.model().items(F::mcbTagStickerCurrentRegistrationPeriod), c.items) << c.ptc << c.company.toLatin1();
        EXPECT_EQ(s.model().code(F::mcbTagStickerCurrentRegistrationPeriod), c.selected) << c.ptc;
    }
}

// A renewal transfer shown after a transfer keeps its stored period.
TEST_F(PlatePageTest, ADealKeepsItsStoredPeriodAfterAnotherType) {
    addPlateDeal("V1", {{"PlateTagCode", "T"}, {"TransType", "REGT"}, {"TransactionStatus", "I"}});
    addPlateDeal("V2", {{"PlateTagCode", "W"}, {"TransType", "REGT"}, {"TransactionStatus", "I"}, {"RegMonths", "24"},
                        {"MultiExpDate", "20260731"}});
    DealSession& s = shown("V1");
    ASSERT_EQ(s.model().items(F::mcbTagStickerCurrentRegistrationPeriod), QStringList{"CURRENT|0"});
    s.list().assign({{"V1", 'I'}, {"V2", 'I'}});
    s.skipSave = true;
    s.selectDeal(1);
    ASSERT_EQ(s.currentControl(), "V2");
    EXPECT_EQ(s.model().code(F::mcbTagStickerCurrentRegistrationPeriod), "24");
    EXPECT_EQ(s.model().storage(F::deTagStickerNewExpirationDate), "20280731");
}

// The current expiration of a transfer decides whether it stays a transfer.
TEST_F(PlatePageTest, TheCurrentExpirationOfATransfer) {
    struct Case {
        const char* name;
        const char* ptc;
        const char* date;
        plat::UiButton answer;
        const char* message;
        const char* typeAfter;
    };
    const Case cases[] = {
        {"expired a month ago", "T", "20260531", plat::BtnOk, PlatePage::kExpiredRenew, "W"},
        {"tag transfer expired", "GT", "20260531", plat::BtnOk, PlatePage::kExpiredRenew, "GW"},
        {"12 months back", "W", "20250630", plat::BtnOk, "", "W"},
        {"13 months back", "W", "20250531", plat::BtnOk, PlatePage::kExpiredTooLong, "W"},
        {"this month, renew", "T", "20260630", plat::BtnOk, PlatePage::kExpiresSoon, "W"},
        {"next month, keep", "T", "20260731", plat::BtnCancel, PlatePage::kExpiresSoon, "T"},
        {"renewal transfer 11 ahead", "W", "20270531", plat::BtnOk, "", "W"},
        {"renewal transfer 12 ahead", "W", "20270630", plat::BtnOk, PlatePage::kTooFarAhead, "W"},
        {"transfer 5 ahead", "T", "20261130", plat::BtnOk, "", "T"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString control = QString("T%1").arg(++n);
        addPlateDeal(control, {{"PlateTagCode", c.ptc}, {"TransType", "REGT"}, {"TransactionStatus", "I"}});
        DealSession& s = shown(control);
        ui_->clear();
        ui_->queueAnswer(c.answer);
        typeDate(s, F::deTagStickerCurrentExpirationDate, c.date);
        const QStringList texts = ui_->texts();
        if (QString(c.message).isEmpty())
            EXPECT_EQ(texts, QStringList());
        else
            EXPECT_EQ(texts, QStringList{QString::fromLatin1(c.message)});
        EXPECT_EQ(s.snapshot().PlateTagCode.str(), c.typeAfter);
        EXPECT_EQ(s.model().code(F::mcbPlateTagCode), c.typeAfter);
        if (QString(c.typeAfter) == "T") {
            EXPECT_EQ(s.model().storage(F::deTagStickerNewExpirationDate), c.date) << "a transfer keeps its expiration";
        }
    }
}

// The period sets the new expiration: NONEXP empties it on a new issue, a
// renewal transfer adds the years to the current expiration, temporary tags
// run from the delivery date, a temporary title 30 days from today.
TEST_F(PlatePageTest, ThePeriodSetsTheNewExpiration) {
    struct Case {
        const char* name;
        QList<std::pair<QString, QString>> deal;
        const char* period; // chosen by the clerk; empty: as shown
        FieldId date;
        const char* expected;
    };
    const Case cases[] = {
        {"new issue, NONEXP", {{"PlateTagCode", "N"}}, "00", F::deTagStickerNewExpirationDate, ""},
        {"new issue, two years", {{"PlateTagCode", "N"}}, "24", F::deTagStickerNewExpirationDate, "20280630"},
        {"renewal transfer, two years", {{"PlateTagCode", "W"}, {"MultiExpDate", "20260731"}}, "24",
         F::deTagStickerNewExpirationDate, "20280731"},
        {"temporary title", {{"PlateTagCode", "N"}, {"PlateEmissionCode", "Y"}}, "24", F::deTagStickerNewExpirationDate,
         "20260715"},
        {"60-day tag delivered 1 March", {{"PlateTagCode", "X"}, {"NotaryDate", "20260301"}}, "",
         F::de60dayPlateExpDate, "20260430"},
        {"in-transit delivered 1 March", {{"PlateTagCode", "XI"}, {"NotaryDate", "20260301"}}, "",
         F::de60dayPlateExpDate, "20260315"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString control = QString("E%1").arg(++n);
        QList<std::pair<QString, QString>> fields = c.deal;
        fields << std::pair<QString, QString>{"TransType", "REGT"}
               << std::pair<QString, QString>{"TransactionStatus", "I"};
        addPlateDeal(control, fields);
        DealSession& s = shown(control);
        FieldModel& m = s.model();
        if (QString(c.period).size()) {
            m.focus(F::mcbTagStickerCurrentRegistrationPeriod);
            m.userSelectCode(F::mcbTagStickerCurrentRegistrationPeriod, c.period);
            m.focus(F::mcbPlateTagCode);
        } else {
            // A temporary tag's expiration follows its delivery date from
            // the clerk's first change on; shown, it is the one it holds.
            EXPECT_EQ(m.storage(c.date), "");
            m.focus(F::edOwn1Street);
            m.userText(F::edOwn1Street, QStringLiteral("1 MAIN ST"));
            m.focus(F::mcbPlateTagCode);
        }
        EXPECT_EQ(m.storage(c.date), c.expected);
    }
}

// A reissued 60-day tag runs 91 days; a new expiration typed mid-month is
// kept as the month's last day; a lessor's deal takes the lease period.
TEST_F(PlatePageTest, ReissueMonthEndAndLeasePeriod) {
    addPlateDeal("R1", {{"PlateTagCode", "X"}, {"NotaryDate", "20260301"}, {"TransType", "REGT"},
                        {"TransactionStatus", "I"}});
    DealSession& x = shown("R1");
    x.model().setItems(F::mcb60dayNewStatus, {"Correction|8", "Reissue|2", "Stolen|5"});
    x.model().userSelectCode(F::mcb60dayNewStatus, "2");
    x.plate().mcbTagStickerCurrentRegistrationPeriodChange();
    EXPECT_EQ(x.model().storage(F::de60dayPlateExpDate), "20260531");

    addPlateDeal("R2", {{"PlateTagCode", "N"}, {"TransType", "REGT"}, {"TransactionStatus", "I"}});
    DealSession& n = shown("R2");
    n.model().focus(F::deTagStickerNewExpirationDate);
    n.model().userText(F::deTagStickerNewExpirationDate, "03/12/2031");
    n.model().focus(F::mcbPlateTagCode);
    EXPECT_EQ(n.model().storage(F::deTagStickerNewExpirationDate), "20310331");

    Settings->SetLeaseRegPeriod("24");
    addPlateDeal("R3", {{"PlateTagCode", "N"}, {"TransType", "REGT"}, {"TransactionStatus", "I"}});
    DealSession& l = shown("R3");
    ASSERT_EQ(l.model().code(F::mcbTagStickerCurrentRegistrationPeriod), "12");
    // The owner type chosen on the Owner page.
    l.model().focus(F::mcbOwnType);
    l.model().userSelectCode(F::mcbOwnType, "L");
    EXPECT_EQ(l.model().code(F::mcbTagStickerCurrentRegistrationPeriod), "24");
    EXPECT_EQ(l.model().storage(F::deTagStickerNewExpirationDate), "20280630") << "follows the lease period";
}

// An LD deal keeps its type whatever is chosen in the type box; a choice
// of another type changes the issue-date caption and the period list.
TEST_F(PlatePageTest, ChoosingTheDealType) {
    addPlateDeal("C1", {{"PlateTagCode", "N"}, {"TransType", "REGT"}, {"TransactionStatus", "I"}});
    DealSession& s = shown("C1");
    FieldModel& m = s.model();
    m.focus(F::mcbPlateTagCode);
    m.userSelectCode(F::mcbPlateTagCode, "T");
    EXPECT_EQ(s.snapshot().PlateTagCode.str(), "T");
    EXPECT_EQ(m.caption(F::dePlateIssueDate), "Transfer Date:");
    EXPECT_EQ(m.items(F::mcbTagStickerCurrentRegistrationPeriod), QStringList{"CURRENT|0"});
    EXPECT_EQ(m.items(F::mcbTagStickerNewVehicleClass).size(), 3) << "the plate types of PlateXfr";
    m.userSelectCode(F::mcbPlateTagCode, "N");
    m.focus(F::mcbTagStickerCurrentRegistrationPeriod);
    EXPECT_EQ(m.caption(F::dePlateIssueDate), "    Issue Date:");
    EXPECT_EQ(m.items(F::mcbTagStickerCurrentRegistrationPeriod).size(), 5) << "the periods of a new issue again";
    EXPECT_EQ(m.code(F::mcbTagStickerCurrentRegistrationPeriod), "12");

    addPlateDeal("C2", {{"PlateTagCode", "LD"}, {"TransType", "REGT"}, {"TransactionStatus", "I"}});
    DealSession& ld = shown("C2");
    ld.model().focus(F::mcbPlateTagCode);
    ld.model().userSelectCode(F::mcbPlateTagCode, "N");
    EXPECT_EQ(ld.snapshot().PlateTagCode.str(), "LD");
}

// The new plate class list: a transfer keeps its class when the list is
// rebuilt while its type box shows TRANSFER, loses it otherwise; a pending
// (P) new issue lists the plate types, not the stock.
TEST_F(PlatePageTest, RebuildingTheNewPlateClassList) {
    addPlateDeal("L1", {{"PlateTagCode", "T"}, {"TransType", "REGT"}, {"TransactionStatus", "I"}});
    DealSession& s = shown("L1");
    FieldModel& m = s.model();
    m.selectCode(F::mcbTagStickerNewVehicleClass, "M");
    m.focus(F::mcbPlateTagCode);
    s.plate().RebuildPlateTypeList();
    EXPECT_EQ(m.code(F::mcbTagStickerNewVehicleClass), "M");
    m.focus(F::mcbVehicleClass);
    s.plate().RebuildPlateTypeList();
    EXPECT_EQ(m.code(F::mcbTagStickerNewVehicleClass), "");

    addPlateDeal("L2", {{"PlateTagCode", "N"}, {"TransType", "REGT"}, {"TransactionStatus", "P"}});
    DealSession& p = shown("L2");
    EXPECT_EQ(p.model().items(F::mcbTagStickerNewVehicleClass).size(), 3);
}

// Switching deals empties the enabled plate fields only.
TEST_F(PlatePageTest, ClearPlatePageEmptiesTheEnabledFields) {
    addPlateDeal("K1", {{"PlateTagCode", "W"}, {"TransType", "REGT"}, {"TransactionStatus", "I"},
                        {"MultiExpDate", "20260731"}, {"PlateExpDate", "20270731"}});
    DealSession& s = shown("K1");
    FieldModel& m = s.model();
    ASSERT_EQ(m.storage(F::deTagStickerCurrentExpirationDate), "20260731");
    m.setEnabled(F::deTagStickerNewExpirationDate, false);
    const QString kept = m.storage(F::deTagStickerNewExpirationDate);
    ASSERT_FALSE(kept.isEmpty());
    s.plate().ClearPlatePage();
    EXPECT_EQ(m.storage(F::deTagStickerCurrentExpirationDate), "");
    EXPECT_EQ(m.code(F::mcbTagStickerCurrentRegistrationPeriod), "");
    EXPECT_EQ(m.storage(F::deTagStickerNewExpirationDate), kept);
}
