// "Submit Docs" and "Mark Docs" of the entry window through the stand-in
// host: the 30-page limit, the count the host reports, answers other than
// "Pass" leaving the deal alone, and the confirmation of Mark Docs.

#include "entry/model/actions/DocumentTransmit.h"
#include "entry/model/actions/RegEntryController.h"
#include "entry/model/pages/DealSession.h"
#include "entry/ui/DocumentTransmitActions.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/workflow/transmit/THost.h"
#include "tests/support/DealFixture.h"
#include "core/shown/ShownDeal.h"

#include <QAction>
#include <QMdiArea>
#include <QTest>
#include <QToolButton>

using testing_support::waitFor;

// The tests call the actions' model directly rather than clicking. They judge the outcome in three
// places: the messages collected by ui_, the requests that reached standIn_, and the stored deal
// row read through dealValue.
class DocumentTransmitThroughTheHostTest : public DealFixture {
protected:
    void SetUp() override {
        DealFixture::SetUp();
        // VehWeightOverride starts at "1" so that a test can tell an untouched deal from one
        // recorded after a "Pass", which reads "2". PRE-1 is a marker that the submit test looks
        // for in the request text, to show that the deal's own data travels with it.
        addRegt({{"Control", "E0000001"}, {"StateCode", "MD01"}, {"TransactionStatus", "T"},
                 {"TransType", "REGT"}, {"PlateTagCode", "N"}, {"LienA1MiddleName", "PRE-1"},
                 {"VehWeightOverride", "1"}, {"Own1Type", "I"}, {"OwnNames", "1"}});
        addDeal(ShownDeal::Detail(*module_), {{"Control", "E0000001"}});
        area_ = new QMdiArea;
        area_->resize(1000, 700);
        area_->show();
        // Comes last because a failed ASSERT in openWindow returns from that helper alone. With
        // nothing after it in SetUp, googletest then skips the test body.
        openWindow();
    }
    // The entry window with the deal handed over, activated.
    void openWindow() {
        // The list is filled and marked ready before the window that receives the module is built.
        // A second call, as in TheButtonsFollowTheScreenRules, hands the same deal over afresh.
        module_->EditList = {{"E0000001", 'T'}};
        module_->EditListReady = true;
        window_ = new RegEntryWindow(*module_, 0);
        // Closing destroys the window, which is why window_ is a QPointer: it turns null by itself
        // and TearDown can test it.
        window_->setAttribute(Qt::WA_DeleteOnClose);
        window_->ShowInMdi(area_);
        ASSERT_TRUE(waitFor([&] { return window_->activations() == 1; }));
        // The actions object is a child of the window and dies with it. actions_ is a plain
        // pointer, so it has to be looked up again for each new window.
        actions_ = window_->findChild<DocumentTransmitActions*>();
        ASSERT_NE(actions_, nullptr);
    }
    void TearDown() override {
        if (window_)
            window_->close();
        // Lets the events left by the close run while the area still exists; the area goes next
        // and the base fixture last.
        QCoreApplication::processEvents();
        delete area_;
        DealFixture::TearDown();
    }
    void overrideReply(const QString& payload) {
        StandInRule r;
        r.kind = 0;
        r.transType = "DOCU";
        r.action = StandInRule::Overlay;
        r.payload = payload;
        standIn_->addRule(r);
    }

    QMdiArea* area_ = nullptr;
    QPointer<RegEntryWindow> window_;
    DocumentTransmitActions* actions_ = nullptr;
};

TEST_F(DocumentTransmitThroughTheHostTest, SubmitSendsUpTo30PagesAndShowsTheCount) {
    EXPECT_EQ(actions_->DocumentTransmitBtn->objectName(), "DocumentTransmitBtn");
    // The stored count differs from the page count passed below on purpose: 30 pages are submitted
    // and the message says 7, so the number shown must come from the host.
    HostStore(standIn_->folder()).setRecord("QEL00001", DocumentImageCountCollection, "E0000001", "7");
    // 31 is the first count over the limit. The refusal comes before anything is sent, so the
    // request list stays empty.
    actions_->model().DocumentTransmitBtnClick("E0000001", 31);
    EXPECT_EQ(ui_->texts(), QStringList{"Maximum 30 documents can be sent!"});
    EXPECT_TRUE(standIn_->requests().isEmpty());
    ui_->clear();
    // The limit is inclusive: 30 pages still go out.
    actions_->model().DocumentTransmitBtnClick("E0000001", 30);
    // An ASSERT, because the next line indexes the first request.
    ASSERT_EQ(standIn_->requests().size(), 1);
    EXPECT_TRUE(standIn_->requests()[0].request.contains("PRE-1"));
    EXPECT_EQ(ui_->texts().last(), "7 Images has been submitted to DMV successfully");
    EXPECT_EQ(dealValue("E0000001", "VehWeightOverride"), "2");
    // A reply without a count shows the plain text.
    ui_->clear();
    // Replaces the 7 with "0", which selects the wording without a number. The deal was already
    // recorded by the send above and can still be submitted again.
    HostStore(standIn_->folder()).setRecord("QEL00001", DocumentImageCountCollection, "E0000001", "0");
    actions_->model().DocumentTransmitBtnClick("E0000001", 3);
    EXPECT_EQ(ui_->texts().last(), "Images has been submitted to DMV successfully");
}

