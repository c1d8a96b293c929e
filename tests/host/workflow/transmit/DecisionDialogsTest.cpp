// The transmit decision dialogs on the offscreen screen with the real event
// loop: the commit dialog's button ticks and fee mapping, the address and name
// decisions written into the reply row, and the admin-flags dialog's choices
// and control numbers.
#include "host/workflow/transmit/TAddressDecisionForm.h"
#include "host/workflow/transmit/TCommitAbandon.h"
#include "host/workflow/transmit/TNameDecisionForm.h"
#include "host/workflow/transmit/TdlgAdminFees.h"
#include "host/workflow/transmit/TransmitDecisionRules.h"
#include "tests/common/ClerkTyping.h"
#include "tests/support/DealFixture.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>

using testing_support::waitFor;

namespace {

// Tests that open a dialog through the transmit code block inside its modal loop, so their clicks
// are queued with whenModal beforehand. The other tests build the form themselves, show it without
// blocking and read its widgets directly.
class DecisionDialogsTest : public DealFixture {
protected:
    // Runs `interact` on the modal dialog once it is shown.
    static void whenModal(std::function<void(QWidget*)> interact) {
        // The zero timer fires once an event loop runs, which is normally the loop of the dialog
        // opened next. Call whenModal before the blocking call, not after it. The callback is
        // copied into the timer, but locals it captures by reference must live until the blocking
        // call returns.
        QTimer::singleShot(0, [interact] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w) {
                // The loop may turn before the dialog has become the active modal widget, hence
                // one more try 10 ms later.
                QTimer::singleShot(10, [interact] { interact(QApplication::activeModalWidget()); });
                return;
            }
            interact(w);
        });
    }
};

TEST_F(DecisionDialogsTest, CommitButtonsWaitThirtyTicksAtEveryShowing) {
    addRegt({{"Control", "A1"}});
    addReply({{"Control", "A1"}, {"Plate", "1AB2345"}});
    TCommitAbandon dialog;
    dialog.setControl("A1");
    // One millisecond a tick, so the thirty ticks pass quickly; the number of ticks is what is
    // tested, not the time.
    dialog.tmrButtons->setInterval(1);
    // The second showing proves that the count starts again: after hide and show the buttons are
    // disabled and ticks() is back at 0, though the first showing ended at 30.
    for (int showing = 0; showing < 2; ++showing) {
        dialog.show();
        EXPECT_FALSE(dialog.btnOk->isEnabled());
        EXPECT_FALSE(dialog.btnCancel->isEnabled());
        EXPECT_EQ(dialog.ticks(), 0);
        ASSERT_TRUE(waitFor([&] { return dialog.btnOk->isEnabled(); }));
        EXPECT_TRUE(dialog.btnCancel->isEnabled());
        EXPECT_EQ(dialog.ticks(), 30);
        EXPECT_EQ(dialog.progress->value(), 30);
        EXPECT_FALSE(dialog.tmrButtons->isActive());
        dialog.hide();
    }
}

// Without setControl there is nothing to commit, so the dialog skips the wait: OK is enabled at
// once, the timer stands still and the total reads "0.00".
TEST_F(DecisionDialogsTest, CommitWithoutControlShowsOnlyTheInformation) {
    TCommitAbandon dialog;
    dialog.show();
    EXPECT_TRUE(dialog.btnOk->isEnabled());
    EXPECT_FALSE(dialog.tmrButtons->isActive());
    EXPECT_EQ(dialog.fees["edTotalFee"]->text(), "0.00");
}

