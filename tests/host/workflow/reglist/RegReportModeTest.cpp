// Report mode of the registration list: print-out kinds, the report query
// over the selection, the archive switch and the registration card.
#include "host/workflow/reglist/RegReportRules.h"
#include "host/workflow/reglist/TRegListReports.h"
#include "host/workflow/transmit/SalvageCertificates.h"
#include "tests/support/RegListHostFixture.h"
#include "core/shown/ShownDeal.h"

#include <QAction>

namespace {

// A stand-in whose line drops on every exchange.
class DeadLineStandIn : public HostStandIn {
public:
    using HostStandIn::HostStandIn;
    // Records whether the card flag was up at the moment of the exchange, then throws. The flag
    // has to be read here because the caller is expected to have cleared it by the time the test
    // can look. A null Settings counts as flag off.
    quint8 QelHostSendRcv(QByteArray&, quint16&, const QString&, const QString&) override {
        flagSeen = Settings && Settings->RegCardRequest;
        throw HostLinkError("LINE DROPPED");
    }
    bool flagSeen = false;
};

class RegReportModeTest : public RegListHostFixture {
protected:
    TfrmReglist& openReports() {
        TfrmReglist& list = open();
        list.SetReportMode(true);
        return list;
    }
};

// RegCard gives -1 because it has no print-out kind of its own. The second argument is the company
// type: VR18 is 16 for type 0 and 26 for type 4.
TEST(RegReportRules, KindsAndQuery) {
    EXPECT_EQ(RegReportKindOf(RegReportType::VR18, 4), 26);
    EXPECT_EQ(RegReportKindOf(RegReportType::VR18, 0), 16);
    EXPECT_EQ(RegReportKindOf(RegReportType::PullTicket, 0), 13);
    EXPECT_EQ(RegReportKindOf(RegReportType::TagReturn, 0), 9);
    EXPECT_EQ(RegReportKindOf(RegReportType::RegCard, 0), -1);
    EXPECT_EQ(RegReportKindOf(RegReportType::SalvageCert, 4), 32);
    // The second argument picks the archive table. Each control gets its own placeholder, numbered
    // from c0, so two controls give :c0 and :c1 joined by "or".
    const TRegReportQuery q = RegReportQuery({"A1", "B'2"}, true);
    EXPECT_EQ(q.sql, "select * from RegtPurge where (\n(Control = :c0)\nor (Control = :c1)\n)");
    EXPECT_EQ(q.params.value("c1").toString(), "B'2"); // bound, never pasted
}

TEST_F(RegReportModeTest, DuplicateTitleKindFollowsTheCompanyType) {
    addRegt({{"Control", "A1"}, {"TransactionStatus", "T"}});
    addRegt({{"Control", "B1"}, {"TransactionStatus", "T"}});
    TfrmReglist& list = openReports();
    select({"A1", "B1"});
    list.pnlReport->btnVR18->trigger();
    list.pnlReport->ReportOutput(1);
    // The company type changes after the report was chosen, with no second trigger, so the kind
    // has to be worked out at output time: 16 for the first call, 26 for the second. The figure
    // after the slash is the argument of ReportOutput, and the selected deals go out together in
    // one print.
    ActiveCompany->CompType = TCompany::TypeOfLetter(u'S');
    list.pnlReport->ReportOutput(0);
    EXPECT_EQ(events_.filter("print"), (QStringList{"print 16/1 A1,B1", "print 26/0 A1,B1"}));
    EXPECT_TRUE(list.pnlReport->btnDisplay->isEnabled());
}

// "Salvage Cert", a salvage company's only, prints the certificates of the
// selected parts-only deals the host accepted; one printed before prints
// again only when the clerk answers Yes, and each printed is marked so. With
// none among the selected deals the clerk is told, and nothing prints.
TEST_F(RegReportModeTest, SalvageCertPrintsTheSelectedDealsCertificatesAskingForOnePrintedBefore) {
    // U1 is accepted and has no QEL2, so it counts as not yet printed.
    addRegt({{"Control", "U1"}, {"TransactionStatus", "T"}, {"TransStat", "0R"}, {"PlateTagCode", "UN"},
             {"TradeTitle", "7"}, {"TitleNum", "4100001"}});
    // QEL2 equal to TradeTitle, here 8 and 8, is the mark of a certificate already printed.
    addRegt({{"Control", "U2"}, {"TransactionStatus", "T"}, {"TransStat", "0R"}, {"PlateTagCode", "UN"},
             {"TradeTitle", "8"}, {"TitleNum", "4100002"}, {"QEL2", "8"}});
    // U3 is parts-only but not accepted, and N1 below is accepted but not parts-only, so neither
    // may print or raise a question.
    addRegt({{"Control", "U3"}, {"TransactionStatus", "R"}, {"PlateTagCode", "UN"}, {"TradeTitle", "9"}});
    addRegt({{"Control", "N1"}, {"TransactionStatus", "T"}, {"TransStat", "0R"}, {"PlateTagCode", "N"}});
    TfrmReglist& list = openReports();
    EXPECT_FALSE(list.pnlReport->btnSalvageCert->isEnabled());
    ActiveCompany->CompType = ctSalvage;
    // Report mode is set again so that the button is worked out anew for the changed company type.
    list.SetReportMode(true);
    EXPECT_TRUE(list.pnlReport->btnSalvageCert->isEnabled());
    list.pnlReport->btnSalvageCert->trigger();
    const auto again = [](const char* number, const char* control) {
        return QString::fromLatin1(SalvageCertificates::PrintAgainText).arg(number, control);
    };
    // U2 was printed before: No. U1 prints and is marked.
    ui_->queueAnswer(plat::BtnNo);
    select({"U1", "U2", "U3", "N1"});
    list.pnlReport->ReportOutput(1);
    EXPECT_EQ(ui_->texts(), QStringList{again("4100002", "U2")});
    EXPECT_EQ(events_.filter("print"), QStringList{"print 32/1 U1"});
    // The mark written is the deal's own TradeTitle, 7 for U1. U3 was selected too but did not
    // print, so it stays unmarked.
    EXPECT_EQ(dealValue("U1", "QEL2"), "7");
    EXPECT_EQ(dealValue("U3", "QEL2"), "");
    // Both printed before now: No for U1, Yes for U2.
    events_.clear();
    ui_->clear();
    // Answers are used up in the order the questions come, U1 before U2. U1 is asked about this
    // time only because the first run marked it.
    ui_->queueAnswer(plat::BtnNo);
    ui_->queueAnswer(plat::BtnYes);
    select({"U1", "U2", "U3", "N1"});
    list.pnlReport->ReportOutput(1);
    EXPECT_EQ(ui_->texts(), (QStringList{again("4100001", "U1"), again("4100002", "U2")}));
    EXPECT_EQ(events_.filter("print"), QStringList{"print 32/1 U2"});
    events_.clear();
    ui_->clear();
    select({"U3", "N1"});
    list.pnlReport->ReportOutput(0);
    EXPECT_EQ(ui_->texts(), QStringList{SalvageCertificates::NoneToPrintText});
    EXPECT_TRUE(events_.filter("print").isEmpty());
    EXPECT_TRUE(list.pnlReport->btnPrint->isEnabled());
}

TEST_F(RegReportModeTest, DisplayWithoutSelectionDoesNothing) {
    addRegt({{"Control", "A1"}, {"TransactionStatus", "T"}});
    TfrmReglist& list = openReports();
    // Cleared explicitly, so the result does not hang on whether opening the list selects a row.
    list.lvRegListGrid->clearSelection();
    list.pnlReport->ReportOutput(0);
    EXPECT_TRUE(events_.isEmpty());
}

TEST_F(RegReportModeTest, ArchiveShowsArchivedDealsAndLeavingReportModeSwitchesBack) {
    addRegt({{"Control", "A1"}, {"TransactionStatus", "T"}});
    addDeal(module_->RegPurgeTbl, {{"Control", "OLD1"}, {"TransactionStatus", "T"}});
    TfrmReglist& list = openReports();
    list.pnlReport->btnArchive->trigger();
    EXPECT_EQ(ShownDeal::Table(*module_).tableName(), "RegtPurge");
    // An assertion that stops the test, since the next line reads row 0.
    ASSERT_EQ(list.model->rowCount(), 1);
    EXPECT_EQ(list.model->rowAt(0).control(), "OLD1");
    select({"OLD1"});
    list.pnlReport->ReportOutput(0);
    // No report button was triggered, so the kind is the one a fresh panel starts with: 13, the
    // same as PullTicket.
    EXPECT_EQ(events_.filter("print"), QStringList{"print 13/0 OLD1"});
    list.SetReportMode(false);
    EXPECT_EQ(ShownDeal::Table(*module_).tableName(), "Regt");
    EXPECT_TRUE(list.pnlReport->btnCurrent->isChecked());
    EXPECT_EQ(list.model->rowAt(0).control(), "A1");
}

TEST_F(RegReportModeTest, ReportExitSwitchesBackAndCloses) {
    TfrmReglist& list = openReports();
    // Switches to the archive first; otherwise the table would be Regt anyway and the check below
    // would prove nothing.
    list.pnlReport->ShowArchive(true);
    list.pnlReport->ReportExit();
    EXPECT_EQ(ShownDeal::Table(*module_).tableName(), "Regt");
}

TEST_F(RegReportModeTest, RegCardWithoutFileIsAskedOfTheHostWithTheFlag) {
    addRegt({{"Control", "C1"}, {"TransactionStatus", "T"}, {"PlateTagCode", "N"}, {"TransType", "REGT"},
             {"StateCode", "MD01"}});
    // The host has no card: the reply reports it, which only a card request shows.
    StandInRule r;
    r.kind = hmkTransaction;
    r.control = "C1";
    r.action = StandInRule::Overlay;
    r.payload = "TransStat=1R\nMsg1=NO CARD";
    standIn_->addRule(r);
    TfrmReglist& list = openReports();
    select({"C1"});
    list.pnlReport->btnRegCard->trigger();
    list.pnlReport->ReportOutput(0);
    // The request may go out as either transaction, so the two counts are added.
    EXPECT_GE(sentOf("REGT") + sentOf("UPDT"), 1);
    EXPECT_TRUE(ui_->texts().contains("Reg card not available")) << ui_->texts().join('|').toStdString();
    // The flag must be down again after the exchange, or a later transmit would still find it set.
    EXPECT_FALSE(Settings->RegCardRequest);
    EXPECT_TRUE(events_.filter("print").isEmpty());
}

TEST_F(RegReportModeTest, RegCardFlagIsClearedWhenTheTransmitFails) {
    addRegt({{"Control", "C1"}, {"TransactionStatus", "T"}, {"PlateTagCode", "N"}, {"TransType", "REGT"}});
    DeadLineStandIn dead(root_.path() + "/standin");
    ASSERT_TRUE(dead.PreAuthenticate("CMF1", "CLERK1", "PW1", "PLOVANMD", "KEY", "", "", ""));
    setHostLink(&dead);
    TfrmReglist& list = openReports();
    select({"C1"});
    list.pnlReport->btnRegCard->trigger();
    // The line error has to be caught inside ReportOutput; if it escaped, the test would fail
    // here.
    list.pnlReport->ReportOutput(0);
    setHostLink(standIn_.get());
    // Proves that the exchange was reached with the flag up. Without this, the flag being down
    // afterwards could simply mean it was never raised.
    EXPECT_TRUE(dead.flagSeen);
    EXPECT_FALSE(Settings->RegCardRequest);
    EXPECT_TRUE(list.pnlReport->btnDisplay->isEnabled());
}

TEST_F(RegReportModeTest, RegCardButtonIsOffForTempTags) {
    addRegt({{"Control", "X1"}, {"TransactionStatus", "T"}, {"PlateTagCode", "XI"}});
    addRegt({{"Control", "N1"}, {"TransactionStatus", "T"}, {"PlateTagCode", "N"}});
    TfrmReglist& list = openReports();
    // The button follows the selected deal's PlateTagCode: off for XI, on again for N, with report
    // mode left as it is between the two.
    select({"X1"});
    EXPECT_FALSE(list.pnlReport->btnRegCard->isEnabled());
    select({"N1"});
    EXPECT_TRUE(list.pnlReport->btnRegCard->isEnabled());
}

} // namespace