TEST_F(DocumentTransmitThroughTheHostTest, AnswersOtherThanPassAreShownAndTheDealStays) {
    overrideReply("TransStat=2");
    // Submit asks no question, so no answer is queued here, unlike for Mark Docs below.
    actions_->model().DocumentTransmitBtnClick("E0000001", 1);
    EXPECT_EQ(ui_->texts().last(), "DMV is down");
    EXPECT_EQ(dealValue("E0000001", "VehWeightOverride"), "1");
    ui_->clear();
    // The answer has to be queued before the call, since the question is asked and answered inside
    // it. Without a Yes, Mark Docs would stop before reaching the host and the refusal would not
    // be tested.
    ui_->queueAnswer(plat::BtnYes);
    actions_->model().ManualDocumentTransmitBtnClick("E0000001");
    EXPECT_EQ(ui_->texts().last(), "DMV is down");
    EXPECT_EQ(dealValue("E0000001", "VehWeightOverride"), "1");
}

TEST_F(DocumentTransmitThroughTheHostTest, MarkAsksFirstAndRecordsTheDeal) {
    ui_->queueAnswer(plat::BtnNo);
    actions_->model().ManualDocumentTransmitBtnClick("E0000001");
    // A No ends the action before any request is built, so the single request counted further down
    // belongs to the Yes.
    EXPECT_TRUE(standIn_->requests().isEmpty());
    ui_->clear();
    ui_->queueAnswer(plat::BtnYes);
    actions_->model().ManualDocumentTransmitBtnClick("E0000001");
    ASSERT_EQ(standIn_->requests().size(), 1);
    EXPECT_TRUE(standIn_->requests()[0].request.contains("DOCM"));
    EXPECT_EQ(ui_->texts().last(), "Record marked as documents has been provided to DMV directly by dealer.");
    EXPECT_EQ(dealValue("E0000001", "VehWeightOverride"), "2");
}

TEST_F(DocumentTransmitThroughTheHostTest, SubmitWaitsForALoadInProgress) {
    // Setting the flag by hand plays a load still running. One page is well under the limit, so
    // the flag alone can cause the refusal.
    window_->controller().ImagesLoaded = false;
    actions_->model().DocumentTransmitBtnClick("E0000001", 1);
    EXPECT_EQ(ui_->texts(), QStringList{"Documents are getting loaded. Please re-try once done."});
    EXPECT_TRUE(standIn_->requests().isEmpty());
    window_->controller().ImagesLoaded = true;
}

TEST_F(DocumentTransmitThroughTheHostTest, TheButtonsFollowTheScreenRules) {
    // This reference belongs to the current window's session and must not be used after the close
    // below; the later checks fetch the session again.
    FieldModel& m = window_->session().model();
    // Shown; Submit Docs waits for a load that finds the deal's pages stored,
    // Mark Docs comes with the Documents page.
    EXPECT_TRUE(actions_->actDocumentTransmit->isVisible());
    EXPECT_TRUE(actions_->DocumentTransmitBtn->isVisibleTo(window_));
    EXPECT_TRUE(actions_->ManualDocumentTransmitBtn->isVisibleTo(window_));
    EXPECT_FALSE(actions_->actDocumentTransmit->isEnabled());
    // Compared with the model instead of a fixed value: what matters here is that the action
    // mirrors the field's state, whatever the screen rules made it.
    EXPECT_EQ(actions_->actManualDocumentTransmit->isEnabled(), m.enabled(FieldId::ManualDocumentTransmitBtn));
    // The change is made on the model alone, so the action and its button can become enabled only
    // by following it.
    m.setEnabled(FieldId::DocumentTransmitBtn, true);
    EXPECT_TRUE(actions_->actDocumentTransmit->isEnabled());
    EXPECT_TRUE(actions_->DocumentTransmitBtn->isEnabled());
    m.setEnabled(FieldId::ManualDocumentTransmitBtn, false);
    EXPECT_FALSE(actions_->actManualDocumentTransmit->isEnabled());

    // A station of type 1 hides both.
    window_->close();
    QCoreApplication::processEvents();
    // Set before the new window is built, so that its screen rules start from the new station
    // type.
    Settings->SetStationType(1);
    openWindow();
    // An ASSERT that fails inside openWindow does not stop this test, and the lines below would
    // then use a window or actions pointer that was never set up.
    if (HasFatalFailure())
        return;
    // Makes sure a deal is shown, so that the hidden buttons are due to the station type and not
    // to an empty window.
    ASSERT_EQ(window_->session().currentControl(), "E0000001");
    EXPECT_FALSE(window_->session().model().visible(FieldId::DocumentTransmitBtn));
    EXPECT_FALSE(actions_->actDocumentTransmit->isVisible());
    EXPECT_FALSE(actions_->actManualDocumentTransmit->isVisible());
    // The toolbar hides the buttons of hidden actions when it lays itself out.
    EXPECT_TRUE(waitFor(
        [&] {
            return !actions_->DocumentTransmitBtn->isVisibleTo(window_)
                   && !actions_->ManualDocumentTransmitBtn->isVisibleTo(window_);
        },
        5000));
    Settings->SetStationType(0);
}
