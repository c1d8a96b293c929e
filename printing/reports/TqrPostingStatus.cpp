/*
 * Lays out the dealer posting activity report and previews it or writes it as a PDF.
 * PreviewPostingStatus selects the rows into the hub's query, builds the form, prepares its pages
 * and then closes the query. The constructor puts up the bands and attaches handlers that run
 * later, during preparation: the detail handler asks the caller's rule whether a row is booked and
 * adds its cents to one of two totals, and the summary handlers read those totals, so they depend
 * on the detail rows having gone first.
 */
#include "printing/reports/TqrPostingStatus.h"

#include "core/config/TGlobal.h"
#include "core/data/TCompany.h"
#include "printing/reports/PrintoutElements.h"
#include "printing/hub/TdmReport.h"
#include "printing/engine/ReportRenderer.h"

#include <QRegularExpression>

using namespace rpt;

namespace {

constexpr double kPostingLine = 12;
// Courier New 9 across the portrait page.
constexpr double kCoX = 0, kRefX = 40, kAcctX = 150, kTransX = 222, kDebitX = 294, kStatusX = 370;

using PrintoutElements::label;

// Chooses the heading of the first column, SO# or CO#. Without loaded settings it answers false,
// which gives CO#.
bool rrStation()
{
    return Settings && Settings->AcctIntrfcType() == QLatin1String("RR");
}

} // namespace

// Drops the decimal point and reads what is left as a whole number, so no floating point rounding
// enters the totals. The result is in cents when two digits follow the point, as in "12.50", which
// becomes "1250". Text that is still no number gives 0, the failure value of toLongLong.
qint64 TqrPostingStatus::CentsOfAmount(const QString& amount)
{
    const QString t = amount.trimmed();
    if (!t.contains(QLatin1Char('.'))) return 0;
    QString digits = t;
    digits.remove(QLatin1Char('.'));
    return digits.toLongLong();
}

