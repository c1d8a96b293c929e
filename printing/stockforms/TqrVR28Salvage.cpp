/*
 * Prints a full-page form with one deal's values over its picture, using named boxes as the link
 * between layout and content. The constructor sets up the page and one band, then ties a callback
 * or a text to most box names; the callbacks read the deal when the band prints, not when the form
 * is built. Before a run, a hook settles whether the band follows the query or runs once without
 * it, and draws the picture. A box name used in the constructor must match one in Boxes().
 */
#include "printing/stockforms/TqrVR28Salvage.h"

#include "core/data/TCompany.h"
#include "core/config/TGlobal.h"
#include "printing/hub/TdmReport.h"

using namespace rpt;

// The constructor turns each pair into an X that prints when PlateTagCode equals the code. The
// codes differ, so a deal marks at most one box, and an unlisted code leaves the seven blank. Go
// by the code, not the box name: qrlPTCLL is marked by LV.
const QList<QPair<QString, QString>>& TqrVR28Salvage::DamageBoxes() {
    static const QList<QPair<QString, QString>> boxes = {
        {"qrlPTCLG", "LG"}, {"qrlPTCLL", "LV"}, {"qrlPTCUN", "UN"}, {"qrlPTCLC", "LC"},
        {"qrlPTCLF", "LF"}, {"qrlPTCLH", "LH"}, {"qrlPTCLS", "LS"},
    };
    return boxes;
}

// Built on the first call and shared from then on. The numbers are left, top, width and height in
// inches: QRDBText3 starts at 0.5 and is 3.6 wide, so it ends at 4.1, just short of QRDBText7 at
// 4.2.
const FormBoxMap& TqrVR28Salvage::Boxes() {
    // Landscape letter: 11 by 8.5 inches.
    static const FormBoxMap map(
        QStringLiteral("qrVR28Salvage"), QSizeF(inch(11), inch(8.5)),
        {
            inchBox("qrlFormNumber", 9.0, 0.45, 1.6, 0.2),
            inchBox("QRDBText3", 0.5, 1.3, 3.6, 0.22, "OWNER NAME"),
            inchBox("QRDBText7", 4.2, 1.3, 2.2, 0.22, "CUSTOMER NUMBER"),
            inchBox("qrlCompanyInfo", 6.5, 1.3, 4.0, 0.22, "SALVAGE DEALER / DISMANTLER"),
            inchBox("QRDBText5", 0.5, 1.8, 3.6, 0.22, "ADDRESS"),
            inchBox("QRDBText6", 4.2, 1.8, 2.2, 0.22, "CITY"),
            inchBox("QRDBText8", 6.5, 1.8, 0.5, 0.22, "STATE"),
            inchBox("QRDBText9", 7.1, 1.8, 1.2, 0.22, "ZIP CODE"),
            inchBox("QRDBText18", 0.5, 2.4, 0.5, 0.22, "YEAR"),
            inchBox("QRDBText17", 1.1, 2.4, 1.4, 0.22, "MAKE"),
            inchBox("QRDBText1", 2.6, 2.4, 1.0, 0.22, "BODY"),
            inchBox("QRDBText19", 3.7, 2.4, 2.7, 0.22, "VEHICLE IDENTIFICATION NUMBER"),
            inchBox("QRDBText2", 6.5, 2.4, 0.9, 0.22, "WEIGHT"),
            inchBox("QRDBText16", 7.5, 2.4, 1.8, 0.22, "TITLE NUMBER"),
            inchBox("QRDBText4", 0.5, 3.0, 1.0, 0.22, "ODOMETER READING"),
            checkBox("QRLabel8", 1.7, 3.01, "EXCEEDS MECHANICAL LIMITS"),
            checkBox("QRLabel9", 4.0, 3.01, "NOT ACTUAL MILEAGE"),
            checkBox("QRLabel1", 6.3, 3.01, "SALVAGE CERTIFICATE REQUESTED"),
            checkBox("QRLabel2", 8.6, 3.01, "TITLE SURRENDERED"),
            checkBox("qrlPTCLG", 0.5, 3.7, "LG"),
            inchBox("qrlTextLG", 1.0, 3.7, 4.0, 0.2),
            checkBox("qrlPTCLL", 0.5, 4.0, "LV"),
            checkBox("qrlPTCUN", 0.5, 4.3, "UN"),
            inchBox("qrlTextUN", 1.0, 4.3, 4.6, 0.35),
            checkBox("qrlPTCLC", 5.8, 3.7, "LC"),
            checkBox("qrlPTCLF", 5.8, 4.0, "LF"),
            checkBox("qrlPTCLH", 5.8, 4.3, "LH"),
            checkBox("qrlPTCLS", 5.8, 4.6, "LS"),
            inchBox("qrlTextLS", 6.3, 4.6, 4.2, 0.45),
            inchBox("qrlDate", 6.5, 6.5, 0.5, 0.2),
            inchBox("qrlSignature", 0.5, 6.5, 5.5, 0.2, "SIGNATURE OF OWNER OR AGENT"),
            inchBox("qrlCallUs", 0.5, 7.2, 2.6, 0.2),
            inchBox("qrlWebAddress", 3.2, 7.2, 3.0, 0.2),
            inchBox("qrlFormFoot", 8.6, 7.2, 1.9, 0.2),
        });
    return map;
}

// Tests the length alone: 2015 prints as 15, while 15, an empty text or a five-character value
// comes back unchanged.
QString TqrVR28Salvage::YearText(const QString& vehYear) {
    return vehYear.size() == 4 ? vehYear.right(2) : vehYear;
}

