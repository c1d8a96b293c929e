#include "core/forms/controls/TDateMaskEdit.h"
#include "core/shown/ShownDeal.h"
#include "host/DealImportServices.h"
#include "host/workflow/dialogs/TInqNewForm.h"
#include "host/workflow/reglist/TRegTypeForm.h"
#include "host/workflow/reglist/TfRegInfo.h"
#include "host/workflow/dialogs/TfrmControlChg.h"
#include "host/workflow/reglist/TfrmReglist.h"
#include "host/workflow/dialogs/ControlNumberRules.h"
#include "tests/common/ClerkTyping.h"
#include "tests/common/NextDialog.h"
#include "tests/common/HostSeamFakes.h"
#include "tests/common/ListClicks.h"
#include "platform/db/Transaction.h"
#include "tests/common/RegFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <memory>

namespace {

class RegListWindowTest : public RegFixture {
protected:
    void SetUp() override {
        RegFixture::SetUp();
        setEntryFormServices(&entry_);
        setReportServices(&reports_);
    }
    void TearDown() override {
        list_.reset();
        area_.reset();
        setEntryFormServices(nullptr);
        setReportServices(nullptr);
        UninstallRegistrationList();
        RegFixture::TearDown();
    }
    void deal(const QString& control, const QString& status, const QString& code = "LR",
              const QString& notary = "20240101", const QList<std::pair<QString, QString>>& more = {}) {
        QList<std::pair<QString, QString>> values{{"Control", control},
                                                  {"TransactionStatus", status},
                                                  {"PlateTagCode", code},
                                                  {"NotaryDate", notary},
                                                  {"Own1LastName", "OWNER " + control}};
        values << more;
        addDeal(ShownDeal::Table(*module_), values);
    }
    // The window shown at a clerk's size with its deals listed.
    TfrmReglist& open() {
        list_ = std::make_unique<TfrmReglist>();
        list_->resize(1200, 600);
        list_->show();
        list_->RefreshList();
        clicks::activate(list_.get());
        return *list_;
    }
    QStringList controls() const {
        QStringList out;
        for (int r = 0; r < list_->model->rowCount(); ++r)
            out << list_->model->rowAt(r).control();
        return out;
    }
    // The window as a child window of an MDI area, as the main window holds
    // it: a dialog over it does not take its activation away.
    TfrmReglist& openInArea() {
        area_ = std::make_unique<QMdiArea>();
        area_->resize(1200, 600);
        area_->show();
        list_ = std::make_unique<TfrmReglist>();
        area_->addSubWindow(list_.get());
        list_->show();
        clicks::activate(area_.get());
        EXPECT_TRUE(testing_support::waitFor([this] { return list_->IsActiveForm(); }));
        list_->RefreshList();
        return *list_;
    }
    // The deals picked by clicks.
    void select(const QStringList& which) { ASSERT_TRUE(clicks::selectByClicks(list_.get(), which)); }
    // A command key of the list (Alt+D Delete, Alt+O Open, Alt+T Transmit,
    // ...) pressed where its focus is.
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::AltModifier) {
        clicks::press(list_->lvRegListGrid, k, modifiers);
    }

    RecordingMainWindow main_;
    RecordingEntryFormServices entry_;
    RecordingReportServices reports_;
    std::unique_ptr<QMdiArea> area_;
    std::unique_ptr<TfrmReglist> list_;
};

TEST_F(RegListWindowTest, DeletesOnlyIncompleteDealsAndSaysWhyForTheOthers) {
    deal("I1", "I");
    deal("T1", "T");
    deal("P1", "P");
    TfrmReglist& list = open();
    select({"I1", "T1", "P1"});
    ui_->queueAnswer(plat::BtnOk);
    key(Qt::Key_D);
    EXPECT_EQ(controls(), (QStringList{"T1", "P1"}));
    const QStringList texts = ui_->texts();
    EXPECT_EQ(texts.filter("complete status").size(), 1);
    EXPECT_EQ(texts.filter("assigned inventory").size(), 1);
    EXPECT_EQ(list.SelectedCount(), 0);
    EXPECT_EQ(db::Database::dbCompany().scalar("select count(*) from Regt").toInt(), 2);
}

TEST_F(RegListWindowTest, DeletingAVanishedDealSaysSoAndKeepsTheRow) {
    deal("I1", "I");
    deal("I2", "I");
    open();
    db::Database::dbCompany().execSql("delete from Regt where Control = ?", {"I2"});
    select({"I1", "I2"});
    ui_->queueAnswer(plat::BtnOk);
    key(Qt::Key_D);
    EXPECT_EQ(controls(), QStringList{"I2"});
    EXPECT_TRUE(ui_->texts().contains("Control number not found in database!"));
}

