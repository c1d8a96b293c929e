// The background load of a deal's pages: one loader per shown deal, only the
// shown deal's result fills the frame, the close refused while a load runs
// and every thread joined when the window closes; the progress program's
// opener and closer.

#include "entry/model/actions/RegEntryController.h"
#include "entry/model/pages/DealSession.h"
#include "entry/ui/DocumentLoader.h"
#include "entry/ui/DocumentsSheet.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/DocImagingServices.h"
#include "platform/UiServices.h"
#include "tests/support/EntryWindowFixture.h"
#include "tests/common/TestSupport.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

// A frame whose fetch step waits (off the GUI thread) until the test releases
// the deal or the load is cancelled.
class BlockingFrame : public QWidget, public DocImagingFrame {
public:
    // The loop goes over the addresses of the three button members, so each new button is stored
    // in its member as well as in the layout. The frame is their parent and deletes them.
    explicit BlockingFrame(QWidget* parent) : QWidget(parent) {
        auto* l = new QVBoxLayout(this);
        for (auto* b : {&scan, &del, &save}) {
            *b = new QPushButton(this);
            l->addWidget(*b);
        }
    }
    QWidget* widget() override { return this; }
    void LoadTransaction(const QString&, const QString&) override {}
    // Notes the control as being fetched, then blocks until that control is released or the load
    // is cancelled. The work for the frame is not done here but handed back as a step for the
    // caller to run.
    ShowStep FetchStep(const QString&, const QString& control, const std::atomic<bool>& cancelled) override {
        {
            std::unique_lock lock(mutex);
            fetching << control;
            // Waiting gives up the mutex, so release() and fetchingNow() can get in meanwhile.
            // Setting the cancel flag does not notify the condition variable; the 5 ms timeout is
            // what gets it noticed.
            while (!released.contains(control) && !cancelled.load())
                cv.wait_for(lock, std::chrono::milliseconds(5));
            // Reached after a cancel too, so an entry here does not mean that the control was
            // released.
            fetched << control;
        }
        // This step changes shown and bundle without the mutex, and the tests read shown the same
        // way, so it has to run on the GUI thread. A dropped result is one whose step is never
        // run, which leaves no entry in shown.
        return [this, control] {
            shown << control;
            bundle = control == "W2" ? "B-2" : "";
        };
    }
    // A released control stays in the list, so a later fetch of the same control returns without
    // waiting.
    void release(const QString& control) {
        std::lock_guard lock(mutex);
        released << control;
        cv.notify_all();
    }
    // Returns a copy made under the lock, since a loader thread may be appending at the same
    // moment.
    QStringList fetchingNow() {
        std::lock_guard lock(mutex);
        return fetching;
    }
    bool Busy() const override { return busy; }
    void bbScanClick() override {}
    void bbDeleteClick() override {}
    void bbSaveImagesClick() override {}
    QAbstractButton* button(Button which) override {
        return which == Button::Scan ? scan : which == Button::Delete ? del : save;
    }
    int PageCount() const override { return 0; }
    // Before anything is shown the index is -1, for which value() gives an empty string instead of
    // failing.
    QString Control() const override { return shown.value(shown.size() - 1); }
    QString BundleID() const override { return bundle; }
    bool SaveOk() const override { return true; }
    QString SaveMessage() const override { return {}; }
    void SetCancelled(bool c) override { cancelledByForm = c; }

    QPushButton *scan = nullptr, *del = nullptr, *save = nullptr;
    std::mutex mutex;
    std::condition_variable cv;
    // Guarded by the mutex, as both the fetching threads and the test use these lists.
    QStringList fetching, fetched, released;
    QStringList shown;
    QString bundle;
    // Atomic so that the test can switch it while loader threads exist.
    std::atomic<bool> busy{false};
    bool cancelledByForm = false;
};

using testing_support::settle;
using testing_support::waitFor;

} // namespace

