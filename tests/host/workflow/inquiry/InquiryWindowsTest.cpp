// The inquiry entry and list windows with the real event loop, over a
// company's tables and the stand-in host answering from the state records of
// tests/data/host/inquiry_state.json.

#include "core/forms/controls/TMapComboBox.h"
#include "core/forms/controls/TQELListView.h"
#include "core/shown/ShownDeal.h"
#include "host/NmvtisServices.h"
#include "host/VinServices.h"
#include "host/workflow/inquiry/InquiryRules.h"
#include "host/workflow/inquiry/TInqEntryForm.h"
#include "host/workflow/inquiry/TInqListForm.h"
#include "host/workflow/dialogs/TInqNewForm.h"
#include "tests/common/ClerkTyping.h"
#include "tests/common/HostSeamFakes.h"
#include "tests/support/InquiryFixture.h"

#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <memory>

namespace {

const char* const kWindowsKnownTitle = "MD16002471"; // MARY K JONES, FORD/4D/TAURUS

// Records the references the answer print-out would print.
class InquiryReports : public RecordingReportServices {
public:
    // Walks the report's query from first to last row and logs kind, output and references, such
    // as "print 10/0 Q1". An inactive or empty query leaves no references and returns 2, otherwise
    // 0.
    int PrintReport(std::uint8_t kind, Output output) override {
        QStringList refs;
        if (query.active())
            for (query.first(); !query.eof(); query.next())
                refs << query["Reference"].asString();
        *events << QString("print %1/%2 %3").arg(kind).arg(output).arg(refs.join(','));
        return refs.isEmpty() ? 2 : 0;
    }
};

// One NMVTIS request that answers as scripted.
class FakeNmvtis : public NmvtisReport {
public:
    struct Script {
        QStringList calls;
        QString status, url, error, pdf;
        bool pdfReady = false;
    };
    explicit FakeNmvtis(Script& s) : s_(s) {}
    void Execute() override { s_.calls << "Execute"; }
    void ExecuteQuiet() override { s_.calls << "ExecuteQuiet"; }
    QString StatusCode() const override { return s_.status; }
    bool PdfReady() const override { return s_.pdfReady; }
    QString PdfFile() const override { return s_.pdf; }
    QString ReportURL() const override { return s_.url; }
    QString ErrorText() const override { return s_.error; }

private:
    // A reference to the fixture's script, so the recorded calls can still be read after the
    // window has destroyed the report. The script must outlive each report made from it.
    Script& s_;
};

// Puts recording services in place of printing, desktop, VIN decoder and NMVTIS, then opens the
// entry and list windows over the base fixture's tables. The windows are driven through their own
// controls and handlers, and the tests read the result from the tables, the message texts and the
// recorded calls.
class InquiryWindows : public InquiryFixture {
protected:
    void SetUp() override {
        InquiryFixture::SetUp();
        setReportServices(&reports_);
        setDesktopServices(&desktop_);
        // Answers each VIN with a right check digit, so no test here depends on a real decoder.
        vinServices().decode = [](const QString&) {
            VinDecodeResult r;
            r.checkDigitValid = true;
            return r;
        };
        nmvtisServices().create = [this](const NmvtisRequestValues& v) -> std::unique_ptr<NmvtisReport> {
            // The values are copied when the request is made, since the window owns the report and
            // may drop it before the test looks. Each report made here shares the one script.
            nmvtisValues_ << v;
            return std::make_unique<FakeNmvtis>(script_);
        };
    }
    void TearDown() override {
        // The windows go first, while the services they may call are still installed, and the base
        // fixture's teardown comes last.
        list_.reset();
        entry_.reset();
        vinServices() = VinServices();
        nmvtisServices() = NmvtisServices();
        setDesktopServices(nullptr);
        setReportServices(nullptr);
        InquiryFixture::TearDown();
    }
    db::Table& inq() { return module_->InqTbl; }
    void add(const QString& ref, const QString& requestor, Values values) {
        addInquiry(inq(), ref, requestor, values);
    }
    // The entry window taking `items` as if handed over by the list window.
    TInqEntryForm& openEntry(const QMap<QString, QChar>& items) {
        // Plays the list window's part of the handover: the references with their marks go into
        // the module, the flag says they are waiting, and Activated takes them. A null mark is an
        // inquiry not yet ready, 'M' a ready one.
        module_->InqEditList = items;
        module_->InqEditListReady = true;
        entry_ = std::make_unique<TInqEntryForm>();
        entry_->Activated();
        return *entry_;
    }
    TInqListForm& openList() {
        list_ = std::make_unique<TInqListForm>();
        list_->RefreshList();
        return *list_;
    }
    // The references in the order the list holds them, so a test can check sorting as well as
    // content.
    QStringList listRefs() const {
        QStringList out;
        for (const InqListRow& r : list_->Rows())
            out << r.reference;
        return out;
    }
    // Works by key presses rather than by setting the text, so the box's key filter and change
    // handling run as they do for a clerk. An empty text just clears the box.
    static void clearAndType(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        if (!text.isEmpty())
            testing_support::typeAsClerk(edit, text);
    }

