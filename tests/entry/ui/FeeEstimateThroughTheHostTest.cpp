// The entry form's fee estimate over the company tables and the stand-in
// host: the clerk's values sent to the host as a preliminary request it never
// commits (the lienholders from the lienholder table, the plate expiration by
// calendar months), and the deal afterwards as it was before, field by field,
// but for the host's answer in its message lines; Cancel, a failed write and
// a failed host run with the window back each time.

#include "core/MainWindowServices.h"
#include "core/data/TRegDataModule.h"
#include "core/shown/ShownDeal.h"
#include "entry/model/actions/FeeEstimate.h"
#include "entry/model/actions/RegEntryController.h"
#include "entry/model/pages/DealSession.h"
#include "host/standin/StandInDealAnswers.h"
#include "host/workflow/transmit/THost.h"
#include "platform/Clock.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "tests/support/DealFixture.h"

#include <stdexcept>

namespace {

const char* const FeeFixture = R"({
  "feeSchedule": {"N": [{"months": 24, "maxWeight": 3700, "TitleFee": 10000, "RegFee": 13500, "LienFee": 2000}],
                  "T": [{"months": 12, "maxWeight": 3700, "TitleFee": 10000, "RegFee": 6750}]},
  "pools": {"Plate": ["1AB0001", "1AB0002"], "Sticker": ["S0000001", "S0000002"],
            "TempTag": ["T500001"]}
})";

const char* const Control = "X0000001";

} // namespace

class FeeEstimateThroughTheHostTest : public DealFixture {
protected:
    void SetUp() override {
        DealFixture::SetUp();
        StandInDealAnswers::Install();
        StandInDealAnswers::Load(standIn_->store(), "QEL00001", FeeFixture);
        db::Table liens(QString::fromLatin1(db::Database::BaseAlias), "Lien");
        liens.open();
        const QList<QStringList> rows{{"12345", "FIRST MARYLAND BANK", "1 BANK PL", "BALTIMORE", "MD", "21201"},
                                      {"67890", "CHESAPEAKE CREDIT UNION", "9 BAY RD", "ANNAPOLIS", "MD", "21401"}};
        for (const QStringList& r : rows) {
            liens.append();
            liens["LienCode"].setAsString(r[0]);
            liens["Name"].setAsString(r[1]);
            liens["Address"].setAsString(r[2]);
            liens["City"].setAsString(r[3]);
            liens["State"].setAsString(r[4]);
            liens["Zip"].setAsString(r[5]);
            liens.post();
        }
    }
    void TearDown() override {
        estimate_.reset();
        controller_.reset();
        session_.reset();
        StandInDealAnswers::Uninstall();
        DealFixture::TearDown();
    }

    // A 60-day tag deal ready for an estimate (a truck with its own taxes,
    // one lienholder), `more` over it.
    void addTempTag(const QList<std::pair<QString, QString>>& more = {}) {
        QList<std::pair<QString, QString>> values{
            {"Control", Control},         {"StateCode", "MD01"},      {"TransactionStatus", "N"},
            {"TransType", "PEND"},        {"PlateTagCode", "X"},      {"RegMonths", "24"},
            {"VehEmptyWeight", "3200"},   {"VehVIN", "1FTFW1E50JFA12345"}, {"Own1Type", "I"},
            {"OwnNames", "1"},            {"Own1LastName", "DOE"},    {"Own1FirstName", "JANE"},
            {"OwnAddress1", "5 ELM ST"},  {"OwnCity", "TOWSON"},      {"OwnState", "MD"},
            {"OwnZIP", "21204"},          {"Own1TimeState", "VA"},    {"OwnExempt", "T"},
            {"VehRecallInd", "N"},        {"VehType", "T"},           {"ExtraTax", "TRUCK"},
            {"LocalTax", "5000"},         {"Warranty", "In State"},         {"Cost", "2000000"},
            {"TradeAmount", "100000"},    {"LienNames", "2"},         {"Lien1LastName", "OLD BANK"},
            {"Lien1Code", "55555"},       {"Lien1Address", "2 OLD ST"}, {"Lien1City", "ELKTON"},
            {"Lien1State", "MD"},         {"Lien1ZIP", "21921"},      {"Lien1Amount", "1000000"},
            {"Lien1Date", "20260101"},    {"Lien2LastName", "SECOND BANK"}, {"Lien2Code", "44444"},
            {"Lien2Amount", "500000"}};
        for (const auto& v : more) {
            values.removeIf([&](const auto& p) { return p.first == v.first; });
            values.append(v);
        }
        addRegt(values);
        addDeal(ShownDeal::Detail(*module_),
                {{"Control", Control}, {"PlateType", "TK"}, {"OldPlateType", "PC"}});
    }