TEST_F(RegListWindowTest, AdminFlagsRefusalEndsTheDeletion) {
    deal("A1", "T");
    deal("I1", "I", "LR", "20240101", {{"Lease1Character", "A1"}});
    deal("I2", "I");
    open();
    select({"I1", "I2"});
    ui_->queueAnswer(plat::BtnOk);
    key(Qt::Key_D);
    // Rows go from the last: I2 is deleted, then I1 is refused and the deletion ends.
    EXPECT_EQ(controls(), (QStringList{"A1", "I1"}));
    EXPECT_TRUE(ui_->texts().contains("Associated Admin Flags record cannot be deleted."));
}

TEST_F(RegListWindowTest, NothingSelectedWarns) {
    open();
    for (Qt::Key k : {Qt::Key_D, Qt::Key_O, Qt::Key_T}) key(k);
    EXPECT_EQ(ui_->texts().count("No registrations selected"), 3);
    EXPECT_TRUE(entry_.events.isEmpty());
}

// Transmit (Alt+T) hands the marked deals, each with its status letter, to
// the entry form at once: the hand-over marked ready, the form shown to open
// deals and told to take them before its Transmit runs. The marks stay the
// list's own.
TEST_F(RegListWindowTest, TransmitHandsTheMarkedDealsOverOnTheCommand) {
    deal("A1", "I");
    deal("B1", "P");
    deal("C1", "T");
    TfrmReglist& list = open();
    select({"A1", "C1"});
    key(Qt::Key_T);
    EXPECT_TRUE(main_.calls.contains("ShowRegEntryForm 1"));
    EXPECT_EQ(entry_.events, (QStringList{"take", "transmit"}));
    EXPECT_EQ(module_->EditList.keys(), (QStringList{"A1", "C1"}));
    EXPECT_EQ(module_->EditList.value("A1"), QChar('I'));
    EXPECT_EQ(module_->EditList.value("C1"), QChar('T'));
    EXPECT_TRUE(module_->EditListReady);
    EXPECT_EQ(clicks::selectedDeals(&list), (QStringList{"A1", "C1"}));
}

// The marks are the list's: activations in any order and whatever the entry
// form leaves in the hand-over (its own deals, a flag set or cleared) neither
// clear nor move them, and the list writes nothing there; deals another
// station wrote meanwhile are read in and the marks stay on their deals.
// After a company switch the activation does not rebuild a second time.
TEST_F(RegListWindowTest, ASwitchOfWindowsNeverMovesTheMarks) {
    deal("A1", "I");
    deal("B1", "P");
    deal("C1", "I");
    TfrmReglist& list = openInArea();
    select({"B1", "C1"});
    const struct {
        QMap<QString, QChar> handedBack;
        bool ready;
    } switches[] = {{{{"A1", 'I'}}, true}, {{{"A1", 'I'}}, false}, {{}, true}, {{{"Z9", 'I'}, {"A1", 'I'}}, false}};
    for (const auto& s : switches) {
        module_->EditList = s.handedBack;
        module_->EditListReady = s.ready;
        list.Activated();
        ASSERT_TRUE(testing_support::settle());
        EXPECT_EQ(clicks::selectedDeals(&list), (QStringList{"B1", "C1"}));
        EXPECT_EQ(module_->EditList, s.handedBack);
        EXPECT_EQ(module_->EditListReady, s.ready);
    }
    deal("D1", "I");
    list.Activated();
    EXPECT_TRUE(controls().contains("D1"));
    EXPECT_EQ(clicks::selectedDeals(&list), (QStringList{"B1", "C1"}));

    deal("E1", "I");
    list.SkipNextActivation();
    list.Activated();
    EXPECT_FALSE(controls().contains("E1"));
    list.Activated();
    EXPECT_TRUE(controls().contains("E1"));
}

// The entry form closed: the deal the clerk left is marked alone and is the
// current row, when the list still marks the deals it handed over (a new
// deal once the list has read it); a form closed empty (every deal sent)
// leaves nothing marked. Deals the clerk marked after the hand-over stay.
TEST_F(RegListWindowTest, TheDealLeftIsMarkedUnlessTheClerkMarkedOthers) {
    deal("A1", "I");
    deal("B1", "I");
    deal("C1", "I");
    TfrmReglist& list = openInArea();
    const auto current = [&list] {
        const int row = list.lvRegListGrid->currentRow();
        return row < 0 ? QString() : list.model->rowAt(row).control();
    };
    select({"A1", "B1"});
    key(Qt::Key_O);
    list.DealLeft("B1");
    EXPECT_EQ(clicks::selectedDeals(&list), QStringList{"B1"});
    EXPECT_EQ(current(), "B1");

    select({"A1", "C1"});
    key(Qt::Key_O);
    select({"B1"}); // the clerk's own marks since
    list.DealLeft("C1");
    EXPECT_EQ(clicks::selectedDeals(&list), QStringList{"B1"});

    select({"C1"});
    key(Qt::Key_O);
    list.DealLeft("");
    EXPECT_TRUE(clicks::selectedDeals(&list).isEmpty());

    key(Qt::Key_N); // a new deal: nothing handed over
    deal("N1", "I");
    list.DealLeft("N1");
    list.Activated();
    EXPECT_EQ(clicks::selectedDeals(&list), QStringList{"N1"});
    EXPECT_EQ(current(), "N1");
}

