/*
 * Works the printer configuration dialog with clicks and keys and checks that its rows agree with
 * the configuration behind it. The fixture writes the lists and loads a TCfgSetup, and a dialog
 * then edits that object's ConfigSet directly, with one configuration per deal type and one choice
 * per form. An edit is therefore live before Save, which writes it to Configs.csv, and leaving the
 * dialog without saving must bring the stored state back. Tests that send mouse or key events
 * first show the window and wait until it is exposed.
 */
#include "tests/common/FakePrinterCatalogue.h"
#include "printing/dmv/TCfgSetup.h"
#include "printing/dmv/TfraList.h"
#include "printing/dmv/TfraPrinter.h"
#include "printing/dmv/TfraReports.h"
#include "printing/dmv/TfrmConfig.h"

#include "platform/UiServices.h"
#include "tests/common/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using testing_support::readFile;
using testing_support::writeFile;

namespace {

// Five forms, two deal types; printers P (bins B, C) and Q (bin Q1).
struct DialogFixture : ::testing::Test {
    // The files must be in place before Load() reads them. P is named as the default printer, so
    // new choices get P and its first bin, B.
    DialogFixture() {
        printers->addPrinter("P", {{"B", 1}, {"C", 2}});
        printers->addPrinter("Q", {{"Q1", 256}, {"Q2", 257}});
        printers->setDefaultPrinter("P");
        const QString program = programDir.path() + "/";
        writeFile(program + "DMVForms.ini", "[Configuration]\r\n");
        QDir().mkpath(program + "DMVForms/Configs");
        writeFile(program + "DMVForms/Configs/DealTypes.csv", "Code,Description\r\nN,New\r\nT,Transfer\r\n");
        writeFile(program + "DMVForms/Configs/Forms.csv",
                  "FormName,Title\r\nF0,Form 0\r\nF1,Form 1\r\nF2,Form 2\r\nF3,Form 3\r\nF4,Form 4\r\n");
        setup = std::make_unique<TCfgSetup>("PLOVAN", dataDir.path() + "/", program);
        CfgSetup = setup.get();
        // As the dialog's first opening finds it.
        setup->Load();
    }
    // The global would otherwise keep pointing at the setup that the unique_ptr frees right after
    // this body.
    ~DialogFixture() override { CfgSetup = nullptr; }

    TfraPrinter* row(TfrmConfig& dlg, int k) { return dlg.fraReports1->fraList1->Rows().Items(k); }
    // Reads the choice in memory, which an edit changes at once; saved() gives the bytes on disk,
    // so a test can tell the two apart.
    const TChoiceItem& live(int config, int k) { return setup->ConfigSet->Items(config).Choices.Items(k); }
    QByteArray saved() { return readFile(setup->ConfigsPath); }

    QTemporaryDir programDir;
    QTemporaryDir dataDir;
    ScopedFakePrinters printers;
    plat::ScopedScriptedUi ui;
    std::unique_ptr<TCfgSetup> setup;
};

} // namespace

// On a start that has printed no state form yet, the dialog's opening reads
// the printers and the lists: its rows offer the printers and the default.
TEST_F(DialogFixture, TheFirstOpeningReadsPrintersAndLists) {
    TCfgSetup fresh("PLOVAN", dataDir.path() + "/", programDir.path() + "/");
    // The fixture has already asked for the printers through its own Load(), so the counters are
    // reset; what is counted below comes from the dialog opening on fresh.
    printers->clearAsked();
    ASSERT_FALSE(fresh.ConfigSet);
    TfrmConfig dlg(fresh);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    EXPECT_GT(printers->asked().printers, 0);
    ASSERT_TRUE(fresh.ConfigSet);
    ASSERT_EQ(dlg.fraReports1->fraList1->Rows().Count(), 5);
    EXPECT_EQ(row(dlg, 0)->cbxPrinter->currentText(), "P");
    EXPECT_GE(row(dlg, 0)->cbxPrinter->findText("Q"), 0);
}

