#include "printing/TqrPostingStatus.h"

#include "core/config/TGlobal.h"
#include "core/data/TCompany.h"
#include "printing/PrinterCatalogue.h"
#include "printing/PrintoutElements.h"
#include "printing/TWOXPrinterSetting.h"
#include "printing/TdmReport.h"
#include "printing/engine/ReportPreview.h"
#include "printing/engine/ReportRenderer.h"

using namespace rpt;

namespace {

constexpr double kLine = 12;
// Courier New 9 across the portrait page.
constexpr double kCoX = 0, kRefX = 40, kAcctX = 150, kTransX = 222, kDebitX = 294, kStatusX = 370;

using PrintoutElements::label;

bool rrStation()
{
    return Settings && Settings->AcctIntrfcType() == QLatin1String("RR");
}

} // namespace

qint64 TqrPostingStatus::CentsOfAmount(const QString& amount)
{
    const QString t = amount.trimmed();
    if (!t.contains(QLatin1Char('.'))) return 0;
    QString digits = t;
    digits.remove(QLatin1Char('.'));
    return digits.toLongLong();
}

TqrPostingStatus::TqrPostingStatus(TdmReport& hub) : TPrintoutForm(hub, QStringLiteral("qrPostingStatus"))
{
    page.paper = PaperKind::Letter;
    page.orientation = PageOrientation::Portrait;
    page.units = PageUnits::Inches;
    baseFont = QFont(QStringLiteral("Courier New"), 9);
    reportTitle = QStringLiteral("DEALER POSTING ACTIVITY REPORTING");
    beforePrint = [this](ReportForm&, bool&) {
        reportTitle = QStringLiteral("DEALER POSTING ACTIVITY REPORTING");
        DebitTotal = 0;
    };

    auto* h = addBand(BandKind::PageHeader, QStringLiteral("PageHeaderBand1"), 9 * kLine);
    label(h, "lblRunDate", QRectF(0, 0, 60, kLine), "RUN DATE:");
    h->addSysData("qrsRunDate", QRectF(62, 0, 90, kLine), SysDataKind::Date);
    label(h, "lblRunTime", QRectF(0, kLine, 60, kLine), "RUN TIME:");
    h->addSysData("qrsRunTime", QRectF(62, kLine, 90, kLine), SysDataKind::Time);
    label(h, "lblDealer", QRectF(0, 2 * kLine, 60, kLine), "DEALER:");
    label(h, "qrlDealer", QRectF(62, 2 * kLine, 200, kLine), QString())->onPrint = [](ReportElement&, QString& v) {
        v = ActiveCompany ? (ActiveCompany->QELCode.isEmpty() ? ActiveCompany->DMVCode : ActiveCompany->QELCode)
                          : QString();
    };
    label(h, "qrlCompany", QRectF(170, 0, 200, kLine), QString())->onPrint = [](ReportElement&, QString& v) {
        v = ActiveCompany ? ActiveCompany->Name1 : QString();
    };
    auto* title = h->addSysData("qrsTitle", QRectF(120, kLine, 300, kLine), SysDataKind::ReportTitle);
    title->alignment = Qt::AlignHCenter | Qt::AlignTop;
    h->addSysData("qrsPage", QRectF(440, 0, 100, kLine), SysDataKind::PageNumber, QStringLiteral("Page: "));
    label(h, "lblRule1", QRectF(0, 4 * kLine, 540, kLine), QString(100, QLatin1Char('-')));
    label(h, "lblCo", QRectF(kCoX, 5 * kLine, 38, kLine), QString())->onPrint = [](ReportElement&, QString& v) {
        v = rrStation() ? QStringLiteral("SO#") : QStringLiteral("CO#");
    };
    label(h, "lblRef1", QRectF(kRefX, 5 * kLine, 100, kLine), "REFERENCE");
    label(h, "lblRef2", QRectF(kRefX, 6 * kLine, 100, kLine), "NUMBER");
    label(h, "lblAcct1", QRectF(kAcctX, 5 * kLine, 70, kLine), "ACCOUNTING");
    label(h, "lblAcct2", QRectF(kAcctX, 6 * kLine, 70, kLine), "DATE");
    label(h, "lblTrans1", QRectF(kTransX, 5 * kLine, 70, kLine), "TRANSACTION");
    label(h, "lblTrans2", QRectF(kTransX, 6 * kLine, 70, kLine), "DATE");
    label(h, "lblDebit1", QRectF(kDebitX, 5 * kLine, 70, kLine), "DEBIT")->alignment = Qt::AlignRight;
    label(h, "lblDebit2", QRectF(kDebitX, 6 * kLine, 70, kLine), "AMOUNT")->alignment = Qt::AlignRight;
    label(h, "lblStatus1", QRectF(kStatusX, 5 * kLine, 170, kLine), "TRANSACTION STATUS");
    label(h, "lblStatus2", QRectF(kStatusX, 6 * kLine, 170, kLine), "MESSAGES");
    label(h, "lblRule2", QRectF(0, 7 * kLine, 540, kLine), QString(100, QLatin1Char('-')));

    auto* d = addBand(BandKind::Detail, QStringLiteral("DetailBand1"), 2 * kLine);
    d->beforePrint = [this](ReportBand&, bool&) {
        DebitTotal += CentsOfAmount(dataSource()->fieldText(QStringLiteral("DebitAmount")));
    };
    d->addDBText("qrdSourceCo", QRectF(kCoX, 0, 38, kLine), "SourceCo");
    d->addDBText("qrdReference", QRectF(kRefX, 0, 108, kLine), "Reference");
    d->addDBText("qrdVoucherDate", QRectF(kAcctX, 0, 70, kLine), "VoucherDate");
    d->addDBText("qrdTransactionDate", QRectF(kTransX, 0, 70, kLine), "TransactionDate");
    auto* debit = d->addDBText("qrdDebitAmount", QRectF(kDebitX, 0, 70, kLine), "DebitAmount");
    debit->alignment = Qt::AlignRight;
    d->addDBText("qrdStatus", QRectF(kStatusX, 0, 170, kLine), "Status");
    auto* message = label(d, "qrlErrorMessage", QRectF(kStatusX, kLine, 170, kLine), QString());
    message->onPrint = [this](ReportElement&, QString& v) {
        v = dataSource()->fieldText(QStringLiteral("ErrorMessage")).left(500).replace(QLatin1Char('\r'), QLatin1Char(' '));
    };

    auto* s = addBand(BandKind::Summary, QStringLiteral("SummaryBand1"), 2 * kLine);
    label(s, "lblTotalRule", QRectF(kDebitX, 0, 70, kLine), "============")->alignment = Qt::AlignRight;
    auto* total = label(s, "qrlDebitTotal", QRectF(kDebitX - 30, kLine, 100, kLine), QString());
    total->alignment = Qt::AlignRight;
    total->onPrint = [this](ReportElement&, QString& v) {
        v = TdmReport::FormatMoney(QString::number(DebitTotal), false, true, false);
    };
}

bool PreviewPostingStatus(TdmReport& hub, const QStringList& voucherDates, const QString& pdfPath)
{
    if (!hub.SelectPostingStatus(voucherDates)) {
        hub.Query.close();
        return false;
    }
    TqrPostingStatus report(hub);
    if (TWOXPrinterSetting* slot = GetPrinterSetting(1)) {
        const QStringList printers = printerCatalogue().printers();
        const int index = slot->PrinterIndex();
        report.printer.printerName = index >= 0 && index < printers.size() ? printers[index] : QString();
        report.printer.paperBin = slot->PaperIndex();
        report.printer.outputBin = slot->PaperIndex();
    }
    const PreparedReport pages = report.prepare();
    if (pdfPath.isEmpty())
        showPreview(pages, report.printer);
    else
        ReportRenderer::writePdf(pages, pdfPath);
    hub.Query.close();
    return true;
}