    // The form with the deal shown and the estimate bound to the stand-in.
    FeeEstimate& open() {
        ScreenContext ctx;
        ctx.companyType = 'D';
        session_ = std::make_unique<DealSession>(*module_, ctx);
        controller_ = std::make_unique<RegEntryController>(*session_, *module_);
        controller_->FormCreate(1);
        module_->EditList = {{Control, 'N'}};
        module_->EditListReady = true;
        controller_->FormActivate();
        EXPECT_EQ(session_->currentControl(), Control);
        estimate_ = std::make_unique<FeeEstimate>(*session_, *controller_);
        FeeEstimate::Port& p = estimate_->port;
        p.askValues = [this](RunDealCursor& deal, const QString& cost,
                             const QString& trade) -> std::optional<FeeEstimateValues> {
            events << QString("dialog %1 %2 on %3").arg(cost, trade, deal.Deal()["Control"].asString());
            if (!answer)
                return std::nullopt;
            return *answer;
        };
        p.transmit = [this](QStringList& controls) {
            events << "transmit " + controls.join(',') + " as " + dealValue(Control, "TransType") + "/"
                          + dealValue(Control, "Own1TimeState") + "/" + dealValue(Control, "PlateTagCode")
                          + (controller_->hostBusy() ? " busy" : "");
            sent = storedRow(false);
            if (transmitThrows)
                throw std::runtime_error("link lost");
            return THost::Transmit(controls);
        };
        p.setBarsEnabled = [this](bool on) { events << (on ? "bars on" : "bars off"); };
        return *estimate_;
    }

    // The clerk's answer: a new issue (N) for 24 months, one lienholder.
    static FeeEstimateValues newIssue() {
        FeeEstimateValues v;
        v.plateTagCode = "N";
        v.cost = "2500000";
        v.tradeAmount = "300000";
        v.exemptNumber = "";
        v.lienNames = "1";
        v.grossWeight = "3700";
        v.lienCheck = "N";
        v.acquisitionType = "MDDLR";
        v.plate = "1AB0001";
        v.regMonths = "24";
        v.sticker = "S0000001";
        v.newClass = "PC";
        v.previousClass = "";
        v.expirationDate = QDate(2026, 5, 14);
        v.lien1Code = "12345";
        return v;
    }

    // The deal's stored Regt and Regt2 fields by name ("2." before a Regt2
    // field); the host's message lines only `withMessages`.
    static QMap<QString, QString> storedRow(bool withMessages = true) {
        QMap<QString, QString> row;
        for (const char* table : {"Regt", "Regt2"}) {
            db::Query q(QString::fromLatin1(db::Database::CompanyAlias));
            q.addSql(QStringLiteral("select * from %1 where Control = :c").arg(QString::fromLatin1(table)));
            q.setParam(QStringLiteral("c"), QString(Control));
            q.open();
            if (!q.isEmpty())
                for (const QString& name : q.fieldNames())
                    if (withMessages || !KeptDealRows::HostAnswerField(name))
                        row.insert((QByteArray(table) == "Regt2" ? "2." : "") + name, q[name].asString());
            q.close();
        }
        return row;
    }
    // The fields whose values differ between two rows.
    static QString changed(const QMap<QString, QString>& before, const QMap<QString, QString>& after) {
        QStringList out;
        for (auto it = before.begin(); it != before.end(); ++it)
            if (after.value(it.key()) != it.value())
                out << it.key() + ": " + it.value() + " -> " + after.value(it.key());
        return out.join("; ");
    }

    QString regt2(const QString& field) {
        return db::Database::dbCompany()
            .scalar(QStringLiteral("select %1 from Regt2 where Control = ?").arg(field), {QString(Control)})
            .toString();
    }