TEST_F(DialogFixture, FiveFormsGiveFiveRowsTwoApart) {
    TfrmConfig dlg(*setup);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    EXPECT_EQ(dlg.windowTitle(), "Report Configuration Screen");
    TfraList* list = dlg.fraReports1->fraList1;
    ASSERT_EQ(list->Rows().Count(), 5);
    for (int k = 0; k < 5; ++k) {
        auto* r = list->findChild<TfraPrinter*>(QStringLiteral("Printer%1").arg(k));
        ASSERT_EQ(r, row(dlg, k));
        EXPECT_EQ(r->x(), 5);
        // QRect::bottom() is the last pixel row inside the rectangle, so +1 reaches the first one
        // below it and +2 is the gap. A row 26 high at y 3 has its bottom at 28 and puts the next
        // row at 31.
        if (k == 0)
            EXPECT_EQ(r->y(), 3);
        else
            EXPECT_EQ(r->y(), row(dlg, k - 1)->geometry().bottom() + 1 + 2);
        EXPECT_EQ(r->chkReport->text(), QStringLiteral("Form %1").arg(k));
        EXPECT_EQ(r->cbxPrinter->currentText(), "P");
        EXPECT_EQ(r->cbxPaper->currentText(), "B");
    }
    EXPECT_GE(list->minimumHeight(), 26 * 5 + 3);
    EXPECT_EQ(dlg.cbxDealType->count(), 2);
    EXPECT_EQ(dlg.cbxDealType->itemText(1), "Transfer");
}

TEST_F(DialogFixture, SelectAndDirectAreThreeState) {
    TfrmConfig dlg(*setup);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    QCheckBox* all = dlg.fraReports1->chkSelectAll;
    QCheckBox* direct = dlg.fraReports1->chkDirectAll;
    EXPECT_EQ(all->checkState(), Qt::Unchecked); // new choices: not printed, direct
    EXPECT_EQ(direct->checkState(), Qt::Checked);

    // The click is aimed near the left edge, where the box itself is drawn; the default point, the
    // widget's centre, can fall outside the clickable part of a wide check box and do nothing.
    QTest::mouseClick(all, Qt::LeftButton, {}, QPoint(5, all->height() / 2));
    EXPECT_EQ(all->checkState(), Qt::Checked);
    for (int k = 0; k < 5; ++k) {
        EXPECT_TRUE(row(dlg, k)->chkReport->isChecked());
        EXPECT_TRUE(live(0, k).Print);
    }
    QTest::mouseClick(row(dlg, 2)->chkReport, Qt::LeftButton, {}, QPoint(5, 10));
    EXPECT_EQ(all->checkState(), Qt::PartiallyChecked);
    EXPECT_FALSE(live(0, 2).Print);
    // A click on a grey box ticks every row.
    QTest::mouseClick(all, Qt::LeftButton, {}, QPoint(5, all->height() / 2));
    EXPECT_EQ(all->checkState(), Qt::Checked);
    // From ticked, a click goes straight to unticked: grey shows mixed rows and is not a step in
    // the click cycle.
    QTest::mouseClick(all, Qt::LeftButton, {}, QPoint(5, all->height() / 2));
    EXPECT_EQ(all->checkState(), Qt::Unchecked);
    EXPECT_FALSE(live(0, 4).Print);

    QTest::mouseClick(row(dlg, 0)->chkDirect, Qt::LeftButton, {}, QPoint(5, 10));
    EXPECT_EQ(direct->checkState(), Qt::PartiallyChecked);
    EXPECT_FALSE(live(0, 0).Direct);
}

TEST_F(DialogFixture, PrinterChangeRefillsBinsAndCopiesStayInRange) {
    TfrmConfig dlg(*setup);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    TfraPrinter* r = row(dlg, 1);
    // The change of printer refills the bin list and also writes Q and its first bin to the live
    // choice, since bin B of the former printer does not exist on Q.
    r->cbxPrinter->setCurrentIndex(1); // as the user picks Q
    EXPECT_EQ(r->cbxPaper->count(), 2);
    EXPECT_EQ(r->cbxPaper->itemText(0), "Q1");
    EXPECT_EQ(live(0, 1).PrinterName, "Q");
    EXPECT_EQ(live(0, 1).PaperBin, "Q1");
    r->cbxPaper->setCurrentIndex(1);
    EXPECT_EQ(live(0, 1).PaperBin, "Q2");

    // Typing 25 over the selected text must not get past the limit of 10, setValue(0) is raised to
    // the minimum of 1, and the Up key at 10 has no effect.
    r->seCopies->setFocus();
    r->seCopies->selectAll();
    QTest::keyClicks(r->seCopies, "25");
    EXPECT_LE(r->seCopies->value(), 10);
    r->seCopies->setValue(0);
    EXPECT_EQ(r->seCopies->value(), 1);
    r->seCopies->setValue(10);
    QTest::keyClick(r->seCopies, Qt::Key_Up);
    EXPECT_EQ(r->seCopies->value(), 10);
    EXPECT_EQ(live(0, 1).Copies, 10);
}