// Opens the entry window on three deals with a BlockingFrame in place of the real imaging frame,
// so each test decides when a load ends. W1 is already loading when a test body starts, and the
// tests first wait for its fetch to appear.
class DocumentLoaderTest : public EntryWindowFixture {
protected:
    void SetUp() override {
        EntryWindowFixture::SetUp();
        for (const char* control : {"W1", "W2", "W3"})
            addEntryDeal({{"Control", control},
                          {"PlateTagCode", QString(control) == "W3" ? "X" : "N"},
                          {"TransType", "REGT"},
                          {"TransactionStatus", "T"},
                          {"Own1Type", "I"},
                          {"OwnNames", "1"}});
        // Has to be installed before the window is shown, because the window's documents page gets
        // its frame from this factory. The raw pointer is only for looking; the frame belongs to
        // its parent widget.
        setDocImagingFactory([this](QWidget* parent) {
            frame_ = new BlockingFrame(parent);
            return frame_;
        });
        ASSERT_TRUE(showEntryWindow({{"W1", 'T'}, {"W2", 'T'}, {"W3", 'T'}}, QSize(1000, 700),
                                    [this](RegEntryWindow& window) {
                                        sheet_ = window.findChild<DocumentsSheet*>();
                                        // The default launcher starts nothing: it reports process
                                        // id 0 and every termination as done. Tests about the
                                        // progress program put in their own.
                                        sheet_->loader()->launcher = ProgressLauncher{
                                            [] { return qint64(0); }, [](qint64) { return true; }};
                                    }));
    }
    void TearDown() override {
        // The factory captures this fixture and must not outlive it.
        setDocImagingFactory(nullptr);
        // Releasing every control lets any fetch still waiting come to its end before the window
        // is closed.
        if (frame_)
            for (const char* c : {"W1", "W2", "W3"})
                frame_->release(c);
        // An OK is kept ready for a message box that the closing window may raise.
        if (window_)
            ui_->queueAnswer(plat::BtnOk);
        EntryWindowFixture::TearDown();
    }
    // Asks the controller which page each tab index stands for, so the tests need no fixed tab
    // number. Gives -1 when no tab is the documents page.
    int documentsIndex() const {
        for (int i = 0; i < window_->RegEntryPageControl->count(); ++i)
            if (RegEntryController::pageOfIndex(i) == EntryPage::Documents)
                return i;
        return -1;
    }
    // Qt emits activated only when the user picks an entry, not on setCurrentIndex, so the signal
    // is emitted by hand to act as the clerk's choice.
    void showDeal(const QString& control) {
        const int index = window_->ControlCombo->findText(control);
        window_->ControlCombo->setCurrentIndex(index);
        emit window_->ControlCombo->activated(index);
        QCoreApplication::processEvents();
    }
    RegEntryController& controller() { return window_->controller(); }

    BlockingFrame* frame_ = nullptr;
    DocumentsSheet* sheet_ = nullptr;
};

TEST_F(DocumentLoaderTest, CloseIsRefusedDuringALoadAndAllowedAfterIt) {
    ASSERT_NE(frame_, nullptr);
    ASSERT_TRUE(waitFor([&] { return frame_->fetchingNow() == QStringList{"W1"}; }));
    EXPECT_FALSE(controller().ImagesLoaded);
    EXPECT_TRUE(controller().ImagesLoading);
    // No scan or import into a frame the load is about to fill.
    EXPECT_FALSE(frame_->isEnabledTo(frame_->parentWidget()));
    // The answer is queued first because the refused close shows its message box inside close().
    ui_->queueAnswer(plat::BtnOk);
    EXPECT_FALSE(window_->close());
    EXPECT_EQ(ui_->texts().value(0), "Documents are getting loaded. Please re-try once done.");
    frame_->release("W1");
    ASSERT_TRUE(waitFor([&] { return bool(controller().ImagesLoaded); }));
    EXPECT_FALSE(controller().ImagesLoading);
    EXPECT_EQ(frame_->shown, QStringList{"W1"});
    EXPECT_TRUE(frame_->isEnabledTo(frame_->parentWidget()));
    EXPECT_TRUE(frame_->updatesEnabled());
    // Showing the loaded deal again starts no second load.
    window_->session().ControlComboChange();
    QCoreApplication::processEvents();
    EXPECT_EQ(frame_->fetchingNow(), QStringList{"W1"});
    EXPECT_TRUE(window_->close());
    EXPECT_TRUE(frame_->cancelledByForm);
}