// Amounts in the reply are whole cents: "13550" shows as "135.50" and "5" as "0.05", while text
// that is no number, such as "x", shows as "0.00". For kind X the RegFee moves to edTempTagFee and
// edReg stays at zero. A title service sees 6 dollars more in the total, 100.00 becoming 106.00,
// with the 6 in edMVADisc.
TEST_F(DecisionDialogsTest, CommitFeeMapping) {
    struct Case {
        // More than a label: the sticker check below compares this text with "temporary tag", so
        // renaming that row changes what is expected of it.
        const char* name;
        QList<std::pair<QString, QString>> reply;
        int companyType;
        QList<std::pair<QString, QString>> shown;
    };
    const QList<Case> cases{
        {"no fees",
         {},
         ctDealer,
         {{"edTitleFee", "0.00"}, {"edReg", "0.00"}, {"edTempTagFee", "0.00"}, {"edTotalFee", "0.00"}}},
        {"temporary tag",
         {{"PlateTagCode", "X"}, {"RegFee", "500"}},
         ctDealer,
         {{"edTempTagFee", "5.00"}, {"edReg", "0.00"}}},
        {"registration",
         {{"PlateTagCode", "N"},
          {"RegFee", "13550"},
          {"Fee3", "10000"},
          {"EFTAmount", "27607"},
          {"Fee2", "5"},
          {"LienFee", "2000"},
          {"TransferFee", "1000"},
          {"Fee4", "1"},
          {"Fee5", "x"},
          {"LocalTax", "99400"},
          {"Fee6", "42"}},
         ctDealer,
         {{"edReg", "135.50"},
          {"edTitleFee", "100.00"},
          {"edTotalFee", "276.07"},
          {"edAdmin", "0.05"},
          {"edLien", "20.00"},
          {"edTransfer", "10.00"},
          {"edSurcharge", "0.01"},
          {"edMisc", "0.00"},
          {"edExciseTax", "994.00"},
          {"edUnknown", "0.42"}}},
        {"title service discount",
         {{"EFTAmount", "10000"}},
         ctTitleService,
         {{"edTotalFee", "106.00"}, {"edMVADisc", "6"}}},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString control = QString("F%1").arg(++n);
        addRegt({{"Control", control}, {"LocalTax", "99400"}});
        auto reply = c.reply;
        reply.append(std::pair<QString, QString>{"Control", control});
        reply.append(std::pair<QString, QString>{"Lien1FirstName", "ST123"});
        addReply(reply);
        // Set before the dialog is built, since the company type decides both the total and
        // whether edMVADisc is visible.
        ActiveCompany->CompType = TCompanyType(c.companyType);
        TCommitAbandon dialog;
        dialog.setControl(control);
        dialog.show();
        // A temporary tag issues no sticker: the one its reply carries is the
        // sticker of the plate it transfers.
        EXPECT_EQ(dialog.edSticker->text(), QString(c.name) == "temporary tag" ? "" : "ST123") << c.name;
        for (const auto& [edit, text] : c.shown)
            EXPECT_EQ(dialog.fees[edit]->text(), text) << c.name << " " << edit.toStdString();
        EXPECT_EQ(dialog.fees["edMVADisc"]->isVisible(), c.companyType == ctTitleService) << c.name;
    }
    // The last case leaves the shared company as a title service, so the dealer type is put back.
    ActiveCompany->CompType = ctDealer;
}

TEST_F(DecisionDialogsTest, FeeEstimateClosesByEscapeAsAbandon) {
    addRegt({{"Control", "E1"}});
    addReply({{"Control", "E1"}, {"EFTAmount", "100"}});
    setTransmitDecisions(nullptr); // the dialogs
    bool buttonsHidden = false;
    QString caption;
    // The values are copied into locals while the dialog is open and checked after
    // CommitPreliminary has returned, when the dialog may no longer exist.
    whenModal([&](QWidget* w) {
        auto* dialog = static_cast<TCommitAbandon*>(w);
        caption = dialog->windowTitle();
        buttonsHidden = dialog->btnOk->isHidden() && dialog->btnCancel->isHidden();
        QTest::keyClick(w, Qt::Key_Escape);
    });
    // The second argument true asks for the fee view, false for the commit dialog. A false result
    // means abandon, the one outcome the fee view can give here because its OK button is hidden.
    EXPECT_FALSE(transmitDecisions().CommitPreliminary("E1", true));
    EXPECT_EQ(caption, "Fee Estimation");
    EXPECT_TRUE(buttonsHidden);
}

// The fee view shows money as dollars and closes by its own Close button,
// which abandons as Escape does; the commit dialog keeps its plain amounts
// and has no Close button.
TEST_F(DecisionDialogsTest, FeeEstimateShowsDollarsAndClosesByItsButton) {
    addRegt({{"Control", "E2"}});
    addReply({{"Control", "E2"}, {"EFTAmount", "25500"}, {"Fee3", "10000"}});
    setTransmitDecisions(nullptr); // the dialogs
    QString total, title, zero;
    bool closeShown = false;
    whenModal([&](QWidget* w) {
        auto* dialog = static_cast<TCommitAbandon*>(w);
        total = dialog->fees["edTotalFee"]->text();
        title = dialog->fees["edTitleFee"]->text();
        zero = dialog->fees["edLien"]->text();
        closeShown = dialog->btnClose->isVisible() && dialog->btnClose->isEnabled();
        QTest::mouseClick(dialog->btnClose, Qt::LeftButton);
    });
    EXPECT_FALSE(transmitDecisions().CommitPreliminary("E2", true));
    EXPECT_TRUE(closeShown);
    EXPECT_EQ(total, "$255.00");
    EXPECT_EQ(title, "$100.00");
    EXPECT_EQ(zero, "$0.00");
    // The minus sign goes in front of the dollar sign, not between it and the digits.
    EXPECT_EQ(TCommitAbandon::dollars("-5.00"), "-$5.00");

    TCommitAbandon commit;
    commit.setControl("E2");
    // Needed for the next check: a button in a dialog that is not shown reports itself invisible
    // anyway, so the test would pass without proving anything.
    commit.show();
    EXPECT_FALSE(commit.btnClose->isVisible());
    EXPECT_EQ(commit.fees["edTotalFee"]->text(), "255.00");
}

