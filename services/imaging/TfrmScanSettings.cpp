/*
 * Asks the user for the settings of one scan in a modal dialog. The constructor turns the device's
 * capabilities and a starting choice into combo and spin boxes, choice() reads those boxes back,
 * and Ask() runs the whole exchange. The caller's choice is overwritten only when the dialog is
 * accepted.
 */
#include "services/imaging/TfrmScanSettings.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// The resolutions listed for a device that offers a range.
const int kCommonDpi[] = {75, 100, 150, 200, 300, 400, 600, 1200};

// A current value the device does not list is appended, so the start setting stays selectable. An
// empty current value normally finds no match, and the -1 from findText becomes 0, the first
// entry. With fewer than two entries there is nothing to choose and the box is disabled.
QComboBox* textList(const QStringList& items, const QString& current, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->addItems(items);
    if (!current.isEmpty() && !items.contains(current))
        box->addItem(current);
    box->setCurrentIndex(std::max(0, int(box->findText(current))));
    box->setEnabled(box->count() > 1);
    return box;
}
} // namespace

TfrmScanSettings::TfrmScanSettings(const QString& deviceText, const plat::ScannerCaps& caps,
                                   const DocScanRules::ScanChoice& start, QWidget* parent)
    : QDialog(parent), start_(start) {
    setObjectName(QStringLiteral("frmScanSettings"));
    setWindowTitle(QStringLiteral("Scanner Settings"));
    auto* layout = new QVBoxLayout(this);
    auto* device = new QLabel(deviceText, this);
    device->setObjectName(QStringLiteral("lblDevice"));
    layout->addWidget(device);
    auto* form = new QFormLayout;
    layout->addLayout(form);

    cbSource = textList(caps.sources, start.source, this);
    cbSource->setObjectName(QStringLiteral("cbSource"));
    form->addRow(QStringLiteral("Source:"), cbSource);
    cbMode = textList(caps.modes, start.mode, this);
    cbMode->setObjectName(QStringLiteral("cbMode"));
    form->addRow(QStringLiteral("Mode:"), cbMode);

    QList<int> dpis;
    // For a range, the two entries are its lower and upper bound: 100 to 600 lists 100, 150, 200,
    // 300, 400 and 600.
    if (caps.resolutionIsRange && caps.resolutions.size() == 2) {
        for (int d : kCommonDpi)
            if (d >= caps.resolutions[0] && d <= caps.resolutions[1])
                dpis << d;
    } else {
        dpis = caps.resolutions;
    }
    // The start resolution is kept even if the device does not list it; sorting afterwards puts
    // 240 between 200 and 300.
    if (start.resolution > 0 && !dpis.contains(start.resolution))
        dpis << start.resolution;
    std::sort(dpis.begin(), dpis.end());
    cbResolution = new QComboBox(this);
    cbResolution->setObjectName(QStringLiteral("cbResolution"));
    for (int d : dpis)
        cbResolution->addItem(QStringLiteral("%1 dpi").arg(d), d);
    cbResolution->setCurrentIndex(std::max(0, int(cbResolution->findData(start.resolution))));
    form->addRow(QStringLiteral("Resolution:"), cbResolution);

    const auto spin = [&](const char* name, const char* caption, bool offered, int min, int max, int value) {
        auto* box = new QSpinBox(this);
        box->setObjectName(QLatin1String(name));
        box->setRange(min, max);
        // The range must be set first, because setValue clamps to it: 150 in a range of -100 to
        // 100 becomes 100.
        box->setValue(value);
        if (offered)
            form->addRow(QLatin1String(caption), box);
        else
            box->hide();
        return box;
    };
    seBrightness = spin("seBrightness", "Brightness:", caps.hasBrightness, caps.brightnessMin, caps.brightnessMax,
                        start.brightness);
    seContrast = spin("seContrast", "Contrast:", caps.hasContrast, caps.contrastMin, caps.contrastMax, start.contrast);
    seThreshold = spin("seThreshold", "Threshold:", caps.hasThreshold, caps.thresholdMin, caps.thresholdMax,
                       start.threshold);

    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&Scan"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

DocScanRules::ScanChoice TfrmScanSettings::choice() const {
    // Starting from the copy lets any field without a control here keep its start value.
    DocScanRules::ScanChoice c = start_;
    c.source = cbSource->currentText();
    c.mode = cbMode->currentText();
    // The number comes from the item data, not the "dpi" text; an empty list gives 0.
    c.resolution = cbResolution->currentData().toInt();
    c.brightness = seBrightness->value();
    c.contrast = seContrast->value();
    c.threshold = seThreshold->value();
    return c;
}

bool TfrmScanSettings::Ask(const QString& deviceText, const plat::ScannerCaps& caps,
                           DocScanRules::ScanChoice& choice) {
    TfrmScanSettings dialog(deviceText, caps, choice, QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    choice = dialog.choice();
    return true;
}
