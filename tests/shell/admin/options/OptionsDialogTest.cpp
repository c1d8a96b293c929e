// The options dialog on the real event loop: keyboard use, OK and Cancel,
// the support password, the station type rule, the registry of other
// modules' pages and a picture of every page.
#include "core/config/OptionsRegistry.h"
#include "platform/PlainFile.h"
#include "tests/common/FakePrinterCatalogue.h"
#include "printing/printers/TPaperBinCombo.h"
#include "printing/printers/TPrinterCombo.h"
#include "printing/printers/TWOXPrinterSetting.h"
#include "shell/admin/options/SupportPassword.h"
#include "shell/admin/options/TfOptions.h"
#include "shell/admin/options/TfraDmvFormsOptions.h"
#include "shell/admin/options/TfraFormsOptions.h"
#include "shell/admin/options/TfraGeneralOptions.h"
#include "shell/admin/options/TfraImportOptions.h"
#include "shell/admin/options/TfraPrinterOptions.h"
#include "shell/admin/options/TfraStationOptions.h"
#include "tests/common/RegFixture.h"

#include <QApplication>
#include <QButtonGroup>
#include <QSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using testing_support::settle;
using testing_support::waitFor;

namespace {

// Drives the options dialog through its own widgets and compares what reaches Settings and the
// settings file after OK, Cancel or Escape. The fixture replaces the surroundings: a fake printer
// catalogue, scripted messages, and a password prompt that returns answer_ and notes the requested
// user in prompts_. Settings, the printer settings, the prompt hook and OptionsRegistry are
// global, so a test prepares them before it constructs TfOptions, and TearDown puts back what the
// fixture or a test replaced. Several tests rest on the difference between values held back until
// OK and those stored at once or on Cancel as well.
class OptionsDialogTest : public RegFixture {
protected:
    void SetUp() override {
        RegFixture::SetUp();
        // The bins are pairs of name and number. Later tests expect "Tray 1", the first of them,
        // where a slot has no stored bin.
        printers_.addPrinter("Front Laser", {{"Tray 1", 1}, {"Manual", 4}});
        printers_.setDefaultPrinter("Front Laser");
        setPrinterCatalogue(&printers_);
        // The hook stands in for the password window. An empty answer_ acts as a prompt that was
        // given up, and prompts_ lets a test check how often and for which user it was asked. It
        // captures this, so it has to be taken out again in TearDown.
        TfOptions::PasswordPromptHook() = [this](quint8 fixedUser, QWidget*) -> std::optional<QString> {
            prompts_ << fixedUser;
            return answer_;
        };
    }
    void TearDown() override {
        TfOptions::PasswordPromptHook() = savedPrompt_;
        // Tests register functions that may refer to their own local variables, so no entry may
        // stay for the next test.
        OptionsRegistry() = OptionsEntries();
        // printers_ is a member of the fixture; the global pointer must be cleared before it is
        // destroyed.
        setPrinterCatalogue(nullptr);
        FreePrinterSettings();
        RegFixture::TearDown();
    }
    // Asks the file for the key itself. A getter of Settings could return a default and so hide
    // whether anything was written.
    bool stored(const char* key) { return ConfigIniFile()->KeyExists("APPLICATION", key); }
    static QString screenFolder() {
        const QString folder = QCoreApplication::applicationDirPath() + "/screens/";
        // mkpath also succeeds when the folder exists, so this can run before every picture.
        QDir().mkpath(folder);
        return folder;
    }

