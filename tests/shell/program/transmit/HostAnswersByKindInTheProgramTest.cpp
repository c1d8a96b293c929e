// What the host (the demonstration's stand-in) gives each kind of deal, sent
// from the registration list by the clerk's clicks and keys and committed in
// the commit dialog as the clerk commits it: a plate, a sticker, a
// registration card and fees only where the kind of deal takes them. An
// admin-flags deal gets no sticker and is charged its amount due alone (in
// its total), a tag return no card and no fee (its
// registration fee, which the tag return report totals, stated as 0), a
// duplicate registration no sticker and no title fee, a title only no plate
// and no registration fee, a renewal its sticker and registration fee and no
// title fee, an address change nothing (and it commits without the dialog,
// as nothing is charged). An address change the host answers with a fee is
// shown in the commit dialog as every other deal is: no fee is booked unseen.
#include "core/data/TCompany.h"
#include "host/standin/HostStandIn.h"
#include "host/standin/HostStore.h"
#include "host/workflow/transmit/TCommitAbandon.h"
#include "tests/shell/program/RegListKeys.h"
#include "tests/support/FixtureDates.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A deal ready to send whose last send got no answer (V): complete, a car
// of JANE DOE's; `more` gives it its kind and what the kind needs.
void addKindDeal(const QString& control, const RunningProgram::DealFields& more) {
    const RunningProgram::DealFields ready{
        {"Control", control},           {"StateCode", "MD01"},   {"TransactionStatus", "V"},
        {"TransType", "REGT"},          {"RegMonths", "24"},     {"VehEmptyWeight", "3200"},
        {"VehVIN", "2T1BURHE0JC012345"}, {"VehYear", "2018"},    {"VehMake", "TOYT"},
        {"VehType", "P"},               {"Own1Type", "I"},       {"OwnNames", "1"},
        {"Own1LastName", "DOE"},        {"Own1FirstName", "JANE"}, {"OwnAddress1", "5 ELM ST"},
        {"OwnCity", "TOWSON"},          {"OwnState", "MD"},      {"OwnZIP", "21204"},
        {"LienNames", "N"},             {"NotaryDate", fixture_dates::storedTagDelivery()}};
    RunningProgram::addDeal(RunningProgram::dealWith(ready, more));
}

// The commit dialogs the clerk saw, one line each: the deal, then what it
// showed ("plate/sticker title reg misc total"); committed, or abandoned
// when `cancel` says so. The clerk answers "Transmit Options" with Send All.
struct CommitsSeen {
    QStringList shown;
    std::function<bool(const QString& deal)> cancel;
    bool operator()(QWidget* modal, QStringList& boxes) {
        return list_keys::answerTransmitDialogs(modal, boxes, [this](TCommitAbandon* commit) {
            const QString deal = commit->lblDeal->text();
            shown << deal + ": " + commit->edPlate->text() + "/" + commit->edSticker->text() + " " +
                         commit->fees.value("edTitleFee")->text() + " " + commit->fees.value("edReg")->text() +
                         " " + commit->fees.value("edMisc")->text() + " " +
                         commit->fees.value("edTotalFee")->text();
            return !(cancel && cancel(deal));
        });
    }
};

// What the host's answer to the deal's real transaction gave it.
QString hostAnswer(RunningProgram& program, const QString& control) {
    const std::optional<HostDealRecord> deal = program.host().store().deal(ActiveCompany->QELCode, control);
    return deal ? deal->lastAnswer : QString();
}

} // namespace