TEST_F(DecisionDialogsTest, CommitOkAfterTheTicksCommits) {
    addRegt({{"Control", "O1"}});
    addReply({{"Control", "O1"}});
    setTransmitDecisions(nullptr);
    whenModal([](QWidget* w) {
        auto* dialog = static_cast<TCommitAbandon*>(w);
        dialog->tmrButtons->setInterval(1);
        // OK is disabled until the thirtieth tick, so the click cannot be made at once. Polling
        // leaves the dialog's loop free to deliver the ticks, and as a child of the dialog the
        // poll timer ends with it.
        QTimer* poll = new QTimer(dialog);
        QObject::connect(poll, &QTimer::timeout, dialog, [dialog] {
            if (dialog->btnOk->isEnabled()) dialog->btnOk->click();
        });
        poll->start(5);
    });
    EXPECT_TRUE(transmitDecisions().CommitPreliminary("O1", false));
}

// The reply row carries the decision. Choosing the entered address copies it over the DMV one and
// sets OwnCheck to "A"; keeping the DMV address empties OwnCheck. The copy includes blank parts,
// so the reply's "UNIT 4" is replaced by an empty OwnAddress2 and does not end up under the
// entered street.
TEST_F(DecisionDialogsTest, AddressDecisionWritesTheChoiceIntoTheReply) {
    addRegt({{"Control", "AD1"},
             {"OwnAddress1", "1 ENTERED ST"},
             {"OwnCity", "BALTIMORE"},
             {"OwnCounty", "BALTIMORE CITY"},
             {"OwnState", "MD"},
             {"OwnZIP", "21201"}});
    addReply({{"Control", "AD1"},
              {"OwnAddress1", "9 DMV RD"},
              {"OwnAddress2", "UNIT 4"},
              {"OwnCity", "TOWSON"},
              {"OwnCounty", "BALTIMORE"},
              {"OwnState", "MD"},
              {"OwnZIP", "21204"},
              {"OwnCheck", "2"},
              {"Own1Type", "I"},
              {"Own1LastName", "SMYTH"},
              {"Own1FirstName", "JOHN"},
              {"Own1MiddleName", "Q"}});
    {
        TAddressDecisionForm form("AD1");
        EXPECT_EQ(form.lblControl->text(), "Control Number: AD1");
        EXPECT_EQ(form.lblOwner->text(), "SMYTH, JOHN Q");
        EXPECT_EQ(form.DMVAddrMemo->toPlainText(), "9 DMV RD\nUNIT 4\nTOWSON, BALTIMORE, MD 21204");
        // The missing second address line stays as a blank line, so both memos keep the same
        // layout.
        EXPECT_EQ(form.EnteredAddrMemo->toPlainText(), "1 ENTERED ST\n\nBALTIMORE, BALTIMORE CITY, MD 21201");
        EXPECT_TRUE(form.UseDMVRadioBtn->isChecked());
        form.show();
        form.UseEnteredRadioBtn->click();
        EXPECT_FALSE(form.UseDMVRadioBtn->isChecked());
        form.btnExit->click();
        EXPECT_EQ(form.result(), QDialog::Accepted);
    }
    EXPECT_EQ(replyValue("AD1", "OwnCheck"), "A");
    EXPECT_EQ(replyValue("AD1", "OwnAddress1"), "1 ENTERED ST");
    EXPECT_EQ(replyValue("AD1", "OwnAddress2"), "");
    EXPECT_EQ(replyValue("AD1", "OwnZIP"), "21201");
    EXPECT_EQ(dealValue("AD1", "OwnAddress1"), "1 ENTERED ST"); // the deal itself is not written

    // The first form has already answered the question, so OwnCheck goes back to "2" to open it
    // again for the next one.
    replies().edit();
    replies()["OwnCheck"].setAsString("2");
    replies().post();
    TAddressDecisionForm keep("AD1");
    keep.show();
    keep.close(); // any close keeps the DMV address
    EXPECT_EQ(replyValue("AD1", "OwnCheck"), "");

    // First and middle names typed as 22 characters, stored as the entry
    // form stores them: the owner is named whole.
    replies().edit();
    replies()["Own1LastName"].setAsString("WORTHINGTON-FITZGERALD");
    // This part fills 20 characters, and the rest of the typed name, "ON", sits in the middle
    // name. The label joins the two without a space, giving "CHRISTOPHER WELLINGTON", whereas
    // "JOHN" and "Q" above are joined with one.
    replies()["Own1FirstName"].setAsString("CHRISTOPHER WELLINGT");
    replies()["Own1MiddleName"].setAsString("ON");
    replies().post();
    TAddressDecisionForm longName("AD1");
    EXPECT_EQ(longName.lblOwner->text(), "WORTHINGTON-FITZGERALD, CHRISTOPHER WELLINGTON");
}