    plat::ScopedScriptedUi ui_;
    FakePrinterCatalogue printers_;
    // Initialised when the fixture is constructed, before SetUp replaces the hook, so it holds the
    // prompt that was there before.
    TfOptions::PasswordPrompt savedPrompt_ = TfOptions::PasswordPromptHook();
    // Empty until a test sets it, so a prompt nobody prepared for gives no password.
    std::optional<QString> answer_;
    QList<int> prompts_;
};

TEST_F(OptionsDialogTest, KeyboardChangeAndOkWritesTheSetting) {
    TfOptions dlg;
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    EXPECT_EQ(dlg.windowTitle(), "Options");
    EXPECT_EQ(dlg.pcOptions->currentWidget()->objectName(), "tsGeneral");
    dlg.general->cbxHoverHelp->setFocus();
    // Space toggles the focused check box. The next line shows it cleared, so it was checked when
    // the dialog opened.
    QTest::keyClick(dlg.general->cbxHoverHelp, Qt::Key_Space);
    EXPECT_FALSE(dlg.general->cbxHoverHelp->isChecked());
    QTest::keyClick(dlg.general->cbxHoverHelp, Qt::Key_Return); // the default button
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_FALSE(Settings->HoverHelp());
    // Nobody touched this value: OK writes the other options too, not just the changed one.
    EXPECT_EQ(ConfigIniFile()->ReadString("APPLICATION", "LogsPurgeDays", ""), "15");
    // No printer was chosen either; the first slot takes the name of the default printer.
    EXPECT_EQ(GetPrinterSetting(1)->PrinterName(), "Front Laser");
}

TEST_F(OptionsDialogTest, CancelWritesNothing) {
    TfOptions dlg;
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    dlg.general->cbxHoverHelp->setFocus();
    // Toggled first so that there is a change to discard; Escape then acts as Cancel.
    QTest::keyClick(dlg.general->cbxHoverHelp, Qt::Key_Space);
    QTest::keyClick(dlg.general->cbxHoverHelp, Qt::Key_Escape);
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    // The keys come from several kinds of option, and LogsPurgeDays is one that OK writes even
    // when it is untouched.
    for (const char* key : {"HoverHelp", "LogsPurgeDays", "FilePurgeDays", "InquiryPurgeDays", "StationType",
                            "ImportType", "NextDailyProcessingTime"})
        EXPECT_FALSE(stored(key)) << key;
}

TEST_F(OptionsDialogTest, KeyFilterSparesThePathBoxes) {
    TfOptions dlg;
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    // These two clicks choose file import and switch on FnIImport; the last two expectations read
    // them back as "F" and true.
    dlg.import->chkFileImport->click();
    dlg.import->cbFnIDealImport->click();
    dlg.general->edMaxLogSize->clear();
    // The filter drops the refused character and lets typing go on, so "1!2" leaves "12".
    QTest::keyClicks(dlg.general->edMaxLogSize, "1!2");
    EXPECT_EQ(dlg.general->edMaxLogSize->text(), "12");
    dlg.import->edtFnIDirectory->clear();
    // KeyAllowed refuses the slash, as the loop below shows, so this text survives only because
    // the path box is exempt from the filter.
    QTest::keyClicks(dlg.import->edtFnIDirectory, "/srv/deals");
    EXPECT_EQ(dlg.import->edtFnIDirectory->text(), "/srv/deals");
    for (const QChar c : QString("!\"$%'()*+,/;<=>?@[]^`{|}~")) EXPECT_FALSE(TfOptions::KeyAllowed(c)) << int(c.unicode());
    for (const QChar c : QString("aZ09 -.#&_:\\")) EXPECT_TRUE(TfOptions::KeyAllowed(c)) << int(c.unicode());
    dlg.btnOK->click();
    // Saving adds the closing slash that was not typed.
    EXPECT_EQ(Settings->ImportDir(), "/srv/deals/");
    EXPECT_EQ(Settings->MaxLogSize(), 12);
    EXPECT_EQ(Settings->ImportType(), "F");
    EXPECT_TRUE(Settings->FnIImport());
}

// The agency's numbers of the printer page: typed (brackets pass the key
// filter), written on OK, shown again; a number cleared is stored empty, so
// its printed line is left out.
TEST_F(OptionsDialogTest, TelephoneNumbersOfTheFormsAreTypedOnThePrinterPage) {
    // Stored before the dialog is built, so that the box has a number to show and later to clear.
    Settings->SetMVATtyPhone("1-800-555-0199");
    {
        // The block destroys this dialog before the second one is built, so that one can show only
        // what was stored.
        TfOptions dlg;
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        dlg.pcOptions->setCurrentWidget(dlg.findChild<QWidget*>("tsPrinter"));
        EXPECT_EQ(dlg.printer->edMVATtyPhone->text(), "1-800-555-0199");
        EXPECT_TRUE(dlg.printer->edMVAFraudHotline->text().isEmpty());
        dlg.printer->edMVAFraudHotline->setFocus();
        // KeyAllowed refuses brackets in general, so these boxes need their own exception for the
        // number to arrive whole.
        QTest::keyClicks(dlg.printer->edMVAFraudHotline, "(410) 555-0123");
        dlg.printer->edMVACustomerAgentPhone->setFocus();
        QTest::keyClicks(dlg.printer->edMVACustomerAgentPhone, "410-555-0100");
        dlg.printer->edMVATtyPhone->setFocus();
        dlg.printer->edMVATtyPhone->selectAll();
        QTest::keyClick(dlg.printer->edMVATtyPhone, Qt::Key_Delete);
        QTest::keyClick(dlg.printer->edMVATtyPhone, Qt::Key_Return);
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
    EXPECT_EQ(Settings->MVAFraudHotline(), "(410) 555-0123");
    EXPECT_EQ(Settings->MVACustomerAgentPhone(), "410-555-0100");
    EXPECT_EQ(Settings->MVATtyPhone(), "");
    // The second dialog is not shown: the constructor alone fills the boxes.
    TfOptions again;
    EXPECT_EQ(again.printer->edMVAFraudHotline->text(), "(410) 555-0123");
}

TEST_F(OptionsDialogTest, InvalidTimeKeepsTheDialogOpen) {
    TfOptions dlg;
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    // Hour 13 does not exist on a clock with AM and PM, so OK has to refuse the text and leave the
    // dialog open.
    dlg.general->DPTBox->setText("13:30 PM");
    dlg.btnOK->click();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(ui_->texts(), QStringList({"Invalid time entered, use Cancel button to abandon changes"}));
    dlg.general->DPTBox->setText("02:15 AM");
    dlg.btnOK->click();
    EXPECT_FALSE(dlg.isVisible());
    const QDateTime next = Settings->NextDailyProcessingTime();
    // The stored moment joins two boxes: the date comes from DPDBox, the time from DPTBox.
    EXPECT_EQ(next.date(), dlg.general->DPDBox->date());
    EXPECT_EQ(next.time().hour(), 2);
    EXPECT_EQ(next.time().minute(), 15);
}

TEST_F(OptionsDialogTest, SupportPasswordUnlocksTheStationPage) {
    TfOptions dlg;
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    dlg.pcOptions->setCurrentWidget(dlg.findChild<QWidget*>("tsStation"));
    // Before the password the station controls are locked, and btnPassword has to stay usable or
    // nothing could unlock them.
    EXPECT_FALSE(dlg.station->TypeGroup->isEnabled());
    EXPECT_FALSE(dlg.station->gbStations->isEnabled());
    EXPECT_FALSE(dlg.station->chkbxFWWS->isEnabled());
    EXPECT_TRUE(dlg.station->btnPassword->isEnabled());

    // An empty answer is a prompt given up, and the page must stay locked.
    answer_.reset();
    dlg.station->btnPassword->click();
    EXPECT_FALSE(dlg.station->TypeGroup->isEnabled());

    answer_ = QStringLiteral("CLERK");
    dlg.station->btnPassword->click();
    // One prompt for each click, both with fixed user 0; the temporary tag switch asks with 1
    // instead.
    EXPECT_EQ(prompts_, QList<int>({0, 0}));
    EXPECT_TRUE(dlg.station->TypeGroup->isEnabled());
    // Once unlocked there is nothing left to ask for, so the button is switched off.
    EXPECT_FALSE(dlg.station->btnPassword->isEnabled());
    EXPECT_FALSE(dlg.station->typeRadios[4]->isEnabled()); // a dealer is no title service
    // This answer opens the station type but not the restricted switches. Those need the support
    // user, as the next test shows.
    EXPECT_FALSE(dlg.station->chkbxFWWS->isEnabled());
    EXPECT_FALSE(dlg.station->chkbxEnCorr->isEnabled());

    // Station type rule.
    const struct {
        int type;
        bool regProc, add, filters;
    } rules[] = {{2, true, true, false}, {3, true, false, true}, {1, false, false, true}, {0, true, false, false}};
    // All types are clicked in one dialog, so a control has to be switched both ways: Add is on
    // for type 2 and must go off again for type 3.
    for (const auto& r : rules) {
        dlg.station->typeRadios[r.type]->click();
        EXPECT_EQ(dlg.station->RegProcGroup->isEnabled(), r.regProc) << r.type;
        EXPECT_EQ(dlg.station->AddButton->isEnabled(), r.add) << r.type;
        EXPECT_EQ(dlg.station->DeleteButton->isEnabled(), r.add) << r.type;
        if (r.type != 1) {
            EXPECT_EQ(dlg.station->btnFilters->isEnabled(), r.filters) << r.type;
        }
    }
    dlg.station->typeRadios[1]->click();
    // Type 1 disables RegProcGroup, so the choice in it has to be set by the dialog, because the
    // clerk can no longer change it.
    EXPECT_TRUE(dlg.station->regProcButtons->button(1)->isChecked());
    dlg.btnCancel->click();
    // Several types were clicked, yet Cancel leaves the key out of the file.
    EXPECT_FALSE(stored("StationType"));
}

TEST_F(OptionsDialogTest, SupportIdEnablesRestrictedSwitchesAndCounterServiceForTitleService) {
    // Set before the dialog is built; with this company type radio 4 can be chosen once the page
    // is unlocked, unlike in the test before.
    ActiveCompany->CompType = ctTitleService;
    TfOptions dlg;
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    answer_ = SupportPassword::SupportUserId();
    dlg.station->btnPassword->click();
    EXPECT_TRUE(dlg.station->typeRadios[4]->isEnabled());
    EXPECT_TRUE(dlg.station->chkbxFWWS->isEnabled());
    EXPECT_TRUE(dlg.station->chkbxEnCorr->isEnabled());
    // The support user also opens a switch on another page, not just those on the station page.
    EXPECT_TRUE(dlg.forms->cbxLaserRegCert->isEnabled());
    dlg.station->chkbxFWWS->click();
    dlg.station->typeRadios[4]->click();
    dlg.btnCancel->click();
    EXPECT_TRUE(Settings->FWFWS()); // written at once
    // The type clicked just before Cancel is discarded and stays 0, unlike the switch above it.
    EXPECT_EQ(Settings->StationType(), 0);
}

TEST_F(OptionsDialogTest, TemporaryTagSwitchAsksTheFixedUser) {
    Settings->SetStationType(1);
    TfOptions dlg;
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    EXPECT_TRUE(dlg.general->gbFnIOptions->isEnabled());
    // Without a password the click must be undone, so the box ends up unchecked again.
    answer_.reset();
    dlg.general->cbkAllowTempTagExtn->click();
    EXPECT_FALSE(dlg.general->cbkAllowTempTagExtn->isChecked());
    answer_ = QStringLiteral("ZEPH");
    dlg.general->cbkAllowTempTagExtn->click();
    EXPECT_TRUE(dlg.general->cbkAllowTempTagExtn->isChecked());
    // The prompt appears on both clicks, each time for fixed user 1.
    EXPECT_EQ(prompts_, QList<int>({1, 1}));
    dlg.btnCancel->click();
    // The switch is stored as soon as the password is accepted, so Cancel does not take it back.
    EXPECT_TRUE(Settings->TempTagExtension());
}

TEST_F(OptionsDialogTest, PrinterSlotLoadErrorIsLoggedAndOldKeyMoved) {
    printers_.addPrinter("Broken Jet");
    printers_.setBroken("Broken Jet");
    // The broken printer sits in slot 3. Its failure must end up in the log without keeping the
    // dialog from opening.
    GetPrinterSetting(3)->SetPrinterName("Broken Jet");
    // These old keys belong to what is now slot 5: the 7 appears in lefts[5] when the dialog
    // opens.
    ConfigIniFile()->WriteString("APPLICATION", "TempTagPrinterName", "Front Laser");
    ConfigIniFile()->WriteInteger("APPLICATION", "TempTagPrinterAdjLeft", 7);
    TfOptions dlg;
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    const QString log = QString::fromUtf8(testing_support::readFile(AppPaths->LogsDir + "Error.log"));
    EXPECT_TRUE(log.contains("printer slot 3 not loaded")) << log.toStdString();
    EXPECT_EQ(dlg.printer->lefts[5]->value(), 7);
    dlg.btnOK->click();
    // OK removes the old keys and keeps their value in the slot's own setting, so a later opening
    // finds the margin in one place.
    EXPECT_FALSE(stored("TempTagPrinterName"));
    EXPECT_FALSE(stored("TempTagPrinterAdjLeft"));
    EXPECT_EQ(GetPrinterSetting(5)->LeftMargin(), 7);
}

// Opening the dialog fills six printer boxes and their bins: the print
// system (a round trip to the print server each time) is asked for its
// printers once and for each printer's bins once, and every box shows what
// it showed before.
TEST_F(OptionsDialogTest, OpeningAsksThePrintSystemOncePerPrinter) {
    printers_.addPrinter("Tag Printer", {{"Tractor", 8}});
    printers_.addPrinter("Broken Jet");
    printers_.setBroken("Broken Jet");
    GetPrinterSetting(2)->SetPrinterName("Tag Printer");
    GetPrinterSetting(3)->SetPrinterName("Broken Jet");
    // Tag Printer stands in two slots, so asking for bins slot by slot would count 2 for it.
    GetPrinterSetting(5)->SetPrinterName("Tag Printer");
    GetPrinterSetting(5)->SetPaperIndex(8);
    // The counters are cleared after the slots are prepared and just before the dialog is built,
    // so they cover the opening alone.
    printers_.clearAsked();
    TfOptions dlg;
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    EXPECT_EQ(printers_.asked().printers, 1);
    EXPECT_LE(printers_.asked().defaultPrinter, 1);
    // The broken printer is expected to be asked once as well: its failure must not lead to a
    // second try.
    for (const QString& printer : QStringList{"Front Laser", "Tag Printer", "Broken Jet"})
        EXPECT_EQ(printers_.asked().bins.value(printer), 1) << printer.toStdString();
    // Slots 1, 4 and 6 have no stored printer and show the default one with its first bin. Slot 5
    // finds "Tractor" through the stored number 8, and slot 2 shows it as the printer's one bin.
    // The broken printer keeps its name with an empty bin box.
    const QStringList shown[] = {{"Front Laser", "Tray 1"}, {"Tag Printer", "Tractor"}, {"Broken Jet", ""},
                                 {"Front Laser", "Tray 1"}, {"Tag Printer", "Tractor"}, {"Front Laser", "Tray 1"}};
    for (int slot = 1; slot <= 6; ++slot) {
        // Slots count from 1 and the array from 0, hence slot - 1.
        EXPECT_EQ(dlg.printer->printers[slot]->PrinterName(), shown[slot - 1][0]) << slot;
        EXPECT_EQ(dlg.printer->bins[slot]->currentText(), shown[slot - 1][1]) << slot;
    }
    dlg.btnCancel->click();
}

TEST_F(OptionsDialogTest, UnfilledEntriesAreHiddenAndFilledOnesShown) {
    {
        TfOptions dlg;
        const auto tabShown = [&](const char* name) {
            return dlg.pcOptions->isTabVisible(dlg.pcOptions->indexOf(dlg.findChild<QWidget*>(name)));
        };
        EXPECT_FALSE(tabShown("tsScan"));
        EXPECT_FALSE(tabShown("tsADPAcctInterface"));
        // This dialog is not on screen, so isVisible would be false for every widget. isVisibleTo
        // tells whether the button would appear along with the dialog.
        EXPECT_FALSE(dlg.dmvForms->btnDMVFormConfig->isVisibleTo(&dlg));
        EXPECT_FALSE(dlg.station->btnFilters->isVisibleTo(&dlg));
        EXPECT_TRUE(tabShown("tsGeneral"));
    }
    int saved = 0;
    // An entry holds the function that builds the page and one that saves it; saved counts the
    // calls of the second.
    OptionsRegistry().scanner = {[](QWidget* parent) { return new QLabel("scanner", parent); },
                                 [&](QWidget*) { ++saved; }};
    // The empty second part is an entry without a save function; it must be enough for the page to
    // show.
    OptionsRegistry().adpAccounting = {[](QWidget* parent) { return new QLabel("adp", parent); }, {}};
    // The page needs this setting as well as the registry entry: once None is chosen below, the
    // tab goes away although the entry is still filled.
    Settings->SetAcctIntrfcType("ADP");
    TfOptions dlg;
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    const auto tabShown = [&](const char* name) {
        return dlg.pcOptions->isTabVisible(dlg.pcOptions->indexOf(dlg.findChild<QWidget*>(name)));
    };
    EXPECT_TRUE(tabShown("tsScan"));
    EXPECT_TRUE(tabShown("tsADPAcctInterface"));
    EXPECT_TRUE(dlg.general->rbAIAdp->isChecked());
    answer_ = QStringLiteral("CLERK");
    dlg.station->btnPassword->click();
    dlg.station->typeRadios[3]->click();
    // Choosing None hides the page at once and is kept on Cancel.
    dlg.general->rbAINone->click();
    EXPECT_FALSE(tabShown("tsADPAcctInterface"));
    dlg.btnCancel->click();
    EXPECT_EQ(Settings->AcctIntrfcType(), "");
    // Cancel must not run the save function of another module's page.
    EXPECT_EQ(saved, 0);
}

TEST_F(OptionsDialogTest, ImportGroupFollowsTheRadiosAndTheExtension) {
    Settings->SetImportType("F");
    Settings->SetFnIImport(true);
    // This test stores no extension, yet the box shows REY, the part after "Kvd_" in these file
    // names.
    Settings->SetImportXSLTFile("/x/Kvd_REY.xslt");
    Settings->SetImportXMLFile("/x/Kvd_REY.ltm");
    QTemporaryDir import;
    testing_support::writeFile(import.path() + "/Kvd_REY.xslt", "x");
    testing_support::writeFile(import.path() + "/Kvd_ADP.csv", "x");
    // The folder and its files must be in place before the dialog is built, since the extension
    // box is filled from them. The closing slash is added because path() returns none.
    AppPaths->AppImportDir = import.path() + "/";
    TfOptions dlg;
    dlg.show();
    dlg.activateWindow();
    // Waits for the window to be active, not just exposed: focus moves between widgets only in an
    // active window, and the checks below depend on leaving the box.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    EXPECT_TRUE(dlg.import->chkFileImport->isChecked());
    EXPECT_TRUE(dlg.import->pnlImport->isEnabled());
    EXPECT_TRUE(dlg.import->cbXMLLogging->isEnabled());
    EXPECT_EQ(dlg.import->cbFnIExtension->currentText(), "REY");
    // Leaving the extension box unchanged keeps the mapping files; a change empties them.
    dlg.import->cbFnIExtension->setFocus();
    dlg.import->cbBodyClass->setFocus();
    EXPECT_EQ(dlg.import->edtFnIXSLTFile->text(), "/x/Kvd_REY.xslt");
    dlg.import->cbFnIExtension->setFocus();
    // Setting the index does not finish the change. The mapping files are checked after the focus
    // has moved on to cbBodyClass.
    dlg.import->cbFnIExtension->setCurrentIndex(dlg.import->cbFnIExtension->findText("ADP"));
    dlg.import->cbBodyClass->setFocus();
    EXPECT_EQ(dlg.import->edtFnIXSLTFile->text(), "");
    EXPECT_EQ(dlg.import->edtFnIXMLFile->text(), "");
    // XML logging goes with the mapping files: it was enabled with them and is disabled now that
    // they are empty.
    EXPECT_FALSE(dlg.import->cbXMLLogging->isEnabled());
    dlg.import->chkNoImport->click();
    EXPECT_FALSE(dlg.import->pnlImport->isEnabled());
    EXPECT_FALSE(dlg.import->gbBodyClass->isVisible());
    dlg.btnCancel->click();
    EXPECT_EQ(Settings->ImportType(), "N"); // written on Cancel too
    // The import type is the exception; the emptied mapping file is discarded with the other
    // changes, so the old path remains.
    EXPECT_EQ(Settings->ImportXSLTFile(), "/x/Kvd_REY.xslt");
}

// A stored extension whose mapping file the program's import folder lacks
// (a plug-in not installed yet, a file removed) is shown and kept by OK:
// the clerk changed nothing, and an empty extension would stop Get Deals.
TEST_F(OptionsDialogTest, OkKeepsAnExtensionNoMappingFileNames) {
    Settings->SetImportType("F");
    Settings->SetFnIImport(true);
    // The folder below holds files for REY only, so ADP cannot come from the list and has to be
    // added from the setting.
    Settings->SetImportExtension("ADP");
    QTemporaryDir import;
    testing_support::writeFile(import.path() + "/Kvd_REY.xslt", "x");
    testing_support::writeFile(import.path() + "/Kvd_REY.ltm", "x");
    AppPaths->AppImportDir = import.path() + "/";
    TfOptions dlg;
    dlg.show();
    dlg.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    EXPECT_EQ(dlg.import->cbFnIExtension->currentText(), "ADP");
    QTest::mouseClick(dlg.btnOK, Qt::LeftButton, Qt::NoModifier, dlg.btnOK->rect().center());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(Settings->ImportExtension(), "ADP");
    // The default "missing" tells a key that was dropped from the file apart from one written
    // empty.
    EXPECT_EQ(ConfigIniFile()->ReadString("APPLICATION", "ImportExtension", "missing"), "ADP");
}

// A stored default import type the lists of this company, station type and
// role do not offer (the fresh store's "X" for a clerk whose role issues no
// temporary tags, a type set by a clerk of another role or company type, a
// code no list knows) is shown and kept by OK: the clerk changed nothing, and
// imported deals would take an empty type.
TEST_F(OptionsDialogTest, OkKeepsDefaultImportTypesTheListsDoNotOffer) {
    const struct Case {
        const char* role;
        const char* fileType;
        const char* fileShown;
        const char* directType;
        const char* directShown;
    } cases[] = {
        {"NA", "X", "60 Day Temp Tag", "XI", "In-Transit"},
        {"YA", "LG", "Salvage Certificate", "T", "T"},
    };
    // The role is shared through Settings, so it is put back after the loop.
    const QString role = Settings->Role;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileType);
        // Role and types are set before the dialog is built, because the lists are filled for the
        // role in force at that moment.
        Settings->Role = c.role;
        Settings->SetDefaultImportTransType_New(c.fileType);
        Settings->SetDirImpDefaultImportTransType(c.directType);
        TfOptions dlg;
        dlg.show();
        dlg.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
        EXPECT_EQ(dlg.import->mcbDefaultTransType->currentText(), c.fileShown);
        EXPECT_EQ(dlg.import->mcbDirectImpDefaultTransType->currentText(), c.directShown);
        QTest::mouseClick(dlg.btnOK, Qt::LeftButton, Qt::NoModifier, dlg.btnOK->rect().center());
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        // The file must hold the code, not the text shown in the box: "X" and not "60 Day Temp
        // Tag".
        EXPECT_EQ(ConfigIniFile()->ReadString("APPLICATION", "DefaultImportTransType_New", "missing"), c.fileType);
        EXPECT_EQ(ConfigIniFile()->ReadString("APPLICATION", "DirImpDefaultImportTransType", "missing"), c.directType);
    }
    Settings->Role = role;
}

