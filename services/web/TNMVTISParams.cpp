/*
 * Requests a vehicle title report and hands the result on as a PDF copy, an address or an error
 * text. RequestNmvtisReport fills a TNMVTISParams, calls the service and sorts the reply into an
 * NmvtisOutcome, which PresentNmvtisOutcome shows. NmvtisParamsReport gives the host layer the
 * same parameter object through the factory that InstallNmvtisServices registers. The PDF arrives
 * under one fixed name in the result folder, so it is deleted before a request and copied to a
 * name of its own afterwards.
 */
#include "services/web/TNMVTISParams.h"

#include "core/config/TGlobal.h"
#include "core/config/TQELApplication.h"
#include "host/exchange/HostSettings.h"
#include "host/exchange/Vorcom32.h"
#include "platform/Clock.h"
#include "services/web/WebServices.h"

#include <QDir>
#include <QFile>

namespace {

// A value of the host library or the settings; empty when its getter fails,
// so building the request never fails half-way.
template <typename F>
QString orEmpty(F getter) {
    try {
        return getter();
    } catch (...) {
        return QString();
    }
}

} // namespace

TNMVTISParams::TNMVTISParams(const QString& cmf, const QString& appCredential, const QString& jurisdiction,
                             const QString& userId, const QString& securityCode) {
    std::lock_guard lock(WebServiceLock());
    busy_.take();
    // RequestNmvtisReport tests whether this file exists after the call; a PDF left by an earlier
    // request would otherwise pass for the new one.
    QFile::remove(WebServiceResultFile(QLatin1String(NmvtisPdfFileName)));
    ShowXML() = QStringLiteral("0");
    CMF() = cmf;
    AppCredential() = appCredential;
    Jurisdiction() = jurisdiction;
    UserID() = userId;
    SecurityCode() = securityCode;
    ReportURL().clear();
    StatusCode().clear();
    ErrorText().clear();
    PdfReady = false;
    RequestType() = orEmpty([&] { return VorcomGetToken(cmf, appCredential, userId); });
    // A ticket that can't be had leaves the slot empty instead of ending the construction; the
    // service then answers for it.
    Ticket() = orEmpty([] { return VorcomGetTicket(QLatin1String(NmvtisTicketName)); });
    FillProxyBlock(*this);
}

// Matches the take() of the constructor. Copying is deleted, so each take() meets one drop().
TNMVTISParams::~TNMVTISParams() { busy_.drop(); }

void TNMVTISParams::Execute() {
    std::lock_guard lock(WebServiceLock());
    webServices().NMVTIS(*this);
}

void TNMVTISParams::ExecuteQuiet() {
    std::lock_guard lock(WebServiceLock());
    try {
        webServices().NMVTIS(*this);
    } catch (...) {
    }
}

NmvtisRequest DefaultNmvtisRequest() {
    NmvtisRequest request;
    request.cmf = orEmpty([] { return VorcomGetCMF(); }).trimmed();
    request.appCredential = orEmpty([] { return HostAppCredential(); });
    request.userId = orEmpty([] { return HostUserID(); });
    request.clientAddress = orEmpty([] { return TGlobal::LocalIPAddress(); });
    return request;
}

// Run this after construction and before Execute: it writes the constants and the caller's values
// into the slots but leaves the ticket and the proxy values as the constructor set them.
void BuildNmvtisRequest(TNMVTISParams& params, const NmvtisRequest& request) {
    params.RequesterName() = request.requesterName;
    params.VIN() = request.vin;
    params.SearchMode() = QStringLiteral("L");
    params.ResultMode() = QStringLiteral("L");
    params.ReportFormat() = QStringLiteral("PDF");
    params.Reserved22().clear();
    params.ApplicationName() = QStringLiteral("Plovan");
    params.ClientAddress() = request.clientAddress;
    params.ClientPort() = QStringLiteral("80");
    params.RequestType() = QStringLiteral("ACCESSNMVTISVIADMVLINKONLY");
    params.StatusCode().clear();
    params.ForceReport() = request.forceReport ? QStringLiteral("Y") : QStringLiteral("N");
}

namespace {

// The VIN as it may appear in a file name: letters and digits only.
QString fileSafe(const QString& text) {
    // Dropping separators keeps a typed VIN from adding folders or forbidden characters to the
    // path: "1HG-CM/82" becomes "1HGCM82". A VIN without ASCII letters or digits gives an empty
    // text, and the file name then rests on the time alone.
    QString safe;
    for (QChar c : text)
        if (c.isLetterOrNumber() && c.unicode() < 128)
            safe += c;
    return safe;
}

} // namespace

QString NmvtisReportFolder() {
    // Without a data root the copies go to the system's temporary folder. A folder that can't be
    // made shows up later as a failed copy in RequestNmvtisReport.
    QString root = AppPaths ? AppPaths->DataRoot : QString();
    if (root.isEmpty())
        root = QDir::tempPath();
    const QString dir = AddBackslash(root) + QStringLiteral("NMVTIS/");
    QDir().mkpath(dir);
    return dir;
}