TqrVR28Salvage::TqrVR28Salvage(TdmReport& hub) : TStockFormPrintout(hub, QStringLiteral("qrVR28Salvage")) {
    // The name of the print-out in the preview and of its PDF file.
    reportTitle = QStringLiteral("VR-28");
    page.paper = PaperKind::Letter;
    page.orientation = PageOrientation::Landscape;
    page.units = PageUnits::Inches;
    // Without margins the band can start at the paper's edge, which the map's 11 by 8.5 inches
    // count on.
    page.leftMargin = page.topMargin = page.rightMargin = page.bottomMargin = 0;
    printIfEmpty = true;
    const QFont font(QStringLiteral("Arial"), 10);
    const QFont small(QStringLiteral("Arial"), 6);
    QFont bold(QStringLiteral("Arial"), 8);
    bold.setBold(true);
    baseFont = font;

    const FormBoxMap& map = Boxes();
    ReportBand* band = addPictureBand(QStringLiteral("DetailBand1"), map);
    beforePrint = [this](ReportForm&, bool&) {
        // Over no rows the form still prints its one page: the detail band
        // then runs once, unbound; a later run over rows is bound again.
        db::Query& q = this->hub().Query;
        // A closed query counts as empty, and is tested first so that isEmpty() is not asked of
        // it.
        const bool empty = !q.active() || q.isEmpty();
        if (dataMode() == DataMode::Bound && empty) {
            setUnbound();
            // Remembers that this hook did the unbinding. A form that was already unbound for
            // another reason keeps the flag false, so rows turning up later do not bind it.
            unboundForEmpty_ = true;
        } else if (unboundForEmpty_ && !empty) {
            bindToQuery();
            unboundForEmpty_ = false;
        }
        drawPicture(Boxes(), PictureName(), QStringLiteral("SALVAGE CERTIFICATE APPLICATION"));
    };

    // The helper captures locals by reference, which is fine while the constructor runs; the
    // callbacks passed through it must hold their own copies, as fixed() does with its text.
    auto value = [&](const char* box, std::function<QString()> fn, const QFont& f) {
        map.addValue(band, QString::fromLatin1(box), f, std::move(fn));
    };
    auto fixed = [](const QString& text) { return [text] { return text; }; };

    value("QRDBText3", column("Own1LastName"), font);
    value("QRDBText7", column("OwnSupp1"), font);
    value("QRDBText5", column("OwnAddress1"), font);
    value("QRDBText6", column("OwnCity"), font);
    value("QRDBText8", column("OwnState"), font);
    value("QRDBText9", column("OwnZip"), font);
    value("QRDBText18", [this] { return YearText(field("VehYear")); }, font);
    value("QRDBText17", column("VehMake"), font);
    value("QRDBText1", column("VehBody"), font);
    value("QRDBText19", column("VehVIN"), font);
    value("QRDBText2", column("VehGrossWeight"), font);
    value("QRDBText16", column("TitleNum"), font);
    // These two marks do not depend on the deal: both boxes carry an X on each form printed.
    value("QRLabel1", fixed(QStringLiteral("X")), font);
    value("QRLabel2", fixed(QStringLiteral("X")), font);
    value("QRDBText4", column("VehOdom"), font);
    // E and N exclude each other, so at most one odometer box is marked; another status leaves
    // both blank.
    value("QRLabel8", [this] { return field("VehOdomStatus") == QLatin1String("E") ? QStringLiteral("X") : QString(); }, font);
    value("QRLabel9", [this] { return field("VehOdomStatus") == QLatin1String("N") ? QStringLiteral("X") : QString(); }, font);
    for (const auto& [box, code] : DamageBoxes()) {
        // C++17 does not let a lambda capture a structured binding, hence the named copy.
        const QString c = code;
        map.addValue(band, box, font,
                     [this, c] { return field("PlateTagCode") == c ? QStringLiteral("X") : QString(); });
    }
    // The company is looked up at print time; with none active the box prints a single space.
    value("qrlCompanyInfo", [] { return QStringLiteral("%1 ").arg(ActiveCompany ? ActiveCompany->Name1 : QString()); },
          font);

    // The form's fixed texts.
    value("qrlFormNumber", fixed(QStringLiteral("VR-028 (10-10)")), font);
    map.addText(band, QStringLiteral("qrlTextLG"), small, QStringLiteral("Damage is 75% or less of fair market value."),
                true);
    map.addText(band, QStringLiteral("qrlTextUN"), small,
                QStringLiteral("Abandoned vehicle or acquired in the normal business of an Automotive Dismantler & "
                               "Recycler."),
                true);
    map.addText(band, QStringLiteral("qrlTextLS"), small,
                QStringLiteral("Damage is greater than 75% of the fair market value and the damage to the vehicle "
                               "is cosmetic only. (obsolete as of October 1, 2010)"),
                true);
    value("qrlDate", fixed(QStringLiteral("Date:")), font);
    // The line is placed from the label's box, so it moves along with it. The box ends at 6.5 +
    // 0.5 = 7.0 inches across and 6.7 down; the line starts 2 units further right and runs 2
    // inches at zero height.
    const QRectF line = map.rect(QStringLiteral("qrlDate"));
    band->addShape(QStringLiteral("qrsDateLine"), QRectF(line.right() + 2, line.bottom(), inch(2.0), 0),
                   ShapeKind::HorLine, 0.8);
    value("qrlCallUs", fixed(QStringLiteral("For more informantion, please call:")), small);
    map.addValue(band, QStringLiteral("qrlWebAddress"), bold, [] {
        return Settings ? Settings->MVAWebAddress() : QStringLiteral("www.mva.maryland.gov");
    });
    map.addText(band, QStringLiteral("qrlFormFoot"), bold, QStringLiteral("QEL-SA028 (10-10)"));
}
