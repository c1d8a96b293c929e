/*
 * Builds a one-page summary that tells for seven reports whether they were generated. The form is
 * unbound, so its content comes from the hub's flags and not from query rows. StatusLines turns
 * the flags into pairs of report name and status, and the detail elements call it again when their
 * values are requested. The flags thus have to be set before this page prints, not before it is
 * constructed.
 */
#include "printing/reports/TqrWrapup.h"

#include "core/data/TCompany.h"
#include "core/config/TGlobal.h"
#include "platform/Clock.h"
#include "printing/reports/PrintoutElements.h"
#include "printing/hub/TdmReport.h"

using namespace rpt;

namespace {

constexpr double kWrapupLine = 15;

using PrintoutElements::label;
using PrintoutElements::printed;

// The loaded company decides when there is one; the settings are asked only without it. With
// neither present the result is false and the page is headed "DEALERSHIP REPORTING".
bool wrapupSalvageCompany() {
    if (ActiveCompany)
        return ActiveCompany->CompType == ctSalvage;
    return Settings && Settings->ActiveCompany().CompanyType == ctSalvage;
}

} // namespace

// The order of the list is the order on the page. The constructor places exactly seven rows and
// indexes this list without a check, so the loop's limit must change together with the number of
// entries.
std::vector<std::pair<QString, QString>> TqrWrapup::StatusLines(const TdmReport& hub) {
    const QString generated = QStringLiteral("Generated");
    const QString none = QStringLiteral("No Transactions");
    // The third argument replaces the usual "No Transactions" for an unset flag. With
    // MissingGenerated false the line reads "No Occurrences"; with it true the argument is
    // ignored.
    auto line = [&](const char* report, bool flag, const QString& otherwise = QString()) {
        return std::pair<QString, QString>(QString::fromLatin1(report),
                                           flag ? generated : (otherwise.isEmpty() ? none : otherwise));
    };
    return {
        line("COMPLETE TRANSACTION", hub.CompleteGenerated),
        line("TAG RETURN TRANSACTION", hub.TagReturnGenerated),
        line("MISSING/DAMAGED/RETURNED", hub.MissingGenerated, QStringLiteral("No Occurrences")),
        line("VOIDED", hub.VoidGenerated),
        line("RECEIPTS", hub.ReceiptGenerated),
        line("TAG RETURN RECEIPTS", hub.TagReturnReceiptGenerated),
        line("CustomerID ISSUES", hub.SoundexGenerated),
    };
}

TqrWrapup::TqrWrapup(TdmReport& hub) : TPrintoutForm(hub, QStringLiteral("qrWrapup")) {
    page.paper = PaperKind::Letter;
    page.units = PageUnits::Inches;
    baseFont = QFont(QStringLiteral("Courier New"), 12);
    printIfEmpty = true;
    reportTitle = QStringLiteral("BUNDLE REPORT SUMMARY");
    // One page of flags: no rows are read.
    setUnbound();

    auto* t = addBand(BandKind::Title, QStringLiteral("TitleBand1"), 6 * kWrapupLine);
    label(t, QStringLiteral("lblRunDate"), QRectF(0, 0, 80, kWrapupLine), QStringLiteral("RUN DATE:"));
    t->addSysData(QStringLiteral("qrsRunDate"), QRectF(82, 0, 90, kWrapupLine), SysDataKind::Date);
    label(t, QStringLiteral("lblRunTime"), QRectF(0, kWrapupLine, 80, kWrapupLine), QStringLiteral("RUN TIME:"));
    t->addSysData(QStringLiteral("qrsRunTime"), QRectF(82, kWrapupLine, 90, kWrapupLine), SysDataKind::Time);
    label(t, QStringLiteral("lblPage"), QRectF(440, 0, 44, kWrapupLine), QStringLiteral("Page:"));
    t->addSysData(QStringLiteral("qrsPage"), QRectF(486, 0, 54, kWrapupLine), SysDataKind::PageNumber);
    // Spans the full 540 points, so the three heading lines share one centre. The returned element
    // still needs its value, which the callers attach through printed().
    auto centred = [t](const QString& name, double y) {
        auto* e = label(t, name, QRectF(0, y, 540, kWrapupLine));
        e->alignment = Qt::AlignHCenter | Qt::AlignTop;
        return e;
    };
    printed(centred(QStringLiteral("qrlCompanyName"), 2 * kWrapupLine), [this] { return this->hub().CompanyName; });
    printed(centred(QStringLiteral("qrlReporting"), 3 * kWrapupLine), [] {
        return wrapupSalvageCompany() ? QStringLiteral("SALVAGE REPORTING") : QStringLiteral("DEALERSHIP REPORTING");
    });
    printed(centred(QStringLiteral("qrlSummaryFor"), 4 * kWrapupLine + 4), [] {
        return QStringLiteral("BUNDLE REPORT SUMMARY FOR ") +
               plat::clock().today().toString(QStringLiteral("MM/dd/yyyy"));
    });

    auto* d = addBand(BandKind::Detail, QStringLiteral("SummaryBand1"), 10 * kWrapupLine);
    constexpr double statusX = 340;
    label(d, QStringLiteral("lblReport"), QRectF(40, 0, 260, kWrapupLine), QStringLiteral("Report"));
    label(d, QStringLiteral("lblStatus"), QRectF(statusX, 0, 160, kWrapupLine), QStringLiteral("Status"));
    d->addShape(QStringLiteral("shpRule"), QRectF(40, kWrapupLine + 1, 460, 2), ShapeKind::HorLine);
    for (int i = 0; i < 7; ++i) {
        // The first row starts at 15 + 6 = 21, below the rule at 16 to 18. The seventh starts at 6
        // * 15 + 21 = 111 and ends at 126, inside the band's 150 points.
        const double y = (i + 1) * kWrapupLine + 6;
        // The index is captured by value, since the loop variable is gone by the time the lambda
        // runs. The list is a temporary, but the lambda returns a QString copied from the pair,
        // not a reference into it.
        printed(label(d, QStringLiteral("qrlReport%1").arg(i + 1), QRectF(40, y, 290, kWrapupLine)),
                [this, i] { return StatusLines(this->hub())[i].first; });
        printed(label(d, QStringLiteral("qrlStatus%1").arg(i + 1), QRectF(statusX, y, 160, kWrapupLine)),
                [this, i] { return StatusLines(this->hub())[i].second; });
    }
}
