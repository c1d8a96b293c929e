/*
 * Lays out the page header of the deposit reports as five rows of labels placed from the caller's
 * layout. Fixed captions are set while building; the company name, final date, title and dealer
 * start empty and get onPrint callbacks that read the hub and its query when the header prints.
 * Those callbacks outlive this function, so the hub must live as long as the form.
 */
#include "printing/reports/DepositReportHeader.h"

#include "printing/hub/TPrintoutForm.h"
#include "printing/hub/TdmReport.h"

using namespace rpt;

// The band is created with height 0 and returned that way; the caller sets the height once its own
// rows are placed.
rpt::ReportBand* AddDepositReportHeader(TPrintoutForm& form, const DepositHeaderLayout& l) {
    const QFont big(QStringLiteral("Courier New"), 12);
    TdmReport& hub = form.hub();
    auto* h = form.addBand(BandKind::PageHeader, QStringLiteral("PageHeaderBand1"), 0);
    auto text = [&](const QString& name, const QRectF& r, const QString& caption) {
        auto* e = h->addLabel(name, r, caption);
        e->font = big;
        return e;
    };
    auto printed = [](ReportElement* e, std::function<QString()> value) {
        e->onPrint = [value = std::move(value)](ReportElement&, QString& v) { v = value(); };
    };
    auto centred = [](ReportElement* e) { e->alignment = Qt::AlignHCenter | Qt::AlignTop; };
    auto column = [&hub](const QString& name) { return hub.Query.fieldByName(name).asString(); };

    text(QStringLiteral("lblRunDate"), QRectF(0, 0, 80, 14), QStringLiteral("RUN DATE:"));
    h->addSysData(QStringLiteral("qrsRunDate"), QRectF(82, 0, 100, 14), SysDataKind::Date)->font = big;
    auto* company = text(QStringLiteral("qrlCompanyName"), QRectF(l.centreX, 0, l.centreWidth, 14), QString());
    centred(company);
    printed(company, [&hub] { return hub.CompanyName; });
    text(QStringLiteral("lblPage"), QRectF(l.pageX, 0, 50, 14), QStringLiteral("Page:"));
    h->addSysData(QStringLiteral("qrsPage"), QRectF(l.pageX + 52, 0, l.pageWidth, 14), SysDataKind::PageNumber)
        ->font = big;
    text(QStringLiteral("lblRunTime"), QRectF(0, 14, 80, 14), QStringLiteral("RUN TIME:"));
    h->addSysData(QStringLiteral("qrsRunTime"), QRectF(82, 14, 100, 14), SysDataKind::Time)->font = big;
    centred(text(QStringLiteral("lblReporting"), QRectF(l.centreX, 14, l.centreWidth, 14), l.reporting));
    text(QStringLiteral("lblFinalDate"), QRectF(0, 28, 90, 14), QStringLiteral("FINAL DATE:"));
    // A date column: it reads as "mm/dd/yyyy".
    printed(text(QStringLiteral("qrlFinalDate"), QRectF(92, 28, 90, 14), QString()),
            [column] { return TdmReport::FormatDate(column(QStringLiteral("DMVDate"))); });
    auto* title = text(QStringLiteral("qrlReportFor"), QRectF(l.titleX, 42, l.titleWidth, 14), QString());
    centred(title);
    // The prefix is copied into the callback because `l` may be a local of the caller, as in
    // TqrComplete::buildHeader, and gone when the title prints.
    printed(title, [&hub, prefix = l.titlePrefix] { return prefix + TdmReport::FormatDate(hub.ReportDay); });
    // The title row ends at 42 + 14 = 56; this row takes 58 to 72 and stays clear of column titles
    // from 78.
    text(QStringLiteral("lblDealer"), QRectF(0, 58, l.dealerLabelWidth, 14), l.dealerCaption);
    printed(text(QStringLiteral("qrlDealer"), QRectF(l.dealerLabelWidth + 2, 58, 120, 14), QString()),
            [column] { return column(QStringLiteral("Dealer")); });
    return h;
}