TEST_F(RegListWindowTest, NewAndDmvFormsGoThroughTheirProviders) {
    deal("A1", "I");
    deal("B1", "I");
    TfrmReglist& list = open();
    select({"A1", "B1"});
    key(Qt::Key_M);
    EXPECT_EQ(reports_.own, (QStringList{"forms Company.db Regt.db 2 A1", "forms Company.db Regt.db 1 B1"}));
    key(Qt::Key_N);
    EXPECT_EQ(list.SelectedCount(), 0);
    EXPECT_TRUE(main_.calls.contains("ShowRegEntryForm 0"));
    EXPECT_EQ(entry_.events, (QStringList{"take", "new"}));
    EXPECT_TRUE(module_->EditList.isEmpty()); // a new deal comes alone
}

TEST_F(RegListWindowTest, WithoutProvidersTheirActionsAreHidden) {
    setEntryFormServices(nullptr);
    setReportServices(nullptr);
    TfrmReglist& list = open();
    EXPECT_FALSE(list.actNew->isVisible());
    EXPECT_FALSE(list.actOpen->isVisible());
    EXPECT_FALSE(list.actTransmit->isVisible());
    EXPECT_FALSE(list.actDMVFormPrint->isVisible());
    EXPECT_FALSE(list.actGetDeals->isVisible());
    EXPECT_TRUE(list.actDelete->isVisible());
}

TEST_F(RegListWindowTest, SortingAndTheSecondClick) {
    deal("B1", "P", "LR", "20240105");
    deal("A1", "P", "LR", "20240101");
    deal("C1", "I", "LR", "20240103");
    TfrmReglist& list = open();
    clicks::clickHeader(&list, 1);
    clicks::clickHeader(&list, 0); // a new column keeps the direction: ascending
    EXPECT_EQ(controls(), (QStringList{"C1", "A1", "B1"}));
    clicks::clickHeader(&list, 0); // the second click reverses
    EXPECT_EQ(controls(), (QStringList{"B1", "A1", "C1"}));
    clicks::clickHeader(&list, 4);
    EXPECT_EQ(controls(), (QStringList{"B1", "C1", "A1"}));
}

// The selection belongs to the deal, not to its row number: after every
// re-sort (each column, both directions), a refresh and a deal type change,
// Open hands the entry form the deal the clerk selected.
TEST_F(RegListWindowTest, TheSelectionFollowsItsDeal) {
    deal("A0000004", "N", "N", "20241214", {{"Plate", "1AB0004"}});
    deal("AB12", "I", "N", "20241201", {{"Plate", "9ZZ0001"}, {"TransType", "REGT"}});
    deal("A0000001", "T", "X", "20241130", {{"Plate", "T100001"}});
    deal("M0000007", "O", "LR", "20241205", {{"Plate", "2CC0007"}});
    TfrmReglist& list = openInArea();
    const auto openedDeal = [&] {
        main_.calls.clear();
        module_->EditList.clear();
        key(Qt::Key_O); // the entry form takes the deals handed over
        return module_->EditList.keys();
    };
    for (int column = 0; column < RegListVisibleColumns; ++column) {
        if (list.lvRegListGrid->isColumnHidden(column)) continue;
        for (int click = 0; click < 2; ++click) {
            select({"AB12"});
            clicks::clickHeader(&list, column);
            EXPECT_EQ(openedDeal(), QStringList{"AB12"}) << "column " << column << " click " << click;
        }
    }
    select({"AB12"});
    list.Activated(); // the list comes back to the front and is built again
    EXPECT_EQ(openedDeal(), QStringList{"AB12"}) << "after a refresh";
    select({"AB12"});
    clicks::clickHeader(&list, 7); // by type: the change moves the row
    // Deal Type (Alt+Y): "Standard Renewal" clicked, OK by Enter.
    testing_support::onNextDialog<TRegTypeForm>([](TRegTypeForm* dialog) {
        const auto at = std::find(RegTypeNumbers.begin(), RegTypeNumbers.end(), 4) - RegTypeNumbers.begin();
        QTest::mouseClick(dialog->buttons[std::size_t(at)], Qt::LeftButton);
        QTest::keyClick(dialog->buttons[std::size_t(at)], Qt::Key_Return);
    });
    key(Qt::Key_Y);
    EXPECT_EQ(db::Database::dbCompany().scalar("select PlateTagCode from Regt where Control = 'AB12'").toString(), "SR");
    EXPECT_EQ(openedDeal(), QStringList{"AB12"}) << "after a type change";
}

