/*
 * Drives the scanner layer, the imaging frame and the options page against the SANE test backend,
 * which needs no hardware. The tests list devices, plan a batch with DocScanRules and scan it
 * either directly or through the frame's scan button. Faults and test pictures are produced by
 * setting backend options before a given page. The stored device name links the options page to
 * the frame: both look it up among the listed entries. Backend options stay set between batches,
 * so a test that causes a jam sets them back before it expects a page.
 */
#include "tests/imaging/ImagingFixture.h"

#include "core/config/TQELIniFile.h"
#include "platform/Scanner.h"
#include "services/imaging/DocScanRules.h"
#include "services/imaging/TfraDocImageOptions.h"
#include "services/imaging/TframeDocImaging.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QPushButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>

namespace {

// The SANE layer with only the "test" backend configured. The scanning
// library reads its configuration once per process, before the first call.
// The folder goes with the test process.
void useSaneTestBackend() {
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/plovan-sane-XXXXXX"));
    // The static initialiser runs on the first call alone; later calls just reset the scanner. The
    // file object closes when the lambda returns, so the configuration is fully written before the
    // library reads it.
    static const bool configured = [] {
        QFile conf(dir.filePath("dll.conf"));
        conf.open(QIODevice::WriteOnly);
        conf.write("test\n");
        qputenv("SANE_CONFIG_DIR", QFile::encodeName(dir.path()));
        return true;
    }();
    (void)configured;
    plat::setScanner(nullptr);
}

// Points the scanner layer at the test backend for each test and replaces the options dialog, so a
// scan without a stored device does not wait for a click.
class ScannerTest : public ImagingFixture {
protected:
    void SetUp() override {
        ImagingFixture::SetUp();
        useSaneTestBackend();
        TframeDocImaging::optionsDialog = [this](const QString&) { ++optionsShown_; };
    }
    void TearDown() override {
        plat::setScanner(nullptr);
        ImagingFixture::TearDown();
    }
    // Stores the device by its entry text and the insert place by number; 4 puts scanned pages at
    // the bottom.
    void storeScanner(const QString& name, int place) {
        TQELIniFile ini(0, QString(), TDocImageSetting::IniPath(baseDir_));
        ini.WriteString("SCANNER", "NAME", name);
        ini.WriteString("SCANNER", "INSERTIMAGEPLACE", QString::number(place));
    }
    int optionsShown_ = 0;
};

} // namespace

TEST_F(ScannerTest, TestBackendListsTwoAlikeDevicesByVendorAndModel) {
    const auto devices = plat::scanner().Devices();
    // The list must hold at least two devices because the first two entries are read by index
    // below.
    ASSERT_GE(devices.size(), 2);
    const QStringList entries = DocScanRules::EntryTexts(devices);
    // Both devices have the same vendor and model, so the entry text adds the device name in
    // brackets. A device without a double is listed by vendor and model alone.
    EXPECT_EQ(entries[0], "Noname frontend-tester (test:0)");
    EXPECT_EQ(entries[1], "Noname frontend-tester (test:1)");
    const plat::ScannerCaps caps = plat::scanner().Capabilities(devices[0].name);
    const plat::ScanRequest r = DocScanRules::PlanBatch(devices[0].name, entries[0], caps, false);
    EXPECT_TRUE(r.feeder);
    EXPECT_EQ(r.mode, "Gray");
    // Black and white is requested here as Gray with one bit per sample, since the device's modes
    // lead the plan to Gray and not Lineart.
    EXPECT_EQ(r.depth, 1);
    EXPECT_EQ(r.resolution, 200);
}

