// Get Deals from the registration list with the deal import registered as at
// start-up: a file run through the test plug-in and a direct run through the
// dialog, on the real event loop. Screenshots of the progress window and the
// direct-import dialog are kept in the test folder's "screenshots".

#include "DealImportFixture.h"
#include "core/forms/controls/TQELListView.h"
#include "core/forms/controls/TQELToolBtn.h"
#include "dealer/import/TdlgImportXML.h"
#include "dealer/import/TfGetDeals.h"
#include "dealer/import/TfrmImpProgress.h"
#include "dealer/import/TfrmQUZDirectImport.h"
#include "host/workflow/reglist/TfrmReglist.h"
#include "services/web/WebServiceStandIn.h"
#include "services/web/WebServices.h"
#include "tests/common/HostSeamFakes.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QItemSelectionModel>

namespace {

// Drives Get Deals from a real registration list window while recording objects take the place of
// the entry form and report services. A test sets the import settings, writes or stages its deals,
// opens the list and executes the action; what was imported is then read from the list's selection
// and the tables. The action blocks while a dialog is open, so a test that has to answer one
// queues the answer on a timer before executing.
class GetDealsWindow : public DealImportFixture {
protected:
    // The services receive the addresses of members, which live as long as the test object, and
    // are in place before the deal import is installed.
    void SetUp() override {
        DealImportFixture::SetUp();
        setEntryFormServices(&entry_);
        setReportServices(&reports_);
        InstallDealImport();
    }
    // The list is destroyed while the recording services are still set, and the base class goes
    // last, in the reverse of SetUp.
    void TearDown() override {
        UninstallDealImport();
        list_.reset();
        setEntryFormServices(nullptr);
        setReportServices(nullptr);
        UninstallRegistrationList();
        DealImportFixture::TearDown();
    }
    // The folder is made first because saving a pixmap does not create missing directories. The
    // result of the save is dropped, so a picture that cannot be written does not fail a test.
    static void keep(QWidget* w, const QString& name) {
        const QString dir = QCoreApplication::applicationDirPath() + "/screenshots/";
        QDir().mkpath(dir);
        w->grab().save(dir + name);
    }
    // The list stays owned by list_; the reference holds until TearDown or until another call
    // replaces the window.
    TfrmReglist& openList() {
        list_ = std::make_unique<TfrmReglist>();
        list_->RefreshList();
        list_->show();
        return *list_;
    }
    // The keys of a QMap come in ascending order, so the expected lists are written sorted,
    // whatever order the window shows.
    QStringList selectedControls() {
        QMap<QString, QChar> selected;
        list_->CollectSelected(selected);
        return selected.keys();
    }

    RecordingEntryFormServices entry_;
    RecordingReportServices reports_;
    std::unique_ptr<TfrmReglist> list_;
};

TEST_F(GetDealsWindow, FileImportSelectsTheNewDeals) {
    installTestPlugin();
    Settings->SetImportExtension("TST");
    Settings->SetFnIImport(true);
    writeDeal("1.TST", "Control=W0000001;VehVIN=1FAHP2E86GG100247\nControl=W0000002\n");
    TfrmReglist& list = openList();
    ASSERT_TRUE(list.actGetDeals->isVisible());
    list.actGetDealsExecute();
    EXPECT_EQ(selectedControls(), QStringList({"W0000001", "W0000002"}));
    EXPECT_TRUE(importFiles().isEmpty());
    EXPECT_EQ(dealValue("W0000001", "StateCode"), "MD01"); // completed
}

TEST_F(GetDealsWindow, XmlImportThroughTheDealsDialog) {
    Settings->SetImportExtension("CSV");
    Settings->SetFnIImport(true);
    Settings->SetImportXMLFile(testing_support::programDir() + "/IMPORT/Kvd_REY.ltm");
    Settings->SetImportXSLTFile(testing_support::programDir() + "/IMPORT/Kvd_REY.xslt");
    Settings->SetImportDialogSetting(true);
    Settings->SetImportFlushAfter(false);
    Settings->SetImportDialogSelection(
        "Control,Own1Type,Own1LastName,Own1FirstName,Own2LastName,Own2FirstName,VehVIN,PlateTagCode");
    writeDeal("DEALS.CSV", testing_support::readFile(testing_support::testDataPath("dealer/xml/DEALS.CSV")));
    TfrmReglist& list = openList();
    // The clerk imports the second deal and leaves the first for later.
    auto seen = std::make_shared<bool>(false);
    // The function queues itself again, so it holds itself only weakly: a shared pointer captured
    // here would form a cycle and never be freed. The timer's lambda carries a shared one, which
    // keeps it alive between two tries.
    auto answer = std::make_shared<std::function<void(int)>>();
    *answer = [seen, weak = std::weak_ptr<std::function<void(int)>>(answer), &list](int tries) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = dynamic_cast<TdlgImportXML*>(w); d && d->isVisible()) {
                *seen = true;
                // Rows count from 0, so index 1 is the second deal, D1002.
                d->lvImport->selectionModel()->select(d->lvImport->model()->index(1, 0),
                                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
                keep(d, "ImportXmlDialog.png");
                // Both clicks happen here because this code runs inside actGetDealsExecute, and
                // the test does not get further until the dialog is closed.
                d->TransmitBtn->click();
                d->ExitBtn->click();
                return;
            }
        // 500 tries 10 ms apart end the search after about five seconds; a dialog that never
        // appears then leaves *seen false.
        if (auto again = weak.lock(); again && tries > 0) // not on screen yet
            QTimer::singleShot(10, &list, [again, tries] { (*again)(tries - 1); });
    };
    // Queued before the action is executed, and run once an event loop turns inside it.
    QTimer::singleShot(0, &list, [answer] { (*answer)(500); });
    list.actGetDealsExecute();
    EXPECT_TRUE(*seen);
    EXPECT_EQ(selectedControls(), QStringList({"D1002"}));
    // The deal left out stays staged in RegtImport for a later run, although its file is already
    // gone.
    EXPECT_EQ(controlsOf("RegtImport"), QStringList({"D1001"}));
    EXPECT_TRUE(importFiles().isEmpty());
}