// Every column is as wide as its widest text in the list's font: the whole
// control number, date and type are shown; a column the clerk widens is
// remembered for this station, and narrowing it again gives back the fitted
// width.
TEST_F(RegListWindowTest, ColumnsFitTheirTextAndRememberTheClerksWidth) {
    deal("A0000004", "N", "X", "20241214", {{"Own1FirstName", "JANE"}});
    deal("B0000005", "I", "LR", "20241201");
    TfrmReglist& list = open();
    QFont big = list.lvRegListGrid->font();
    big.setPointSizeF(std::max(big.pointSizeF(), 9.0) + 6);
    list.lvRegListGrid->setFont(big);
    list.RefreshList();
    const QFontMetrics font(big);
    const int type = list.model->rowAt(0).columnText(rcType).size() >= list.model->rowAt(1).columnText(rcType).size()
                         ? 0
                         : 1;
    for (const auto& [column, text] : {std::pair{int(rcControl), QString("A0000004")},
                                       std::pair{int(rcDelivery), QString("12/14/2024")},
                                       std::pair{int(rcType), list.model->rowAt(type).columnText(rcType).toString()}}) {
        EXPECT_GE(list.lvRegListGrid->columnWidth(column), font.horizontalAdvance(text) + 4)
            << column << " " << text.toStdString();
    }
    const int fitted = list.lvRegListGrid->columnWidth(rcControl);
    list.lvRegListGrid->header()->resizeSection(rcControl, fitted + 60);
    list_.reset();
    TfrmReglist& again = open();
    again.lvRegListGrid->setFont(big);
    again.RefreshList();
    EXPECT_EQ(again.lvRegListGrid->columnWidth(rcControl), fitted + 60);
    again.lvRegListGrid->header()->resizeSection(rcControl, 10);
    again.RefreshList();
    EXPECT_EQ(again.lvRegListGrid->columnWidth(rcControl), fitted);
}

// The Status column is as wide as its widest text and a cell's margins,
// never wider: at first a pending temporary tag's "Pending - Transmit again
// to complete" among many completed deals; once those deals are completed
// (written behind the list's back, as another station's send writes them)
// and the list comes to the front again, the widest of what is left.
TEST_F(RegListWindowTest, TheStatusColumnIsAsWideAsItsWidestText) {
    {
        db::Transaction tx(db::Database::dbCompany());
        for (int i = 0; i < 400; ++i)
            deal(QString("T%1").arg(i, 4, 10, QChar('0')), "T", i % 2 ? "X" : "LR");
        deal("P0001", "P", "X");
        deal("P0002", "P", "X");
        deal("I0001", "I");
        tx.commit();
    }
    TfrmReglist& list = open();
    const QFontMetrics font(list.lvRegListGrid->font());
    const auto statusFits = [&](const QString& widest) {
        const int width = list.lvRegListGrid->columnWidth(rcStatus);
        const int text = font.horizontalAdvance(widest);
        return width >= text + 4 && width <= std::max(text, font.horizontalAdvance("Status")) + 32;
    };
    ASSERT_EQ(list.model->rowCount(), 403);
    EXPECT_TRUE(statusFits("Pending - Transmit again to complete")) << list.lvRegListGrid->columnWidth(rcStatus);

    db::Database::dbCompany().execSql("update Regt set TransactionStatus = 'T' where Control like 'P%'");
    list.Activated();
    EXPECT_TRUE(statusFits("Incomplete")) << list.lvRegListGrid->columnWidth(rcStatus);
}

TEST_F(RegListWindowTest, FilterOverCurrentAndArchive) {
    deal("X1", "P", "X", "20240110", {{"EmisOdom", "1"}});
    deal("X2", "T", "X", "20240110", {{"EmisOdom", "7"}});
    deal("N1", "I", "LR", "");
    deal("L1", "I", "LR", "20240201");
    addDeal(module_->RegPurgeTbl, {{"Control", "Z1"},
                                   {"TransactionStatus", "T"},
                                   {"PlateTagCode", "XI"},
                                   {"NotaryDate", "20231201"},
                                   {"EmisOdom", "3"}});
    TfrmReglist& list = open();
    EXPECT_EQ(controls().size(), 4);
    QTest::mouseClick(list.cbxTempTagsOnly, Qt::LeftButton);
    EXPECT_TRUE(list.cbxFilter->isChecked());
    QStringList shown = controls();
    shown.sort();
    EXPECT_EQ(shown, (QStringList{"X1", "Z1"}));
    for (int r = 0; r < list.model->rowCount(); ++r)
        EXPECT_EQ(list.model->rowAt(r).caption().toString(), list.model->rowAt(r).control() == "X1" ? "New" : "Lost");
    QTest::mouseClick(list.cbxShowConverted, Qt::LeftButton);
    EXPECT_EQ(controls().size(), 3);
    QTest::mouseClick(list.cbxTempTagsOnly, Qt::LeftButton);
    // Converted alone: the date condition on the current table; no date stays out.
    shown = controls();
    shown.sort();
    EXPECT_EQ(shown, (QStringList{"L1", "X1", "X2"}));
    QTest::mouseClick(list.cbxShowConverted, Qt::LeftButton);
    EXPECT_FALSE(list.cbxFilter->isChecked());
    EXPECT_EQ(controls().size(), 4);
}

