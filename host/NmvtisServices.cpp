/*
 * Turns a clerk's inquiry into a title-history request and shows what came back. RunNmvtisReport
 * picks the folder and time stamp, RequestNmvtis makes the calls and reduces the answer to one of
 * three kinds, and PresentNmvtis acts on that kind. A maker must be registered in
 * nmvtisServices().create before a request can be made.
 */
#include "host/NmvtisServices.h"

#include "core/config/TQELApplication.h"
#include "host/DesktopServices.h"
#include "platform/Clock.h"
#include "platform/UiServices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <exception>

NmvtisServices& nmvtisServices() {
    static NmvtisServices services;
    return services;
}

NmvtisRequestValues NmvtisValuesOf(const NmvtisAsk& ask) {
    NmvtisRequestValues v;
    v.cmf = ask.cmf;
    v.appCredential = ask.appCredential;
    v.jurisdiction = QStringLiteral("MD");
    v.userId = ask.userId;
    v.securityCode = ask.stationCode;
    v.requesterName = ask.requesterName;
    v.vin = ask.vin;
    v.searchMode = QStringLiteral("L");
    v.resultMode = QStringLiteral("L");
    v.reportFormat = QStringLiteral("PDF");
    v.applicationName = QStringLiteral("Plovan");
    v.clientAddress = ask.clientAddress;
    v.clientPort = QStringLiteral("80");
    v.requestType = QStringLiteral("ACCESSNMVTISVIADMVLINKONLY");
    v.forceReport = ask.forceReport ? QStringLiteral("Y") : QStringLiteral("N");
    return v;
}

QString NmvtisCopyName(const QString& vin, const QString& timeText) {
    if (vin.isEmpty())
        return {};
    // The VIN becomes part of a file name: letters and digits only.
    for (QChar c : vin)
        if (c.unicode() >= 128 || !c.isLetterOrNumber())
            return {};
    return QStringLiteral("NMVTIS") + vin + timeText + QStringLiteral(".pdf");
}

NmvtisResult RequestNmvtis(const NmvtisAsk& ask, const QString& folder, const QString& timeText) {
    NmvtisResult result;
    const NmvtisServices& services = nmvtisServices();
    // Calling an empty std::function would throw, so a missing maker is answered here as an error
    // result with zero calls.
    if (!services.create) {
        result.errorText = QStringLiteral("NMVTIS reports are not available.");
        return result;
    }
    std::unique_ptr<NmvtisReport> report = services.create(NmvtisValuesOf(ask));
    report->Execute();
    ++result.calls;
    // The retry happens at most once, on the same report object, so everything read below comes
    // from the latest call. With "D009" first, calls ends at 2.
    if (report->StatusCode() == QLatin1String("D009")) {
        report->ExecuteQuiet();
        ++result.calls;
    }
    const QString pdf = report->PdfFile();
    const QString name = NmvtisCopyName(ask.vin, timeText);
    // The service writes to one fixed place, so the report is copied under a name of its own. If
    // any condition or the copy itself fails, control falls through to the web address.
    if (report->PdfReady() && !pdf.isEmpty() && QFile::exists(pdf) && !name.isEmpty()) {
        QDir().mkpath(folder);
        const QString copy = QDir(folder).filePath(name);
        // QFile::copy never replaces an existing file.
        if (!QFile::exists(copy) && QFile::copy(pdf, copy)) {
            result.kind = NmvtisResult::Kind::ReportFile;
            result.reportFile = copy;
            return result;
        }
    }
    const QString url = report->ReportURL().trimmed();
    // An address that is not a web address is not passed on; the result then becomes an error.
    if (!url.isEmpty() && plat::isWebAddress(url)) {
        result.kind = NmvtisResult::Kind::ReportAddress;
        result.address = url;
        return result;
    }
    result.kind = NmvtisResult::Kind::Error;
    result.errorText = report->ErrorText();
    // An error result always carries some text, so the message box is never blank.
    if (result.errorText.isEmpty())
        result.errorText = QStringLiteral("The NMVTIS report could not be obtained.");
    return result;
}

void PresentNmvtis(const NmvtisResult& result) {
    switch (result.kind) {
    case NmvtisResult::Kind::ReportFile:
        if (!desktopServices().openLocalFile(result.reportFile))
            plat::ui().showMessage(QStringLiteral("The NMVTIS report %1 could not be opened.").arg(result.reportFile),
                                   plat::MsgIcon::Error);
        break;
    case NmvtisResult::Kind::ReportAddress:
        if (!plat::ui().openWebAddress(result.address))
            plat::ui().showMessage(QStringLiteral("The NMVTIS report address could not be opened."),
                                   plat::MsgIcon::Error);
        break;
    case NmvtisResult::Kind::Error:
        plat::ui().showMessage(result.errorText, plat::MsgIcon::Error);
        break;
    }
}

void RunNmvtisReport(const NmvtisAsk& ask) {
    // AppPaths may be null. Without a data root the copies go to the system's temporary folder.
    QString root = AppPaths ? AppPaths->DataRoot : QString();
    if (root.isEmpty())
        root = QDir::tempPath();
    const QString folder = AddBackslash(root) + QStringLiteral("NMVTIS");
    try {
        // At 14:05:09.123 the stamp is "140509123". The milliseconds keep two reports on the same
        // VIN within one second apart.
        PresentNmvtis(
            RequestNmvtis(ask, folder, plat::clock().now().toString(QStringLiteral("hhmmsszzz"))));
    } catch (const std::exception& e) {
        plat::ui().showMessage(QString::fromLocal8Bit(e.what()), plat::MsgIcon::Error);
    }
}
