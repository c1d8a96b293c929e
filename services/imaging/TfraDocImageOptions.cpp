/*
 * Lets the user pick a scanner, see what it can do, try it and store the choice in the scanner
 * INI. LoadSettings fills the combo box from devices_, finds the stored entry and runs
 * cbScannerListChange, which asks the device for its capabilities and refreshes the duplex box,
 * the stored options and the information text. The combo box and devices_ must keep the same
 * order, since an index into one is used for the other. LoadSettingsWhenShown puts this work off
 * until the page is visible. Changes reach the INI only through the save button, whose saved
 * signal closes the dialog version.
 */
#include "services/imaging/TfraDocImageOptions.h"

#include "core/config/OptionsRegistry.h"
#include "core/config/TQELApplication.h"
#include "core/config/TQELIniFile.h"
#include "platform/OnDemandLibrary.h"
#include "platform/UiServices.h"
#include "services/imaging/DocScanRules.h"
#include "services/imaging/TDocImageSetting.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <stdexcept>

namespace {
const QString kSection = QStringLiteral("SCANNER");

// The largest paper of a list that fits the bed (width, height in mm).
QString largestFitting(double w, double h, std::initializer_list<std::tuple<const char*, double, double>> sizes) {
    // The sizes must be listed from largest to smallest, as the first fit wins, with the short
    // side first. Half a millimetre of tolerance absorbs rounding in the reported bed. A bed of
    // 216 x 297 mm is too narrow for A3 (297) but takes A4 (210 x 297).
    for (const auto& [name, pw, ph] : sizes)
        if (pw <= w + 0.5 && ph <= h + 0.5)
            return QString::fromLatin1(name);
    return QStringLiteral("None");
}
} // namespace

TfraDocImageOptions::TfraDocImageOptions(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("fraDocImageOptions1"));
    auto* outer = new QVBoxLayout(this);
    auto* box = new QGroupBox(QStringLiteral(" Options "), this);
    outer->addWidget(box);
    auto* grid = new QGridLayout(box);
    grid->addWidget(new QLabel(QStringLiteral("Source:"), box), 0, 0);
    cbScannerList = new QComboBox(box);
    cbScannerList->setObjectName(QStringLiteral("cbScannerList"));
    grid->addWidget(cbScannerList, 0, 1, 1, 2);
    cbScanDiaVisible = new QCheckBox(QStringLiteral("Scanner dialog visible"), box);
    cbScanDiaVisible->setObjectName(QStringLiteral("cbScanDiaVisible"));
    cbScanBothSide = new QCheckBox(QStringLiteral("Scan both sides"), box);
    cbScanBothSide->setObjectName(QStringLiteral("cbScanBothSide"));
    grid->addWidget(cbScanDiaVisible, 1, 1);
    grid->addWidget(cbScanBothSide, 2, 1);
    rgImageInsert = new QGroupBox(QStringLiteral("New Image Place"), box);
    rgImageInsert->setObjectName(QStringLiteral("rgImageInsert"));
    auto* places = new QVBoxLayout(rgImageInsert);
    // The ids 0 to 4 follow the order of the captions and are what INSERTIMAGEPLACE stores, so
    // reordering the captions would change the meaning of saved files.
    insertPlaces = new QButtonGroup(this);
    const char* captions[] = {"Before Current Image", "After Current Image", "Replace Current Image", "At the Top",
                              "At the Bottom"};
    for (int i = 0; i < 5; ++i) {
        auto* radio = new QRadioButton(QLatin1String(captions[i]), rgImageInsert);
        insertPlaces->addButton(radio, i);
        places->addWidget(radio);
    }
    grid->addWidget(rgImageInsert, 3, 1);
    auto* standards = new QGroupBox(QStringLiteral("DMV Standards:"), box);
    standards->setObjectName(QStringLiteral("GroupBox1"));
    auto* sl = new QVBoxLayout(standards);
    sl->addWidget(new QLabel(QStringLiteral("Resolutions: 200 dpi"), standards));
    sl->addWidget(new QLabel(QStringLiteral("Color: Black and White"), standards));
    grid->addWidget(standards, 3, 2);
    memInfo = new QPlainTextEdit(box);
    memInfo->setObjectName(QStringLiteral("memInfo"));
    memInfo->setReadOnly(true);
    grid->addWidget(memInfo, 4, 1, 1, 2);
    IEVImageViewer = new QLabel(box);
    IEVImageViewer->setObjectName(QStringLiteral("IEVImageViewer"));
    IEVImageViewer->setMinimumSize(160, 200);
    IEVImageViewer->setAlignment(Qt::AlignCenter);
    IEVImageViewer->setFrameShape(QFrame::StyledPanel);
    grid->addWidget(IEVImageViewer, 0, 3, 5, 1);
    bbTestScan = new QPushButton(QStringLiteral("Test Scanner"), box);
    bbTestScan->setObjectName(QStringLiteral("bbTestScan"));
    btnSaveScanSetting = new QPushButton(QStringLiteral("Save Scanner Settings"), box);
    btnSaveScanSetting->setObjectName(QStringLiteral("btnSaveScanSetting"));
    grid->addWidget(bbTestScan, 5, 1);
    grid->addWidget(btnSaveScanSetting, 5, 2);

    // Filling the list and setting its index raise this signal too, so loading_ keeps LoadSettings
    // from opening a device for each such change. Exceptions are shown here because they must not
    // travel out of a slot into Qt's event loop.
    connect(cbScannerList, &QComboBox::currentIndexChanged, this, [this] {
        if (loading_)
            return;
        try {
            cbScannerListChange();
        } catch (const std::exception& e) {
            plat::ui().showMessage(QString::fromUtf8(e.what()), plat::MsgIcon::Error);
        }
    });
    connect(bbTestScan, &QPushButton::clicked, this, [this] {
        try {
            bbTestScanClick();
        } catch (const std::exception& e) {
            plat::ui().showMessage(QString::fromUtf8(e.what()), plat::MsgIcon::Error);
        }
    });
    connect(btnSaveScanSetting, &QPushButton::clicked, this, &TfraDocImageOptions::btnSaveScanSettingClick);
}