// The deal the clerk marked stays marked while the filter's rows and the
// full list take each other's place: marked in the filter's answer, and
// again when the full list comes back.
TEST_F(RegListWindowTest, TheMarksStayWhileTheFilterComesAndGoes) {
    deal("X1", "P", "X", "20240110", {{"EmisOdom", "1"}});
    deal("N1", "I", "LR", "");
    deal("L1", "I", "LR", "20240201");
    TfrmReglist& list = open();
    select({"X1"});
    QTest::mouseClick(list.cbxTempTagsOnly, Qt::LeftButton);
    ASSERT_TRUE(list.cbxFilter->isChecked());
    ASSERT_EQ(controls(), QStringList{"X1"});
    EXPECT_EQ(clicks::selectedDeals(&list), QStringList{"X1"}) << "in the filter's answer";
    QTest::mouseClick(list.cbxTempTagsOnly, Qt::LeftButton);
    ASSERT_FALSE(list.cbxFilter->isChecked());
    ASSERT_EQ(controls().size(), 3);
    EXPECT_EQ(clicks::selectedDeals(&list), QStringList{"X1"}) << "in the full list again";
}

// A new deal's type reads from the deal's own codes (a temporary title, a
// metal tag), in the filtered list as in the full one, wherever the deal
// table happens to stand.
TEST_F(RegListWindowTest, AFilteredListShowsEachNewDealsOwnType) {
    deal("N1", "I", "N", "20240110", {{"PlateEmissionCode", "Y"}});
    deal("N2", "I", "N", "20240110");
    deal("R1", "I", "NR", "20240110", {{"EmisTestType", "Y"}});
    deal("R2", "I", "NR", "20240110");
    const QHash<QString, QString> types{
        {"N1", "Temp Title Reg"}, {"N2", "New"}, {"R1", "30 Day Metal Tag"}, {"R2", "Tag Only"}};
    const auto shownTypes = [this] {
        QHash<QString, QString> shown;
        for (int r = 0; r < list_->model->rowCount(); ++r)
            shown.insert(list_->model->rowAt(r).control(), list_->model->rowAt(r).sub(rcType - 1).toString());
        return shown;
    };
    TfrmReglist& list = open();
    EXPECT_EQ(shownTypes(), types);
    for (const QString& standing : QStringList{"N1", "R1", "N2"}) {
        ASSERT_TRUE(ShownDeal::Table(*module_).locate("Control", standing));
        QTest::mouseClick(list.cbxShowConverted, Qt::LeftButton);
        ASSERT_TRUE(list.cbxFilter->isChecked());
        EXPECT_EQ(shownTypes(), types) << standing.toStdString();
        QTest::mouseClick(list.cbxShowConverted, Qt::LeftButton);
        ASSERT_FALSE(list.cbxFilter->isChecked());
    }
}

TEST_F(RegListWindowTest, DeleteTypedInADateBoxDeletesNothing) {
    deal("I1", "I");
    TfrmReglist& list = open();
    select({"I1"});
    list.deFilterBeginDate->setFocus();
    ui_->queueAnswer(plat::BtnOk);
    QTest::keyClick(list.deFilterBeginDate, Qt::Key_Delete);
    EXPECT_EQ(controls(), QStringList{"I1"});
    list.lvRegListGrid->setFocus();
    QTest::keyClick(list.lvRegListGrid, Qt::Key_Delete);
    EXPECT_TRUE(controls().isEmpty());
}

class RecordingImport : public DealImportServices {
public:
    void Execute(QWidget*, QStringList& importedControls) override {
        ++runs;
        importedControls << adds;
    }
    QStringList adds;
    int runs = 0;
};