TEST_F(DialogFixture, DealTypeSwitchKeepsEditsAndSaveWrites) {
    TfrmConfig dlg(*setup);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    QTest::mouseClick(row(dlg, 0)->chkReport, Qt::LeftButton, {}, QPoint(5, 10));
    // Both configurations live in the same ConfigSet, so switching changes which one the rows
    // show: the tick on form 0 belongs to New and must not appear under Transfer.
    dlg.cbxDealType->setCurrentIndex(1);
    EXPECT_EQ(dlg.ShownIndex(), 1);
    EXPECT_FALSE(row(dlg, 0)->chkReport->isChecked());
    QTest::mouseClick(row(dlg, 3)->chkReport, Qt::LeftButton, {}, QPoint(5, 10));
    dlg.cbxDealType->setCurrentIndex(0);
    EXPECT_TRUE(row(dlg, 0)->chkReport->isChecked());
    EXPECT_TRUE(live(0, 0).Print);
    EXPECT_TRUE(live(1, 3).Print);
    EXPECT_FALSE(live(1, 0).Print);

    QTest::mouseClick(dlg.cmdSave, Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // Rereads the file, so the checks after it see what Save wrote and not the edits left in
    // memory.
    setup->ReloadConfigs();
    EXPECT_TRUE(live(0, 0).Print);
    EXPECT_TRUE(live(1, 3).Print);
}

TEST_F(DialogFixture, CancelEscapeAndWindowCloseReload) {
    const QByteArray before = saved();
    using Close = std::function<void(TfrmConfig&)>;
    const std::pair<const char*, Close> ways[] = {
        {"Cancel", [](TfrmConfig& d) { QTest::mouseClick(d.cmdCancel, Qt::LeftButton); }},
        {"Escape", [](TfrmConfig& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"window close", [](TfrmConfig& d) { d.close(); }},
    };
    for (const auto& [name, close] : ways) {
        TfrmConfig dlg(*setup);
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        QTest::mouseClick(row(dlg, 4)->chkReport, Qt::LeftButton, {}, QPoint(5, 10));
        // The edit has to reach the live choice first; without this check, the later EXPECT_FALSE
        // would also pass for a click that missed.
        ASSERT_TRUE(live(0, 4).Print) << name;
        close(dlg);
        EXPECT_FALSE(dlg.isVisible()) << name;
        EXPECT_FALSE(live(0, 4).Print) << name;
        EXPECT_EQ(saved(), before) << name;
    }
}

TEST_F(DialogFixture, UninstalledPrinterIsReportedAndTheRowKeepsItsValues) {
    // Changed before the dialog is built, because its constructor fills the rows and reports the
    // missing printer. The row then shows 1 copy, not the 4 of the choice.
    setup->ConfigSet->Items(0).Choices.Items(2).PrinterName = "Gone";
    setup->ConfigSet->Items(0).Choices.Items(2).Copies = 4;
    TfrmConfig dlg(*setup);
    ASSERT_EQ(ui->shown().size(), 1);
    EXPECT_EQ(ui->shown()[0].text, "Invalid printer selection:\nGone");
    EXPECT_EQ(row(dlg, 2)->cbxPrinter->currentIndex(), -1);
    EXPECT_EQ(row(dlg, 2)->seCopies->value(), 1); // as before
    dlg.reject();
}

// A station without printers: choices without a printer show none, with no
// box per form, and keep their copies and direct flag.
TEST_F(DialogFixture, ChoicesWithoutAPrinterShowNoneAndSayNothing) {
    for (int k = 0; k < setup->ConfigSet->Items(0).Choices.Count(); ++k) {
        setup->ConfigSet->Items(0).Choices.Items(k).PrinterName = "";
        setup->ConfigSet->Items(0).Choices.Items(k).Copies = 2;
    }
    TfrmConfig dlg(*setup);
    // An empty printer name counts as no printer chosen, not as a missing one: the five forms give
    // no message, and their 2 copies still reach the rows.
    EXPECT_TRUE(ui->shown().isEmpty()) << ui->texts().join("\n").toStdString();
    EXPECT_EQ(row(dlg, 2)->cbxPrinter->currentIndex(), -1);
    EXPECT_EQ(row(dlg, 2)->seCopies->value(), 2);
    dlg.reject();
}

TEST_F(DialogFixture, ShownOnceForALook) {
    // Leaves a picture of the dialog in the build folder (virtual display).
    TfrmConfig dlg(*setup);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    QTest::mouseClick(row(dlg, 0)->chkReport, Qt::LeftButton, {}, QPoint(5, 10));
    row(dlg, 1)->cbxPrinter->setCurrentIndex(1);
    // Lets pending layout and paint events run, so the picture shows the tick and the printer
    // change made just before.
    QApplication::processEvents();
    const QString file = QDir::currentPath() + "/ReportConfigurationScreen.png";
    EXPECT_TRUE(dlg.grab().save(file));
    dlg.reject();
}