// W1 is never released here, so its first loader can end only through the cancel that showing W2
// brings.
TEST_F(DocumentLoaderTest, SwitchingDealsMidLoadShowsOnlyTheLastDealAndTheTab) {
    ASSERT_TRUE(waitFor([&] { return frame_->fetchingNow() == QStringList{"W1"}; }));
    showDeal("W2");
    ASSERT_TRUE(waitFor([&] { return frame_->fetchingNow() == (QStringList{"W1", "W2"}); }));
    frame_->release("W2");
    ASSERT_TRUE(waitFor([&] { return bool(controller().ImagesLoaded); }));
    EXPECT_EQ(frame_->shown, QStringList{"W2"});
    // The superseded loader was cancelled, ends and is released; its result is dropped.
    ASSERT_TRUE(waitFor([&] { return sheet_->loader()->runningThreads() == 0; }));
    EXPECT_EQ(frame_->shown, QStringList{"W2"});
    const int docs = documentsIndex();
    EXPECT_EQ(window_->RegEntryPageControl->tabBar()->tabData(docs).toInt(), 11);
    EXPECT_TRUE(window_->session().model().enabled(FieldId::DocumentTransmitBtn));
    // A temporary-tag deal starts no load; the frame keeps the last deal.
    showDeal("W3");
    EXPECT_EQ(frame_->fetchingNow(), (QStringList{"W1", "W2"}));
    // Showing it while another deal loads drops that load's result.
    showDeal("W1");
    // The frame now holds W2, so W1 is fetched afresh and the list reads W1, W2, W1.
    ASSERT_TRUE(waitFor([&] { return frame_->fetchingNow().size() == 3; }));
    EXPECT_FALSE(controller().ImagesLoaded);
    showDeal("W3");
    // Checked without waiting: switching to W3 must mark the images as loaded at once, although
    // the fetch of W1 was still blocked a moment ago.
    EXPECT_TRUE(controller().ImagesLoaded);
    EXPECT_TRUE(frame_->isEnabledTo(frame_->parentWidget()));
    ASSERT_TRUE(waitFor([&] { return sheet_->loader()->runningThreads() == 0; }));
    // Runs whatever the ended thread left in the event queue, so a late result would show up in
    // the next check.
    QCoreApplication::processEvents();
    EXPECT_EQ(frame_->shown, QStringList{"W2"});
}

TEST_F(DocumentLoaderTest, EveryThreadIsJoinedOnClose) {
    ASSERT_TRUE(waitFor([&] { return frame_->fetchingNow() == QStringList{"W1"}; }));
    showDeal("W2");
    ASSERT_TRUE(waitFor([&] { return frame_->fetchingNow() == (QStringList{"W1", "W2"}); }));
    frame_->release("W2");
    ASSERT_TRUE(waitFor([&] { return bool(controller().ImagesLoaded); }));
    // Opening the page while nothing loads starts no progress run.
    window_->RegEntryPageControl->setCurrentIndex(documentsIndex());
    DocumentLoader* loader = sheet_->loader();
    EXPECT_TRUE(window_->close());
    // Read straight after close() with no waiting in between, so zero means that close() itself
    // saw the threads out.
    EXPECT_EQ(loader->runningThreads(), 0);
    EXPECT_EQ(frame_->shown, QStringList{"W2"});
}

TEST_F(DocumentLoaderTest, ABusyFrameEndsTheLoadAtOnceAndLeavesTheTab) {
    ASSERT_TRUE(waitFor([&] { return frame_->fetchingNow() == QStringList{"W1"}; }));
    frame_->release("W1");
    ASSERT_TRUE(waitFor([&] { return bool(controller().ImagesLoaded); }));
    const int docs = documentsIndex();
    // Taken before the switch to W2, as the busy load must leave this value as it was.
    const QVariant tabBefore = window_->RegEntryPageControl->tabBar()->tabData(docs);
    frame_->busy = true;
    showDeal("W2");
    ASSERT_TRUE(waitFor([&] { return bool(controller().ImagesLoaded); }));
    // With no thread left running, no fetch can still be added to the lists compared below.
    ASSERT_TRUE(waitFor([&] { return sheet_->loader()->runningThreads() == 0; }));
    EXPECT_EQ(frame_->fetchingNow(), QStringList{"W1"});
    EXPECT_EQ(frame_->shown, QStringList{"W1"});
    EXPECT_EQ(window_->RegEntryPageControl->tabBar()->tabData(docs), tabBefore);
}