// OK while the settings file cannot be read (another station holds it)
// leaves the file as it is, every key kept, and tells the clerk which file it
// is and what to do.
TEST_F(OptionsDialogTest, OkWhileTheSettingsFileCannotBeReadLeavesItAndSaysSo) {
    Settings->SetDefaultImportTransType_New("SR");
    const QString path = ConfigIniFile()->FileName();
    TfOptions dlg;
    dlg.show();
    dlg.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    // Another station writes the file meanwhile; then it cannot be read.
    TQELIniFile(0, "", path).WriteString("APPLICATION", "OtherStationKey", "1");
    // Taken after the other station's write, so the comparison below also covers OtherStationKey.
    const QByteArray stored = testing_support::readFile(path);
    {
        // The failure lasts for the block only, so the file can be read normally for the
        // comparison afterwards.
        plat::ScopedReadFailure failure(path, "Resource temporarily unavailable");
        QTest::mouseClick(dlg.btnOK, Qt::LeftButton, Qt::NoModifier, dlg.btnOK->rect().center());
    }
    // The dialog closes as accepted even though nothing was written; the message is what tells the
    // clerk.
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(testing_support::readFile(path), stored);
    ASSERT_EQ(ui_->texts().size(), 1);
    EXPECT_EQ(ui_->texts().first(),
              "The settings file " + path +
                  " could not be read (Resource temporarily unavailable), so it was left as it is: writing it now "
                  "would lose the settings it holds. Try again in a moment; if this goes on, make sure this user "
                  "may read the file.");
}

