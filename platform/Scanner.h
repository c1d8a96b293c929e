#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace plat {

// A scanning device as the scanner layer lists it.
struct ScannerDevice {
    QString name;   // the backend's device name ("test:0")
    QString vendor; // "Noname"
    QString model;  // "frontend-tester"
    QString type;   // "virtual device", "flatbed scanner", ...
};

// What a device offers and reports (empty/0 where it has no such option).
struct ScannerCaps {
    QStringList sources;
    QStringList modes;
    QList<int> depths;
    QList<int> resolutions; // a word list, or {min, max} for a range
    bool resolutionIsRange = false;
    bool hasBrightness = false, hasContrast = false, hasThreshold = false;
    int brightness = 0, contrast = 0, threshold = 0;
    // The ranges offered (the common SANE ones where a device gives none).
    int brightnessMin = -100, brightnessMax = 100;
    int contrastMin = -100, contrastMax = 100;
    int thresholdMin = 0, thresholdMax = 255;
    bool pageLoadedSensor = false;
    bool pageLoaded = false;
    double widthMm = 0, heightMm = 0; // the scan area
};

// How one batch is scanned.
struct ScanRequest {
    QString device;
    QString source;     // empty: the device's own
    QString mode;       // empty: the device's own
    int depth = 0;      // 0: the device's own
    int resolution = 0; // 0: the device's own
    int brightness = 0, contrast = 0, threshold = 0;
    bool setBrightness = false, setContrast = false, setThreshold = false;
    bool feeder = false; // pages until the feeder is empty; else one page
    // Further options by name, set before page n (0: before the first):
    // a tester's and a diagnosis's means to change a device mid-batch.
    QList<std::tuple<int, QString, QString>> optionsBeforePage;
};

struct ScanBatch {
    QList<QImage> pages;      // every page received, also when an error ended the batch
    QList<int> dpi;           // the resolution of each page
    QString error;            // the backend's text of the error that ended it
    bool feederEmpty = false; // ended because the feeder ran out
};

// The scanner layer: every call of the scanning library runs on one scanner
// thread. Calls from the GUI thread wait with the event loop running but user
// input excluded, so the window repaints during a scan. A driver that stops
// answering ends the wait with "The scanner does not answer." (Devices():
// none listed; Capabilities(): thrown; Scan(): the batch's error). The SANE
// layer loads the scanning library at its first call; without it Devices()
// and Capabilities() throw plat::LibraryMissing, and Scan() gives its text as
// the batch's error.
class Scanner {
public:
    virtual ~Scanner() = default;
    virtual QList<ScannerDevice> Devices() = 0;
    // Throws std::runtime_error when the device cannot be opened or does not answer.
    virtual ScannerCaps Capabilities(const QString& device) = 0;
    virtual ScanBatch Scan(const ScanRequest& request) = 0;
};

// The SANE layer.
std::unique_ptr<Scanner> MakeSaneScanner();

// The installed scanner (the SANE layer unless a test installs another).
Scanner& scanner();
// Installs `s` (not owned); nullptr restores the SANE layer.
void setScanner(Scanner* s);

// A scripted scanner for tests: devices with capabilities and the pages each
// batch gives, optionally ending with an error text.
class ScriptedScanner : public Scanner {
public:
    struct Device {
        ScannerDevice device;
        ScannerCaps caps;
        QList<QImage> pages;
        QString errorAfterPages; // the text of an error after the pages
    };
    QList<Device> devices;
    QList<ScanRequest> requests;

    QList<ScannerDevice> Devices() override;
    ScannerCaps Capabilities(const QString& device) override;
    ScanBatch Scan(const ScanRequest& request) override;
};

} // namespace plat
