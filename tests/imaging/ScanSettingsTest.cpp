/*
 * Checks how a clerk's scan settings travel from the device's capabilities to the request that the
 * scanner receives. PlanBatch makes a request from the capabilities, ChoiceOf turns it into the
 * dialog's starting values, and ApplyChoice puts the edited values back into the plan. The frame
 * tests run the same path with a scripted scanner, whose recorded requests show what was asked of
 * the device. The scanner, the dialog hook and the options registry are global, so the fixture
 * installs them before a test and takes them back afterwards.
 */
#include "tests/imaging/ImagingFixture.h"

#include "core/config/OptionsRegistry.h"
#include "core/config/TQELIniFile.h"
#include "platform/Scanner.h"
#include "services/imaging/DocScanRules.h"
#include "services/imaging/TfraDocImageOptions.h"
#include "services/imaging/TframeDocImaging.h"
#include "services/imaging/TfrmScanSettings.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTest>

using testing_support::settle;
using testing_support::waitFor;

namespace {

// A scripted scanner that counts how often the devices are listed.
class CountingScanner : public plat::ScriptedScanner {
public:
    // The count goes up before the scripted list is returned, so a test can tell a page that
    // merely exists from one that has asked for the devices.
    QList<plat::ScannerDevice> Devices() override {
        ++listed;
        return ScriptedScanner::Devices();
    }
    int listed = 0;
};

// A device with a flatbed and two feeder sources. Contrast and threshold are left unset, so the
// tests can check that neither is offered nor sent.
plat::ScannerCaps feederCaps() {
    plat::ScannerCaps caps;
    caps.sources = {"Flatbed", "ADF Front", "ADF Duplex"};
    caps.modes = {"Lineart", "Gray", "Color"};
    caps.depths = {1, 8};
    caps.resolutions = {50, 600};
    // With the range flag the two resolutions are the bounds 50 to 600, not two choices; 200 and
    // 300 are therefore possible although neither is listed.
    caps.resolutionIsRange = true;
    caps.hasBrightness = true;
    caps.brightness = 5;
    caps.brightnessMin = -50;
    caps.brightnessMax = 50;
    return caps;
}

// Installs one scripted device with three pages ready. The page count after a scan thus tells a
// single flatbed page from a feeder batch.
class ScanSettingsTest : public ImagingFixture {
protected:
    void SetUp() override {
        ImagingFixture::SetUp();
        plat::ScriptedScanner::Device d;
        d.device = {"acme:0", "Acme", "Scanmaster", "sheetfed scanner"};
        d.caps = feederCaps();
        d.pages = {pageImage(1), pageImage(2), pageImage(3)};
        scanner_.devices << d;
        // The scanner is handed over by address and belongs to the fixture, so TearDown unsets it
        // before the member is destroyed.
        plat::setScanner(&scanner_);
        // scanDialog is static; a test may replace it with a lambda that refers to its own locals,
        // so the former function must come back in TearDown.
        saved_ = TframeDocImaging::scanDialog;
    }
    void TearDown() override {
        TframeDocImaging::scanDialog = saved_;
        plat::setScanner(nullptr);
        OptionsRegistry().scanner = {};
        ImagingFixture::TearDown();
    }
    // Writes the settings that the frame and the options page read from the ini file. NAME has to
    // equal the entry text of the device, here vendor and model, or the device is not found in the
    // list.
    void storeScanner(bool dialogVisible) {
        TQELIniFile ini(0, QString(), TDocImageSetting::IniPath(baseDir_));
        ini.WriteString("SCANNER", "NAME", "Acme Scanmaster");
        ini.WriteString("SCANNER", "SHOWSCANNERDIALOG", dialogVisible ? "1" : "0");
        ini.WriteString("SCANNER", "INSERTIMAGEPLACE", "4");
    }
    CountingScanner scanner_;
    std::function<bool(const QString&, const plat::ScannerCaps&, DocScanRules::ScanChoice&)> saved_;
};

} // namespace

TEST(ScanChoiceRules, TheClerksChoiceShapesTheBatch) {
    const plat::ScannerCaps caps = feederCaps();
    const plat::ScanRequest planned = DocScanRules::PlanBatch("acme:0", "Acme Scanmaster", caps, false);
    ASSERT_EQ(planned.source, "ADF Front");
    ASSERT_EQ(planned.mode, "Lineart");
    // The starting resolution of 200 comes from the plan, while brightness 5 is the device's own
    // current value from the capabilities.
    const DocScanRules::ScanChoice start = DocScanRules::ChoiceOf(planned, caps);
    EXPECT_EQ(start.resolution, 200);
    EXPECT_EQ(start.brightness, 5);

    struct Case {
        const char* source;
        const char* mode;
        int brightness;
        bool feeder;
        int depth;
        int brightnessSent;
    } cases[] = {
        {"ADF Front", "Lineart", 10, true, 0, 10}, // planned mode: the planned depth
        {"Flatbed", "Lineart", 10, false, 0, 10},  // a flatbed gives one page
        {"ADF Front", "Gray", 99, true, 0, 50},    // another mode: the device's depth; brightness bounded
    };
    for (const Case& c : cases) {
        // A fresh copy of the starting choice for each case keeps one case's edits out of the
        // next.
        DocScanRules::ScanChoice choice = start;
        choice.source = c.source;
        choice.mode = c.mode;
        choice.brightness = c.brightness;
        choice.resolution = 300;
        const plat::ScanRequest r = DocScanRules::ApplyChoice(planned, caps, choice);
        EXPECT_EQ(r.source, c.source);
        EXPECT_EQ(r.mode, c.mode);
        EXPECT_EQ(r.feeder, c.feeder) << c.source;
        EXPECT_EQ(r.depth, c.depth) << c.mode;
        EXPECT_EQ(r.resolution, 300);
        EXPECT_TRUE(r.setBrightness);
        // The bounds are those of the capabilities: 99 lies above brightnessMax, so 50 is sent,
        // while 10 lies within -50 to 50 and passes unchanged.
        EXPECT_EQ(r.brightness, c.brightnessSent);
        EXPECT_FALSE(r.setContrast); // not offered
        EXPECT_FALSE(r.setThreshold);
    }
}