TqrPostingStatus::TqrPostingStatus(TdmReport& hub, PostingRowBooked booked)
    : TPrintoutForm(hub, QStringLiteral("qrPostingStatus"))
{
    page.paper = PaperKind::Letter;
    page.orientation = PageOrientation::Portrait;
    page.units = PageUnits::Inches;
    baseFont = QFont(QStringLiteral("Courier New"), 9);
    reportTitle = QStringLiteral("DEALER POSTING ACTIVITY REPORTING");
    // Runs at the start of a preparation, so that preparing the same form again does not add to
    // the totals of the run before.
    beforePrint = [this](ReportForm&, bool&) {
        reportTitle = QStringLiteral("DEALER POSTING ACTIVITY REPORTING");
        DebitTotal = 0;
        NotBookedTotal = 0;
        NotBookedRows = 0;
    };

    auto* h = addBand(BandKind::PageHeader, QStringLiteral("PageHeaderBand1"), 9 * kPostingLine);
    label(h, "lblRunDate", QRectF(0, 0, 60, kPostingLine), "RUN DATE:");
    h->addSysData("qrsRunDate", QRectF(62, 0, 90, kPostingLine), SysDataKind::Date);
    label(h, "lblRunTime", QRectF(0, kPostingLine, 60, kPostingLine), "RUN TIME:");
    h->addSysData("qrsRunTime", QRectF(62, kPostingLine, 90, kPostingLine), SysDataKind::Time);
    label(h, "lblDealer", QRectF(0, 2 * kPostingLine, 60, kPostingLine), "DEALER:");
    // QELCode wins over DMVCode, which stands in when the first is empty; without an active
    // company the label is blank.
    label(h, "qrlDealer", QRectF(62, 2 * kPostingLine, 200, kPostingLine), QString())->onPrint = [](ReportElement&, QString& v) {
        v = ActiveCompany ? (ActiveCompany->QELCode.isEmpty() ? ActiveCompany->DMVCode : ActiveCompany->QELCode)
                          : QString();
    };
    label(h, "qrlCompany", QRectF(170, 0, 200, kPostingLine), QString())->onPrint = [](ReportElement&, QString& v) {
        v = ActiveCompany ? ActiveCompany->Name1 : QString();
    };
    auto* title = h->addSysData("qrsTitle", QRectF(120, kPostingLine, 300, kPostingLine), SysDataKind::ReportTitle);
    title->alignment = Qt::AlignHCenter | Qt::AlignTop;
    h->addSysData("qrsPage", QRectF(440, 0, 100, kPostingLine), SysDataKind::PageNumber, QStringLiteral("Page: "));
    // At 9 points a Courier New character is 5.4 points wide, so 100 dashes fill the width of 540.
    label(h, "lblRule1", QRectF(0, 4 * kPostingLine, 540, kPostingLine), QString(100, QLatin1Char('-')));
    label(h, "lblCo", QRectF(kCoX, 5 * kPostingLine, 38, kPostingLine), QString())->onPrint = [](ReportElement&, QString& v) {
        v = rrStation() ? QStringLiteral("SO#") : QStringLiteral("CO#");
    };
    label(h, "lblRef1", QRectF(kRefX, 5 * kPostingLine, 100, kPostingLine), "REFERENCE");
    label(h, "lblRef2", QRectF(kRefX, 6 * kPostingLine, 100, kPostingLine), "NUMBER");
    label(h, "lblAcct1", QRectF(kAcctX, 5 * kPostingLine, 70, kPostingLine), "ACCOUNTING");
    label(h, "lblAcct2", QRectF(kAcctX, 6 * kPostingLine, 70, kPostingLine), "DATE");
    label(h, "lblTrans1", QRectF(kTransX, 5 * kPostingLine, 70, kPostingLine), "TRANSACTION");
    label(h, "lblTrans2", QRectF(kTransX, 6 * kPostingLine, 70, kPostingLine), "DATE");
    label(h, "lblDebit1", QRectF(kDebitX, 5 * kPostingLine, 70, kPostingLine), "DEBIT")->alignment = Qt::AlignRight;
    label(h, "lblDebit2", QRectF(kDebitX, 6 * kPostingLine, 70, kPostingLine), "AMOUNT")->alignment = Qt::AlignRight;
    label(h, "lblStatus1", QRectF(kStatusX, 5 * kPostingLine, 170, kPostingLine), "TRANSACTION STATUS");
    label(h, "lblStatus2", QRectF(kStatusX, 6 * kPostingLine, 170, kPostingLine), "MESSAGES");
    label(h, "lblRule2", QRectF(0, 7 * kPostingLine, 540, kPostingLine), QString(100, QLatin1Char('-')));

    auto* d = addBand(BandKind::Detail, QStringLiteral("DetailBand1"), 2 * kPostingLine);
    // booked is captured by value because the handler outlives the constructor's parameter. It
    // must hold a callable, since it is called without a test. A row goes to one side: a booked
    // one adds its cents to DebitTotal and returns, another adds them to NotBookedTotal and is
    // counted.
    d->beforePrint = [this, booked](ReportBand&, bool&) {
        const qint64 cents = CentsOfAmount(dataSource()->fieldText(QStringLiteral("DebitAmount")));
        if (booked([this](const QString& field) { return dataSource()->fieldText(field); })) {
            DebitTotal += cents;
            return;
        }
        NotBookedTotal += cents;
        ++NotBookedRows;
    };
    d->addDBText("qrdSourceCo", QRectF(kCoX, 0, 38, kPostingLine), "SourceCo");
    d->addDBText("qrdReference", QRectF(kRefX, 0, 108, kPostingLine), "Reference");
    d->addDBText("qrdVoucherDate", QRectF(kAcctX, 0, 70, kPostingLine), "VoucherDate");
    d->addDBText("qrdTransactionDate", QRectF(kTransX, 0, 70, kPostingLine), "TransactionDate");
    auto* debit = d->addDBText("qrdDebitAmount", QRectF(kDebitX, 0, 70, kPostingLine), "DebitAmount");
    debit->alignment = Qt::AlignRight;
    d->addDBText("qrdStatus", QRectF(kStatusX, 0, 170, kPostingLine), "Status");
    // The whole message, wrapped under the status: the row grows with it, so
    // what a clerk must do about a day (an entry to remove on the DMS) is
    // never cut. Its paragraphs start on lines of their own.
    auto* message = d->addMemo(QStringLiteral("qrmErrorMessage"), QRectF(kStatusX, kPostingLine, 170, kPostingLine),
                               QString());
    message->autoStretch = true;
    // Runs of carriage returns and line feeds become one line feed and empty pieces are dropped,
    // so "A\r\n\r\nB" prints as two lines without a blank one between.
    message->onPrint = [this](ReportElement&, QString& v) {
        static const QRegularExpression lineBreaks(QStringLiteral("[\r\n]+"));
        v = dataSource()
                ->fieldText(QStringLiteral("ErrorMessage"))
                .split(lineBreaks, Qt::SkipEmptyParts)
                .join(QLatin1Char('\n'));
    };

    auto* s = addBand(BandKind::Summary, QStringLiteral("SummaryBand1"), 3 * kPostingLine);
    label(s, "lblTotalRule", QRectF(kDebitX, 0, 70, kPostingLine), "============")->alignment = Qt::AlignRight;
    // Wider than the debit column, to hold a larger sum, but with the same right edge: 264 + 100
    // and 294 + 70 are both 364.
    auto* total = label(s, "qrlDebitTotal", QRectF(kDebitX - 30, kPostingLine, 100, kPostingLine), QString());
    total->alignment = Qt::AlignRight;
    total->onPrint = [this](ReportElement&, QString& v) {
        v = TdmReport::FormatMoney(QString::number(DebitTotal), false, true, false);
    };
    // The rows the dealer system did not book, apart from the total.
    auto* notBooked =
        label(s, "qrlNotBooked", QRectF(kRefX, 2 * kPostingLine, kDebitX - 30 - kRefX, kPostingLine), QString());
    // The text ends beside its amount: the box runs from 40 over 224 to 264, where the box of
    // qrlNotBookedTotal starts.
    notBooked->alignment = Qt::AlignRight;
    notBooked->onPrint = [this](ReportElement&, QString& v) {
        // One row gives "1 DAY NOT BOOKED ON THE DMS:", while three begin with "3 DAYS". With
        // none, this label and the amount beside it both stay blank.
        v = NotBookedRows == 0 ? QString()
                               : QStringLiteral("%1 %2 NOT BOOKED ON THE DMS:")
                                     .arg(NotBookedRows)
                                     .arg(NotBookedRows == 1 ? QStringLiteral("DAY") : QStringLiteral("DAYS"));
    };
    auto* notBookedTotal =
        label(s, "qrlNotBookedTotal", QRectF(kDebitX - 30, 2 * kPostingLine, 100, kPostingLine), QString());
    notBookedTotal->alignment = Qt::AlignRight;
    notBookedTotal->onPrint = [this](ReportElement&, QString& v) {
        v = NotBookedRows == 0 ? QString()
                               : TdmReport::FormatMoney(QString::number(NotBookedTotal), false, true, false);
    };
}

bool PreviewPostingStatus(TdmReport& hub, const QStringList& voucherDates, const PostingRowBooked& booked,
                          const QString& pdfPath)
{
    // The query is closed on this path too, so the caller gets it back closed whether or not rows
    // matched.
    if (!hub.SelectPostingStatus(voucherDates)) {
        hub.Query.close();
        return false;
    }
    TqrPostingStatus report(hub, booked);
    // Preparation reads the rows through the form, so it has to come before the query is closed
    // below; preview and PDF then work from the prepared pages.
    const PreparedReport pages = report.prepare();
    // Previewed for slot 1, the reports printer, whose station answer Print
    // in the preview follows.
    if (pdfPath.isEmpty())
        hub.PrintPages(pages, 0, 0);
    else
        ReportRenderer::writePdf(pages, pdfPath);
    hub.Query.close();
    return true;
}