plat::ScannerCaps TfraDocImageOptions::selectDevice(int index) {
    // Index -1 means that nothing is chosen. A bad index and a failing device end in the same
    // message, so callers need to handle just one error.
    if (index < 0 || index >= devices_.size())
        throw std::runtime_error("Could not set the device");
    try {
        return plat::scanner().Capabilities(devices_[index].name);
    } catch (const std::exception&) {
        throw std::runtime_error("Could not set the device");
    }
}

void TfraDocImageOptions::updateDuplexBox(const plat::ScannerCaps* caps) {
    // A null pointer stands for capabilities not known yet and disables the box. Without a
    // selected device the box keeps its state.
    if (cbScannerList->currentIndex() >= 0)
        cbScanBothSide->setEnabled(caps && DocScanRules::SupportsDuplex(*caps));
}

void TfraDocImageOptions::loadStoredOptions() {
    if (cbScannerList->currentIndex() < 0)
        return;
    TQELIniFile ini(0, QString(), iniPath_);
    bool ok = false;
    // A value outside 0 to 4 has no radio button, and button() would return null for it, so "7" or
    // "abc" becomes 4, "At the Bottom".
    int place = ini.ReadString(kSection, QStringLiteral("INSERTIMAGEPLACE"), QStringLiteral("4")).toInt(&ok);
    if (!ok || place < 0 || place > 4)
        place = 4;
    insertPlaces->button(place)->setChecked(true);
    cbScanBothSide->setChecked(ini.ReadString(kSection, QStringLiteral("DUPLEXSCAN"), QStringLiteral("0")) == "1");
    cbScanDiaVisible->setChecked(ini.ReadString(kSection, QStringLiteral("SHOWSCANNERDIALOG"), QStringLiteral("0")) ==
                                 "1");
}