TEST_F(ScannerTest, FeederGivesTenPagesAtTheBottomInBlackAndWhite) {
    storeScanner("Noname frontend-tester (test:0)", 4);
    TframeDocImaging frame(nullptr, true);
    frame.LoadTransaction(baseDir_, kControl);
    QImage first(50, 50, QImage::Format_RGB32);
    first.fill(Qt::white);
    first.save(root_.path() + "/first.png");
    frame.ImportFiles({root_.path() + "/first.png"});
    // Drops messages from the import, so the last check of this test speaks of the scan alone.
    ui_->clear();
    frame.bbScanClick();
    // One imported page plus ten from the feeder. With insert place 4 the imported page, known by
    // its width of 50, stays first.
    ASSERT_EQ(frame.PageCount(), 11);
    EXPECT_EQ(frame.pages().at(0).image.width(), 50);
    for (int i = 1; i < 11; ++i)
        EXPECT_EQ(frame.pages().at(i).image.depth(), 1) << i;
    // Pages added below do not move the selection away from the page that was current.
    EXPECT_EQ(frame.pages().current(), 0);
    EXPECT_EQ(frame.ScanDpi, 200);
    EXPECT_TRUE(ui_->texts().isEmpty()) << ui_->texts().join("|").toStdString();
}

TEST_F(ScannerTest, JammedFeederKeepsThePagesReceivedAndSaysSo) {
    const auto devices = plat::scanner().Devices();
    const plat::ScannerCaps caps = plat::scanner().Capabilities("test:0");
    plat::ScanRequest r = DocScanRules::PlanBatch("test:0", "Noname frontend-tester (test:0)", caps, false);
    // The page number counts from 0: the jam is set before the third page, so pages 0 and 1 arrive
    // and are kept together with the error text.
    r.optionsBeforePage = {{2, "read-return-value", "SANE_STATUS_JAMMED"}};
    const plat::ScanBatch batch = plat::scanner().Scan(r);
    EXPECT_EQ(batch.pages.size(), 2);
    EXPECT_EQ(batch.error, "Document feeder jammed");
    // The device is usable again afterwards (the batch was cancelled).
    r.optionsBeforePage = {{0, "read-return-value", "Default"}};
    // Source and feeder are separate fields of the request and have to be changed together when it
    // is edited by hand; ApplyChoice sets both.
    r.source = "Flatbed";
    r.feeder = false;
    EXPECT_EQ(plat::scanner().Scan(r).pages.size(), 1);
}

// A page ending early leaves the backend's reader thread only starting; it
// is cancelled once it rests, never inside the allocator (which left the
// scanner thread waiting for good within a few pages). Batch after batch
// jams and the scanner keeps answering.
TEST_F(ScannerTest, JamAfterJamTheScannerKeepsAnswering) {
    const plat::ScannerCaps caps = plat::scanner().Capabilities("test:0");
    plat::ScanRequest r = DocScanRules::PlanBatch("test:0", "Noname frontend-tester (test:0)", caps, false);
    r.source = "Flatbed";
    r.feeder = false;
    r.optionsBeforePage = {{0, "read-return-value", "SANE_STATUS_JAMMED"}};
    for (int batch = 0; batch < 60; ++batch) {
        const plat::ScanBatch jammed = plat::scanner().Scan(r);
        EXPECT_TRUE(jammed.pages.isEmpty());
        // The loop stops at the first unexpected answer, so a scanner that no longer responds is
        // not asked again for the remaining batches.
        if (jammed.error != "Document feeder jammed") {
            ADD_FAILURE() << "batch " << batch << ": " << jammed.error.toStdString();
            break;
        }
    }
    // The device keeps the option: set back, it scans again.
    r.optionsBeforePage = {{0, "read-return-value", "Default"}};
    EXPECT_EQ(plat::scanner().Scan(r).pages.size(), 1);
}

TEST_F(ScannerTest, BlackAndWhitePagesKeepTheirColours) {
    const plat::ScannerCaps caps = plat::scanner().Capabilities("test:0");
    plat::ScanRequest r = DocScanRules::PlanBatch("test:0", "Noname frontend-tester (test:0)", caps, false);
    r.source = "Flatbed";
    r.feeder = false;
    // Both colours are tried because in one-bit SANE data a set bit means black. A missing
    // inversion or a swapped colour table would turn one picture into the other.
    for (const auto& [picture, white] : {std::pair{"Solid white", true}, std::pair{"Solid black", false}}) {
        r.optionsBeforePage = {{0, "test-picture", picture}};
        const plat::ScanBatch batch = plat::scanner().Scan(r);
        ASSERT_EQ(batch.pages.size(), 1) << batch.error.toStdString();
        const QImage& page = batch.pages.first();
        EXPECT_EQ(page.depth(), 1);
        const QRgb expected = white ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
        // pixel() goes through the colour table, so this compares the colour that is seen and not
        // the raw bit.
        EXPECT_EQ(page.pixel(page.width() / 2, page.height() / 2), expected) << picture;
    }
}

