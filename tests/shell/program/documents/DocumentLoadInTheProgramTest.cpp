// A deal's stored pages in the running program on the demonstration company:
// a complete deal whose bundle the image service holds is opened from the
// registration list; the pages come down on a worker while the clerk types on
// the Owner page (the image service holds the download until the test lets
// it go), arrive on the Documents page, and "Submit Docs" reports them to the
// state through the stand-in host, which marks the deal; before that, a
// silent host and a host's refusal of "Mark Docs" are told in words. Pictures during the
// load and after the submit are kept beside the test program (screens/).
#include "core/data/TCompany.h"
#include "core/forms/controls/TDateMaskEdit.h"
#include "entry/model/actions/RegEntryController.h"
#include "entry/model/pages/DealSession.h"
#include "entry/ui/DocumentTransmitActions.h"
#include "entry/ui/RegEntryActionList.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/exchange/TCacheValues.h"
#include "host/standin/StandInRules.h"
#include "host/workflow/newreg/RegNewRules.h"
#include "host/workflow/reglist/TfrmReglist.h"
#include "host/workflow/transmit/THost.h"
#include "platform/Clock.h"
#include "platform/db/Database.h"
#include "services/web/TDOCIMAGINGParams.h"
#include "services/web/WebServiceStandIn.h"
#include "services/imaging/DocImageStore.h"
#include "services/imaging/TframeDocImaging.h"
#include "tests/common/ClerkTyping.h"
#include "tests/common/ListClicks.h"
#include "tests/shell/program/EntryWindowKeys.h"
#include "tests/support/FixtureDates.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>

using testing_support::pressAsClerk;
using testing_support::typeAsClerk;