void TfraDocImageOptions::LoadSettings(const QString& baseDir) {
    // A direct load also cancels one still waiting for the page to be shown.
    pending_ = false;
    memInfo->clear();
    iniPath_ = TDocImageSetting::IniPath(baseDir);
    // Set before the first change to the list and cleared after the index is final. Adding entries
    // to an empty combo box selects the first one by itself, which would otherwise count as a
    // choice by the user.
    loading_ = true;
    cbScanDiaVisible->setChecked(false);
    insertPlaces->button(4)->setChecked(true);
    cbScannerList->clear();
    try {
        devices_ = plat::scanner().Devices();
    } catch (const plat::LibraryMissing& e) {
        // devices_ is emptied along with the list, so no device of an earlier load can be reached
        // by an index. The rest of the load goes on with no entries.
        devices_.clear();
        plat::ui().showMessage(QString::fromUtf8(e.what()), plat::MsgIcon::Error);
    }
    cbScannerList->addItems(DocScanRules::EntryTexts(devices_));
    TQELIniFile ini(0, QString(), iniPath_);
    const QString name = ini.SectionExists(kSection) ? ini.ReadString(kSection, QStringLiteral("NAME"), QString())
                                                     : QString();
    const int found = DocScanRules::FindEntry(devices_, name);
    // Set even when found is -1, to undo the automatic selection of the first entry.
    cbScannerList->setCurrentIndex(found);
    loading_ = false;
    // Off until the chosen device has answered; if it cannot be opened, the box stays disabled.
    updateDuplexBox(nullptr);
    if (found >= 0) {
        try {
            cbScannerListChange();
        } catch (const std::exception& e) {
            plat::ui().showMessage(QString::fromUtf8(e.what()), plat::MsgIcon::Error);
        }
    }
}

void TfraDocImageOptions::LoadSettingsWhenShown(const QString& baseDir) {
    iniPath_ = TDocImageSetting::IniPath(baseDir);
    pendingBaseDir_ = baseDir;
    pending_ = true;
    // A visible page gets no further show event, so the handler is called by hand with a null
    // event once control is back in the event loop.
    if (isVisible())
        QTimer::singleShot(0, this, [this] { showEvent(nullptr); });
}

void TfraDocImageOptions::showEvent(QShowEvent* event) {
    // The null event comes from LoadSettingsWhenShown and must not reach the base class.
    if (event)
        QWidget::showEvent(event);
    if (!pending_)
        return;
    // Cleared before the timer is set, so a second show event in between does not queue another
    // load.
    pending_ = false;
    // After the page has painted: the list fills while the page is on screen.
    QTimer::singleShot(0, this, [this] {
        memInfo->setPlainText(QStringLiteral("Looking for scanners..."));
        LoadSettings(pendingBaseDir_);
    });
}

void TfraDocImageOptions::cbScannerListChange() {
    const int index = cbScannerList->currentIndex();
    memInfo->clear();
    // Throws when the device cannot be opened; the steps below are then skipped and the
    // information text stays empty.
    const plat::ScannerCaps caps = selectDevice(index);
    updateDuplexBox(&caps);
    TQELIniFile ini(0, QString(), iniPath_);
    const QString name = ini.ReadString(kSection, QStringLiteral("NAME"), QString());
    // The stored options belong to the stored scanner. Choosing another device leaves the check
    // boxes and the insert place as they are on screen.
    if (!name.isEmpty() && name == cbScannerList->currentText())
        loadStoredOptions();
    showDeviceInfo(index, caps);
}

void TfraDocImageOptions::showDeviceInfo(int index, const plat::ScannerCaps& caps) {
    memInfo->clear();
    if (index < 0)
        return;
    const plat::ScannerDevice& d = devices_[index];
    // The pixel size uses the resolution a scan would get: 215.9 mm is 8.5 inches, which at 200
    // dpi makes 1700 px.
    const int dpi = DocScanRules::Resolution(caps);
    const double wIn = caps.widthMm / 25.4, hIn = caps.heightMm / 25.4;
    const QString type = d.type.contains(QLatin1String("scanner"), Qt::CaseInsensitive) ? QStringLiteral("Scanner")
                         : d.type.contains(QLatin1String("camera"), Qt::CaseInsensitive) ? QStringLiteral("Camera")
                                                                                          : QStringLiteral("Unknown");
    const int bits = caps.depths.isEmpty() ? 0 : *std::max_element(caps.depths.begin(), caps.depths.end());
    const auto yesNo = [](bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); };
    // Sorts the bed into long and short side, as it may be reported either way round. The calls
    // below pass the short side first, to match the paper table.
    const double w = qMax(caps.widthMm, caps.heightMm), h = qMin(caps.widthMm, caps.heightMm);
    const QString iso = largestFitting(h, w, {{"A3", 297, 420}, {"A4", 210, 297}, {"A5", 148, 210}, {"A6", 105, 148}});
    const QString us = largestFitting(h, w, {{"Tabloid", 279.4, 431.8}, {"Legal", 215.9, 355.6},
                                             {"Letter", 215.9, 279.4}, {"Statement", 139.7, 215.9}});
    QStringList lines{
        QStringLiteral("Device Name: ") + cbScannerList->itemText(index),
        QStringLiteral("API: SANE"),
        QStringLiteral("Device Type: ") + type,
        QStringLiteral("Bit Depth: ") + QString::number(bits),
        QStringLiteral("Physical Size: ") + QString::asprintf("%.2f\" x %.2f\" (%d x %d px)", wIn, hIn,
                                                              qRound(wIn * dpi), qRound(hIn * dpi)),
        QStringLiteral("Max Paper Size: ") + iso + QLatin1Char('/') + us,
        QStringLiteral("Feeder Loaded: ") + (caps.pageLoadedSensor ? yesNo(caps.pageLoaded) : QStringLiteral("False")),
        QStringLiteral("Paper Detectable: ") + yesNo(caps.pageLoadedSensor),
        QStringLiteral("Duplex Supported: ") + yesNo(DocScanRules::SupportsDuplex(caps)),
        QStringLiteral("Contrast: ") + QString::number(caps.contrast),
        QStringLiteral("Brightness: ") + QString::number(caps.brightness),
        QStringLiteral("Threshold: ") + QString::number(caps.threshold),
    };
    memInfo->setPlainText(lines.join(QLatin1Char('\n')));
    memInfo->moveCursor(QTextCursor::Start);
}

