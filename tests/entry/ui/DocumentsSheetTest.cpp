// The Documents page: the registered imaging frame placed on it, loaded when
// the page opens, and its Scan, Save and Delete wrapped by the window.

#include "entry/model/actions/RegEntryController.h"
#include "entry/model/pages/DealSession.h"
#include "entry/ui/DocumentsSheet.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/DocImagingServices.h"
#include "platform/UiServices.h"
#include "tests/support/EntryWindowFixture.h"

#include <QMdiArea>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

using testing_support::waitFor;

namespace {

// Stands in for the imaging frame. The counters and loads record what reached it, while pages, ok
// and message are the answers a test sets beforehand. Its buttons are connected to nothing here,
// so a click raises a counter only if the window has wired that button to the matching method.
class FakeFrame : public QWidget, public DocImagingFrame {
public:
    explicit FakeFrame(QWidget* parent) : QWidget(parent) {
        setObjectName("fakeImagingFrame");
        auto* l = new QVBoxLayout(this);
        // Goes over the addresses of the members so that each new button is stored in its own
        // pointer. The nullptr initialisers have already run by the time the constructor body
        // starts.
        for (auto* b : {&scan, &del, &save}) {
            *b = new QPushButton(this);
            l->addWidget(*b);
        }
    }
    QWidget* widget() override { return this; }
    // Keeps the control number alone. Every call adds an entry, repeats included, so the size of
    // loads is the number of loads requested.
    void LoadTransaction(const QString&, const QString& c) override { loads << c; }
    void bbScanClick() override { ++scans; }
    void bbDeleteClick() override { ++deletes; }
    void bbSaveImagesClick() override { ++saves; }
    QAbstractButton* button(Button which) override {
        return which == Button::Scan ? scan : which == Button::Delete ? del : save;
    }
    int PageCount() const override { return pages; }
    // The deal loaded last. Before any load the index is -1, for which value() returns an empty
    // string instead of failing.
    QString Control() const override { return loads.value(loads.size() - 1); }
    QString BundleID() const override { return {}; }
    bool SaveOk() const override { return ok; }
    QString SaveMessage() const override { return message; }
    void SetCancelled(bool) override {}

    QPushButton *scan = nullptr, *del = nullptr, *save = nullptr;
    QStringList loads;
    int scans = 0, deletes = 0, saves = 0, pages = 0;
    bool ok = true;
    QString message;
};

} // namespace

class DocumentsSheetTest : public EntryWindowFixture {
protected:
    void SetUp() override {
        EntryWindowFixture::SetUp();
        for (const char* control : {"W1", "W2"})
            addEntryDeal({{"Control", control}, {"PlateTagCode", "N"}, {"TransType", "REGT"},
                          {"TransactionStatus", "T"}, {"Own1Type", "I"}, {"OwnNames", "1"}});
        // Installed before the window is shown, because the frame is requested while the window is
        // being put together. The frame belongs to its Qt parent; frame_ merely points at it.
        setDocImagingFactory([this](QWidget* parent) {
            frame_ = new FakeFrame(parent);
            return frame_;
        });
        ASSERT_TRUE(showEntryWindow({{"W1", 'T'}, {"W2", 'T'}}, QSize(1000, 700)));
    }
    void TearDown() override {
        // The factory captures this fixture, so it is removed before the fixture goes away.
        setDocImagingFactory(nullptr);
        EntryWindowFixture::TearDown();
    }
    // Finds the tab by asking the controller which page each index stands for, so the tests do not
    // depend on tab order. Without such a page it gives -1, which isTabEnabled answers with false.
    int documentsIndex() const {
        for (int i = 0; i < window_->RegEntryPageControl->count(); ++i)
            if (RegEntryController::pageOfIndex(i) == EntryPage::Documents)
                return i;
        return -1;
    }

    FakeFrame* frame_ = nullptr;
};

TEST_F(DocumentsSheetTest, FrameOnTheDocumentsPageHoldsTheShownDealLoadedInTheBackground) {
    ASSERT_NE(frame_, nullptr);
    ASSERT_TRUE(window_->RegEntryPageControl->isTabEnabled(documentsIndex()));
    EXPECT_TRUE(window_->sheet(EntryPage::Documents)->isAncestorOf(frame_));
    // The shown deal loads without the page being opened.
    ASSERT_TRUE(waitFor([&] { return frame_->loads.size() == 1; })) << frame_->loads.size();
    window_->RegEntryPageControl->setCurrentIndex(documentsIndex());
    // Still one: opening the page uses the load already made in the background and does not start
    // a second.
    ASSERT_EQ(frame_->loads.size(), 1);
    EXPECT_EQ(frame_->loads[0], window_->session().currentControl().trimmed());
    // Opening the page again for the same deal loads nothing more.
    window_->RegEntryPageControl->setCurrentIndex(0);
    window_->RegEntryPageControl->setCurrentIndex(documentsIndex());
    EXPECT_EQ(frame_->loads.size(), 1);
}

TEST_F(DocumentsSheetTest, SaveRefusesOver30PagesAndShowsTheResult) {
    // The frame takes input once the shown deal's load is over.
    ASSERT_TRUE(waitFor([this] { return bool(window_->controller().ImagesLoaded); }));
    window_->RegEntryPageControl->setCurrentIndex(documentsIndex());
    ASSERT_TRUE(frame_->save->isEnabled());
    // One page over the limit. The window's check comes before the frame's own save, so saves
    // stays at 0 and the refusal is the first text shown.
    frame_->pages = 31;
    frame_->save->click();
    EXPECT_EQ(frame_->saves, 0);
    EXPECT_EQ(ui_->texts().value(0), "Maximum 30 documents can be saved!");
    ui_->clear();
    // Exactly 30 passes, and the frame's SaveOk, still true, leads to the success text.
    frame_->pages = 30;
    frame_->save->click();
    EXPECT_EQ(frame_->saves, 1);
    EXPECT_EQ(ui_->texts().value(0), "Documents saved successfully");
    ui_->clear();
    // The save itself runs again but reports failure. The frame's message then reaches the clerk
    // unchanged, line break included.
    frame_->ok = false;
    frame_->message = "Image save failed \r\nno";
    frame_->save->click();
    EXPECT_EQ(ui_->texts().value(0), "Image save failed \r\nno");
    // Scan and Delete reach the frame with 30 pages held and after a failed save; neither is held
    // back by the save rules.
    frame_->scan->click();
    frame_->del->click();
    EXPECT_EQ(frame_->scans, 1);
    EXPECT_EQ(frame_->deletes, 1);
}