namespace {

const char* const kLoadDeal = "D0000064";
constexpr int kPages = 3;

// The stand-in image service, whose downloads wait until the test lets them
// go (at most 20 seconds), so a load is seen while it runs.
class HeldDownloads : public WebServices {
public:
    void CentralizedInv(TCIParams& p) override { DefaultWebServiceStandIn().CentralizedInv(p); }
    void NMVTIS(TNMVTISParams& p) override { DefaultWebServiceStandIn().NMVTIS(p); }
    void Vintelligence(TVinParams& p) override { DefaultWebServiceStandIn().Vintelligence(p); }
    void KuxPostRnR(TKuxParams& p) override { DefaultWebServiceStandIn().KuxPostRnR(p); }
    void QuzDealImport(TQuzParams& p) override { DefaultWebServiceStandIn().QuzDealImport(p); }
    void SSOInJyv(TJyvParams& p) override { DefaultWebServiceStandIn().SSOInJyv(p); }
    void SendToJyv(TJyvParams& p) override { DefaultWebServiceStandIn().SendToJyv(p); }
    void DocImageService(TDOCIMAGINGParams& p) override {
        if (p.Operation == TDOCIMAGINGParams::OpDownload) {
            std::unique_lock lock(mutex_);
            ++waiting_;
            cv_.notify_all();
            cv_.wait_for(lock, std::chrono::seconds(20), [this] { return released_; });
        }
        DefaultWebServiceStandIn().DocImageService(p);
    }
    void hold() {
        std::lock_guard lock(mutex_);
        released_ = false;
    }
    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        cv_.notify_all();
    }
    int waiting() {
        std::lock_guard lock(mutex_);
        return waiting_;
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool released_ = true;
    int waiting_ = 0;
};

void addLoadDeal() {
    RunningProgram::addDeal({{"Control", kLoadDeal}, {"StateCode", "MD01"}, {"TransactionStatus", "T"},
                             {"TransType", "REGT"}, {"PlateTagCode", "N"}, {"Own1Type", "I"}, {"OwnNames", "1"},
                             {"Own1FirstName", "IDA"}, {"Own1LastName", "MOSS"}, {"LienA1MiddleName", "PRE-64"},
                             {"VehWeightOverride", "1"}});
}

// Stores the deal's pages at the image service as a save would, then removes
// the local copy so that opening the deal downloads them.
QString storeBundle() {
    QList<DocImagePage> pages;
    DocPageList list;
    for (int i = 0; i < kPages; ++i) {
        QImage paper(850, 1100, QImage::Format_RGB32);
        paper.fill(Qt::white);
        QPainter p(&paper);
        p.setFont(QFont("Liberation Sans", 48));
        p.drawText(paper.rect(), Qt::AlignCenter, QStringLiteral("PAGE %1").arg(i + 1));
        p.end();
        DocImagePage page = list.newPage(paper, plat::clock().now(), {});
        list.append(page);
    }
    pages = list.pages();
    const DocImageStore::SaveResult saved =
        DocImageStore::Save(CacheValues(), AppPaths->DataRoot, QString::fromLatin1(kLoadDeal), QString(), pages);
    EXPECT_TRUE(saved.ok) << saved.message.toStdString();
    QDir(DocImageStore::DealFolder(AppPaths->DataRoot, QString::fromLatin1(kLoadDeal))).removeRecursively();
    return saved.bundleId;
}

void loadShoot(QWidget* window, const QString& name) {
    const QString folder = QCoreApplication::applicationDirPath() + "/screens/";
    QDir().mkpath(folder);
    window->grab().save(folder + QString("%1-%2.png").arg(name, QGuiApplication::platformName()));
}

int documentsIndex(RegEntryWindow* entry) {
    for (int i = 0; i < entry->RegEntryPageControl->count(); ++i)
        if (RegEntryController::pageOfIndex(i) == EntryPage::Documents)
            return i;
    return -1;
}

// A window brought forward by the clerk's clicks in the Window menu's list
// of open windows.
void bringForward(TMainForm& form, QWidget* window) {
    ASSERT_NO_FATAL_FAILURE(clicks::openMenu(form.WindowMenu));
    // The entry shows the title with its ampersands doubled (none is a key).
    const QString title = QString(window->windowTitle()).replace('&', "&&");
    QAction* listed = nullptr;
    QStringList texts;
    for (QAction* a : form.WindowMenu->actions()) {
        texts << a->text();
        if (!a->isSeparator() && a->text().contains(title))
            listed = a;
    }
    ASSERT_TRUE(listed) << window->windowTitle().toStdString() << " not in " << texts.join('|').toStdString();
    QTest::mouseClick(form.WindowMenu, Qt::LeftButton, Qt::NoModifier, form.WindowMenu->actionGeometry(listed).center());
}

} // namespace