TEST_F(ScanSettingsTest, DialogOffersWhatTheDeviceHas) {
    plat::ScannerCaps caps = feederCaps();
    const plat::ScanRequest planned = DocScanRules::PlanBatch("acme:0", "Acme Scanmaster", caps, false);
    TfrmScanSettings dialog("Acme Scanmaster", caps, DocScanRules::ChoiceOf(planned, caps));
    dialog.show();
    // isVisible is true only for a widget whose window is shown, so the checks on the spin boxes
    // below need the dialog on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.cbSource->count(), 3);
    EXPECT_EQ(dialog.cbSource->currentText(), "ADF Front");
    EXPECT_EQ(dialog.cbMode->currentText(), "Lineart");
    EXPECT_EQ(dialog.cbResolution->currentData().toInt(), 200);
    EXPECT_EQ(dialog.cbResolution->itemData(0).toInt(), 75); // common values inside 50..600
    EXPECT_EQ(dialog.cbResolution->itemData(dialog.cbResolution->count() - 1).toInt(), 600);
    EXPECT_TRUE(dialog.seBrightness->isVisible());
    EXPECT_EQ(dialog.seBrightness->value(), 5);
    EXPECT_FALSE(dialog.seContrast->isVisible());
    EXPECT_FALSE(dialog.seThreshold->isVisible());
    dialog.cbSource->setCurrentText("Flatbed");
    dialog.cbMode->setCurrentText("Gray");
    // The entry is looked up by its stored number, not its text. If 300 were not offered, findData
    // would give -1 and the choice would be cleared.
    dialog.cbResolution->setCurrentIndex(dialog.cbResolution->findData(300));
    const DocScanRules::ScanChoice c = dialog.choice();
    EXPECT_EQ(c.source, "Flatbed");
    EXPECT_EQ(c.mode, "Gray");
    EXPECT_EQ(c.resolution, 300);
}

TEST_F(ScanSettingsTest, DialogVisibleAsksFirstAndCancelScansNothing) {
    storeScanner(true);
    int asked = 0;
    bool accept = false;
    // Stands in for the dialog. It captures accept by reference, so the same function cancels the
    // first scan and accepts the second. It edits the choice in both cases, which shows that a
    // cancelled choice has no effect.
    TframeDocImaging::scanDialog = [&](const QString& entry, const plat::ScannerCaps&, DocScanRules::ScanChoice& c) {
        ++asked;
        EXPECT_EQ(entry, "Acme Scanmaster");
        c.source = "Flatbed";
        c.resolution = 300;
        return accept;
    };
    TframeDocImaging frame(nullptr, true);
    frame.LoadTransaction(baseDir_, kControl);
    frame.bbScanClick();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(scanner_.requests.isEmpty());
    EXPECT_EQ(frame.PageCount(), 0);

    accept = true;
    frame.bbScanClick();
    EXPECT_EQ(asked, 2);
    ASSERT_EQ(scanner_.requests.size(), 1);
    EXPECT_EQ(scanner_.requests[0].source, "Flatbed");
    EXPECT_FALSE(scanner_.requests[0].feeder);
    EXPECT_EQ(scanner_.requests[0].resolution, 300);
    // The device holds three pages, but the flatbed chosen in the dialog gives one.
    EXPECT_EQ(frame.PageCount(), 1);

    // Without the setting the batch is scanned as planned, unasked.
    storeScanner(false);
    frame.LoadTransaction(baseDir_, kControl);
    frame.bbScanClick();
    // The count stays at 2 because the third scan never calls the dialog, and the source is the
    // planned feeder again.
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(scanner_.requests.last().source, "ADF Front");
}

TEST_F(ScanSettingsTest, OptionsPageListsDevicesOnlyWhenShown) {
    storeScanner(false);
    RegisterDocImageOptions();
    ASSERT_TRUE(OptionsRegistry().scanner.isSet());
    QWidget page;
    QWidget* made = OptionsRegistry().scanner.create(&page);
    auto* frame = qobject_cast<TfraDocImageOptions*>(made);
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(settle());
    // Creating the page must not touch the scanner. The settle before this check lets pending
    // events run, so a listing queued by the constructor would be counted here.
    EXPECT_EQ(scanner_.listed, 0);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    // The listing may come after the show event, so the test waits for it instead of expecting it
    // at once.
    ASSERT_TRUE(waitFor([&] { return scanner_.listed == 1; }));
    EXPECT_EQ(frame->cbScannerList->currentText(), "Acme Scanmaster");
    EXPECT_TRUE(frame->memInfo->toPlainText().startsWith("Device Name: Acme Scanmaster"));
    // Shown again: not listed again.
    page.hide();
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    ASSERT_TRUE(settle());
    EXPECT_EQ(scanner_.listed, 1);
}
