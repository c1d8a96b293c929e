// The handling of a transmit run's replies: the final state of each accepted
// deal by the reply's transaction type, the back-off of unanswered deals, void
// deals, message copy, the clerk's decisions and the printing steps over a
// fixture reply table with the recording report service.
#include "host/workflow/transmit/ReplyHandling.h"
#include "host/workflow/transmit/SalvageCertificates.h"

#include "tests/support/DealFixture.h"

#include <QDir>

namespace {

// Checks what happens to deals once the replies of a run are in the reply table. A test stores
// deals and replies under the same control numbers, calls one handling step and then reads the
// deals, the replies and the recorders for inventory, printing, opened files and clerk texts. Some
// steps take the list of controls, others walk the reply table and depend on its cursor.
// ProcessAcceptedDeals joins the clerk's decisions, the printing and, after the printing, the
// final state.
class ReplyHandlingTest : public DealFixture {
protected:
    // The certificate file name is kept in a company table of its own and not in the deal row, so
    // the card tests need this besides addRegt. The table is closed again before the code under
    // test reads it.
    void addRegt2(const QString& control, const QString& certFile) {
        db::Table t(QString::fromLatin1(db::Database::CompanyAlias), "Regt2");
        addDeal(t, {{"Control", control}, {"CertFile", certFile}});
        t.close();
    }
    // Marks start at 0, so a different mark after the call was set by the handling itself.
    static TransmitList list(const QStringList& controls) {
        TransmitList l;
        for (const QString& c : controls)
            l.append({c, 0});
        return l;
    }
};

// The reply's type decides the new type, and for some types its status counts too. PEND, PNDR and
// PNDS end as REGT with status P, and RENI ends as RENC. UPDT keeps R but turns N into T, while a
// REGT reply with status R becomes T. Only types with an inventory letter in the table may produce
// an inventory event.
TEST_F(ReplyHandlingTest, FinalStateByReplyTransactionType) {
    struct Case {
        QString replyType, replyStatus;
        QString inventory; // letter sent to the inventory, "" none
        QString newType, newStatus;
    };
    const QList<Case> cases{
        {"PEND", "N", "P", "REGT", "P"}, {"RENI", "N", "P", "RENC", "P"}, {"PNDR", "N", "P", "REGT", "P"},
        {"PNDS", "O", "P", "REGT", "P"}, {"FINQ", "N", "", "REGT", "N"},  {"UPDT", "R", "", "REGT", "R"},
        {"UPDT", "N", "", "REGT", "T"},  {"REGT", "R", "T", "REGT", "T"}, {"TRAN", "N", "T", "TRAN", "T"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString control = QString("FINAL%1").arg(++n);
        // Each case compares the whole event list, so events of the previous case must be gone.
        inventory_.events.clear();
        // The deal starts as PRLM, a type that no case expects, so the type read afterwards must
        // have been set by the call. TradeTitle alternates between a text and a number.
        addRegt({{"Control", control},
                 {"TransactionStatus", "N"},
                 {"TransType", "PRLM"},
                 {"PlateId", "11"},
                 {"StickerId", "12"},
                 {"UnstickerId", "13"},
                 {"TradeTitle", n % 2 ? "abc" : "42"},
                 {"QEL2", "Q2"},
                 {"Version", "PLOVA"}});
        addReply({{"Control", control},
                  {"TransStat", "0R"},
                  {"TransType", c.replyType},
                  {"TransactionStatus", c.replyStatus},
                  {"Own1Sex", "1"},
                  {"Plate", "1AB2345"},
                  {"Sticker", "S99"},
                  {"Msg1", "DONE"}});
        ApplyFinalState(deals(), list({control}));
        EXPECT_EQ(dealValue(control, "TransType"), c.newType) << n;
        EXPECT_EQ(dealValue(control, "TransactionStatus"), c.newStatus) << n;
        EXPECT_EQ(dealValue(control, "Msg1"), "DONE") << n; // the reply was copied over the deal
        EXPECT_EQ(dealValue(control, "QEL2"), "Q2") << n;   // the deal's own values came back
        EXPECT_EQ(dealValue(control, "PlateId"), "11") << n;
        if (c.inventory.isEmpty()) {
            EXPECT_TRUE(inventory_.events.isEmpty()) << n;
        } else {
            // A TradeTitle that is not a number counts as 0. Case 1 has abc and gives rec P FINAL1
            // 11/12/13/0 1AB2345/S99; case 2 has 42 and ends its serials in 42.
            const QString fourth = n % 2 ? "0" : "42";
            EXPECT_EQ(
                inventory_.events,
                QStringList{QString("rec %1 %2 11/12/13/%3 1AB2345/S99").arg(c.inventory, control, fourth)})
                << n;
        }
    }
}

// With Own1Sex 2 the event carries no plate text although Plate is filled, whereas the final-state
// cases with Own1Sex 1 pass both texts on. Serial fields missing from the reply are passed as 0,
// hence 1/0/0/0. The function takes only the letter and works on the reply table's row.
TEST_F(ReplyHandlingTest, InventoryTextsOnlyForTypedSerials) {
    addReply({{"Control", "ABCDEFGH"}, {"PlateId", "1"}, {"Own1Sex", "2"}, {"Plate", "1AB2345"}});
    UpdateInventoryStatus('T');
    EXPECT_EQ(inventory_.events, QStringList{"rec T ABCDEFGH 1/0/0/0 /"});
}

// Undoes the reservation that a send leaves on a deal. V goes back to N for PEND and RENI but to R
// for REGT, W goes back to O, and a status that is not a reservation, such as P, stays.
TEST_F(ReplyHandlingTest, UnacceptedRepliesBackOffReservedDeals) {
    struct Case {
        QString status, type, expected;
    };
    const QList<Case> cases{
        {"V", "PEND", "N"}, {"V", "RENI", "N"}, {"V", "REGT", "R"}, {"W", "REGT", "O"}, {"P", "REGT", "P"}};
    int n = 0;
    for (const Case& c : cases) {
        const QString control = QString("B%1").arg(++n);
        addRegt({{"Control", control}, {"TransactionStatus", c.status}, {"TransType", c.type}});
        // The reply's X is not among the expected values, so it would show up if an unaccepted
        // reply were copied over the deal.
        addReply({{"Control", control}, {"TransStat", "2R"}, {"TransactionStatus", "X"}});
        ApplyFinalState(deals(), list({control}));
        EXPECT_EQ(dealValue(control, "TransactionStatus"), c.expected) << n;
    }
    EXPECT_TRUE(inventory_.events.isEmpty());
}

// The move happens for an accepted reply (Q1, 0P) and for an unaccepted one (Q2, 1R). QEL1 is
// emptied along with it, and the old PlateType is overwritten.
TEST_F(ReplyHandlingTest, PlateTypeCodeMovesIntoPlateType) {
    addRegt({{"Control", "Q1"}, {"TransactionStatus", "N"}, {"QEL1", "PAS"}, {"PlateType", "OLD"}});
    addReply({{"Control", "Q1"}, {"TransStat", "0P"}, {"TransType", "PEND"}});
    addRegt({{"Control", "Q2"}, {"TransactionStatus", "V"}, {"QEL1", "MC"}, {"PlateType", "OLD"}});
    addReply({{"Control", "Q2"}, {"TransStat", "1R"}});
    ApplyFinalState(deals(), list({"Q1", "Q2"}));
    EXPECT_EQ(dealValue("Q1", "PlateType"), "PAS");
    EXPECT_EQ(dealValue("Q1", "QEL1"), "");
    EXPECT_EQ(dealValue("Q2", "PlateType"), "MC");
    EXPECT_EQ(dealValue("Q2", "QEL1"), "");
}

TEST_F(ReplyHandlingTest, FailingCopyIsReportedAndTheLoopGoesOn) {
    addRegt({{"Control", "C1"}, {"TransactionStatus", "N"}});
    addRegt({{"Control", "C2"}, {"TransactionStatus", "N"}});
    addReply({{"Control", "C1"}, {"TransStat", "0R"}, {"TransType", "REGT"}});
    addReply({{"Control", "C2"}, {"TransStat", "0R"}, {"TransType", "REGT"}});
    // Set only after the rows are stored, since they could not be written otherwise. It makes the
    // copy over each deal fail, and it is lifted again before the values are read.
    deals().setReadOnly(true);
    ApplyFinalState(deals(), list({"C1", "C2"}));
    deals().setReadOnly(false);
    const QStringList texts = ui_->texts();
    ASSERT_EQ(texts.size(), 2);
    for (const QString& t : texts)
        EXPECT_TRUE(t.startsWith("Exception in CopyRecord: ")) << t.toStdString();
    // The new state is also written to the reply row and does not depend on the copy. That is why
    // the reply shows T while the deal keeps N.
    EXPECT_EQ(replyValue("C2", "TransactionStatus"), "T"); // the second reply was still handled
    EXPECT_EQ(dealValue("C2", "TransactionStatus"), "N");
}

// Only V1, whose status begins with 0, is copied; 1R and an empty status leave the deal alone. All
// three replies carry X, so an N in the deal proves that its reply was not taken over.
TEST_F(ReplyHandlingTest, VoidDealsTakeOnlyAcceptedReplies) {
    for (const auto& [control, stat] :
         QList<std::pair<QString, QString>>{{"V1", "0X"}, {"V2", "1R"}, {"V3", ""}}) {
        addRegt({{"Control", control}, {"TransactionStatus", "N"}});
        addReply({{"Control", control}, {"TransStat", stat}, {"TransactionStatus", "X"}, {"Msg1", "VOIDED"}});
    }
    // MISSING has neither a deal nor a reply and must not disturb the others.
    ProcessVoidDeals(deals(), list({"V1", "V2", "V3", "MISSING"}));
    EXPECT_EQ(dealValue("V1", "TransactionStatus"), "X");
    EXPECT_EQ(dealValue("V1", "Msg1"), "VOIDED");
    EXPECT_EQ(dealValue("V2", "TransactionStatus"), "N");
    EXPECT_EQ(dealValue("V3", "TransactionStatus"), "N");
}

// Message lines are replaced as a set: a line the reply leaves empty also clears the deal's line,
// so OLD4 from an earlier send does not stay beside new messages. Msg10 shows that two-digit lines
// are included. The survivor code J is written to OwnConnect in the reply row, not in the deal.
TEST_F(ReplyHandlingTest, MessagesAreCopiedAndTheSurvivorLinked) {
    addRegt({{"Control", "M1"}, {"Msg1", "OLD"}, {"Msg4", "OLD4"}});
    addReply({{"Control", "M1"},
              {"Msg1", "LINE 1"},
              {"Msg10", "LINE 10"},
              {"OwnNames", "2"},
              {"OwnSurvivor", "J"}});
    CopyMessages(deals());
    EXPECT_EQ(dealValue("M1", "Msg1"), "LINE 1");
    EXPECT_EQ(dealValue("M1", "Msg4"), "");
    EXPECT_EQ(dealValue("M1", "Msg10"), "LINE 10");
    EXPECT_EQ(replyValue("M1", "OwnConnect"), "J");
}

TEST_F(ReplyHandlingTest, DecisionsAreAskedForAcceptedRepliesInOrder) {
    // The entered address and surname differ from the reply's, so the final values show which side
    // won.
    addRegt(
        {{"Control", "D1"}, {"OwnAddress1", "1 ENTERED ST"}, {"OwnZIP", "21201"}, {"Own1LastName", "SMITH"}});
    addRegt({{"Control", "D2"}});
    addRegt({{"Control", "D3"}});
    addReply({{"Control", "D1"},
              {"TransStat", "0R"},
              {"TransType", "REGT"},
              {"OwnChg1", "1"},
              {"OwnChg2", "1"},
              {"OwnCheck", "2"},
              {"OwnAddress1", "9 DMV RD"},
              {"Own1LastName", "SMYTH"}});
    // OwnCheck is already A here, so the clerk is asked nothing and the deal gets X in QELL1.
    addReply({{"Control", "D2"}, {"TransStat", "0R"}, {"TransType", "REGT"}, {"OwnCheck", "A"}});
    // The changed-name and address fields would raise questions, but the reply is 1R and D3 is not
    // in the accepted list.
    addReply({{"Control", "D3"}, {"TransStat", "1R"}, {"OwnChg1", "1"}, {"OwnCheck", "1"}});
    // The scripted answers are used up in the order of the questions. For the first name, true
    // with 2 keeps SMITH and puts M into OwnChg1; for the second, false with -1 leaves OwnChg2
    // empty. The address answer keeps 1 ENTERED ST and sets OwnCheck to A.
    decisions_.addressUseEntered = {true};
    decisions_.names = {{true, 2}, {false, -1}};
    TransmitList accepted = list({"D1", "D2"});
    ProcessAcceptedDeals(deals(), accepted);
    EXPECT_EQ(decisions_.asked, (QList<QString>{"name D1 0", "name D1 1", "address D1"}));
    EXPECT_EQ(accepted[0].mark, 4);
    EXPECT_EQ(accepted[1].mark, 0);
    EXPECT_EQ(dealValue("D1", "OwnAddress1"), "1 ENTERED ST");
    EXPECT_EQ(dealValue("D1", "OwnCheck"), "A");
    EXPECT_EQ(dealValue("D1", "OwnChg1"), "M");
    EXPECT_EQ(dealValue("D1", "Own1LastName"), "SMITH");
    EXPECT_EQ(dealValue("D1", "OwnChg2"), "");
    EXPECT_EQ(dealValue("D2", "QELL1"), "X");
}

// A dealer's run: pull tickets, no receipt (the current deal is a temporary
// tag), one registration card fetched and opened, the temporary tag printed,
// the tag return receipt; the later temporary-tag step finds the replies
// already walked.
TEST_F(ReplyHandlingTest, DealerPrintingStepsInOrder) {
    // Prompts go into the same list as the prints, so their order relative to each other can be
    // checked. The screen is a local object, so the fixture's one has to be put back before this
    // test returns.
    LoggingUi screen(events_);
    plat::setUi(&screen);
    Settings->SetReportPrinterPrintPullTicket(true);
    Settings->SetReportPrinterPrintReceipt(true);
    standIn_->putRemoteFile("QEL00001", "card1.pdf", "%PDF-1.4 card");
    for (const QString c : {"R1", "R2", "R3"})
        addRegt({{"Control", c}});
    // The cursor stays on R3 for the rest of the test. Its code X is what suppresses the receipt,
    // although the receipt setting is on.
    deals().locate("Control", "R3");
    deals().edit();
    deals()["PlateTagCode"].setAsString("X");
    deals().post();
    addRegt2("R1", "card1.pdf");
    // The three replies lead to different prints: R1 to the pull ticket, R2 with code CP to the
    // tag return receipt, and R3 with code X to the temporary tag. For R3 the numbers in
    // OwnA2Suffix and Plate must agree, here T123.
    addReply({{"Control", "R1"},
              {"TransStat", "0R"},
              {"TransType", "PEND"},
              {"TransactionStatus", "N"},
              {"PlateTagCode", "N"}});
    addReply({{"Control", "R2"},
              {"TransStat", "0R"},
              {"TransType", "REGT"},
              {"TransactionStatus", "R"},
              {"PlateTagCode", "CP"}});
    addReply({{"Control", "R3"},
              {"TransStat", "0R"},
              {"TransType", "REGT"},
              {"TransactionStatus", "P"},
              {"PlateTagCode", "X"},
              {"OwnA2Suffix", "T123"},
              {"Plate", "T123"},
              {"VehType", "P"}});
    TransmitList accepted = list({"R1", "R2", "R3"});
    ProcessAcceptedDeals(deals(), accepted);
    plat::setUi(&ui_.get());
    EXPECT_EQ(
        events_,
        (QStringList{"prompt Hit OK when printer is ready for Pull Tickets", "print 13/1 R1", "print 27/1 R3",
                     "prompt Hit OK when printer is ready for Tag Return Receipt", "print 9/1 R2", "close"}));
    // Only R1 has a row in Regt2, so one card is opened.
    EXPECT_EQ(desktop_.opened, QStringList{AppPaths->DataRoot + "RegCertificates/card1.pdf"});
    EXPECT_EQ(dealValue("R1", "TransactionStatus"), "P"); // the final state ran after printing
}

TEST_F(ReplyHandlingTest, SettingsGateThePrints) {
    // With pull tickets off, neither their prompt nor their print may appear, while the receipt
    // and the VR-3 forms still come.
    Settings->SetReportPrinterPrintPullTicket(false);
    Settings->SetReportPrinterPrintReceipt(true);
    Settings->SetReportPrinterPrintVR3(true);
    addRegt({{"Control", "G1"}, {"PlateTagCode", "LR"}});
    addReply({{"Control", "G1"},
              {"TransStat", "0"},
              {"TransType", "REGT"},
              {"TransactionStatus", "N"},
              {"PlateTagCode", "LR"},
              {"OwnDwellAddr2", "APT 2"}});
    reports_.printOnCompletion = true;
    TransmitList accepted = list({"G1"});
    ProcessAcceptedDeals(deals(), accepted);
    EXPECT_EQ(events_,
              (QStringList{"print 21/1 G1", "print 17/1 G1", "forms Company.db RegtComm.db 1 G1", "close"}));
    // No logging screen is installed here, so the prompts land in the fixture's screen and are
    // compared apart from the prints.
    EXPECT_EQ(ui_->texts(), (QStringList{"Hit OK when printer is ready for Receipt",
                                         "Hit OK when printer is ready for VR-3 Forms"}));
}

TEST_F(ReplyHandlingTest, ErrorsWhilePrintingAreLoggedToldAndTheFinalStateStillRuns) {
    // Only PrintReport is replaced, so the error arises inside a printing step while the rest
    // behaves as in the other tests.
    class Throwing : public RecordingReportServices {
    public:
        using RecordingReportServices::RecordingReportServices;
        int PrintReport(std::uint8_t, Output) override { throw std::runtime_error("printer on fire"); }
    } throwing(&events_);
    // Installs a pointer to a local object. The fixture's service must be set again before this
    // test returns, or the pointer would outlive its target.
    setReportServices(&throwing);
    addRegt({{"Control", "T1"}, {"TransactionStatus", "N"}});
    addReply({{"Control", "T1"}, {"TransStat", "0R"}, {"TransType", "REGT"}, {"PlateTagCode", "CP"}});
    TransmitList accepted = list({"T1"});
    ProcessAcceptedDeals(deals(), accepted);
    setReportServices(&reports_);
    throwing.query.close();
    // An accepted REGT reply ends in T, which shows that the exception did not skip the final
    // state.
    EXPECT_EQ(dealValue("T1", "TransactionStatus"), "T");
    const QString log = QString::fromLatin1(testing_support::readFile(AppPaths->LogsDir + "Error.log"));
    EXPECT_TRUE(log.contains("Printing after transmit, tag return receipt: printer on fire"))
        << log.toStdString();
    // The clerk learns it too, once, with what to do.
    const QStringList told = ui_->texts().filter("Printing after the transmit failed:");
    ASSERT_EQ(told.size(), 1) << ui_->texts().join(" | ").toStdString();
    EXPECT_TRUE(told[0].contains("tag return receipt: printer on fire")) << told[0].toStdString();
    EXPECT_TRUE(told[0].contains("Print button")) << told[0].toStdString();
}

// Registration cards come from the host under a bare file name and are
// opened only when delivered as a viewable file.
TEST_F(ReplyHandlingTest, RegistrationCardFetchIsGuarded) {
    standIn_->putRemoteFile("QEL00001", "good.pdf", "%PDF-1.7 card");
    standIn_->putRemoteFile("QEL00001", "notes.txt", "plain text");
    // Only K2 can be opened. K1 and K5 are refused for their names, K3 arrives but is not a
    // viewable file, and K4 does not exist on the host.
    const QList<std::pair<QString, QString>> cards{{"K1", "../x.pdf"},
                                                   {"K2", "good.pdf"},
                                                   {"K3", "notes.txt"},
                                                   {"K4", "missing.pdf"},
                                                   {"K5", ".hidden"}};
    for (const auto& [control, file] : cards) {
        addRegt({{"Control", control}});
        addRegt2(control, file);
        addReply({{"Control", control}, {"TransStat", "0R"}});
    }
    standIn_->setFault(standin_fault::RemoteFileResult, "");
    // The fetch walks the reply table, and adding rows has moved the cursor, so it is set to K1
    // first.
    replies().first();
    FetchRegistrationCards();
    EXPECT_EQ(desktop_.opened, QStringList{AppPaths->DataRoot + "RegCertificates/good.pdf"});
    const QStringList texts = ui_->texts();
    // Five cards less the opened one leave four texts, in the order of the replies: K1, K3, K4,
    // K5.
    ASSERT_EQ(texts.size(), 4);
    EXPECT_EQ(
        texts[0],
        "Error while getting the certificate file\r\nThe file name \"../x.pdf\" holds a path separator.");
    EXPECT_TRUE(texts[1].contains("notes.txt") && texts[1].contains("RegCertificates"))
        << texts[1].toStdString();
    EXPECT_TRUE(texts[2].startsWith("Error while getting the certificate file\r\n"))
        << texts[2].toStdString();
    EXPECT_TRUE(texts[3].contains("begins with a dot")) << texts[3].toStdString();
    // The refused name must not have left a file outside the card folder.
    EXPECT_FALSE(QFile::exists(root_.path() + "/x.pdf"));
    EXPECT_TRUE(replies().eof()); // a later call in the same printing step finds the end
}

TEST_F(ReplyHandlingTest, HostNotFoundOpensNothing) {
    standIn_->putRemoteFile("QEL00001", "card.pdf", "%PDF-1.7 card");
    standIn_->setFault(standin_fault::RemoteFileResult, "404");
    addRegt({{"Control", "N1"}});
    addRegt2("N1", "card.pdf");
    addReply({{"Control", "N1"}, {"TransStat", "0R"}});
    replies().first();
    FetchRegistrationCards();
    EXPECT_TRUE(desktop_.opened.isEmpty());
    EXPECT_FALSE(QFile::exists(AppPaths->DataRoot + "RegCertificates/card.pdf"));
}

// Temporary tags after a transmit: a deal without a vehicle type gets its
// tag like any other; a reply that confirms another tag number, or none,
// prints nothing and says so, naming the deal.
TEST_F(ReplyHandlingTest, TemporaryTagsOfDealsWithoutVehicleTypeOrConfirmedTag) {
    for (const QString c : {"V1", "V2", "V3"})
        addRegt({{"Control", c}, {"PlateTagCode", "X"}});
    addReply({{"Control", "V1"},
              {"TransStat", "0"},
              {"TransType", "REGT"},
              {"TransactionStatus", "P"},
              {"PlateTagCode", "X"},
              {"OwnA2Suffix", "T2604417"},
              {"Plate", "T2604417"}});
    // Both numbers are empty and therefore equal, yet this does not count as a confirmed tag.
    addReply({{"Control", "V2"},
              {"TransStat", "0"},
              {"TransType", "REGT"},
              {"TransactionStatus", "P"},
              {"PlateTagCode", "XI"},
              {"OwnA2Suffix", ""},
              {"Plate", ""}});
    addReply({{"Control", "V3"},
              {"TransStat", "0"},
              {"TransType", "REGT"},
              {"TransactionStatus", "P"},
              {"PlateTagCode", "X"},
              {"OwnA2Suffix", "T9990001"},
              {"Plate", "T2604418"}});
    TransmitList accepted = list({"V1", "V2", "V3"});
    ProcessAcceptedDeals(deals(), accepted);
    EXPECT_EQ(events_, (QStringList{"print 27/1 V1", "close"}));
    // The text names the deal, the number in OwnA2Suffix and the number in Plate. For V3 these are
    // T9990001 and T2604418.
    EXPECT_EQ(ui_->texts(),
              (QStringList{QString::fromLatin1(TempTagNotPrintedText).arg("V2", "", ""),
                           QString::fromLatin1(TempTagNotPrintedText).arg("V3", "T9990001", "T2604418")}));
}

// The salvage certificates of a run's accepted parts-only deals print until
// one printed: a certificate printed before is left out and named, the
// others print, and only those the print put on paper or into a file count
// as printed; one that did not is named with where to print it, and prints
// at the deal's next accepted send. A preliminary answer prints none.
TEST_F(ReplyHandlingTest, SalvageCertificatesPrintAtEachAcceptedSendUntilOnePrinted) {
    // A certificate counts as printed when QEL2 holds the deal's TradeTitle. U1 has 7 in both and
    // is left out; U2 and U3 have no QEL2 yet.
    addRegt({{"Control", "U1"}, {"TradeTitle", "7"}, {"TitleNum", "4100001"}, {"QEL2", "7"}});
    addRegt({{"Control", "U2"}, {"TradeTitle", "8"}, {"TitleNum", "4100002"}});
    addRegt({{"Control", "U3"}, {"TradeTitle", "9"}, {"TitleNum", "4100003"}});
    // Inside this test the name stands for the lambda and hides the fixture's reply table. It
    // empties that table first, so each round sees one fresh set of replies.
    const auto replies = [this] {
        module_->EmptyRegtComm();
        addReply({{"Control", "U1"}, {"TransStat", "0R"}, {"TransType", "REGT"}, {"PlateTagCode", "UN"},
                  {"TitleNum", "4100001"}});
        addReply({{"Control", "U2"}, {"TransStat", "0R"}, {"TransType", "REGT"}, {"PlateTagCode", "UN"},
                  {"TitleNum", "4100002"}});
        addReply({{"Control", "U3"}, {"TransStat", "0"}, {"TransType", "PRLM"}, {"PlateTagCode", "UN"},
                  {"TitleNum", "4100003"}});
    };
    const QString printedBefore = QString::fromLatin1(SalvageCertificates::PrintedBeforeText).arg("4100001", "U1") +
                                  "\n" + SalvageCertificates::WhereToPrintText;
    // The failing round has to come first. Once U2 has printed, its QEL2 is set and a further
    // round would leave it out.
    for (const bool fails : {true, false}) {
        replies();
        events_.clear();
        ui_->clear();
        reports_.printFails = fails;
        TransmitList accepted = list({"U1", "U2"});
        ProcessAcceptedDeals(deals(), accepted);
        // The attempt is recorded in both rounds, even when the print fails. What tells them apart
        // is the extra text and U2's QEL2, which becomes 8 only after a successful print.
        EXPECT_EQ(events_.filter("print 32"), QStringList{"print 32/1 U2"}) << fails;
        QStringList told{printedBefore};
        if (fails)
            told << QString::fromLatin1(SalvageCertificates::NotPrintedText).arg("4100002", "U2") + "\n" +
                        SalvageCertificates::NextSendText + "\n" + SalvageCertificates::WhereToPrintText;
        EXPECT_EQ(ui_->texts().filter("Salvage certificate"), told) << fails;
        EXPECT_EQ(dealValue("U1", "QEL2"), "7") << fails;
        EXPECT_EQ(dealValue("U2", "QEL2"), fails ? "" : "8");
        EXPECT_EQ(dealValue("U3", "QEL2"), "");
    }
}

// Runs with company 2 as the active one, which the test confirms to be a salvage company before
// relying on it.
class SalvageReplyTest : public ReplyHandlingTest {
protected:
    int activeCompanyId() const override { return 2; }
};

TEST_F(SalvageReplyTest, SalvageCompanyGetsTemporaryTagsThroughTheTagQueries) {
    Settings->SetReportPrinterPrintPullTicket(true);
    Settings->SetReportPrinterPrintVR18(true);
    Settings->SetReportPrinterPrintReceipt(false);
    ASSERT_EQ(ActiveCompany->CompType, ctSalvage);
    for (const QString c : {"S1", "S2", "S3"})
        addRegt({{"Control", c}});
    addReply({{"Control", "S1"},
              {"TransStat", "0R"},
              {"TransType", "REGT"},
              {"TransactionStatus", "P"},
              {"PlateTagCode", "X"},
              {"OwnA2Suffix", "T1"},
              {"Plate", "T1"},
              {"VehType", "P"}});
    addReply({{"Control", "S2"},
              {"TransStat", "0R"},
              {"TransType", "REGT"},
              {"TransactionStatus", "P"},
              {"PlateTagCode", "XI"},
              {"OwnA2Suffix", "T2"},
              {"Plate", "T2"},
              {"VehType", "D"},
              {"OwnExempt", "M"}});
    addReply({{"Control", "S3"},
              {"TransStat", "0R"},
              {"TransType", "REGT"},
              {"TransactionStatus", "R"},
              {"PlateTagCode", "LR"}});
    TransmitList accepted = list({"S1", "S2", "S3"});
    ProcessAcceptedDeals(deals(), accepted);
    // S3 prints first although it is last in the list: each printing step goes over the replies
    // before the next step starts, rather than finishing deal by deal. Code X leads to 27 for S1
    // and code XI to 30 for S2.
    EXPECT_EQ(events_, (QStringList{"print 26/1 S3", "print 27/1 S1", "print 30/1 S2", "close"}));
}

} // namespace
