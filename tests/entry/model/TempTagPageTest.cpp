// The temporary-tag rules of the entry form as tables (new status, reason
// list, validators, print button, fee-estimate notice, state to be
// titled), and the page's handlers on a session over a real company
// database: the state boxes filled from the shipped state codes, a reissue
// refused or accepted by the days left, a stolen tag's single reason.

#include "core/config/TQELApplication.h"
#include "entry/model/pages/DealSession.h"
#include "entry/model/pages/TempTagPage.h"
#include "entry/model/rules/DealPredicates.h"
#include "tests/common/RegFixture.h"
#include "tests/common/TestSupport.h"

#include <QDate>

using F = FieldId;

TEST(TempTagRules, ReasonListByNewStatus) {
    const QStringList general{"Lost|9", "Damaged|10", "Dealer File Copy|11", "Printer Malfunction|12",
                              "Military Personnel|13", "Other|4"};
    const std::pair<int, QStringList> cases[] = {
        {0, general},
        {1, general},
        {2, {"Duplicate Title|1", "Owner is in Military|2", "Owner Lives Out of State|3"}},
        {3, general},
        {4, general},
        {5, {"Other|4"}},
        {7, {}},
        {8, {}},
    };
    for (const auto& [status, items] : cases)
        EXPECT_EQ(TempTagPage::ReasonItems(status), items) << status;
}