TEST_F(GetDealsWindow, APluginErrorIsShownInTheErrorBox) {
    installTestPlugin();
    Settings->SetImportExtension("TST");
    Settings->SetFnIImport(true);
    writeDeal("1.TST", "FAIL\n");
    TfrmReglist& list = openList();
    list.actGetDealsExecute();
    // A fatal check, since the next lines read element 0.
    ASSERT_EQ(ui_->shown().size(), 1);
    EXPECT_EQ(ui_->shown()[0].text, "Import File Convert Error: " + importDir_ + "1.TST");
    EXPECT_EQ(ui_->shown()[0].icon, plat::MsgIcon::Error);
    EXPECT_TRUE(list.actGetDeals->isEnabled());
}

// The deals are staged straight into the import table, so no file is read. The hook runs once for
// each deal, at a moment when the progress window still shows that deal's number.
TEST_F(GetDealsWindow, ProgressWindowWhileCopying) {
    Settings->SetImportExtension("ZZZ");
    stage({{"Control", "P0000001"}});
    stage({{"Control", "P0000002"}});
    TfGetDeals form;
    QStringList controls;
    form.ImportedControls = &controls;
    QStringList captions;
    form.Driver().Decoder = decode;
    form.Driver().BetweenCopyAndDelete = [&captions](const QString&) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = dynamic_cast<TfrmImpProgress*>(w); p && p->isVisible()) {
                captions << p->lblprogressCap->text() + " " + p->edtDealNum->text();
                keep(p, "ImportProgress.png");
            }
    };
    form.Execute();
    EXPECT_EQ(controls, QStringList({"P0000001", "P0000002"}));
    EXPECT_EQ(captions, QStringList({"Importing 1 of 2 Deal(s) P0000001", "Importing 2 of 2 Deal(s) P0000002"}));
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST_F(GetDealsWindow, ShownModallyTheRunStartsOnceOnScreen) {
    Settings->SetImportExtension("ZZZ");
    stage({{"Control", "M0000001"}});
    TfGetDeals form;
    QStringList controls;
    form.ImportedControls = &controls;
    form.Driver().Decoder = decode;
    // The second timer puts the click a turn of the event loop behind the first, so that the run
    // started by showing the form comes before it.
    QTimer::singleShot(0, &form, [&form] {
        QTimer::singleShot(0, &form, [&form] { form.btnOK->click(); });
    });
    form.exec();
    EXPECT_EQ(controls, QStringList({"M0000001"}));
    EXPECT_EQ(form.panGetDeals->text(), "1 records imported");
}

TEST_F(GetDealsWindow, DirectImportThroughTheDialog) {
    QFile::copy(testing_support::programDir() + "/QUZImport.ini", program_ + "QUZImport.ini");
    WebServiceStandIn stand;
    ScopedWebServices web(stand);
    logOn();
    TCacheValues& cache = CacheValues();
    // Follows logOn, because the password is asked from the host object as the one last used.
    UpdateCacheValues(cache, "PLOVANMD", "CLERK1", "MD", "CMF1", "", 1800, "", standIn_->GetLastPassword(),
                      "\\Software\\QEL\\PLOVAN");
    QString token, ticket;
    FetchToken(cache, true, token);
    FetchTicket(cache, true, ticket);
    stand.ResetControls();
    // Import type D leads the same action to the direct import dialog instead of to the import
    // files.
    Settings->SetImportType("D");
    Settings->SetStoreID("QEL00001", "D1");
    Settings->SetQuzImpDms("QEL00001", "GEN");
    Settings->SetDirImpDefaultImportBy("DN");

    bool dialogSeen = false;
    // Looks for the dialog again every 20 ms until it is the active modal window. The locals are
    // captured by reference, which holds because the action returns before they go out of scope.
    std::function<void()> fill = [&] {
        auto* dialog = dynamic_cast<TfrmQUZDirectImport*>(QApplication::activeModalWidget());
        if (!dialog) {
            QTimer::singleShot(20, fill);
            return;
        }
        dialogSeen = true;
        // One stock number to a line; each comes back as the control number of its deal.
        dialog->memStockNum->setPlainText("10453\n10460");
        keep(dialog, "DirectImportDialog.png");
        dialog->btnImport->click();
    };
    QTimer::singleShot(0, fill);
    TfrmReglist& list = openList();
    list.actGetDealsExecute();
    EXPECT_TRUE(dialogSeen);
    EXPECT_EQ(selectedControls(), QStringList({"10453", "10460"}));
    EXPECT_EQ(dealValue("10453", "Own1LastName"), "PATEL DELIVERY LLC");
    EXPECT_EQ(dealValue("10453", "TradeAmount"), "1070050");
}

} // namespace