NmvtisOutcome RequestNmvtisReport(const NmvtisRequest& request) {
    NmvtisOutcome outcome;
    TNMVTISParams params(request.cmf, request.appCredential, QStringLiteral("MD"), request.userId,
                         request.stationCode);
    BuildNmvtisRequest(params, request);
    params.Execute();
    ++outcome.calls;
    // The repeat is quiet, so an error in it doesn't reach the caller; the outcome is then read
    // from whatever the slots hold. outcome.calls is 2 in this case, otherwise 1.
    if (params.StatusCode() == QLatin1String("D009")) {
        params.ExecuteQuiet();
        ++outcome.calls;
    }
    const QString pdf = WebServiceResultFile(QLatin1String(NmvtisPdfFileName));
    if (params.PdfReady && QFile::exists(pdf)) {
        // The time runs to the millisecond: VIN "1HGCM82" at 14:05:09.123 gives
        // "NMVTIS1HGCM82140509123.pdf".
        const QString copy = NmvtisReportFolder() + QStringLiteral("NMVTIS") + fileSafe(params.VIN()) +
                             plat::clock().now().toString(QStringLiteral("hhmmsszzz")) + QStringLiteral(".pdf");
        // QFile::copy doesn't overwrite, so an existing file of this name is taken as the copy.
        // When copying fails, control goes on to the address and then to the error text.
        if (QFile::exists(copy) || QFile::copy(pdf, copy)) {
            outcome.kind = NmvtisOutcome::Kind::ReportFile;
            outcome.reportFile = copy;
            return outcome;
        }
    }
    if (!params.ReportURL().isEmpty()) {
        outcome.kind = NmvtisOutcome::Kind::ReportAddress;
        outcome.address = params.ReportURL();
        return outcome;
    }
    outcome.kind = NmvtisOutcome::Kind::Error;
    outcome.errorText = params.ErrorText();
    return outcome;
}

void PresentNmvtisOutcome(const NmvtisOutcome& outcome) {
    switch (outcome.kind) {
    case NmvtisOutcome::Kind::ReportFile:
        OpenLocalDocument(outcome.reportFile);
        break;
    case NmvtisOutcome::Kind::ReportAddress:
        // An address that is refused or can't be opened is shown as text, so the user still gets
        // to see it.
        if (!OpenServiceAddress(outcome.address))
            ShowWebServiceMessage(outcome.address, WebBox::Error);
        break;
    case NmvtisOutcome::Kind::Error:
        ShowWebServiceMessage(outcome.errorText, WebBox::Error);
        break;
    }
}

namespace {

// One request of the inquiry window over the service's parameter object.
class NmvtisParamsReport : public NmvtisReport {
public:
    // The constructor of params_ runs first and clears the reply slots; the caller's values are
    // then laid over it. Unlike BuildNmvtisRequest, this sets no constants: search mode, formats
    // and port come from the caller as well.
    explicit NmvtisParamsReport(const NmvtisRequestValues& v)
        : params_(v.cmf, v.appCredential, v.jurisdiction, v.userId, v.securityCode) {
        params_.RequesterName() = v.requesterName;
        params_.VIN() = v.vin;
        params_.SearchMode() = v.searchMode;
        params_.ResultMode() = v.resultMode;
        params_.ReportFormat() = v.reportFormat;
        params_.Reserved22() = v.reserved22;
        params_.ApplicationName() = v.applicationName;
        params_.ClientAddress() = v.clientAddress;
        params_.ClientPort() = v.clientPort;
        params_.RequestType() = v.requestType;
        params_.StatusCode() = v.statusCode;
        params_.ForceReport() = v.forceReport;
    }
    void Execute() override { params_.Execute(); }
    void ExecuteQuiet() override { params_.ExecuteQuiet(); }
    QString StatusCode() const override { return params_.StatusCode(); }
    bool PdfReady() const override { return params_.PdfReady; }
    QString PdfFile() const override { return WebServiceResultFile(QLatin1String(NmvtisPdfFileName)); }
    QString ReportURL() const override { return params_.ReportURL(); }
    QString ErrorText() const override { return params_.ErrorText(); }

private:
    TNMVTISParams params_;
};

} // namespace

void InstallNmvtisServices() {
    // The caller owns the report it gets, and with it the parameter object, which stays busy until
    // the report is destroyed.
    nmvtisServices().create = [](const NmvtisRequestValues& values) -> std::unique_ptr<NmvtisReport> {
        return std::make_unique<NmvtisParamsReport>(values);
    };
}

// Putting a default object in place drops the factory; reports already handed out stay with their
// owners.
void UninstallNmvtisServices() { nmvtisServices() = NmvtisServices(); }