    std::unique_ptr<DealSession> session_;
    std::unique_ptr<RegEntryController> controller_;
    std::unique_ptr<FeeEstimate> estimate_;
    // The main window's navigation pane as the estimate left it.
    bool navigationOn() const {
        for (qsizetype i = shell_.calls.size() - 1; i >= 0; --i)
            if (shell_.calls.at(i).startsWith("SetNavigationEnabled"))
                return shell_.calls.at(i).endsWith(" 1");
        return false;
    }

    RecordingMainWindow shell_;
    std::optional<FeeEstimateValues> answer = newIssue();
    bool transmitThrows = false;
    QStringList events;
    // The deal as the host was sent it.
    QMap<QString, QString> sent;
    plat::ScopedFixedClock clock_{QDateTime(QDate(2026, 5, 14), QTime(10, 0))};
};

// A 60-day deal estimated as a new issue: the host is sent the clerk's
// values and the fixed ones (the lienholder from the table), shows the fees
// and commits nothing; the deal keeps every field it had, its temporary tag,
// expiration, price and lienholders included, and takes the host's answer
// in its message lines only.
TEST_F(FeeEstimateThroughTheHostTest, TempTagEstimatedAsNewIssueKeepsTheDealAsItWas) {
    addTempTag();
    FeeEstimate& estimate = open();
    // The deal as the form saved it when the clerk asked for the estimate.
    session_->SaveCurrentDeal(DealSession::SaveReason::Send);
    const QMap<QString, QString> before = storedRow(false);
    const QMap<QString, QString> beforeWithMessages = storedRow(true);
    estimate.btnEstimatedFeesClick();

    EXPECT_EQ(events, (QStringList{"bars off", "dialog 2000000 100000 on X0000001",
                                   "transmit X0000001 as PRLM/FE/N busy", "bars on"}));
    // The host showed the fees and committed nothing.
    EXPECT_EQ(decisions_.asked, QStringList{"fee X0000001"});
    EXPECT_FALSE(standIn_->store().deal("QEL00001", Control).has_value());
    // What the host was asked about: the clerk's values and the fixed ones.
    for (const auto& [field, value] : QList<std::pair<QString, QString>>{{"Cost", "2500000"},
                                                                         {"TradeAmount", "300000"},
                                                                         {"Plate", "1AB0001"},
                                                                         {"Lien1FirstName", "S0000001"},
                                                                         {"NotaryDate", "20260514"},
                                                                         {"PlateExpDate", "20280514"},
                                                                         {"OwnExempt", "P"},
                                                                         {"VehType", "A"},
                                                                         {"ExtraTax", "STNDRD"},
                                                                         {"LocalTax", "120000"},
                                                                         {"Lien1LastName", "FIRST MARYLAND BANK"},
                                                                         {"Lien1Code", "12345"},
                                                                         {"Lien1Address", "1 BANK PL"},
                                                                         {"Lien1City", "BALTIMORE"},
                                                                         {"Lien1ZIP", "21201"},
                                                                         {"Lien1Date", "20260514"},
                                                                         {"Lien1Amount", "2500000"}})
        EXPECT_EQ(sent.value(field), value) << field.toStdString();
    // The deal as it was, field by field; the host's fee answer in its messages.
    const QMap<QString, QString> after = storedRow(false);
    EXPECT_EQ(after, before) << changed(before, after).toStdString();
    EXPECT_NE(storedRow(true).value("Msg1"), beforeWithMessages.value("Msg1"));
    EXPECT_EQ(dealValue(Control, "Msg1").mid(4, 1), "D") << dealValue(Control, "Msg1").toStdString();
    // The form shows the deal again, not busy, checking on.
    EXPECT_FALSE(controller_->hostBusy());
    EXPECT_TRUE(session_->checking());
    EXPECT_EQ(session_->snapshot().PlateTagCode.str(), "X");
    EXPECT_TRUE(navigationOn());
    EXPECT_TRUE(ui_->texts().filter("fee estimate").isEmpty()) << ui_->texts().join('\n').toStdString();
}