TEST_F(RegListWindowTest, GetDealsOpensTheImportedDeals) {
    RecordingImport import;
    setDealImportServices(&import);
    deal("A1", "I");
    Settings->SetImportType("D");
    TfrmReglist& list = open();
    EXPECT_TRUE(list.actGetDeals->isVisible());
    import.adds = QStringList{"N1"};
    deal("N1", "I");
    key(Qt::Key_G);
    setDealImportServices(nullptr);
    EXPECT_EQ(import.runs, 1);
    QMap<QString, QChar> selected;
    list.CollectSelected(selected);
    EXPECT_EQ(selected.keys(), QStringList{"N1"});
    EXPECT_TRUE(main_.calls.contains("ShowRegEntryForm 1"));
    EXPECT_TRUE(list.actGetDeals->isEnabled());
}

TEST_F(RegListWindowTest, CompanyTypesDriveGetDealsAndCustFees) {
    RecordingImport import;
    setDealImportServices(&import);
    Settings->SetImportType("D");
    ActiveCompany->CompType = ctSalvage;
    TfrmReglist& list = open();
    list.UpdateGetDealsButton();
    EXPECT_FALSE(list.actGetDeals->isEnabled());
    ActiveCompany->CompType = ctTitleService;
    list.UpdateGetDealsButton();
    EXPECT_TRUE(list.actGetDeals->isEnabled());
    list.Activated();
    EXPECT_FALSE(list.lvRegListGrid->isColumnHidden(rcCustFees));
    ActiveCompany->CompType = ctDealer;
    list.Activated();
    EXPECT_TRUE(list.lvRegListGrid->isColumnHidden(rcCustFees));
    setDealImportServices(nullptr);
}

TEST_F(RegListWindowTest, ChangeControlNumberRenamesTheDeal) {
    deal("I1", "I");
    open();
    select({"I1"});
    testing_support::onNextDialog<QDialog>([](QDialog* dialog) {
        auto* box = dialog->findChild<QLineEdit*>();
        testing_support::typeAsClerk(box, "new-1");
        QTest::keyClick(box, Qt::Key_Return);
    });
    key(Qt::Key_F8, Qt::NoModifier);
    EXPECT_EQ(controls(), QStringList{"NEW1"});
}

TEST_F(RegListWindowTest, InformationBoxTexts) {
    deal("I1", "I", "LR", "20240101",
         {{"Own1FirstName", "JOHN"},
          {"Own1LastName", "SMITH"},
          {"OwnNames", "1"},
          {"Own2LastName", "DOE"},
          {"OwnAddress1", "1 MAIN ST"},
          {"OwnCity", "TOWSON"},
          {"OwnState", "MD"},
          {"OwnZIP", "21204"},
          {"Own1Type", "I"},
          {"LocalTax", "10000"},
          {"EFTAmount", "5000"},
          {"Msg1", "HIDDEN"},
          {"Msg3", "THIRD"}});
    deal("B2", "I", "LR", "20240101", {{"Own1LastName", "ACME"}, {"Own1Type", "L"}, {"LeaseName", "LESSEE"}});
    TfRegInfo box;
    EXPECT_EQ(box.ControlCombo->count(), 2);
    box.SelectControl("I1");
    const QStringList lines = box.memoInfo->toPlainText().split('\n');
    EXPECT_EQ(lines.value(1), "SMITH, JOHN ");
    EXPECT_EQ(lines.value(2), "1 MAIN ST");
    EXPECT_EQ(lines.value(3), "TOWSON, MD 21204");
    EXPECT_FALSE(box.memoInfo->toPlainText().contains("DOE"));
    EXPECT_FALSE(box.memoInfo->toPlainText().contains("HIDDEN"));
    EXPECT_EQ(lines.last(), "THIRD");
    EXPECT_EQ(lines.value(lines.size() - 2), "Messages");
    // A dealer without a TradeBody date: no allowance.
    EXPECT_TRUE(lines.value(6).startsWith("$100.00      $0.00        $100.00"));
    box.SelectControl("B2");
    EXPECT_TRUE(box.memoInfo->toPlainText().contains("Lessee Information"));
    box.SelectControl("GONE");
    EXPECT_TRUE(box.memoInfo->toPlainText().contains("LESSEE"));
    db::Database::dbCompany().execSql("delete from Regt where Control = ?", {"I1"});
    box.SelectControl("I1");
    EXPECT_TRUE(box.memoInfo->toPlainText().isEmpty());
}