TEST_F(ScannerTest, NoStoredScannerOpensTheOptionsThenNoDevice) {
    TframeDocImaging frame(nullptr, true);
    frame.LoadTransaction(baseDir_, kControl);
    frame.bbScanClick();
    // The replaced dialog stores no device, so after it returns the scan still has none and ends
    // with the message.
    EXPECT_EQ(optionsShown_, 1);
    EXPECT_EQ(frame.PageCount(), 0);
    EXPECT_TRUE(ui_->texts().join("|").contains("No scanning device connected"));
}

TEST_F(ScannerTest, OptionsSaveFourKeysInOrderAndKeepOthers) {
    TQELIniFile ini(0, QString(), TDocImageSetting::IniPath(baseDir_));
    // These entries are written first to show that saving updates its own keys and leaves other
    // keys and sections in place.
    ini.WriteString("SCANNER", "EXTRA", "kept");
    ini.WriteString("OTHER", "X", "1");
    TfraDocImageOptions frame;
    frame.LoadSettings(baseDir_);
    EXPECT_EQ(frame.cbScannerList->currentIndex(), -1); // no NAME stored
    // With no settings stored, the page falls back to place 4 and an unticked dialog box.
    EXPECT_EQ(frame.insertPlaces->checkedId(), 4);
    EXPECT_FALSE(frame.cbScanDiaVisible->isChecked());
    // Choosing an entry also fills the device information, which the next check reads.
    frame.cbScannerList->setCurrentIndex(1);
    EXPECT_TRUE(frame.memInfo->toPlainText().startsWith("Device Name: Noname frontend-tester (test:1)\nAPI: SANE"));
    frame.insertPlaces->button(2)->setChecked(true);
    frame.btnSaveScanSetting->click();
    // A second ini object reads the saved file afresh. EXTRA stays ahead of the new keys because
    // it was there before them.
    TQELIniFile back(0, QString(), TDocImageSetting::IniPath(baseDir_));
    EXPECT_EQ(back.ReadSection("SCANNER"),
              QStringList({"EXTRA", "NAME", "DUPLEXSCAN", "SHOWSCANNERDIALOG", "INSERTIMAGEPLACE"}));
    EXPECT_EQ(back.ReadString("SCANNER", "NAME", ""), "Noname frontend-tester (test:1)");
    EXPECT_EQ(back.ReadString("OTHER", "X", ""), "1");
    const TDocImageSetting s = TDocImageSetting::Load(baseDir_);
    EXPECT_EQ(s.InsertImagePlace, 2);

    // Loaded again, the stored device and place are chosen.
    TfraDocImageOptions again;
    again.LoadSettings(baseDir_);
    EXPECT_EQ(again.cbScannerList->currentIndex(), 1);
    EXPECT_EQ(again.insertPlaces->checkedId(), 2);
}

TEST_F(ScannerTest, UnlistedNameAndNoDevice) {
    storeScanner("Acme Scanmaster", 1);
    TfraDocImageOptions frame;
    frame.LoadSettings(baseDir_);
    EXPECT_EQ(frame.cbScannerList->currentIndex(), -1);
    // Place 1 was stored, yet 4 is checked: when the stored name is not among the devices, the
    // page keeps its defaults.
    EXPECT_EQ(frame.insertPlaces->checkedId(), 4); // stored options unread

    // A scripted scanner without devices gives an empty list, a case the test backend cannot
    // produce.
    plat::ScriptedScanner none;
    plat::setScanner(&none);
    TfraDocImageOptions empty;
    empty.LoadSettings(baseDir_);
    EXPECT_EQ(empty.cbScannerList->count(), 0);
    // The options page lets the error out to its caller, whereas the frame's scan button below
    // turns the same situation into a message.
    EXPECT_THROW(empty.bbTestScanClick(), std::runtime_error);
    TframeDocImaging imaging(nullptr, true);
    imaging.LoadTransaction(baseDir_, kControl);
    imaging.bbScanClick();
    EXPECT_TRUE(ui_->texts().join("|").contains("No scanning device connected"));
}