// A 60-day deal whose Maryland-licensed owner is named by the customer ID,
// without names: the form asks no name of such an owner, and the host
// answers its estimate with the fees, as it answers the deal itself.
TEST_F(FeeEstimateThroughTheHostTest, AnOwnerNamedByTheCustomerIdWithoutNamesIsEstimated) {
    addTempTag({{"Own1TimeState", "MD"}, {"OwnSupp1", "B400"}, {"Own1LastName", ""}, {"Own1FirstName", ""}});
    FeeEstimate& estimate = open();
    for (FieldId id : {FieldId::edOwn1FirstMiddleCompany, FieldId::edOwn1LastNameContinuation})
        EXPECT_FALSE(session_->groups().invalidFields().contains(id)) << ControlRegistry::nameOf(id).toStdString();
    estimate.btnEstimatedFeesClick();
    EXPECT_EQ(decisions_.asked, QStringList{"fee X0000001"}) << dealValue(Control, "Msg1").toStdString();
    EXPECT_EQ(dealValue(Control, "Msg1").mid(4, 1), "D") << dealValue(Control, "Msg1").toStdString();
}

TEST_F(FeeEstimateThroughTheHostTest, LienholdersFollowTheTableAndTheNumberChosen) {
    struct Case {
        const char* name;
        QString lienNames, lien1, lien2;
        QStringList expected; // Lien1LastName, Lien1Code, Lien1Amount, Lien2LastName, Lien2Code, Lien2Amount
    };
    const Case cases[] = {
        {"unknown code keeps the old lienholder", "1", "99999", "", {"OLD BANK", "55555", "1000000"}},
        {"two from the table", "2", "12345", "67890",
         {"FIRST MARYLAND BANK", "12345", "2500000", "CHESAPEAKE CREDIT UNION", "67890", "2500000"}},
        {"NONE empties both", "N", "", "", {"", "", "", "", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        addTempTag();
        answer->lienNames = c.lienNames;
        answer->lien1Code = c.lien1;
        answer->lien2Code = c.lien2;
        open().btnEstimatedFeesClick();
        // What the host was sent. (With one lienholder the host's
        // preparation empties the second.)
        QStringList values{sent.value("Lien1LastName"), sent.value("Lien1Code"), sent.value("Lien1Amount"),
                           sent.value("Lien2LastName"), sent.value("Lien2Code"), sent.value("Lien2Amount")};
        EXPECT_EQ(values.mid(0, c.expected.size()), c.expected);
        if (c.lienNames == "N") {
            for (int which : {1, 2})
                for (const char* f : {"LastName", "Date", "Code", "Address", "ZIP", "City", "State", "Amount"})
                    EXPECT_EQ(sent.value(QString("Lien%1%2").arg(which).arg(f)), "") << which << f;
        }
        // The deal keeps its own lienholders.
        EXPECT_EQ(dealValue(Control, "Lien1LastName"), "OLD BANK");
        EXPECT_EQ(dealValue(Control, "Lien1Code"), "55555");
        EXPECT_EQ(dealValue(Control, "Lien2LastName"), "SECOND BANK");
        EXPECT_EQ(dealValue(Control, "LienNames"), "2");
        estimate_.reset();
        controller_.reset();
        session_.reset();
        db::Database::dbCompany().execSql("delete from Regt");
        db::Database::dbCompany().execSql("delete from Regt2");
        ShownDeal::Table(*module_).refresh();
    }
}

TEST_F(FeeEstimateThroughTheHostTest, PlateExpirationMovesByCalendarMonths) {
    struct Case {
        QDate from;
        int months;
        QDate to;
    };
    const Case cases[] = {{QDate(2026, 1, 31), 12, QDate(2027, 1, 31)},
                          {QDate(2026, 8, 31), 12, QDate(2027, 8, 31)},
                          {QDate(2024, 2, 29), 12, QDate(2025, 2, 28)},
                          {QDate(2026, 1, 31), 1, QDate(2026, 2, 28)},
                          {QDate(2026, 8, 31), 24, QDate(2028, 8, 31)}};
    for (const Case& c : cases)
        EXPECT_EQ(FeeEstimate::PlateExpDateOf(c.from, c.months), c.to) << c.from.toString().toStdString();
    EXPECT_FALSE(FeeEstimate::PlateExpDateOf(QDate(), 12).isValid());
}

TEST_F(FeeEstimateThroughTheHostTest, ATransferIsSentWithItsUnstickerOldClassAndDatesAndTheDealKept) {
    addTempTag();
    answer->plateTagCode = "T";
    answer->regMonths = "12";
    answer->previousClass = "PC";
    answer->newClass = "TK";
    answer->transferVin = "2T1BURHE0JC012345";
    answer->expirationDate = QDate(2024, 2, 29);
    open().btnEstimatedFeesClick();
    EXPECT_TRUE(events.contains("transmit X0000001 as PRLM/FE/T busy")) << events.join('|').toStdString();
    // The host was asked about a transfer...
    EXPECT_EQ(sent.value("Unsticker"), "Unassigned");
    EXPECT_EQ(sent.value("MultiExpDate"), "20240229");
    EXPECT_EQ(sent.value("PlateExpDate"), "20250228");
    EXPECT_EQ(sent.value("TradePlateType"), "PC");
    EXPECT_EQ(sent.value("Lien2FirstName"), "2T1BURHE0JC012345");
    // ...and the deal is the 60-day deal it was: no transfer VIN, unsticker
    // or expiration of the estimate.
    EXPECT_EQ(dealValue(Control, "PlateTagCode"), "X");
    EXPECT_EQ(dealValue(Control, "Unsticker"), "");
    EXPECT_EQ(dealValue(Control, "MultiExpDate"), "");
    EXPECT_EQ(dealValue(Control, "Lien2FirstName"), "");
    EXPECT_EQ(dealValue(Control, "TradePlateType"), "");
    EXPECT_EQ(regt2("OldPlateType"), "PC");
    EXPECT_EQ(regt2("PlateType"), "TK");
}

TEST_F(FeeEstimateThroughTheHostTest, CancelSendsNothingAndGivesTheWindowBack) {
    addTempTag();
    answer.reset();
    open().btnEstimatedFeesClick();
    EXPECT_EQ(events, (QStringList{"bars off", "dialog 2000000 100000 on X0000001", "bars on"}));
    EXPECT_TRUE(decisions_.asked.isEmpty());
    EXPECT_EQ(dealValue(Control, "Cost"), "2000000");
    EXPECT_EQ(dealValue(Control, "TransType"), "PEND");
    EXPECT_EQ(dealValue(Control, "Lien1LastName"), "OLD BANK");
    EXPECT_FALSE(controller_->hostBusy());
    EXPECT_TRUE(navigationOn());
}

TEST_F(FeeEstimateThroughTheHostTest, FailedWriteIsShownOnceAndSendsNothing) {
    addTempTag();
    open();
    // Another station deletes the deal while the dialog is open: the write fails.
    estimate_->port.askValues = [this](RunDealCursor&, const QString&,
                                       const QString&) -> std::optional<FeeEstimateValues> {
        events << "dialog";
        db::Database::dbCompany().execSql("delete from Regt where Control = ?", {QString(Control)});
        return *answer;
    };
    estimate_->btnEstimatedFeesClick();
    EXPECT_EQ(events, (QStringList{"bars off", "dialog", "bars on"}));
    ASSERT_EQ(ui_->texts().size(), 1) << ui_->texts().join('\n').toStdString();
    EXPECT_TRUE(ui_->texts().first().startsWith("The fee estimate could not be made: ")) << ui_->texts().first().toStdString();
    EXPECT_TRUE(decisions_.asked.isEmpty());
    EXPECT_FALSE(controller_->hostBusy());
    EXPECT_TRUE(navigationOn());
    EXPECT_FALSE(shell_.errors.isEmpty());
}

TEST_F(FeeEstimateThroughTheHostTest, FailedHostRunIsLoggedAndTheDealRestored) {
    addTempTag();
    transmitThrows = true;
    open().btnEstimatedFeesClick();
    EXPECT_EQ(events.last(), "bars on");
    EXPECT_TRUE(ui_->texts().filter("fee estimate").isEmpty()) << ui_->texts().join('\n').toStdString();
    EXPECT_TRUE(shell_.errors.join('\n').contains("link lost")) << shell_.errors.join('\n').toStdString();
    EXPECT_EQ(dealValue(Control, "PlateTagCode"), "X");
    EXPECT_EQ(dealValue(Control, "TransType"), "PEND");
    EXPECT_EQ(dealValue(Control, "Own1TimeState"), "VA");
    EXPECT_EQ(dealValue(Control, "LocalTax"), "5000");
    EXPECT_FALSE(controller_->hostBusy());
    EXPECT_TRUE(navigationOn());
}