TEST_F(RegListWindowTest, ControlChgDialog) {
    deal("TAKEN1", "I");
    TfrmControlChg dialog;
    dialog.show();
    testing_support::typeAsClerk(dialog.edNewControlNumber, "abc-1");
    EXPECT_EQ(dialog.edNewControlNumber->text(), "ABC1");
    testing_support::typeAsClerk(dialog.edNewControlNumber, "23456");
    EXPECT_EQ(dialog.edNewControlNumber->text(), "ABC12345");
    EXPECT_TRUE(dialog.btnOK->isEnabled());
    dialog.edNewControlNumber->setText("taken1");
    EXPECT_EQ(dialog.edNewControlNumber->text(), "TAKEN1");
    EXPECT_FALSE(dialog.btnOK->isEnabled());
    // Taken between typing and OK: the dialog stays open.
    dialog.edNewControlNumber->setText("LATE1");
    deal("LATE1", "I");
    QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(ui_->texts().contains("Control number LATE1 is already in use"));
    dialog.edNewControlNumber->setText("FREE1");
    QTest::mouseClick(dialog.CancelBtn, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.NewControlNumber(), "");
    TfrmControlChg suggest;
    suggest.OldPlateTagCode = "XI";
    suggest.SuggestControlNumber("12345T");
    EXPECT_EQ(suggest.NewControlNumber(), "12345R");
}

TEST_F(RegListWindowTest, RegTypeAndPromptDialogs) {
    TRegTypeForm type;
    type.SetSelectedType(15);
    EXPECT_EQ(type.SelectedType(), 1);
    type.SetSelectedType(18);
    EXPECT_EQ(type.SelectedType(), 18);

    TInqNewForm prompt;
    prompt.show();
    EXPECT_FALSE(prompt.btnOK->isEnabled());
    testing_support::typeAsClerk(prompt.ControlBox, "ab-12");
    EXPECT_EQ(prompt.ControlNumber(), "AB12");
    EXPECT_TRUE(prompt.btnOK->isEnabled());
    prompt.ControlBox->clear();
    QTest::keyClick(prompt.ControlBox, Qt::Key_Return);
    EXPECT_EQ(prompt.result(), QDialog::Rejected);
    EXPECT_FALSE(prompt.isVisible());
    // Escape cancels a number typed.
    TInqNewForm escaped;
    escaped.show();
    testing_support::typeAsClerk(escaped.ControlBox, "AB12");
    QTest::keyClick(escaped.ControlBox, Qt::Key_Escape);
    EXPECT_EQ(escaped.result(), QDialog::Rejected);
    EXPECT_FALSE(escaped.isVisible());
}

TEST_F(RegListWindowTest, RegisteredAsChildKindZero) {
    InstallRegistrationList();
    const ChildWindowClass* c = ChildWindowClassOf(ChildKind::RegistrationList);
    ASSERT_NE(c, nullptr);
    std::unique_ptr<QWidget> window(c->create(nullptr));
    c->setReportMode(window.get(), true);
    EXPECT_EQ(window->windowTitle(), "Registration Reports");
    c->setReportMode(window.get(), false);
    EXPECT_EQ(window->windowTitle(), "Title & Registration List");
    deal("S1", "I");
    module_->SwitchCompany();
    EXPECT_EQ(static_cast<TfrmReglist*>(window.get())->model->rowCount(), 1);
}

} // namespace

namespace {

// One station working on one deal row, in a process of its own.
class OtherStation {
public:
    OtherStation(const QString& control) {
        p_.start(testing_support::testProgramDir() + "/db_test_helper",
                 {"station", TCompany::FolderOf(1), "Regt", "Control", control});
        p_.waitForStarted(20000);
    }
    ~OtherStation() {
        p_.write("quit\n");
        if (!p_.waitForFinished(10000)) p_.kill();
    }
    QString operator()(const QString& command) {
        p_.write((command + '\n').toLocal8Bit());
        while (!p_.canReadLine())
            if (!p_.waitForReadyRead(20000)) return "no answer";
        return QString::fromLocal8Bit(p_.readLine()).trimmed();
    }

private:
    QProcess p_;
};

} // namespace