    InquiryReports reports_;
    RecordingDesktopServices desktop_;
    FakeNmvtis::Script script_;
    QList<NmvtisRequestValues> nmvtisValues_;
    std::unique_ptr<TInqEntryForm> entry_;
    std::unique_ptr<TInqListForm> list_;
};

TEST_F(InquiryWindows, TypingATagEmptiesTheOtherKeysAndClearingItEnablesThemAgain) {
    add("Q1", "Q1", {{"VINReq", "1HGCV1F34LA012345"}});
    TInqEntryForm& form = openEntry({{"Q1", QChar()}});
    form.show();
    EXPECT_EQ(form.edVIN->text(), "1HGCV1F34LA012345");
    EXPECT_TRUE(form.chkRunNMVTISEnq->isEnabled());
    EXPECT_FALSE(form.edPlate->isEnabled());
    // Emptying the VIN is enough to open the tag box and close the NMVTIS box; no save or reload
    // comes between.
    clearAndType(form.edVIN, "");
    EXPECT_TRUE(form.edPlate->isEnabled());
    EXPECT_FALSE(form.chkRunNMVTISEnq->isEnabled());
    clearAndType(form.edPlate, "abc1;23");
    EXPECT_EQ(form.edPlate->text(), "ABC123"); // upper case, punctuation dropped
    for (QLineEdit* other : {form.edVIN, form.edTitle, form.edSoundex}) {
        EXPECT_FALSE(other->isEnabled());
        EXPECT_TRUE(other->text().isEmpty());
    }
    EXPECT_TRUE(form.mcbPlateType->isEnabled());
    clearAndType(form.edPlate, "");
    for (QLineEdit* key : {form.edPlate, form.edVIN, form.edTitle, form.edSoundex})
        EXPECT_TRUE(key->isEnabled());
    // With no tag left, the plate type closes again and loses its choice; index -1 is a combo box
    // with nothing selected.
    EXPECT_FALSE(form.mcbPlateType->isEnabled());
    EXPECT_EQ(form.mcbPlateType->currentIndex(), -1);
}

TEST_F(InquiryWindows, ATransferWithoutRequestorLeavesTheInquiryUnmarked) {
    // The requestor is the control number of the deal to transfer to. Empty, it leaves an inquiry
    // with transfer option "O" short of ready although its title is filled in.
    add("Q1", "", {{"TitleReq", kWindowsKnownTitle}, {"TransferOption", "O"}});
    TInqEntryForm& form = openEntry({{"Q1", QChar()}});
    form.show();
    EXPECT_TRUE(form.edRegistrationControlNbr->isEnabled());
    EXPECT_EQ(form.ReadyCount(), 0);
    EXPECT_EQ(form.ReadyToGoLabel->text(), "0 ready to transmit");
    // Entering the empty control number fills it with the inquiry's own.
    form.edRegistrationControlNbr->setFocus();
    // The box is filled in response to getting the focus, so events are processed before the text
    // is read.
    QApplication::processEvents();
    EXPECT_EQ(form.edRegistrationControlNbr->text(), "Q1");
    clearAndType(form.edRegistrationControlNbr, "A0000101");
    EXPECT_EQ(form.ReadyCount(), 1);
    EXPECT_EQ(form.RecordStatusLabel->text(), "1 of 1");
    // Saving writes the readiness with the fields: "M" while the control number is there, and an
    // empty mark once it has been cleared and saved again, so the row is no longer marked as
    // ready.
    form.SaveInquiry();
    EXPECT_EQ(inquiryValue(inq(), "Q1", "BatchSeq"), "M");
    EXPECT_EQ(inquiryValue(inq(), "Q1", "Requestor"), "A0000101");
    EXPECT_EQ(inquiryValue(inq(), "Q1", "Request"), kWindowsKnownTitle);
    clearAndType(form.edRegistrationControlNbr, "");
    form.SaveInquiry();
    EXPECT_EQ(inquiryValue(inq(), "Q1", "BatchSeq"), "");
}

// A transfer option picked with the keys opens the control number box, and
// entering it fills in the inquiry's own number by program: the readiness is
// checked again after that fill as after typing, so the inquiry is ready
// without a retyped character.
TEST_F(InquiryWindows, TheFilledControlNumberMakesTheInquiryReadyWithoutRetyping) {
    add("Q1", "", {{"TitleReq", kKnownTitle}, {"TransferOption", "N"}});
    TInqEntryForm& form = openEntry({{"Q1", QChar()}});
    form.show();
    // Focus changes inside a window take effect only while that window is the active one, and the
    // fill depends on the focus.
    QApplication::setActiveWindow(&form);
    EXPECT_EQ(form.ReadyCount(), 1); // a title and no transfer
    form.mcbTransferToRegistration->setFocus();
    QTest::keyClick(form.mcbTransferToRegistration, Qt::Key_Down); // NONE -> OWNER
    ASSERT_EQ(form.mcbTransferToRegistration->currentIndex(), 1);
    EXPECT_TRUE(form.edRegistrationControlNbr->isEnabled());
    // Picking the transfer takes the readiness away at once, from 1 to 0, because the control
    // number is now needed and still empty.
    EXPECT_EQ(form.ReadyCount(), 0);
    form.edRegistrationControlNbr->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(form.edRegistrationControlNbr->text(), "Q1");
    EXPECT_EQ(form.ReadyCount(), 1);
    EXPECT_EQ(form.ReadyToGoLabel->text(), "1 ready to transmit");
}

TEST_F(InquiryWindows, TransmitSendsArchivesTransfersAndPrints) {
    logOn();
    // Two ready inquiries, one with a title the host knows and one without a record, so a single
    // transmission shows both outcomes.
    add("Q1", "A0000101", {{"TitleReq", kWindowsKnownTitle}, {"TransferOption", "O"}, {"BatchSeq", "M"}});
    add("Q2", "A0000102", {{"TitleReq", "MD00000000"}, {"TransferOption", "O"}, {"BatchSeq", "M"}});
    TInqEntryForm& form = openEntry({{"Q1", 'M'}, {"Q2", 'M'}});
    form.DisplayBtn->setChecked(true);
    form.TransmitBtnClick();

    EXPECT_EQ(inquiryValue(inq(), "Q1", "Status"), "<none>");
    EXPECT_EQ(dealValue("A0000101", "Own1LastName"), "JONES");
    // The Display choice prints with output 0, and only the answered inquiry is on the print.
    EXPECT_TRUE(reports_.own.contains("print 10/0 Q1")) << reports_.own.join('|').toStdString();
    EXPECT_EQ(inquiryValue(inq(), "Q2", "Msg1"), "NO RECORD FOUND");
    // The inquiry without a record stays in the window, still marked, with the host's message
    // shown.
    ASSERT_EQ(form.Items().size(), 1);
    EXPECT_EQ(form.Items()[0], qMakePair(QString("Q2"), QChar('M')));
    EXPECT_EQ(form.MessagesListBox->item(0)->text(), "NO RECORD FOUND");
    // Navigation is switched off once for the transmission and on again once at its end; an
    // unpaired call would show up in the joined text.
    EXPECT_EQ(shell_.calls.filter("SetNavigationEnabled").join(','),
              "SetNavigationEnabled 0,SetNavigationEnabled 1");
    EXPECT_TRUE(form.ToolBar->isEnabled());
    EXPECT_FALSE(form.TransmitBtn->isEnabled());
}

TEST_F(InquiryWindows, AReleasedTargetDealIsRefusedAndTheOthersGo) {
    logOn();
    // A deal with status "P" counts as released. Its control number is the requestor of Q1, so Q1
    // would write into it, while Q3 has no transfer and is not concerned.
    addDeal(ShownDeal::Table(*module_), {{"Control", "A0000101"}, {"TransactionStatus", "P"}});
    add("Q1", "A0000101", {{"TitleReq", kWindowsKnownTitle}, {"TransferOption", "O"}, {"BatchSeq", "M"}});
    add("Q3", "", {{"TitleReq", kWindowsKnownTitle}, {"TransferOption", "N"}, {"BatchSeq", "M"}});
    TInqEntryForm& form = openEntry({{"Q1", 'M'}, {"Q3", 'M'}});
    form.TransmitBtnClick();
    EXPECT_TRUE(ui_->texts().contains("Cannot transfer inquiry data to released registration record, A0000101"));
    EXPECT_EQ(inquiryValue(inq(), "Q3", "Status"), "<none>"); // answered and archived
    EXPECT_EQ(inquiryValue(inq(), "Q1", "Status"), "");        // not sent
    // Counts what reached the host: Q1 was held back before sending, not merely denied its
    // transfer afterwards.
    EXPECT_EQ(inquiriesSent(), 1);
}

TEST_F(InquiryWindows, AllAnsweredClosesTheWindow) {
    logOn();
    add("Q3", "", {{"TitleReq", kWindowsKnownTitle}, {"TransferOption", "N"}, {"BatchSeq", "M"}});
    TInqEntryForm& form = openEntry({{"Q3", 'M'}});
    form.show();
    form.TransmitBtnClick();
    // The only inquiry was answered and archived, so nothing is left to show. The module's
    // handover list is emptied too, and the next opening does not find Q3 in it.
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(module_->InqEditList.isEmpty());
}

TEST_F(InquiryWindows, HostDownLeavesEverythingAndGivesThePaneBack) {
    add("Q3", "", {{"TitleReq", kWindowsKnownTitle}, {"TransferOption", "N"}, {"BatchSeq", "M"}});
    TInqEntryForm& form = openEntry({{"Q3", 'M'}});
    // The failure must undo what the start of a transmission did: the inquiry keeps its mark and
    // its place in the window, and navigation comes back on.
    form.TransmitBtnClick(); // nobody logged on: no session
    EXPECT_EQ(inquiryValue(inq(), "Q3", "BatchSeq"), "M");
    EXPECT_EQ(form.Items().size(), 1);
    EXPECT_EQ(form.ReadyCount(), 1);
    EXPECT_EQ(shell_.calls.filter("SetNavigationEnabled").join(','),
              "SetNavigationEnabled 0,SetNavigationEnabled 1");
}

TEST_F(InquiryWindows, NoReadyInquiryIsSaid) {
    add("Q1", "", {{"TitleReq", kWindowsKnownTitle}});
    TInqEntryForm& form = openEntry({{"Q1", QChar()}});
    // The title was the only key, so without it the inquiry is not ready. Transmit then only gives
    // the message and stays enabled for another try.
    clearAndType(form.edTitle, ""); // not ready
    form.TransmitBtnClick();
    EXPECT_TRUE(ui_->texts().contains("No inquiries are ready to send"));
    EXPECT_TRUE(form.TransmitBtn->isEnabled());
}

TEST_F(InquiryWindows, NmvtisRunsBeforeTheInquiriesAreSent) {
    logOn();
    // QEL4 "T" is read back as the ticked NMVTIS box, which is what makes the transmission ask for
    // a report.
    add("Q4", "", {{"VINReq", "1HGCV1F34LA012345"}, {"TransferOption", "N"}, {"BatchSeq", "M"}, {"QEL4", "T"}});
    script_.status = "D009";
    script_.error = "No NMVTIS title history was found for this VIN.";
    TInqEntryForm& form = openEntry({{"Q4", 'M'}});
    EXPECT_TRUE(form.chkRunNMVTISEnq->isChecked());
    form.TransmitBtnClick();
    // Both calls belong to one request, since only one was created: first Execute, then
    // ExecuteQuiet on the same report.
    EXPECT_EQ(script_.calls, (QStringList{"Execute", "ExecuteQuiet"}));
    ASSERT_EQ(nmvtisValues_.size(), 1);
    EXPECT_EQ(nmvtisValues_[0].vin, "1HGCV1F34LA012345");
    EXPECT_EQ(nmvtisValues_[0].requesterName, "First Motors");
    EXPECT_EQ(nmvtisValues_[0].forceReport, "N");
    EXPECT_TRUE(ui_->texts().contains("No NMVTIS title history was found for this VIN."));
    // A failed report is told to the user but does not hold the inquiry back.
    EXPECT_GE(inquiriesSent(), 1); // sent all the same
}

TEST_F(InquiryWindows, NewMakesARowAndRemoveAndDeleteEmptyTheBox) {
    TInqEntryForm& form = openEntry({});
    // NewBtnClick does not return until its dialog is closed, so the answer has to be queued
    // first. The timer fires inside the dialog's own event loop, types the control number and
    // presses OK.
    QTimer::singleShot(0, [] {
        auto* dialog = dynamic_cast<TInqNewForm*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->ControlBox->setText("N0000001");
        dialog->btnOK->click();
    });
    form.NewBtnClick();
    EXPECT_EQ(inquiryValue(inq(), "N0000001", "Requestor"), "N0000001");
    EXPECT_EQ(form.cbControl->currentText(), "N0000001");
    form.show();
    // Deleting asks for confirmation, so the answer must be waiting before the click. With the
    // only inquiry gone, the window closes as well.
    ui_->queueAnswer(plat::BtnOk);
    form.DeleteBtnClick();
    EXPECT_EQ(inquiryValue(inq(), "N0000001", "Reference"), "<none>");
    EXPECT_FALSE(form.isVisible());
}

TEST_F(InquiryWindows, ThePrintChoiceSurvivesReopening) {
    TInqEntryForm& form = openEntry({});
    form.show();
    form.DisplayBtn->setChecked(true);
    form.close();
    // The first window is destroyed, so the second can know the choice only from where closing has
    // stored it.
    entry_.reset();
    TInqEntryForm& again = openEntry({});
    EXPECT_TRUE(again.DisplayBtn->isChecked());
    // The other choice gets the same round trip. Whichever button a new window would check by
    // itself, one of the two rounds can pass only through the stored choice.
    again.PrintBtn->setChecked(true);
    again.show();
    again.close();
    entry_.reset();
    EXPECT_TRUE(openEntry({}).PrintBtn->isChecked());
}

// ---- list window ----

TEST_F(InquiryWindows, ListShowsTypeValueAndTransferWords) {
    // Q1 has both a VIN and a tag, and the row shows the VIN. The transfer code "X" of Q2 has no
    // word, so its column stays empty.
    add("Q1", "", {{"VINReq", "1HGCV1F34LA012345"}, {"LicenseReq", "ABC123"}, {"TransferOption", "O"}});
    add("Q2", "", {{"TitleReq", kWindowsKnownTitle}, {"TransferOption", "X"}});
    TInqListForm& list = openList();
    ASSERT_EQ(list.RowCount(), 2);
    const TQELListRows& rows = *list.InqListGrid->rows();
    EXPECT_EQ(rows.text(0, 1), "VIN");
    EXPECT_EQ(rows.text(0, 3), "Owner");
    EXPECT_EQ(rows.text(1, 3), "");
    EXPECT_EQ(list.windowTitle(), "Inquiry List");
}

TEST_F(InquiryWindows, DeletingThreeWithOneGoneDeletesTwoAndSaysSoOnce) {
    add("Q1", "", {{"TitleReq", "T1"}});
    add("Q2", "", {{"TitleReq", "T2"}});
    add("Q3", "", {{"TitleReq", "T3"}});
    TInqListForm& list = openList();
    // Removes Q2 behind the list's back, so the list still shows and selects three rows while the
    // table holds two.
    db::Database::dbCompany().execSql("delete from Inquiry where Reference = ?", {"Q2"});
    list.SelectAllClick();
    ui_->queueAnswer(plat::BtnOk);
    list.DeleteClick();
    // The row that could not be found stays in the list, and the two after which the list looked
    // successfully are gone. The table is empty, so Q3 was deleted although Q2 failed before it.
    EXPECT_EQ(listRefs(), QStringList{"Q2"});
    EXPECT_EQ(ui_->texts().count("Unable to locate inquiry for deletion"), 1);
    EXPECT_EQ(db::Database::dbCompany().scalar("select count(*) from Inquiry").toInt(), 0);
}

TEST_F(InquiryWindows, NothingSelectedWarns) {
    TInqListForm& list = openList();
    list.OpenClick();
    list.DeleteClick();
    list.TransmitClick();
    // One message for each of the three buttons; none of them goes on with an empty selection.
    EXPECT_EQ(ui_->texts().count("No inquiry records selected"), 3);
}

TEST_F(InquiryWindows, ReportModeReadsTheArchiveAndPrintsTheSelection) {
    add("Q1", "", {{"TitleReq", "T1"}});
    {
        // The archive rows are written through a table of their own, whose scope ends before the
        // list window opens.
        db::Table arch(db::Database::CompanyAlias, "InquiryArch");
        arch.open();
        for (const char* ref : {"R1", "R2"}) {
            arch.append();
            arch["Reference"].setAsString(ref);
            arch["Status"].setAsString("0");
            arch["TitleReq"].setAsString("T");
            arch.post();
        }
    }
    TInqListForm& list = openList();
    // The list was first filled in its normal mode with Q1. The mode is set before the refresh,
    // which then reads the archive, so Q1 must be gone from the rows.
    list.SetReportMode(true);
    list.RefreshList();
    EXPECT_EQ(listRefs(), (QStringList{"R1", "R2"}));
    EXPECT_EQ(list.windowTitle(), "Inquiry Reports");
    EXPECT_TRUE(list.ToolBar->isHidden());
    EXPECT_FALSE(list.NewBtn->isEnabled());
    list.SelectReferences({"R2"});
    list.PrintClick();
    list.DisplayClick();
    // Print uses output 1 and Display output 0, both for the selected R2 alone.
    EXPECT_EQ(reports_.own.filter("print").join(','), "print 10/1 R2,print 10/0 R2");
    list_.reset(); // the table goes back to the pending inquiries
    // The window had pointed the module's shared table at the archive; the entry window reads the
    // same table and needs the pending inquiries back.
    EXPECT_EQ(module_->InqTbl.tableName(), "Inquiry");
}

TEST_F(InquiryWindows, FirstHeaderClickSortsDescending) {
    add("A1", "", {{"TitleReq", "T1"}});
    add("B2", "", {{"TitleReq", "T2"}});
    TInqListForm& list = openList();
    // Emits the header's signal directly, which runs the same handler as a click on the first
    // column.
    list.InqListGrid->header()->sectionClicked(0);
    EXPECT_EQ(listRefs(), (QStringList{"B2", "A1"}));
    list.InqListGrid->header()->sectionClicked(0);
    EXPECT_EQ(listRefs(), (QStringList{"A1", "B2"}));
}

// Open hands the marked inquiries (a ready one with its mark) to the entry
// window, which takes them at once; the list keeps its marks. A switch of
// windows afterwards, in either order, hands nothing over either way: the
// entry window keeps its inquiries, the list its marks.
TEST_F(InquiryWindows, OpenHandsTheMarkedInquiriesOverAndASwitchHandsNothing) {
    add("Q1", "", {{"TitleReq", "T1"}, {"BatchSeq", "M"}});
    add("Q2", "", {{"TitleReq", "T2"}});
    add("Q3", "", {{"TitleReq", "T3"}});
    TInqListForm& list = openList();
    // The entry window is already open with Q3, so the handover has to replace what it holds, not
    // add to it.
    openEntry({{"Q3", QChar()}});
    list.SelectReferences({"Q1", "Q2"});
    list.OpenClick();
    EXPECT_TRUE(shell_.calls.contains("ShowInqEntryForm"));
    EXPECT_EQ(module_->InqEditList.value("Q1"), QChar('M'));
    EXPECT_TRUE(module_->InqEditList.contains("Q2"));
    EXPECT_FALSE(module_->InqEditListReady); // taken
    const auto items = [this] {
        QStringList refs;
        for (const auto& [ref, mark] : entry_->Items())
            refs << ref;
        return refs;
    };
    EXPECT_EQ(items(), (QStringList{"Q1", "Q2"}));
    EXPECT_EQ(entry_->ReadyCount(), 1);
    EXPECT_EQ(list.SelectedReferences(), (QStringList{"Q1", "Q2"}));

    // Now the list marks Q3 while the entry window holds Q1 and Q2. With different sets on the two
    // sides, an unwanted handover in either direction would be visible.
    list.InqListGrid->clearSelection();
    list.SelectReferences({"Q3"});
    for (int order = 0; order < 2; ++order) {
        if (order == 0) {
            entry_->Activated();
            list.Activated();
        } else {
            list.Activated();
            entry_->Activated();
        }
        // Lets work queued by the two activations finish, so a late handover would still be caught
        // by the checks below.
        ASSERT_TRUE(testing_support::settle());
        EXPECT_EQ(items(), (QStringList{"Q1", "Q2"})) << order;
        EXPECT_EQ(list.SelectedReferences(), QStringList{"Q3"}) << order;
    }
}

TEST_F(InquiryWindows, ClosingTheListClosesTheEntryWindowFirst) {
    add("Q1", "", {{"TitleReq", "T1"}});
    TInqListForm& list = openList();
    list.show();
    TInqEntryForm& entry = openEntry({{"Q1", QChar()}});
    entry.show();
    // Disabled beforehand, so the last check shows that closing turns the tool bar on again.
    list.ToolBar->setEnabled(false);
    EXPECT_TRUE(list.close());
    EXPECT_FALSE(entry.isVisible());
    EXPECT_TRUE(list.ToolBar->isEnabled());
}

} // namespace

