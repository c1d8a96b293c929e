/*
 * Builds the temporary registration card in the constructor, which sets up an A4 page with one
 * detail band and places captions, frames and values on it in inches. Captions are fixed at once,
 * while changing values are stored as functions that run when their element prints and read the
 * hub's current query row or the telephone settings at that moment. The picture comes from the
 * lookup in TqrpTempTag, which draws a sample when the site has none.
 */
#include "printing/dealdocuments/TqrpTempRegistration.h"

#include "core/config/TGlobal.h"
#include "printing/hub/TdmReport.h"
#include "printing/dealdocuments/TempTagRules.h"
#include "printing/dealdocuments/TqrpTempTag.h"

using namespace rpt;

namespace {

QRectF tempRegRect(double x, double y, double w, double h) {
    return QRectF(inch(x), inch(y), inch(w), inch(h));
}

} // namespace

// A blank or whitespace-only number drops its line instead of leaving a gap. With no agent number
// and a TTY number the list holds just the TTY line at index 0, so that text moves up into the
// card's first information slot.
QStringList TqrpTempRegistration::InformationLines(const QString& customerAgentPhone,
                                                   const QString& ttyPhone) {
    QStringList lines;
    if (!customerAgentPhone.trimmed().isEmpty())
        lines << QStringLiteral("For information call an MVA customer agent at %1.")
                     .arg(customerAgentPhone.trimmed());
    if (!ttyPhone.trimmed().isEmpty())
        lines << QStringLiteral("TTY for the hearing impaired: %1.").arg(ttyPhone.trimmed());
    return lines;
}

