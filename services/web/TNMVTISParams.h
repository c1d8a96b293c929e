#pragma once

#include "host/NmvtisServices.h"
#include "services/web/WebServiceFrame.h"

// The NMVTIS title-history report of a VIN (operation NMVTIS). Built from its
// arguments; it neither reads nor writes the credential cache.
class TNMVTISParams : public TWebServiceSlots<28> {
public:
    TNMVTISParams(const QString& cmf, const QString& appCredential, const QString& jurisdiction,
                  const QString& userId, const QString& securityCode);
    ~TNMVTISParams();
    TNMVTISParams(const TNMVTISParams&) = delete;
    TNMVTISParams& operator=(const TNMVTISParams&) = delete;

    PLOVAN_WS_SLOT(Jurisdiction, 9)
    PLOVAN_WS_SLOT(CMF, 10)
    PLOVAN_WS_SLOT(RequesterName, 11)
    PLOVAN_WS_SLOT(UserID, 12)
    PLOVAN_WS_SLOT(SecurityCode, 13)
    PLOVAN_WS_SLOT(RequestType, 14)
    PLOVAN_WS_SLOT(Ticket, 15)
    PLOVAN_WS_SLOT(AppCredential, 16)
    PLOVAN_WS_SLOT(VIN, 17)
    PLOVAN_WS_SLOT(SearchMode, 18)
    PLOVAN_WS_SLOT(ResultMode, 19)
    PLOVAN_WS_SLOT(ReportFormat, 20)
    PLOVAN_WS_SLOT(ForceReport, 21)
    PLOVAN_WS_SLOT(Reserved22, 22)
    PLOVAN_WS_SLOT(ApplicationName, 23)
    PLOVAN_WS_SLOT(ClientAddress, 24)
    PLOVAN_WS_SLOT(ClientPort, 25)
    PLOVAN_WS_SLOT(ReportURL, 26)
    PLOVAN_WS_SLOT(StatusCode, 27)
    PLOVAN_WS_SLOT(ErrorText, 28)

    // "NMVTIS.PDF" was written into the result folder.
    bool PdfReady = false;

    // One call; errors pass to the caller.
    void Execute();
    // One call; errors are swallowed.
    void ExecuteQuiet();
};

// The NMVTIS request of the inquiry window.
struct NmvtisRequest {
    QString cmf;           // the host library's CMF
    QString appCredential; // the host application code
    QString userId;        // the user ID setting
    QString stationCode;   // the station code
    QString requesterName = QStringLiteral("Plovan Dealer Services");
    QString vin;
    bool forceReport = false;
    QString clientAddress; // the station's IP address
};

// The request of the inquiry window filled from the host library and the
// settings; the caller adds the station code, VIN and force-report choice.
NmvtisRequest DefaultNmvtisRequest();

// What came back: a copy of the report file, an address, or an error text.
struct NmvtisOutcome {
    enum class Kind { ReportFile, ReportAddress, Error } kind = Kind::Error;
    QString reportFile; // the copy under the data root's "NMVTIS/" folder
    QString address;
    QString errorText;
    int calls = 0;
};

// Fills the object's request slots (constant values included).
void BuildNmvtisRequest(TNMVTISParams& params, const NmvtisRequest& request);
// The whole request: calls the service (once more on "D009"), copies a report
// file to DataRoot + "NMVTIS/NMVTIS" + VIN + "hhmmsszzz.pdf". The first call's
// errors pass to the caller.
NmvtisOutcome RequestNmvtisReport(const NmvtisRequest& request);
// Opens the report copy or the address (http/https only), or shows the error.
void PresentNmvtisOutcome(const NmvtisOutcome& outcome);

// The folder of the report copies (the data root's "NMVTIS/"), made when missing.
QString NmvtisReportFolder();

// Registers the host layer's NMVTIS report requests (host/NmvtisServices.h)
// over TNMVTISParams; the uninstall removes them.
void InstallNmvtisServices();
void UninstallNmvtisServices();