namespace {

// Pictures of both windows with a few inquiries, kept in the build folder's
// "screens" for a look at the layout.
TEST_F(InquiryWindows, PicturesOfBothWindows) {
    add("Q1", "A0000101", {{"TitleReq", kWindowsKnownTitle}, {"TransferOption", "O"}, {"BatchSeq", "M"}});
    add("Q2", "", {{"VINReq", "1HGCV1F34LA012345"}, {"TransferOption", "N"}, {"Msg1", "NO RECORD FOUND"}});
    TInqListForm& list = openList();
    list.resize(800, 400);
    list.show();
    TInqEntryForm& entry = openEntry({{"Q1", 'M'}, {"Q2", QChar()}});
    entry.resize(800, 500);
    entry.show();
    // A window that is not yet on the screen may not have its final layout, so the pictures wait
    // until it is exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&entry));
    const QString folder = QCoreApplication::applicationDirPath() + "/screens/";
    QDir().mkpath(folder);
    // The platform name goes into the file name, so pictures from different Qt platforms do not
    // overwrite each other.
    const QString platform = QGuiApplication::platformName();
    EXPECT_TRUE(list.grab().save(folder + "inquiry-list-" + platform + ".png"));
    EXPECT_TRUE(entry.grab().save(folder + "inquiry-entry-" + platform + ".png"));
    entry.cbControl->showPopup();
    ASSERT_TRUE(testing_support::waitFor([&entry] { return entry.cbControl->view()->isVisible(); }));
    // The opened box is a window of its own and would be missing from a picture of the form, so it
    // is grabbed separately.
    if (QWidget* popup = entry.cbControl->view()->window()) {
        EXPECT_TRUE(popup->grab().save(folder + "inquiry-entry-box-" + platform + ".png"));
    }
    entry.cbControl->hidePopup();
}

} // namespace

