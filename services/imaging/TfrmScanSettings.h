#pragma once

#include "services/imaging/DocScanRules.h"

#include <QDialog>

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QSpinBox;

// "Scanner Settings": the settings of one scan when "Scanner dialog visible"
// is on. It offers the device's sources and modes, the resolutions, and
// brightness, contrast and threshold where the device has them; Cancel scans
// nothing.
class TfrmScanSettings : public QDialog {
    Q_OBJECT
public:
    TfrmScanSettings(const QString& deviceText, const plat::ScannerCaps& caps, const DocScanRules::ScanChoice& start,
                     QWidget* parent = nullptr);

    DocScanRules::ScanChoice choice() const;

    // Shows the dialog modally; false when the clerk cancels.
    static bool Ask(const QString& deviceText, const plat::ScannerCaps& caps, DocScanRules::ScanChoice& choice);

    QComboBox* cbSource;
    QComboBox* cbMode;
    QComboBox* cbResolution;
    QSpinBox* seBrightness;
    QSpinBox* seContrast;
    QSpinBox* seThreshold;
    QDialogButtonBox* buttons;

private:
    DocScanRules::ScanChoice start_;
};
