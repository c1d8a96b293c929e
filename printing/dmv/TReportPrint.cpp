#include "printing/dmv/TReportPrint.h"

#include "platform/IoError.h"
#include "platform/UiServices.h"
#include "printing/hub/TdmReport.h"
#include "printing/dmv/CfgPrinters.h"
#include "printing/dmv/TCfgSetup.h"
#include "printing/dmv/TLogger.h"
#include "printing/dmv/TReportProgress.h"
#include "printing/printers/ReportError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString printWithSlash(const QString& dir) {
    return dir.isEmpty() || dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}

} // namespace

void TReportPrint::Setup(const TReportInfo& info, const TChoiceItem& choice,
                         TLocalReports::BodyClassHandler onBodyClass, TLocalReports::DecryptHandler onDecrypt,
                         TReportProgress* progress) {
    info_ = info;
    choice_ = choice;
    onBodyClass_ = std::move(onBodyClass);
    onDecrypt_ = std::move(onDecrypt);
    progress_ = progress;
    if (CfgSetup) {
        Debug = CfgSetup->DMVDebug();
        AutoSize = CfgSetup->AutoSizeFonts();
    }
    if (progress_) {
        progress_->SetControl(info_.Control);
        progress_->SetDealType(info_.DealTypeDesc);
        progress_->SetPrinting(choice_.Title);
    }
}

QString TReportPrint::OutputPath(const TReportInfo& info, const QString& formName) {
    return printWithSlash(info.ReportsDir) + TdmReport::CheckFileNamePart(info.CompanyCMF) + QLatin1Char('_') +
           TdmReport::CheckFileNamePart(info.Control) + QLatin1Char('_') + TdmReport::CheckFileNamePart(formName) +
           QStringLiteral(".pdf");
}

QString TReportPrint::RemoveEarlierOutput(const QString& formName, const QString& pdfLfn) {
    // The file of an earlier run of this form and deal: a run that fails
    // must not leave it there looking like its own output.
    if (!QFileInfo::exists(pdfLfn) || QFile::remove(pdfLfn))
        return {};
    return QStringLiteral("%1 could not be filled: the file of an earlier run, %2, cannot be replaced "
                          "(is it open in another program?).\r\nReport cancelled.")
        .arg(formName, QDir::toNativeSeparators(pdfLfn));
}

void TReportPrint::Run() {
    const QString sources = printWithSlash(info_.SourcesDir);
    const QString name = choice_.FormName;
    const QString formLfn = sources + name + QStringLiteral(".pdx");
    const QString fieldsLfn = sources + name + QStringLiteral(".flds");
    const QString rptDefLfn = sources + name + QStringLiteral(".rptd");

    if (!QDir().mkpath(info_.LogDir)) {
        plat::ui().showMessage(QStringLiteral("Unable to create loggin directory\r\nReport cancelled."),
                               plat::MsgIcon::Error);
        return;
    }
    std::unique_ptr<TLogger> logger;
    try {
        logger = std::make_unique<TLogger>(info_.LogDir, OnLog, Clock);
    } catch (const plat::IoError& e) {
        plat::ui().showMessage(e.message() + QStringLiteral("\r\nReport cancelled."), plat::MsgIcon::Error);
        return;
    }
    logger->Log(QStringLiteral("Processing: ") + choice_.Title);

    QString failure;
    QString pdfLfn;
    try {
        TdmReport::CheckFileNamePart(name);
        pdfLfn = OutputPath(info_, name);
    } catch (const rpt::ReportError& e) {
        failure = e.message();
    }
    if (failure.isEmpty()) {
        if (!RegularFileExists(formLfn))
            failure = QStringLiteral("Form File Missing: ") + formLfn;
        else if (!RegularFileExists(fieldsLfn))
            failure = QStringLiteral("Field descriptors Missing: ") + fieldsLfn;
        else if (!RegularFileExists(rptDefLfn))
            failure = QStringLiteral("RptDef File Missing: ") + rptDefLfn;
        else if (!QDir().mkpath(info_.ReportsDir))
            failure = QStringLiteral("Unable to create reports directory\r\nReport cancelled.");
        else
            failure = RemoveEarlierOutput(name, pdfLfn);
    }
    if (!failure.isEmpty()) {
        logger->Log(failure);
        plat::ui().showMessage(failure, plat::MsgIcon::Error);
        return;
    }
    if (progress_)
        progress_->Start();

    TPdfInfo pdf;
    pdf.Control = info_.Control;
    pdf.DealType = info_.DealType;
    pdf.CompanyCMF = info_.CompanyCMF;
    pdf.CompanyDBN = info_.CompanyDBN;
    pdf.CompanySRC = info_.CompanySRC;
    pdf.QueryTBLS = info_.QueryTBLS;
    pdf.QueryDBN = info_.QueryDBN;
    pdf.QuerySRC = info_.QuerySRC;
    pdf.FormLfn = formLfn;
    pdf.FieldsLfn = fieldsLfn;
    pdf.RptDefLfn = rptDefLfn;
    pdf.PdfLfn = pdfLfn;
    pdf.DebugFlag = Debug ? QStringLiteral("1") : QStringLiteral("0");
    if (Debug) {
        const QString cr = QStringLiteral("\r");
        plat::ui().showMessage(
            QStringLiteral("CompanyID  = ") + pdf.CompanyID + cr + QStringLiteral("CompanyCMF = ") + pdf.CompanyCMF + cr +
            QStringLiteral("CompanyDBN = ") + pdf.CompanyDBN + cr + QStringLiteral("CompanySRC = ") + pdf.CompanySRC +
            cr + QStringLiteral("QueryTBLS  = ") + pdf.QueryTBLS + cr + QStringLiteral("QueryDBN   = ") +
            pdf.QueryDBN + cr + QStringLiteral("QuerySRC   = ") + pdf.QuerySRC + cr + cr +
            QStringLiteral("Control    = ") + pdf.Control + cr + QStringLiteral("DealType   = ") + pdf.DealType + cr +
            cr + QStringLiteral("DebugFlag  = ") + pdf.DebugFlag + cr + cr + QStringLiteral("FormLfn    = ") +
            pdf.FormLfn + cr + QStringLiteral("FieldsLfn  = ") + pdf.FieldsLfn + cr + QStringLiteral("RptDefLfn  = ") +
            pdf.RptDefLfn + cr + QStringLiteral("PdfLfn     = ") + pdf.PdfLfn + cr);
    }

    TPrtInfo prt;
    prt.PrinterName = choice_.PrinterName;
    prt.PaperBin = choice_.PaperBin;
    prt.BinNumber = 0;
    prt.Collate = 1;
    prt.Copies = choice_.Copies;
    prt.Orientation = 1;
    prt.Direct = choice_.Direct;
    prt.Title = name + QLatin1Char(' ') + info_.Control;

    TLocalReports local(progress_, *logger, onDecrypt_, onBodyClass_);
    local.FormName = name;
    local.AutoSize = AutoSize;
    local.ShowPdf = ShowPdf;
    local.NoPrinter = NoPrinter;
    local.SetupBuilder = SetupBuilder;
    if (local.GenerateAndFill(pdf)) {
        if (PrintAfterFill)
            local.PrintReport(prt);
        else if (progress_)
            progress_->Step(25);
    }
    if (progress_)
        progress_->Finish();
}