// Counts starts and terminations of the progress program over two loads: one of each for W1, then
// a second of each for W2. The counters are atomic because the launcher is called from the
// progress threads.
TEST_F(DocumentLoaderTest, TheProgressProgramShowsForEveryLoad) {
    std::atomic<int> started{0}, ended{0};
    // Replacing the launcher while W1 already loads is early enough, since the program starts only
    // when the documents page is opened. The made-up process ids are 1001 and 1002, as 0 stands
    // for a failed start.
    sheet_->loader()->launcher =
        ProgressLauncher{[&] { return qint64(1000 + ++started); }, [&](qint64) { return ++ended, true; }};
    ASSERT_TRUE(waitFor([&] { return frame_->fetchingNow() == QStringList{"W1"}; }));
    window_->RegEntryPageControl->setCurrentIndex(documentsIndex());
    ASSERT_TRUE(waitFor([&] { return started.load() == 1; }));
    // Gives a wrongly early termination time to happen before the counter is checked.
    ASSERT_TRUE(settle());
    EXPECT_EQ(ended.load(), 0); // still loading
    frame_->release("W1");
    ASSERT_TRUE(waitFor([&] { return ended.load() == 1; }));
    showDeal("W2");
    ASSERT_TRUE(waitFor([&] { return frame_->fetchingNow() == (QStringList{"W1", "W2"}); }));
    // Showing a deal while the page is open shows the program again.
    ASSERT_TRUE(waitFor([&] { return started.load() == 2; }));
    frame_->release("W2");
    ASSERT_TRUE(waitFor([&] { return ended.load() == 2; }));
}

// Drives the opener and closer threads directly, without a window. They share the process id: the
// opener stores it and the closer ends that process.
TEST(ProgressThreads, ElevenTriesFiveMillisecondsApartAndTheCloserWaitsForItsOpener) {
    std::atomic<qint64> pid{0};
    // The load counts as finished from the start, so the closer has only the opener left to wait
    // for.
    std::atomic<bool> loaded{true}, stop{false};
    {
        std::atomic<int> tries{0};
        QElapsedTimer clock;
        clock.start();
        TOpenProcess opener(ProgressLauncher{[&] { return ++tries, qint64(0); }, {}}, pid);
        opener.start();
        opener.wait();
        EXPECT_EQ(tries.load(), 11);
        // Eleven tries have ten pauses between them, and 10 times 5 ms is 50 ms.
        EXPECT_GE(clock.elapsed(), 50);
        EXPECT_EQ(pid.load(), 0);
    }
    // The opener starts the program late (after the load ended): the closer
    // still ends it, and retries a failing termination up to 11 times.
    std::atomic<int> terminations{0};
    std::atomic<qint64> ended{0};
    // The start takes 40 ms, so the closer begins while the id is still 0. Ending process 77
    // proves that it waited for the opener. Termination fails on calls 1 and 2 and succeeds on
    // call 3, where the retries stop.
    ProgressLauncher slow{[] {
                              QThread::msleep(40);
                              return qint64(77);
                          },
                          [&](qint64 p) {
                              ended = p;
                              return ++terminations >= 3;
                          }};
    TOpenProcess opener(slow, pid);
    TCloseProgress closer(slow, pid, loaded, opener, stop);
    opener.start();
    closer.start();
    closer.wait();
    EXPECT_TRUE(opener.isFinished());
    EXPECT_EQ(ended.load(), 77);
    EXPECT_EQ(terminations.load(), 3);
    // Here termination fails on every call. Both launchers add to the counter that already stands
    // at 3, so the expected total is 3 + 11 = 14, after which the closer gives up.
    TOpenProcess never(ProgressLauncher{[] { return qint64(5); }, [&](qint64) { return ++terminations, false; }}, pid);
    TCloseProgress closer2(ProgressLauncher{{}, [&](qint64) { return ++terminations, false; }}, pid, loaded, never,
                           stop);
    never.start();
    closer2.start();
    closer2.wait();
    EXPECT_EQ(terminations.load(), 3 + 11);
}