TEST_F(DecisionDialogsTest, NameDecisionNeedsAReasonForTheEnteredName) {
    addRegt(
        {{"Control", "N1"}, {"Own2LastName", "JONES"}, {"Own2FirstName", "MARY"}, {"Own2MiddleName", "A"}});
    addReply({{"Control", "N1"}, {"Own2LastName", "SMITH"}, {"Own2FirstName", "MARIE"}, {"OwnChg2", "1"}});
    // The index counts owners from zero: 1 works on the Own2 fields and OwnChg2, 0 on the Own1
    // fields and OwnChg1.
    TNameDecisionForm form("N1", 1);
    form.show();
    EXPECT_EQ(form.lblOwner->text(), "Co-Owner");
    EXPECT_EQ(form.DMVNameMemo->toPlainText(), "SMITH\nMARIE\n");
    EXPECT_EQ(form.EnteredNameMemo->toPlainText(), "JONES\nMARY\nA");
    EXPECT_TRUE(form.btnExit->isEnabled());
    EXPECT_FALSE(form.ReasonCodeGroup->isEnabled());
    // Taking the entered name opens the reasons and locks the exit until one is chosen, so the
    // form cannot be left by this button without a reason. The DMV name needs none.
    form.UseEnteredRadioBtn->click();
    EXPECT_TRUE(form.ReasonCodeGroup->isEnabled());
    EXPECT_FALSE(form.btnExit->isEnabled());
    form.reasons->button(2)->click(); // "Married"
    EXPECT_EQ(form.reasons->button(2)->text(), "Married");
    EXPECT_TRUE(form.btnExit->isEnabled());
    form.btnExit->click();
    EXPECT_EQ(replyValue("N1", "OwnChg2"), "M");
    EXPECT_EQ(replyValue("N1", "Own2LastName"), "JONES");
    EXPECT_EQ(replyValue("N1", "Own2FirstName"), "MARY");
    EXPECT_EQ(replyValue("N1", "Own2MiddleName"), "A");
}

// Reason numbers become one-letter codes: 0 gives "A", 1 "D" and 3 "N"; 2 gives "M" in the test
// above. Without a reason, -1, the entered name is marked "#". Keeping the DMV name empties the
// code.
TEST_F(DecisionDialogsTest, NameDecisionCodesAndTheDmvChoice) {
    struct Case {
        bool entered;
        int reason;
        QString code;
    };
    int n = 0;
    for (const Case& c :
         QList<Case>{{false, -1, ""}, {true, 0, "A"}, {true, 1, "D"}, {true, 3, "N"}, {true, -1, "#"}}) {
        const QString control = QString("NC%1").arg(++n);
        addRegt({{"Control", control}, {"Own1LastName", "ENTERED"}});
        addReply({{"Control", control}, {"Own1LastName", "DMV"}, {"OwnChg1", "1"}});
        // No control number is passed: the rule works on the current row of both tables, which are
        // the two rows just added.
        TransmitDecisionRules::ApplyNameDecision(0, c.entered, c.reason, deals(), replies());
        EXPECT_EQ(replyValue(control, "OwnChg1"), c.code) << n;
        EXPECT_EQ(replyValue(control, "Own1LastName"), c.entered ? "ENTERED" : "DMV") << n;
    }
}

