#pragma once

#include "platform/Scanner.h"

#include <QDialog>
#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// The scanner options: the device list, "Scanner dialog visible", "Scan both
// sides", where new pages go, the device information, a test scan and the
// save into BaseDir + "DOCIMAGESCAN.INI" [SCANNER].
class TfraDocImageOptions : public QWidget {
    Q_OBJECT
public:
    explicit TfraDocImageOptions(QWidget* parent = nullptr);

    // Lists the devices and loads the stored choice. A device that cannot
    // be set is reported once ("Could not set the device"); the frame stays
    // usable.
    void LoadSettings(const QString& baseDir);
    // Keeps the folder and lists the devices only when the frame is first
    // shown: looking for scanners can take seconds (every configured backend
    // is asked), and a dialog that holds the frame on a page not opened
    // should not wait for it.
    void LoadSettingsWhenShown(const QString& baseDir);
    void cbScannerListChange();
    void bbTestScanClick();
    void btnSaveScanSettingClick();

    QComboBox* cbScannerList;
    QCheckBox* cbScanDiaVisible;
    QCheckBox* cbScanBothSide;
    QGroupBox* rgImageInsert;
    QButtonGroup* insertPlaces;
    QPlainTextEdit* memInfo;
    QLabel* IEVImageViewer;
    QPushButton* bbTestScan;
    QPushButton* btnSaveScanSetting;

signals:
    void saved();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Opens the chosen device; throws "Could not set the device".
    plat::ScannerCaps selectDevice(int index);
    void updateDuplexBox(const plat::ScannerCaps* caps);
    void loadStoredOptions();
    void showDeviceInfo(int index, const plat::ScannerCaps& caps);

    QString iniPath_;
    QString pendingBaseDir_;
    bool pending_ = false;
    QList<plat::ScannerDevice> devices_;
    bool loading_ = false;
};

// "Document Image Option": the options frame as a modal dialog; its save
// button saves and closes, any other way out saves nothing.
class TfrmDocImageOptions : public QDialog {
    Q_OBJECT
public:
    TfrmDocImageOptions(const QString& baseDir, QWidget* parent = nullptr);
    TfraDocImageOptions* fraDocImageOptions1;
};

// Registers the options frame as the options dialog's "Scan Image" page.
void RegisterDocImageOptions();