void TfraDocImageOptions::bbTestScanClick() {
    const int index = cbScannerList->currentIndex();
    // Throws for index -1, so devices_[index] below is reached only with a valid index.
    const plat::ScannerCaps caps = selectDevice(index);
    plat::ScanRequest request = DocScanRules::PlanBatch(devices_[index].name, cbScannerList->itemText(index), caps,
                                                        cbScanBothSide->isChecked());
    // PlanBatch sets this for a feeder source, which would otherwise run the whole stack through
    // for a test.
    request.feeder = false; // one image
    const plat::ScanBatch batch = plat::scanner().Scan(request);
    // Pages and an error can come together: the first page is shown and the error is reported
    // after it.
    if (!batch.pages.isEmpty())
        IEVImageViewer->setPixmap(QPixmap::fromImage(batch.pages.first().scaled(
            IEVImageViewer->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    if (!batch.error.isEmpty())
        plat::ui().showMessage(batch.error, plat::MsgIcon::Error);
}

void TfraDocImageOptions::btnSaveScanSettingClick() {
    // Nothing is written and saved() is not emitted, so a dialog around the frame stays open.
    if (cbScannerList->count() == 0 || cbScannerList->currentIndex() < 0)
        return;
    TQELIniFile ini(0, QString(), iniPath_);
    // Stores the entry text, not the device name, because FindEntry looks for that text.
    ini.WriteString(kSection, QStringLiteral("NAME"), cbScannerList->currentText());
    ini.WriteString(kSection, QStringLiteral("DUPLEXSCAN"), cbScanBothSide->isChecked() ? "1" : "0");
    ini.WriteString(kSection, QStringLiteral("SHOWSCANNERDIALOG"), cbScanDiaVisible->isChecked() ? "1" : "0");
    // checkedId() is -1 when no button is checked; that is stored as 0.
    ini.WriteString(kSection, QStringLiteral("INSERTIMAGEPLACE"), QString::number(qMax(0, insertPlaces->checkedId())));
    emit saved();
}

TfrmDocImageOptions::TfrmDocImageOptions(const QString& baseDir, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmDocImageOptions"));
    setWindowTitle(QStringLiteral("Document Image Option"));
    auto* layout = new QVBoxLayout(this);
    fraDocImageOptions1 = new TfraDocImageOptions(this);
    layout->addWidget(fraDocImageOptions1);
    fraDocImageOptions1->LoadSettings(baseDir);
    // Accepting on saved() means that a save without a selected device does not close the dialog.
    connect(fraDocImageOptions1, &TfraDocImageOptions::saved, this, &QDialog::accept);
}

void RegisterDocImageOptions() {
    // The data root is read when the page is created, not at registration, so AppPaths must be set
    // by then.
    OptionsRegistry().scanner.create = [](QWidget* parent) -> QWidget* {
        auto* frame = new TfraDocImageOptions(parent);
        frame->LoadSettingsWhenShown(AppPaths->DataRoot);
        return frame;
    };
}