TEST_F(DecisionDialogsTest, AdminFeesChoicesAndControlNumbers) {
    ActiveCompany->UseAutoControl = true;
    addRegt({{"Control", "USED1"}});
    struct Case {
        const char* name;
        std::function<void(TdlgAdminFees*)> act;
        // 0 stands for no clearing, by choice or by cancelling, 1 for clearing only and 2 for
        // clearing and processing the transaction.
        int result;
        QString control;
    };
    const QList<Case> cases{
        {"do not clear",
         [](TdlgAdminFees* d) {
             d->rdbNone->click();
             d->btnOk->click();
         },
         0, ""},
        {"clear only with the default number",
         [](TdlgAdminFees* d) {
             d->rdbAdminFeeOnly->click();
             d->btnOk->click();
         },
         1, "A0000010"},
        {"clear and process with a typed number",
         [](TdlgAdminFees* d) {
             d->rdbAdminFeeTrans->click();
             d->edtControlNumber->clear();
             EXPECT_FALSE(d->btnOk->isEnabled());
             QTest::mouseClick(d->edtControlNumber, Qt::LeftButton);
             // Typed in small letters and expected as "NEW7", so the capitals come from the
             // dialog's field.
             testing_support::typeAsClerk(d->edtControlNumber, "new7");
             d->btnOk->click();
         },
         2, "NEW7"},
        {"cancelled",
         [](TdlgAdminFees* d) {
             d->rdbAdminFeeOnly->click();
             // Cancelling outweighs the choice already ticked: the result is 0, not 1.
             d->reject();
         },
         0, ""},
    };
    // Each opening takes a number, even one that is cancelled or ends with a typed number. The
    // first dialog offers A0000009, so the second case finds A0000010 as its default.
    QString counter = "A0000009";
    for (const Case& c : cases) {
        whenModal([&](QWidget* w) {
            auto* d = static_cast<TdlgAdminFees*>(w);
            EXPECT_EQ(d->defaultControl, counter) << c.name;
            // Until one of the options is ticked, neither OK nor the number field can be used.
            EXPECT_FALSE(d->btnOk->isEnabled());
            EXPECT_FALSE(d->edtControlNumber->isEnabled());
            c.act(d);
        });
        TAdminFeesDialog dialog;
        EXPECT_EQ(dialog.Execute("1500", "3"), c.result) << c.name;
        if (c.result != 0) {
            EXPECT_EQ(dialog.ControlNumber, c.control) << c.name;
        }
        // every opening used up one number
        counter = TCompany::NextControlNumber(counter);
        EXPECT_EQ(ActiveCompany->CompM1, counter) << c.name;
    }
}

TEST_F(DecisionDialogsTest, AdminFeesRefusesANumberInUseAndStaysOpen) {
    addRegt({{"Control", "USED1"}});
    ActiveCompany->UseAutoControl = false;
    bool stayedOpen = false;
    whenModal([&](QWidget* w) {
        auto* d = static_cast<TdlgAdminFees*>(w);
        EXPECT_TRUE(d->defaultControl.isEmpty());
        EXPECT_TRUE(d->memo->toPlainText().startsWith("There are 3 Administrative Flags related to the "
                                                      "VIN/Tag that has been supplied, which need to be "
                                                      "cleared with a payment of $1,234.50 before"));
        EXPECT_TRUE(d->memo->toPlainText().endsWith("Please selection one of the following options:"));
        d->rdbAdminFeeOnly->click();
        QTest::mouseClick(d->edtControlNumber, Qt::LeftButton);
        testing_support::typeAsClerk(d->edtControlNumber, "used1");
        // "used1" is compared in capitals with the deal USED1 and refused with a message. The
        // dialog stays open, so the second OK, with FREE1, ends the same Execute call with result
        // 1.
        d->btnOk->click();
        stayedOpen = d->isVisible();
        d->edtControlNumber->setText("FREE1");
        d->btnOk->click();
    });
    TAdminFeesDialog dialog;
    // The fee comes as cents in text, "123450" for $1,234.50, and the second argument is the
    // number of flags named in the memo.
    EXPECT_EQ(dialog.Execute("123450", "3"), 1);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(dialog.ControlNumber, "FREE1");
    EXPECT_EQ(ui_->texts(), QStringList{"Control number USED1 is already in use"});
}

TEST_F(DecisionDialogsTest, AdminFeeTextWithoutNumericFee) {
    // A fee that is no number is worded as $0.00, and the text is still built.
    EXPECT_TRUE(TransmitDecisionRules::AdminFeesText("2", "abc").contains("payment of $0.00 before"));
}

} // namespace