TEST(HostAnswersByKindInTheProgram, EachKindOfDealGetsOnlyWhatItTakes) {
    CommitsSeen commits;
    ProgramClerk clerk([&commits](QWidget* modal, QStringList& boxes) { return commits(modal, boxes); });
    RunningProgram program;
    ASSERT_TRUE(program.start());
    addKindDeal("N0000001", {{"PlateTagCode", "N"}});
    // The demonstration's flagged plate, its two flags' amount due ($150.00)
    // as the state's record gave it.
    addKindDeal("AF000001", {{"PlateTagCode", "AF"}, {"Plate", "9XY1234"}, {"PlateType", "PAS"},
                             {"DisabledCode", "2"}, {"Fee2", "15000"}});
    addKindDeal("CP000001", {{"PlateTagCode", "CP"}, {"Plate", "2DX4817"}, {"PlateExpDate", "20270131"}});
    addKindDeal("D0000001", {{"PlateTagCode", "D"}, {"TransType", "RENC"}, {"Plate", "2DX4818"}});
    addKindDeal("L0000001", {{"PlateTagCode", "L"}});
    addKindDeal("SR000001", {{"PlateTagCode", "SR"}, {"TransType", "RENC"}, {"Plate", "2DX4819"}});
    addKindDeal("MA000001", {{"PlateTagCode", "MA"}, {"VehVIN", ""}});
    const QStringList deals{"N0000001", "AF000001", "CP000001", "D0000001", "L0000001", "SR000001", "MA000001"};
    ASSERT_TRUE(program.freshRegistrationList());

    const QString summary = list_keys::transmitByKeys(program, deals);
    EXPECT_TRUE(summary.startsWith("Transmit: 7 sent, 0 refused")) << summary.toStdString();

    // The clerk saw the fees of every deal with a preliminary answer before
    // it was committed (an admin-flags deal and a tag return have none), but
    // the address change's, which has no fee.
    EXPECT_EQ(commits.shown, QStringList({"Deal D0000001: DOE, JANE: 2DX4818/ 0.00 0.00 5.00 5.00",
                                          "Deal L0000001: DOE, JANE: / 100.00 0.00 0.00 100.00",
                                          "Deal N0000001: DOE, JANE: 2DM0001/26000001 100.00 135.00 0.00 235.00",
                                          "Deal SR000001: DOE, JANE: 2DX4819/26000002 0.00 135.00 0.00 135.00"}));
    // What each deal holds now, and what the host's answer gave it.
    const struct {
        const char* control;
        bool plate, sticker, card;
        const char* titleFee; // Fee3, cents
        const char* regFee;
        const char* miscFee; // Fee5
        const char* total;   // EFTAmount
    } expected[] = {
        {"N0000001", true, true, true, "10000", "13500", "", "23500"},
        {"AF000001", true, false, false, "", "", "", "15000"},
        {"CP000001", true, false, false, "", "0", "", "0"},
        {"D0000001", true, false, true, "", "", "500", "500"},
        {"L0000001", false, false, false, "10000", "", "", "10000"},
        {"SR000001", true, true, true, "", "13500", "", "13500"},
        {"MA000001", false, false, true, "", "", "", "0"},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.control);
        EXPECT_TRUE(RunningProgram::regt(e.control, "TransStat").startsWith("0"))
            << RunningProgram::regt(e.control, "Msg1").toStdString();
        EXPECT_EQ(!RunningProgram::regt(e.control, "Plate").isEmpty(), e.plate)
            << RunningProgram::regt(e.control, "Plate").toStdString();
        EXPECT_EQ(!RunningProgram::regt(e.control, "Lien1FirstName").isEmpty(), e.sticker)
            << RunningProgram::regt(e.control, "Lien1FirstName").toStdString();
        EXPECT_EQ(hostAnswer(program, e.control).contains("REGCARD|"), e.card);
        EXPECT_EQ(RunningProgram::regt(e.control, "Fee3"), e.titleFee);
        EXPECT_EQ(RunningProgram::regt(e.control, "RegFee"), e.regFee);
        EXPECT_EQ(RunningProgram::regt(e.control, "Fee5"), e.miscFee);
        EXPECT_EQ(RunningProgram::regt(e.control, "EFTAmount"), e.total);
    }
    // The admin-flags deal is charged its amount due, its total that amount.
    EXPECT_EQ(RunningProgram::regt("AF000001", "Fee2"), "15000");
    // The plates the host gave stay the vehicles' own where the deal carried one.
    EXPECT_EQ(RunningProgram::regt("AF000001", "Plate"), "9XY1234");
    EXPECT_EQ(RunningProgram::regt("D0000001", "Plate"), "2DX4818");
    EXPECT_EQ(RunningProgram::regt("SR000001", "Plate"), "2DX4819");
}

// An address change the host answers with a fee: the commit dialog shows
// it, and the clerk's Cancel leaves the deal as it was, nothing booked. The
// next send, the host's answer without the fee again, commits at once.
TEST(HostAnswersByKindInTheProgram, AnAddressChangeAnsweredWithAFeeShowsItBeforeTheCommit) {
    CommitsSeen commits;
    commits.cancel = [](const QString&) { return true; };
    ProgramClerk clerk([&commits](QWidget* modal, QStringList& boxes) { return commits(modal, boxes); });
    RunningProgram program;
    ASSERT_TRUE(program.start());
    addKindDeal("MA000002", {{"PlateTagCode", "MA"}, {"VehVIN", ""}});
    testing_support::writeFile(program.root() + "/host/" + HostStandIn::RulesFileName,
                               "rule kind=0 trans=PRLM control=MA000002 action=Overlay "
                               "payload=TransStat=0\\nFee3=10000\\nRegFee=5000\\nEFTAmount=15000\n");
    ASSERT_TRUE(program.freshRegistrationList());

    list_keys::transmitByKeys(program, {"MA000002"});
    ASSERT_EQ(commits.shown.size(), 1) << clerk.boxes.join('|').toStdString();
    EXPECT_TRUE(commits.shown[0].endsWith(" 100.00 50.00 0.00 150.00")) << commits.shown[0].toStdString();
    EXPECT_EQ(RunningProgram::regt("MA000002", "EFTAmount"), "");
    EXPECT_EQ(RunningProgram::regt("MA000002", "TransType"), "REGT");
    EXPECT_EQ(RunningProgram::regt("MA000002", "TransactionStatus"), "V");
    EXPECT_EQ(RunningProgram::regt("MA000002", "TransStat"), "");

    // The next send: the host charges the address change nothing again.
    QFile::remove(program.root() + "/host/" + HostStandIn::RulesFileName);
    const QString summary = list_keys::transmitByKeys(program, {"MA000002"});
    EXPECT_TRUE(summary.startsWith("Transmit: 1 sent")) << summary.toStdString();
    EXPECT_EQ(commits.shown.size(), 1) << commits.shown.join('|').toStdString();
    EXPECT_TRUE(RunningProgram::regt("MA000002", "TransStat").startsWith("0"));
    EXPECT_EQ(RunningProgram::regt("MA000002", "EFTAmount"), "0");
}