TEST(DocumentLoadInTheProgram, StoredPagesArriveWhileTheClerkTypesAndAreSubmitted) {
    const plat::ScopedFixedClock fixedToday(fixture_dates::shippedStickersDay());
    HeldDownloads service;
    ScopedWebServices services(service);
    ProgramClerk clerk;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    TMainForm* form = &program.form();
    HostStandIn& host = program.host();

    addLoadDeal();
    const QString bundle = storeBundle();
    ASSERT_FALSE(bundle.isEmpty());
    // The host holds the deal's images: its answer to the submit counts them.
    host.store().setRecord(ActiveCompany->QELCode, DocumentImageCountCollection, kLoadDeal, QString::number(kPages));
    service.hold();

    RegEntryWindow* entry = entry_keys::openDeals(program, {QString::fromLatin1(kLoadDeal)});
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    RegEntryController& controller = entry->controller();
    auto* frame = entry->findChild<TframeDocImaging*>();
    ASSERT_NE(frame, nullptr);
    auto* actions = entry->findChild<DocumentTransmitActions*>();
    ASSERT_NE(actions, nullptr);

    // The load runs: the download waits at the service, the window answers.
    ASSERT_TRUE(waitFor([&] { return service.waiting() == 1; })) << clerk.boxes.join('|').toStdString();
    EXPECT_FALSE(controller.ImagesLoaded);
    EXPECT_TRUE(controller.ImagesLoading);
    EXPECT_FALSE(frame->isEnabled());
    EXPECT_TRUE(actions->DocumentTransmitBtn->isVisible());
    EXPECT_FALSE(actions->actDocumentTransmit->isEnabled());
    EXPECT_TRUE(actions->actManualDocumentTransmit->isEnabled());
    // The deal, sent already, is read-only: the clerk types a date into the
    // registration list's filter meanwhile, then comes back to the deal.
    // The list brought forward through the Window menu, its filter clicked.
    TfrmReglist* list = TfrmReglist::Instance();
    ASSERT_TRUE(list);
    ASSERT_NO_FATAL_FAILURE(bringForward(*form, list));
    ASSERT_TRUE(waitFor([&] { return list->IsActiveForm(); }));
    QTest::mouseClick(list->deFilterBeginDate, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return list->deFilterBeginDate->hasFocus(); }));
    pressAsClerk(list->deFilterBeginDate, Qt::Key_Home);
    typeAsClerk(list->deFilterBeginDate, "01012020");
    EXPECT_EQ(list->deFilterBeginDate->text(), "01/01/2020");
    EXPECT_EQ(service.waiting(), 1);
    EXPECT_FALSE(controller.ImagesLoaded);
    // Back to the deal through the Window menu.
    ASSERT_NO_FATAL_FAILURE(bringForward(*form, entry));
    ASSERT_TRUE(waitFor([&] { return entry->IsActiveForm(); }));
    // Exit is refused while the pages load.
    clicks::clickButton(entry->ExitBtn);
    EXPECT_TRUE(waitFor([&clerk] {
        return clerk.boxes.contains("Documents are getting loaded. Please re-try once done.") &&
               !QApplication::activeModalWidget();
    })) << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(RegEntryWindow::Instance(), entry);
    EXPECT_EQ(frame->PageCount(), 0);
    const int docs = documentsIndex(entry);
    ASSERT_GE(docs, 0);
    entry_keys::clickTab(entry, EntryPage::Documents);
    QCoreApplication::processEvents();
    loadShoot(form, "documents-loading");

    // The pages arrive; the tab shows them stored and Submit Docs opens.
    service.release();
    ASSERT_TRUE(waitFor([&] { return bool(controller.ImagesLoaded) && frame->PageCount() == kPages; }))
        << clerk.boxes.join('|').toStdString();
    EXPECT_FALSE(controller.ImagesLoading);
    EXPECT_TRUE(frame->isEnabled());
    EXPECT_EQ(frame->BundleID(), bundle);
    EXPECT_EQ(entry->RegEntryPageControl->tabBar()->tabData(docs).toInt(), 11);
    EXPECT_TRUE(actions->actDocumentTransmit->isEnabled());
    EXPECT_TRUE(QFileInfo::exists(DocImageStore::DealFolder(AppPaths->DataRoot, QString::fromLatin1(kLoadDeal))));

    // The host says nothing to Submit Docs: the box says in words that the
    // notice was not sent, and the deal is not marked.
    StandInRule silent;
    silent.kind = 0;
    silent.transType = "DOCU";
    silent.action = StandInRule::Silence;
    host.addRule(silent);
    clerk.boxes.clear();
    entry_keys::click(entry, actions->DocumentTransmitBtn);
    ASSERT_TRUE(waitFor([&] { return !clerk.boxes.isEmpty() && !QApplication::activeModalWidget(); }));
    EXPECT_EQ(clerk.boxes, QStringList{THost::DocumentNoticeNotSentText()});
    EXPECT_EQ(RunningProgram::regt(kLoadDeal, "VehWeightOverride"), "1");
    // The host refuses Mark Docs in its own words: the box shows them.
    host.clearRules();
    StandInRule refused = silent;
    refused.action = StandInRule::ErrorText;
    refused.payload = "DEAL NOT ON FILE";
    host.addRule(refused);
    clerk.boxes.clear();
    clerk.answerYes = "NOT uploaded via QEL";
    entry_keys::backToWindow(entry);
    entry_keys::click(entry, actions->ManualDocumentTransmitBtn);
    ASSERT_TRUE(waitFor([&] { return clerk.boxes.size() == 2 && !QApplication::activeModalWidget(); }))
        << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(clerk.boxes.value(1), "DEAL NOT ON FILE");
    EXPECT_EQ(RunningProgram::regt(kLoadDeal, "VehWeightOverride"), "1");
    clerk.answerYes.clear();
    host.clearRules();
    entry_keys::backToWindow(entry);

    // Submit Docs: the host accepts and counts the images, the deal is marked.
    clerk.boxes.clear();
    host.clearRequests();
    entry_keys::click(entry, actions->DocumentTransmitBtn);
    ASSERT_TRUE(waitFor([&] { return !clerk.boxes.isEmpty(); }));
    EXPECT_EQ(clerk.boxes.value(0), QStringLiteral("%1 Images has been submitted to DMV successfully").arg(kPages));
    bool docu = false;
    for (const StandInRequest& r : host.requests())
        docu = docu || (r.request.contains("DOCU") && r.request.contains("PRE-64"));
    EXPECT_TRUE(docu);
    EXPECT_EQ(RunningProgram::regt(kLoadDeal, "VehWeightOverride"), "2");
    QCoreApplication::processEvents();
    loadShoot(form, "documents-submitted");

    // After the load the window closes on Exit; every worker is joined.
    ASSERT_TRUE(entry_keys::exitDeal(entry));
}

