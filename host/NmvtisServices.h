#pragma once

#include <QString>
#include <functional>
#include <memory>

// The NMVTIS title-history report of a VIN as the inquiry window asks for it.
// The web-service layer above registers the maker of a report request
// (nmvtisServices().create) at start-up; until then no request can be made
// and RunNmvtisReport shows "NMVTIS reports are not available.".

// The values one request is sent with.
struct NmvtisRequestValues {
    QString cmf;            // the session's company account
    QString appCredential;  // the host application code
    QString jurisdiction;   // "MD"
    QString userId;
    QString securityCode;   // the station code
    QString requesterName;
    QString vin;
    QString searchMode;     // "L"
    QString resultMode;     // "L"
    QString reportFormat;   // "PDF"
    QString reserved22;     // empty
    QString applicationName; // "Plovan"
    QString clientAddress;
    QString clientPort;     // "80"
    QString requestType;    // "ACCESSNMVTISVIADMVLINKONLY"
    QString statusCode;     // empty
    QString forceReport;    // "Y" or "N"
};

// One report request with its answer.
class NmvtisReport {
public:
    virtual ~NmvtisReport() = default;
    // One call; errors are thrown (std::exception) to the caller.
    virtual void Execute() = 0;
    // One call; errors are swallowed.
    virtual void ExecuteQuiet() = 0;
    virtual QString StatusCode() const = 0;
    // The service wrote the report file.
    virtual bool PdfReady() const = 0;
    // Where the service writes "NMVTIS.PDF" (its fixed result folder).
    virtual QString PdfFile() const = 0;
    virtual QString ReportURL() const = 0;
    virtual QString ErrorText() const = 0;
};

struct NmvtisServices {
    std::function<std::unique_ptr<NmvtisReport>(const NmvtisRequestValues& values)> create;
};

// The registered services.
NmvtisServices& nmvtisServices();

// What the clerk enters and the session gives.
struct NmvtisAsk {
    QString cmf;
    QString appCredential;
    QString userId;
    QString stationCode;
    QString requesterName;
    QString clientAddress;
    QString vin;
    bool forceReport = false;
};

// The request values of an ask (the constants filled in).
NmvtisRequestValues NmvtisValuesOf(const NmvtisAsk& ask);

// What came of a report request.
struct NmvtisResult {
    enum class Kind { ReportFile, ReportAddress, Error } kind = Kind::Error;
    QString reportFile; // the copy in `folder`
    QString address;    // an http or https address
    QString errorText;
    int calls = 0;
};

// The file name of a report copy: "NMVTIS" + VIN + time as "hhmmsszzz" +
// ".pdf"; empty when the VIN is not letters and digits only.
QString NmvtisCopyName(const QString& vin, const QString& timeText);

// Makes the request, calls the service (once more, quietly, when the first
// answer's status is "D009"), then: a ready report file is copied into
// `folder` (made when missing; never over an existing file, and only for a
// VIN of letters and digits); else an http or https ReportURL is the answer;
// else the service's ErrorText. Errors of the first call pass to the caller.
NmvtisResult RequestNmvtis(const NmvtisAsk& ask, const QString& folder, const QString& timeText);

// Opens the copy (through the desktop services) or the address (through the
// UI services), or shows the error text.
void PresentNmvtis(const NmvtisResult& result);

// The whole report for the inquiry window: the ask, the data root's
// "NMVTIS/" folder, the current time; failures (also thrown ones) are shown
// as errors and never passed on.
void RunNmvtisReport(const NmvtisAsk& ask);