// The list keeps its rows between activations and reads again only the deals
// written since: after every kind of write (the entry form's save through the
// table layer, SQL, deletions, new deals, another station's save and delete,
// more writes than the change log keeps, a rolled back transaction), every
// header sort and the filter on and off, the list shows exactly what a list
// built afresh from the table shows, row for row and in the same order. An
// activation with nothing written changes no row at all; one with one deal
// saved changes that row only.
TEST_F(RegListWindowTest, KeptRowsShowWhatAListBuiltAfreshShows) {
    const char* statuses = "IPTNRJOX";
    for (int i = 0; i < 40; ++i)
        deal(QString("D%1").arg(i, 3, 10, QChar('0')), QString(statuses[i % 8]), i % 3 == 0 ? "X" : "LR",
             i % 7 == 0 ? "" : QString("2024%1%2").arg(1 + i % 12, 2, 10, QChar('0')).arg(1 + i % 27, 2, 10, QChar('0')),
             {{"Own1LastName", QString("OWNER %1").arg(i % 5)}, {"EmisOdom", i % 6 == 0 ? "7" : "1"}});
    TfrmReglist& list = openInArea();
    list.Activated();
    const auto rowsOf = [](const TfrmReglist& l) {
        std::vector<TRegListRow> rows;
        for (int r = 0; r < l.model->rowCount(); ++r) rows.push_back(l.model->rowAt(r));
        return rows;
    };
    // What a list built afresh shows, in the table's order or sorted as the list.
    const auto afresh = [&](bool sorted) {
        std::vector<TRegListRow> rows;
        {
            TfrmReglist fresh;
            fresh.RefreshList();
            if (sorted) fresh.model->sortRows(list.sortColumn(), list.sortDirection());
            rows = rowsOf(fresh);
        }
        return rows;
    };
    // The list as it comes back to the front (or as it stands) against that.
    const auto same = [&](const char* after, bool activated = true) {
        if (activated) list.Activated();
        const std::vector<TRegListRow> shown = rowsOf(list);
        const std::vector<TRegListRow> wanted = afresh(activated);
        ASSERT_EQ(shown.size(), wanted.size()) << after;
        for (std::size_t r = 0; r < shown.size(); ++r)
            ASSERT_TRUE(shown[r] == wanted[r]) << after << ": row " << r << " shows " << shown[r].control().toStdString()
                                               << " instead of " << wanted[r].control().toStdString();
    };
    db::Database& company = db::Database::dbCompany();
    db::Table form(QString::fromLatin1(db::Database::CompanyAlias), "Regt");
    form.open();
    const auto save = [&](const QString& control, const QString& field, const QString& value) {
        ASSERT_TRUE(form.locate("Control", control));
        form.edit();
        form[field].setAsString(value);
        form.post();
    };

    // Nothing written: no row of the list changes.
    {
        QSignalSpy reset(list.model, &QAbstractItemModel::modelReset);
        QSignalSpy layout(list.model, &QAbstractItemModel::layoutChanged);
        QSignalSpy changed(list.model, &QAbstractItemModel::dataChanged);
        QSignalSpy moved(list.model, &QAbstractItemModel::rowsMoved);
        list.Activated();
        EXPECT_EQ(reset.size() + layout.size() + changed.size() + moved.size(), 0);
        // One deal saved: its row alone.
        save("D005", "Own1LastName", "ANN");
        list.Activated();
        EXPECT_EQ(reset.size() + layout.size(), 0);
        ASSERT_EQ(changed.size(), 1);
        EXPECT_EQ(list.model->rowAt(changed.first().at(0).toModelIndex().row()).control(), "D005");
    }
    same("a deal saved");
    save("D007", "TransactionStatus", "T");
    save("D008", "NotaryDate", "20230101");
    same("a status and a date saved");
    company.execSql("update Regt set Own1LastName = 'AARON' where Control in ('D010', 'D011')");
    company.execSql("delete from Regt where Control = 'D012'");
    deal("D100", "I", "LR", "20240615");
    same("SQL, a deletion and a new deal");
    for (int column : {int(rcName), int(rcDelivery), int(rcName), int(rcType), int(rcStatus)}) {
        clicks::clickHeader(&list, column);
        save("D013", "Own1LastName", QString("OWNER %1").arg(column));
        same("a header sort");
    }
    {
        OtherStation station("D014");
        ASSERT_EQ(station("locate"), "at");
        ASSERT_EQ(station("edit"), "editing");
        ASSERT_EQ(station("set TransactionStatus P"), "set");
        ASSERT_EQ(station("post"), "posted");
    }
    same("another station's save");
    {
        OtherStation station("D015");
        ASSERT_EQ(station("locate"), "at");
        ASSERT_EQ(station("delete"), "deleted");
    }
    same("another station's delete");
    {
        db::Transaction tx(company);
        for (int i = 0; i < 5000; ++i)
            company.execSql("update Regt set Plate = ? where Control = 'D016'", {QString("P%1").arg(i)});
        tx.commit();
    }
    same("more writes than the log keeps");
    {
        db::Transaction tx(company);
        company.execSql("update Regt set Plate = 'GONE' where Control = 'D017'");
    }
    same("a rolled back transaction");
    {
        db::Transaction tx(company);
        for (int i = 0; i < 80; ++i)
            company.execSql("update Regt set NotaryDate = ? where Control = ?",
                            {QString("2022%1").arg(1001 + i), QString("D%1").arg(i % 40, 3, 10, QChar('0'))});
        tx.commit();
    }
    same("many deals written");
    clicks::clickButton(list.cbxTempTagsOnly);
    ASSERT_TRUE(list.cbxFilter->isChecked());
    save("D018", "Own1LastName", "WHILE FILTERED");
    clicks::clickButton(list.cbxTempTagsOnly);
    ASSERT_FALSE(list.cbxFilter->isChecked());
    same("the filter off", false); // in the table's order, as the filter leaves it
    same("the filter on and off");
}