#include "core/forms/windows/HoverHelpHook.h"
#include "core/forms/controls/TQELToolBtn.h"

#include <QEnterEvent>

namespace {

TEST_F(InquiryWindows, ToolButtonsShowHoverHelpAndTheCloseQueryHidesIt) {
    QStringList calls;
    // The handler writes into a local list by reference, so it has to be removed before the test
    // ends. A missing form or control is logged as "-".
    HoverHelpHook::setHandler([&calls](QWidget* form, QWidget* control, bool show) {
        auto* button = qobject_cast<QToolButton*>(control);
        calls << QString("%1 %2 %3").arg(form ? form->objectName() : "-", button ? button->text() : "-").arg(show);
    });
    TInqListForm& list = openList();
    list.show();
    QApplication::processEvents();
    QList<TQELToolBtn*> buttons = list.ToolBar->findChildren<TQELToolBtn*>();
    ASSERT_EQ(buttons.size(), 5);
    // Enter and leave are sent straight to the second button, Open, so the test needs no real
    // mouse; they log the show and the hide.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(buttons[1], &enter);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(buttons[1], &leave);
    // Closing makes the third entry, a hide without form or control, so it must happen while the
    // handler is still set.
    list.close();
    HoverHelpHook::setHandler(nullptr);
    EXPECT_EQ(calls, (QStringList{"InqListForm Open 1", "InqListForm Open 0", "- - 0"}));
}

} // namespace