// The import type changed and the dialog left, with OK or with Cancel (both
// store the import type), while the settings file cannot be read: the clerk
// is told once which file it is and what to do, the dialog closes as asked,
// and the file is left as it is, the new import type not written without
// the rest of the options.
TEST_F(OptionsDialogTest, ChangedImportTypeWhileTheSettingsFileCannotBeReadIsToldOnceAndNothingWritten) {
    const QString path = ConfigIniFile()->FileName();
    const QString said =
        "The settings file " + path +
        " could not be read (Resource temporarily unavailable), so it was left as it is: writing it now would lose "
        "the settings it holds. Try again in a moment; if this goes on, make sure this user may read the file.";
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        // Messages and import type are reset for each pass, so the single expected message belongs
        // to the button under test.
        ui_->clear();
        Settings->SetImportType("N");
        TfOptions dlg;
        dlg.show();
        dlg.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
        QRadioButton* direct = dlg.import->chkDirectImport;
        // The click lands 4 pixels from the left edge, on the round mark. A radio button reacts
        // only over its mark and text, and the middle of a wide one may lie beyond both.
        QTest::mouseClick(direct, Qt::LeftButton, Qt::NoModifier, QPoint(4, direct->height() / 2));
        ASSERT_TRUE(direct->isChecked());
        // Another station writes the file meanwhile; then it cannot be read.
        TQELIniFile(0, "", path).WriteString("APPLICATION", "OtherStationKey", ok ? "1" : "2");
        const QByteArray stored = testing_support::readFile(path);
        {
            plat::ScopedReadFailure failure(path, "Resource temporarily unavailable");
            QPushButton* button = ok ? dlg.btnOK : dlg.btnCancel;
            // The failure must be handled inside the dialog. An exception that left the click
            // handler would pass through Qt's event delivery, which does not support that.
            EXPECT_NO_THROW(
                QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center()));
        }
        EXPECT_EQ(dlg.result(), ok ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(testing_support::readFile(path), stored);
        EXPECT_EQ(ui_->texts(), QStringList{said});
        // The setting itself also stays at "N", so the program does not go on with a type the file
        // does not have.
        EXPECT_EQ(Settings->ImportType(), "N");
    }
}