// A tag delivered on 11/01/2026 expires 60 days later, on 12/31/2026; a
// reissue runs 91 days from delivery, until 01/31/2027. A reissue is taken
// in the tag's last ten days and after it expired, as long as the reissued
// tag would still run past the day it is printed.
TEST(TempTagRules, NewStatusRefusals) {
    const QDate expires(2026, 12, 31);
    const QDate reissued(2027, 1, 31);
    const QString early = "You can only choose to reissue in the last ten days before current expiration";
    const QString lost = "Lost or Damage staus is not supported";
    const QString expired = "This tag cannot be reissued: a reissued tag runs 91 days from the delivery date, "
                            "until 01/31/2027, which is not after today. Make a new 60 Day Temp Tag deal for the "
                            "vehicle instead.";
    struct Case {
        const char* status;
        QDate today;
        QString refusal;
    };
    const Case cases[] = {
        {"2", expires.addDays(-11), early}, // the 11th day before: too early
        {"2", expires.addDays(-10), ""},    // the 10th day: accepted
        {"2", expires, ""},
        {"2", reissued.addDays(-1), ""},    // expired, the reissue still runs a day
        {"2", reissued, expired},           // it would expire the day it is printed
        {"2", reissued.addYears(5), expired},
        {"5", reissued.addYears(5), ""},
        {"3", expires.addDays(-30), lost},
        {"4", expires.addDays(-30), lost},
        {"5", expires.addDays(-30), ""},
        {"8", expires.addDays(-30), ""},
        {"", expires.addDays(-30), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TempTagPage::NewStatusRefusal(c.status, c.today, expires, reissued), c.refusal)
            << c.status << " " << c.today.toString().toStdString();
}

TEST(TempTagRules, ExpirationByDealTypeAndNewStatus) {
    const QDate delivery(2026, 12, 1);
    EXPECT_EQ(TempTagPage::Expiration("X", delivery, ""), QDate(2027, 1, 30));
    EXPECT_EQ(TempTagPage::Expiration("X", delivery, "2"), QDate(2027, 3, 2));
    EXPECT_EQ(TempTagPage::Expiration("X", delivery, "5"), QDate(2027, 1, 30));
    EXPECT_EQ(TempTagPage::Expiration("XI", delivery, "2"), QDate(2026, 12, 15));
    EXPECT_FALSE(TempTagPage::Expiration("N", delivery, "").isValid());
    EXPECT_FALSE(TempTagPage::Expiration("X", QDate(), "").isValid());
}

// The expiration the group shows for a new status: computed while the deal
// is unsent; on a sent tag only a reissue moves it (91 days from delivery),
// any other status shows the expiration the tag was issued with.
TEST(TempTagRules, ExpirationShownByDealStatusAndNewStatus) {
    const QDate delivery(2026, 12, 1);
    const QDate issued(2027, 1, 30);
    struct Case {
        const char* type;
        const char* dealStatus;
        const char* newStatus;
        QDate shown;
    };
    const Case cases[] = {
        {"X", "", "", QDate(2027, 1, 30)},   {"X", "I", "", QDate(2027, 1, 30)},
        {"X", "O", "2", QDate(2027, 3, 2)},  {"XI", "N", "", QDate(2026, 12, 15)},
        {"X", "T", "2", QDate(2027, 3, 2)},  {"X", "T", "8", issued},
        {"X", "T", "5", issued},             {"X", "T", "", issued},
        {"X", "P", "2", QDate(2027, 3, 2)},  {"X", "P", "8", issued},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TempTagPage::ExpirationShown(c.type, c.dealStatus, delivery, c.newStatus, issued), c.shown)
            << c.type << " " << c.dealStatus << " " << c.newStatus;
}

TEST(TempTagRules, ValidatorsOfTheSixtyDayGroup) {
    struct Case {
        FieldId control;
        const char* newStatus;
        bool transferBlank;
        TValStatus expected; // with a blank control (default test invalid)
    };
    const Case cases[] = {
        {F::ed60dayPoliceReportNumber, "5", true, vsInvalid},
        {F::ed60dayPoliceJurisdiction, "5", true, vsInvalid},
        {F::ed60dayPoliceReportNumber, "2", true, vsValid},
        {F::ed60dayPoliceJurisdiction, "", true, vsValid},
        {F::mcb60dayReasonCode, "2", true, vsInvalid},
        {F::mcb60dayReasonCode, "5", true, vsInvalid},
        {F::mcb60dayReasonCode, "8", true, vsValid}, // a correction takes no reason
        {F::mcb60dayReasonCode, "", true, vsValid},
        {F::mcbTempTagTransferTagType, "", true, vsOptional},
        {F::edTempTagtransferSticker, "", true, vsOptional},
        {F::edVINforTempTagTransfer, "", true, vsOptional},
        {F::mcbTempTagTransferTagType, "", false, vsInvalid},
        {F::edTempTagtransferSticker, "", false, vsInvalid},
        {F::edVINforTempTagTransfer, "", false, vsInvalid},
        {F::edTagNumberForTempTag, "", true, vsOptional},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TempTagPage::Validate(c.control, c.newStatus, c.transferBlank, vsInvalid), c.expected)
            << ControlRegistry::nameOf(c.control).toStdString() << " " << c.newStatus << " " << c.transferBlank;
    // A filled control passes the default test where it is asked.
    EXPECT_EQ(TempTagPage::Validate(F::mcb60dayReasonCode, "2", true, vsValid), vsValid);
}

TEST(TempTagRules, PrintButtonOfATemporaryTagDeal) {
    struct Case {
        const char* ptc;
        const char* status;
        const char* current;
        const char* reprints;
        const char* msg2;
        bool dropDown, enabled, warning;
    };
    const Case cases[] = {
        {"X", "T", "1", "0", "", true, true, false},
        {"XI", "T", "", "", "", true, true, false},    // no count is none
        {"X", "T", "1", "4", "", true, true, false},
        {"X", "T", "1", "5", "", false, false, true},  // five reprints: no more
        {"X", "T", "1", "5", "LINE 2", false, true, true},
        {"X", "T", "5", "0", "", false, false, false}, // stolen: no reprint
        {"X", "N", "", "", "", false, false, false},   // not sent yet
        {"X", "N", "", "", "PRELIMINARY", false, true, false},
        {"X", "N", "", "7", "", false, false, true},
        {"N", "T", "", "9", "", false, true, false},   // any other deal: the full report
    };
    for (const Case& c : cases) {
        const TempTagPage::PrintButton b = TempTagPage::PrintButtonState(c.ptc, c.status, c.current, c.reprints, c.msg2);
        EXPECT_EQ(b.dropDown, c.dropDown) << c.ptc << c.status << c.current << c.reprints << c.msg2;
        EXPECT_EQ(b.enabled, c.enabled) << c.ptc << c.status << c.current << c.reprints << c.msg2;
        EXPECT_EQ(b.reprintWarning, c.warning) << c.ptc << c.status << c.current << c.reprints << c.msg2;
    }
}

TEST(TempTagRules, FeeEstimateNotice) {
    const TempTagPage::FeeInputs due{"X", 1, true, "N", "", false};
    EXPECT_TRUE(TempTagPage::FeeEstimateRequired(due));
    auto with = [&](auto change) {
        TempTagPage::FeeInputs in = due;
        change(in);
        return TempTagPage::FeeEstimateRequired(in);
    };
    EXPECT_TRUE(with([](auto& in) { in.plateTagCode = "XI"; }));
    EXPECT_FALSE(with([](auto& in) { in.plateTagCode = "N"; }));
    EXPECT_FALSE(with([](auto& in) { in.stationType = 2; }));
    EXPECT_FALSE(with([](auto& in) { in.settingOn = false; }));
    EXPECT_FALSE(with([](auto& in) { in.status = "T"; }));
    EXPECT_FALSE(with([](auto& in) { in.own1Sex = "Y"; }));
    EXPECT_FALSE(with([](auto& in) { in.stateNotMaryland = true; }));
}

TEST(TempTagRules, StatesToBeTitled) {
    const QStringList codes{"DE", "MD", "PA", "VA"};
    const auto list = [&](bool lessor, const char* lessee, const char* owner) {
        return TempTagPage::StatesToBeTitled(codes, lessor, lessee, owner);
    };
    EXPECT_EQ(list(false, "VA", "VA").items, codes);
    EXPECT_EQ(list(false, "VA", "VA").selected, "");
    // A lessor deal whose lessee lives in MD: only MD.
    EXPECT_EQ(list(true, "MD", "VA").items, QStringList{"MD"});
    EXPECT_EQ(list(true, "MD", "VA").selected, "MD");
    // Lessee and lessor out of state: MD is gone, the lessee's state chosen.
    EXPECT_EQ(list(true, "VA", "PA").items, (QStringList{"DE", "PA", "VA"}));
    EXPECT_EQ(list(true, "VA", "PA").selected, "VA");
    // A Maryland lessor keeps the whole list.
    EXPECT_EQ(list(true, "VA", "MD").items, codes);
    EXPECT_EQ(list(true, "VA", "MD").selected, "");
}

TEST(TempTagRules, CurrentTagTypeOfTheRenewalPage) {
    using namespace DealPredicates;
    struct Case {
        quint8 kind;
        const char* tagType;
        bool laser, held;
        TValStatus expected; // with the default test invalid
    };
    const Case cases[] = {
        {KindD, "PAS", false, false, vsInvalid},
        {KindD, "PAS", true, false, vsValid},
        {KindD, "PAS", false, true, vsValid},
        {KindD, "", true, true, vsInvalid}, // none chosen: the default test
        {KindSS, "AT", false, false, vsValid},
        {KindSS, "PAS", true, true, vsInvalid},
        {KindSR, "AT", true, true, vsInvalid},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TempTagPage::CurrentTagTypeRule(c.kind, c.tagType, c.laser, c.held, vsInvalid), c.expected)
            << int(c.kind) << c.tagType << c.laser << c.held;
}

// ---- the page on a session ----------------------------------------------------------

class TempTagPageOnASession : public RegFixture {
protected:
    void SetUp() override {
        RegFixture::SetUp();
        testing_support::writeFile(AppPaths->TblsDir + "/StateCode.dat", "DE\r\nMD\r\nPA\r\nVA\r\n");
    }
    void TearDown() override {
        session_.reset();
        RegFixture::TearDown();
    }

    DealSession& show(const QList<std::pair<QString, QString>>& more, const QDate& today = QDate(2026, 12, 14)) {
        const QString control = QStringLiteral("X0000001");
        QList<std::pair<QString, QString>> values{{"Control", control},     {"TransType", "REGT"},
                                                  {"TransactionStatus", "I"}, {"PlateTagCode", "X"},
                                                  {"Own1Type", "I"},        {"OwnNames", "1"}};
        values << more;
        db::Table regt(QString::fromLatin1(db::Database::CompanyAlias), "Regt");
        addDeal(regt, values);
        db::Table regt2(QString::fromLatin1(db::Database::CompanyAlias), "Regt2");
        addDeal(regt2, {{"Control", control}});
        ScreenContext ctx;
        ctx.companyType = 'D';
        ctx.today = today;
        session_ = std::make_unique<DealSession>(*module_, ctx);
        session_->list().assign({{control, values[2].second.at(0)}});
        session_->setCurrentIndex(0);
        session_->skipSave = true;
        session_->ControlComboChange();
        return *session_;
    }

    // The clerk enters the box, picks the code and leaves it.
    void pick(FieldId id, const QString& code) {
        FieldModel& m = session_->model();
        m.focus(id);
        m.userSelectCode(id, code);
        m.focus(F::ed60dayTempTag);
    }

    std::unique_ptr<DealSession> session_;
};

TEST_F(TempTagPageOnASession, TheStateBoxesHoldTheShippedStateCodes) {
    FieldModel& m = show({{"Own1TimeState", "VA"}, {"LeaseMailState", "PA"}}).model();
    for (FieldId box : {F::mcb60dayOwn1License, F::mcb60dayOwn2License, F::mcbOwnershipDocJurisdiction,
                        F::mcbAcquJudiriction, F::mcbStateToBeTitled})
        EXPECT_EQ(m.items(box), (QStringList{"DE", "MD", "PA", "VA"})) << ControlRegistry::nameOf(box).toStdString();
    EXPECT_EQ(m.code(F::mcb60dayOwn1License), "VA");
    EXPECT_EQ(m.code(F::mcbStateToBeTitled), "PA");
    EXPECT_EQ(m.index(F::mcbStateToBeTitled), 2);
}

TEST_F(TempTagPageOnASession, AReissueOnlyInTheLastTenDays) {
    // Expires 2026-12-31; today is the 11th day before: refused.
    DealSession& s = show({{"PlateExpDate", "20261231"}, {"NotaryDate", "20261101"}}, QDate(2026, 12, 20));
    plat::ScriptedUi& ui = ui_.get();
    pick(F::mcb60dayNewStatus, "2");
    EXPECT_TRUE(ui.texts().contains("You can only choose to reissue in the last ten days before current expiration"))
        << ui.texts().join('|').toStdString();
    EXPECT_EQ(s.model().code(F::mcb60dayNewStatus), "");
    EXPECT_EQ(s.model().storage(F::de60dayPlateExpDate), "20261231");
}

TEST_F(TempTagPageOnASession, AReissueOnTheTenthDayMovesTheExpiration) {
    DealSession& s = show({{"PlateExpDate", "20261231"}, {"NotaryDate", "20261101"}}, QDate(2026, 12, 21));
    pick(F::mcb60dayNewStatus, "2");
    EXPECT_TRUE(ui_.get().texts().isEmpty()) << ui_.get().texts().join('|').toStdString();
    EXPECT_EQ(s.model().code(F::mcb60dayNewStatus), "2");
    EXPECT_EQ(s.model().storage(F::de60dayPlateExpDate), "20270131"); // delivery + 91 days
    EXPECT_EQ(s.model().items(F::mcb60dayReasonCode).size(), 3);
}

TEST_F(TempTagPageOnASession, AStolenTagTakesTheSingleReasonOther) {
    DealSession& s = show({{"PlateExpDate", "20261231"}, {"NotaryDate", "20261101"}});
    pick(F::mcb60dayNewStatus, "5");
    EXPECT_EQ(s.model().items(F::mcb60dayReasonCode), QStringList{"Other|4"});
    EXPECT_EQ(s.model().code(F::mcb60dayReasonCode), "4");
}