// "Submit Docs" follows the deal shown. After the pages of a complete deal
// were submitted, the deals that hold no documents show it disabled: an
// unfinished deal the deal box shows, a Duplicate Registration and a Renewal
// made by New. Pressed there it takes no click: the host gets no notice and
// no deal is marked sent. Back on the submitted deal (the pages the window
// holds are its own) it is enabled again and submits them once more.
TEST(DocumentLoadInTheProgram, SubmitDocsFollowsTheDealShown) {
    const plat::ScopedFixedClock fixedToday(fixture_dates::shippedStickersDay());
    int newType = RegNew::dtDuplicateRegistration;
    ProgramClerk clerk([&](QWidget* modal, QStringList&) { return ProgramClerk::NewDealOfType(modal, newType); });
    RunningProgram program;
    ASSERT_TRUE(program.start());
    HostStandIn& host = program.host();
    addLoadDeal();
    RunningProgram::addDeal({{"Control", "D0000065"}, {"StateCode", "MD01"}, {"TransactionStatus", "J"},
                             {"TransType", "REGT"}, {"PlateTagCode", "N"}, {"Own1Type", "I"}, {"OwnNames", "1"},
                             {"Own1FirstName", "LEE"}, {"Own1LastName", "ROY"}});
    ASSERT_FALSE(storeBundle().isEmpty());
    host.store().setRecord(ActiveCompany->QELCode, DocumentImageCountCollection, kLoadDeal, QString::number(kPages));

    RegEntryWindow* entry = entry_keys::openDeals(program, {QString::fromLatin1(kLoadDeal), "D0000065"});
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    auto* frame = entry->findChild<TframeDocImaging*>();
    auto* actions = entry->findChild<DocumentTransmitActions*>();
    ASSERT_TRUE(frame && actions);
    ASSERT_TRUE(waitFor([&] { return bool(entry->controller().ImagesLoaded) && frame->PageCount() == kPages; }))
        << clerk.boxes.join('|').toStdString();
    ASSERT_TRUE(actions->actDocumentTransmit->isEnabled());
    const auto submit = [&] {
        clerk.boxes.clear();
        entry_keys::click(entry, actions->DocumentTransmitBtn);
        return waitFor([&] { return !clerk.boxes.isEmpty() && !QApplication::activeModalWidget(); });
    };
    ASSERT_TRUE(submit());
    EXPECT_EQ(clerk.boxes.value(0), QStringLiteral("%1 Images has been submitted to DMV successfully").arg(kPages));
    EXPECT_EQ(RunningProgram::regt(kLoadDeal, "VehWeightOverride"), "2");

    // A deal without documents: the button cannot be pressed, nothing is
    // sent or marked.
    const auto noNotice = [&](const QString& control, const std::string& step) {
        SCOPED_TRACE(step);
        ASSERT_EQ(entry->session().currentControl(), control);
        EXPECT_FALSE(actions->actDocumentTransmit->isEnabled());
        EXPECT_FALSE(actions->DocumentTransmitBtn->isEnabled());
        host.clearRequests();
        clerk.boxes.clear();
        entry_keys::click(entry, actions->DocumentTransmitBtn);
        QCoreApplication::processEvents();
        for (const StandInRequest& r : host.requests())
            EXPECT_FALSE(r.request.contains("DOCU")) << r.request.toStdString();
        EXPECT_TRUE(clerk.boxes.isEmpty()) << clerk.boxes.join('|').toStdString();
        EXPECT_EQ(RunningProgram::regt(control, "VehWeightOverride"), "");
    };
    testing_support::pressAsClerk(entry->ControlCombo, Qt::Key_PageDown);
    ASSERT_TRUE(waitFor([&] { return entry->session().currentControl() == "D0000065"; }));
    noNotice("D0000065", "an unfinished deal shown by the deal box");
    testing_support::pressAsClerk(entry->ControlCombo, Qt::Key_PageUp);
    ASSERT_TRUE(waitFor([&] { return entry->session().currentControl() == kLoadDeal; }));
    EXPECT_TRUE(actions->actDocumentTransmit->isEnabled()) << "back on the deal whose pages the window holds";

    for (const int type : {int(RegNew::dtDuplicateRegistration), int(RegNew::dtRenewal)}) {
        newType = type;
        const QString before = entry->session().currentControl();
        entry_keys::click(entry, entry->actionList().NewBtn);
        ASSERT_TRUE(waitFor([&] {
            return entry->session().currentControl() != before && !QApplication::activeModalWidget();
        })) << clerk.boxes.join('|').toStdString();
        noNotice(entry->session().currentControl(), "a deal made by New, type " + std::to_string(type));
    }

    // Back on the submitted deal by the deal box: enabled, and it submits.
    const int index = entry->ControlCombo->findText(QString::fromLatin1(kLoadDeal));
    ASSERT_GE(index, 0);
    while (entry->ControlCombo->currentIndex() > index) {
        const int at = entry->ControlCombo->currentIndex();
        testing_support::pressAsClerk(entry->ControlCombo, Qt::Key_PageUp);
        ASSERT_TRUE(waitFor([&] { return entry->ControlCombo->currentIndex() == at - 1; }));
    }
    while (entry->ControlCombo->currentIndex() < index) {
        const int at = entry->ControlCombo->currentIndex();
        testing_support::pressAsClerk(entry->ControlCombo, Qt::Key_PageDown);
        ASSERT_TRUE(waitFor([&] { return entry->ControlCombo->currentIndex() == at + 1; }));
    }
    ASSERT_EQ(entry->session().currentControl(), kLoadDeal);
    ASSERT_TRUE(waitFor([&] { return actions->actDocumentTransmit->isEnabled(); }));
    host.clearRequests();
    ASSERT_TRUE(submit());
    EXPECT_EQ(clerk.boxes.value(0), QStringLiteral("%1 Images has been submitted to DMV successfully").arg(kPages));
    int notices = 0;
    for (const StandInRequest& r : host.requests())
        notices += r.request.contains("DOCU") && r.request.contains("PRE-64");
    EXPECT_EQ(notices, 1);
    ASSERT_TRUE(entry_keys::exitDeal(entry));
}