TqrpTempRegistration::TqrpTempRegistration(TdmReport& hub)
    : TPrintoutForm(hub, QStringLiteral("qrpTempRegistration")) {
    // The name of the print-out in the preview and of its PDF file.
    reportTitle = QStringLiteral("Temporary Registration");
    page.paper = PaperKind::A4;
    page.orientation = PageOrientation::Portrait;
    page.units = PageUnits::Inches;
    // A4 is about 8.27 inches wide, so two margins of 0.5 leave some 7.27 inches for the card
    // frame of 7.2; a wider margin or frame would overrun the page.
    page.leftMargin = page.rightMargin = inch(0.5);
    page.topMargin = page.bottomMargin = inch(0.5);
    baseFont = QFont(QStringLiteral("Arial"), 10);
    printIfEmpty = true;

    ReportBand* band = addBand(BandKind::Detail, QStringLiteral("DetailBand"), inch(6.4));
    band->forceNewPage = true;

    auto label = [&](const char* name, const QRectF& r, const QString& caption, int points, bool bold) {
        ReportElement* e = band->addLabel(QString::fromLatin1(name), r, caption);
        e->font = QFont(QStringLiteral("Arial"), points, bold ? QFont::Bold : QFont::Normal);
        e->autoSize = false;
        return e;
    };
    // Makes an empty label whose text fn supplies at print time. The function is moved into the
    // element's handler because the constructor's locals are gone when the report runs, so fn may
    // capture this or copies but no reference to a local.
    auto value = [&](const char* name, const QRectF& r, int points, bool bold, std::function<QString()> fn) {
        ReportElement* e = label(name, r, QString(), points, bold);
        e->onPrint = [fn = std::move(fn)](ReportElement&, QString& text) { text = fn(); };
        return e;
    };
    auto centred = [](ReportElement* e) { e->alignment = Qt::AlignHCenter | Qt::AlignTop; };

    // Heading.
    band->addShape(QStringLiteral("shpCard"), tempRegRect(0, 0, 7.2, 6.3), ShapeKind::Rectangle, 2);
    band->addImage(QStringLiteral("imgPicture"), tempRegRect(0.15, 0.15, 1.5, 0.9),
                   TqrpTempTag::FormPicture(QStringLiteral("TempRegistration.png")));
    label("qrlAgency", tempRegRect(1.9, 0.15, 5.0, 0.25), QStringLiteral("Motor Vehicle Administration"), 14, true);
    label("qrlAgencyAddr1", tempRegRect(1.9, 0.45, 5.0, 0.2), QStringLiteral("6601 Ritchie Highway, N.E."), 10, false);
    label("qrlAgencyAddr2", tempRegRect(1.9, 0.65, 5.0, 0.2), QStringLiteral("Glen Burnie, Maryland 21062"), 10,
          false);
    band->addShape(QStringLiteral("shpHeading"), tempRegRect(0, 1.15, 7.2, 0.02), ShapeKind::HorLine, 1);

    // Title and expiry.
    centred(label("qrlTitle1", tempRegRect(0.2, 1.25, 6.8, 0.65), QStringLiteral("Temporary"), 40, true));
    centred(label("qrlTitle2", tempRegRect(0.2, 1.9, 6.8, 0.65), QStringLiteral("Registration"), 40, true));
    band->addShape(QStringLiteral("shpExpBox"), tempRegRect(0.5, 2.7, 6.2, 1.15), ShapeKind::Rectangle, 1);
    centred(label("qrlExpCaption", tempRegRect(0.6, 2.75, 6.0, 0.22), QStringLiteral("EXPIRES ON"), 12, true));
    centred(value("qrlExpDate", tempRegRect(0.6, 3.0, 6.0, 0.75), 40, true,
                  [this] { return TdmReport::FormatDate(field("PlateExpDate")); }));

    // Year, make, title.
    struct Box {
        const char* captionName;
        const char* caption;
        const char* valueName;
        double x, w;
        int points;
        std::function<QString()> fn;
    };
    // The frames run from 0.5 to 2.1, 2.2 to 3.8 and 3.9 to 6.7 inches, so their outer edges line
    // up with the expiry box above, which spans 0.5 to 6.7.
    const Box boxes[] = {
        {"qrlYearCaption", "YEAR", "qrdYear", 0.5, 1.6, 18, [this] { return field("VehYear"); }},
        {"qrlMakeCaption", "MAKE", "qrlMake", 2.2, 1.6, 18,
         [this] { return TempTagRules::CardMake(field("VehMake")); }},
        {"qrlTitleCaption", "TITLE", "qrdTitleNum", 3.9, 2.8, 18, [this] { return field("TitleNum"); }},
    };
    for (const Box& b : boxes) {
        band->addShape(QString::fromLatin1(b.captionName) + QStringLiteral("Box"), tempRegRect(b.x, 4.0, b.w, 0.75),
                       ShapeKind::Rectangle, 1);
        centred(label(b.captionName, tempRegRect(b.x + 0.05, 4.03, b.w - 0.1, 0.2), QString::fromLatin1(b.caption), 9,
                      true));
        centred(value(b.valueName, tempRegRect(b.x + 0.05, 4.25, b.w - 0.1, 0.4), b.points, true, b.fn));
    }

    // Notice.
    centred(label("qrlNotice1", tempRegRect(0.2, 4.95, 6.8, 0.25),
                  QStringLiteral("Please place this TEMPORARY REGISTRATION"), 12, true));
    centred(label("qrlNotice2", tempRegRect(0.2, 5.2, 6.8, 0.25),
                  QStringLiteral("in the rear window of your vehicle."), 12, true));
    // Both slots are placed whatever the settings hold, and each rebuilds the list when it prints;
    // a slot past the end of the list prints blank. The second slot ends at 5.6 + 0.22 + 0.2 =
    // 6.02 inches, inside the frame's height of 6.3.
    for (int i = 0; i < 2; ++i) {
        const QByteArray name = "qrlInformation" + QByteArray::number(i + 1);
        centred(value(name.constData(), tempRegRect(0.2, 5.6 + 0.22 * i, 6.8, 0.2), 9, false, [i] {
            const QStringList lines =
                InformationLines(Settings ? Settings->MVACustomerAgentPhone() : QString(),
                                 Settings ? Settings->MVATtyPhone() : QString());
            return i < lines.size() ? lines[i] : QString();
        }));
    }
}

// Reads the row the hub's query stands on at the time of the call, which is why the constructor
// calls it only from inside print handlers.
QString TqrpTempRegistration::field(const char* name) const {
    return hub().Query.fieldByName(QString::fromLatin1(name)).asString();
}