TEST_F(OptionsDialogTest, StationRowIsCheckedOnceWhenTheClerkLeavesIt) {
    // A complete row gives the test a place to click when it wants to leave a new one.
    db::Database::dbCompany().execSql(
        "insert into Stations (IvStationIdCode, Name, IvSecurityCode, IvTerminalId) values (1, 'THIS STATION', 'S1', 'S1')");
    TfOptions dlg;
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    dlg.pcOptions->setCurrentWidget(dlg.findChild<QWidget*>("tsStation"));
    answer_ = QStringLiteral("CLERK");
    dlg.station->btnPassword->click();
    // Type 2 is the one that enables Add, and the page has to be unlocked before it can be chosen.
    dlg.station->typeRadios[2]->click();
    ASSERT_TRUE(dlg.station->AddButton->isEnabled());
    QAbstractItemModel* model = dlg.station->DisplayGrid->model();
    ASSERT_NE(model, nullptr);
    const int before = model->rowCount();
    ASSERT_GE(before, 1);
    const auto clickCell = [&](int row, int column) {
        // visualRect gives viewport coordinates, so the click must go to the viewport and not to
        // the grid itself.
        const QRect cell = dlg.station->DisplayGrid->visualRect(model->index(row, column));
        QTest::mouseClick(dlg.station->DisplayGrid->viewport(), Qt::LeftButton, {}, cell.center());
        settle();
    };
    // Types a row cell by cell: Tab moves to the next cell's editor.
    const auto typeRow = [&](const QStringList& cells) {
        dlg.station->AddButton->click();
        // The editor opens some time after the click on Add; typing before the focus is inside the
        // grid would send the keys elsewhere. ASSERT in this lambda leaves the lambda, not the
        // whole test.
        ASSERT_TRUE(waitFor([&] {
            QWidget* f = QApplication::focusWidget();
            return f && dlg.station->DisplayGrid->isAncestorOf(f);
        })) << "no cell editor after Add";
        for (const QString& text : cells) {
            // Fetched again for every cell, because Tab closes one editor and opens another. An
            // empty text skips the typing and leaves the cell blank.
            QWidget* editor = QApplication::focusWidget();
            ASSERT_NE(editor, nullptr);
            if (!text.isEmpty()) QTest::keyClicks(editor, text);
            QTest::keyClick(editor, Qt::Key_Tab);
            ASSERT_TRUE(settle());
        }
    };
    // The messages so far are the baseline, so the checks below see only what the grid adds.
    const QStringList shownBefore = ui_->texts();

    // A whole row typed: nothing said while typing; posted once it is left.
    typeRow({"BACK", "S2"});
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, nullptr);
    // The third cell is typed without a Tab, so its editor is still open and the row counts as
    // unfinished.
    QTest::keyClicks(editor, "T2");
    EXPECT_EQ(ui_->texts(), shownBefore);
    // Clicking row 0 has to commit the open editor first and then post the row, or "T2" would not
    // reach the table.
    clickCell(0, 0);
    EXPECT_EQ(ui_->texts(), shownBefore);
    EXPECT_EQ(db::Database::dbCompany().scalar("select IvTerminalId from Stations where Name = 'BACK'").toString(), "T2");
    EXPECT_EQ(model->rowCount(), before + 1);

    // A row without its terminal id: one message when it is left, and the
    // clerk is put back on it.
    typeRow({"SIDE", ""});
    EXPECT_EQ(ui_->texts(), shownBefore);
    clickCell(0, 1);
    // The message comes after the click has returned, so the test waits for it, up to 5000
    // milliseconds.
    testing_support::waitForStep(
        "the message of the row left without its terminal ID",
        [&] { return ui_->texts().size() > shownBefore.size(); }, 5000);
    EXPECT_EQ(ui_->texts(), shownBefore + QStringList{"A terminal ID is required for the purchase order system."});
    // Rows count from 0, so BACK has index before and the refused row before + 1: with one row at
    // the start, index 2.
    EXPECT_EQ(dlg.station->DisplayGrid->currentIndex().row(), before + 1);
    EXPECT_EQ(db::Database::dbCompany().scalar("select count(*) from Stations where Name = 'SIDE'").toInt(), 0);
    dlg.btnCancel->click();
}

TEST_F(OptionsDialogTest, PictureOfEveryPage) {
    // Fills the scanner entry so that its page is visible and gets a picture too.
    OptionsRegistry().scanner = {[](QWidget* parent) { return new QLabel("Scanner settings", parent); }, {}};
    Settings->SetImportType("D");
    TfOptions dlg;
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    for (int i = 0; i < dlg.pcOptions->count(); ++i) {
        if (!dlg.pcOptions->isTabVisible(i)) continue;
        dlg.pcOptions->setCurrentIndex(i);
        // Lets the newly chosen page be laid out and painted before it is grabbed.
        QCoreApplication::processEvents();
        // The page's object name and the platform name are part of the file name, so pages and
        // platforms do not overwrite each other's pictures.
        const QString picture = screenFolder() + QString("options-%1-%2.png")
                                                     .arg(dlg.pcOptions->widget(i)->objectName(),
                                                          QGuiApplication::platformName());
        ASSERT_TRUE(dlg.grab().save(picture));
        EXPECT_GT(QFileInfo(picture).size(), 0);
    }
    dlg.btnCancel->click();
}

} // namespace
