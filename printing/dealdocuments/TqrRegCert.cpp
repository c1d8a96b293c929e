/*
 * Prints the row's values into the boxes of the pre-printed card, without captions or lines of its
 * own. The constructor places one label per box, each with a callback that reads the hub's current
 * row. The owner values are gathered once per row, before the band prints, and kept in owner_ for
 * the boxes that follow the owner rules. The function that gathers them stands outside the class
 * because the 2011 certificate uses it too.
 */
#include "printing/dealdocuments/TqrRegCert.h"

#include "core/data/DealColumns.h"
#include "core/data/LesseeColumns.h"
#include "printing/hub/ReportValueRules.h"
#include "printing/hub/TdmReport.h"

using namespace rpt;
namespace R = DealDocumentRules;

// Only collects and joins columns; which names and which address are printed is decided later by
// the owner-line rules. The query must already stand on the wanted row.
DealDocumentRules::OwnerValues RegCertOwnerValues(const TdmReport& hub) {
    auto f = [&hub](const char* name) { return hub.Query.fieldByName(QString::fromLatin1(name)).asString(); };
    R::OwnerValues v;
    // Only the first letter counts as the owner kind.
    v.ownerKind = f("Own1Type").left(1);
    // Anything but exactly "2", an empty column included, means one owner.
    v.twoOwners = f("OwnNames") == QLatin1String("2");
    v.ownerName = ReportValueRules::NameInReadingOrder(f("Own1FirstName"), f("Own1MiddleName"), f("Own1LastName"));
    v.coOwnerName = ReportValueRules::NameInReadingOrder(f("Own2FirstName"), f("Own2MiddleName"), f("Own2LastName"));
    // Kept apart from the joined name above, because for a single owner who is no individual this
    // column can hold the rest of the owner's name and no second person.
    v.own2LastName = f("Own2LastName");
    v.address = f("OwnAddress1");
    v.city = f("OwnCity");
    v.state = f("OwnState");
    v.zip = f("OwnZip");
    v.leaseName = f(LesseeColumns::Names);
    v.leaseAddress = f("LeaseAddress");
    v.leaseCity = f("LeaseCity");
    v.leaseState = f("LeaseState");
    v.leaseZip = f("LeaseZip");
    return v;
}

TqrRegCert::TqrRegCert(TdmReport& hub) : TPrintoutForm(hub, QStringLiteral("qrRegCert")) {
    // The name of the print-out in the preview and of its PDF file.
    reportTitle = QStringLiteral("Registration Certificate");
    // The card's stock sets the positions, so the margins are part of the alignment: a change to
    // either one shifts all the boxes together.
    page.paper = PaperKind::Letter;
    page.units = PageUnits::Inches;
    page.topMargin = 0;
    page.leftMargin = inch(0.25);
    baseFont = QFont(QStringLiteral("Courier New"), 12);

    // The card takes 4 inches, yet each row starts a new page, so two cards never share a sheet.
    ReportBand* band = addBand(BandKind::Detail, QStringLiteral("DetailBand"), inch(4.0));
    band->forceNewPage = true;
    // Must run before the boxes of the row, since the co-owner's number and the four owner lines
    // read owner_; otherwise they would show the previous deal.
    band->beforePrint = [this](ReportBand&, bool&) { owner_ = RegCertOwnerValues(this->hub()); };

    // Value boxes of the card, line by line (inches from the card's top left).
    auto value = [&](const char* name, double x, double y, double w, std::function<QString()> text) {
        ReportElement* e = band->addLabel(QString::fromLatin1(name), QRectF(inch(x), inch(y), inch(w), inch(0.2)),
                                          QString());
        e->font = baseFont;
        // The text is asked for anew at each print, so one box serves all rows.
        e->onPrint = [text = std::move(text)](ReportElement&, QString& v) { v = text(); };
        return e;
    };
    value("qrdPlate", 0.2, 0.3, 1.2, [this] { return field("Plate"); });
    value("qrlUnit", 1.5, 0.3, 0.6, [] { return QStringLiteral("QEL"); });
    value("qrlSticker", 2.2, 0.3, 1.4,
          [this] { return R::StickerOlderCard(field(DealColumns::Sticker), field("Unsticker")); });
    value("qrlTemporary", 3.7, 0.3, 1.4,
          [this] { return R::TemporaryText(field("PlateEmissionCode"), field("EmisTestType")); });

    value("qrdTitleNum", 0.2, 0.7, 1.4, [this] { return field("TitleNum"); });
    // The box holds four characters: "CHEVROLET" prints as "CHEV".
    value("qrlMake", 1.7, 0.7, 0.6, [this] { return field("VehMake").left(4); });
    value("qrlBody", 2.4, 0.7, 0.4, [this] { return TdmReport::DmvBodyCode(field("VehBody")); });

    value("qrlYear", 0.2, 1.1, 0.4, [this] { return R::TwoDigitYear(field("VehYear")); });
    value("qrlClass", 0.7, 1.1, 0.6, [this] { return R::ClassOfPlateType(this->hub().PlateType); });
    value("qrdColor", 1.4, 1.1, 0.5, [this] { return field("VehColor"); });
    value("qrdVIN", 2.0, 1.1, 2.4, [this] { return field("VehVIN"); });

    // The rule picks its own columns, so it is handed a reader and not a value. The temporary made
    // by toLatin1() lives until field() has returned, which is long enough.
    value("qrlGVW", 0.2, 1.5, 0.8, [this] { return R::GrossWeightText([this](const QString& name) { return field(name.toLatin1().constData()); }, true); });
    value("qrlGCW", 1.1, 1.5, 0.8, [this] { return R::CombWeightText(field("VehGrossCombWeight")); });
    value("qrlRegFee", 2.0, 1.5, 0.8, [this] { return R::RegCertFeeText(field("RegCertFee")); });
    value("qrlExpDate", 3.0, 1.5, 1.3, [this] { return TdmReport::FormatDate(field("PlateExpDate")); });

    value("qrdOwnSupp1", 0.2, 1.9, 2.0, [this] { return field("OwnSupp1"); });
    // On a lease the second number is the lessee's, otherwise the co-owner's.
    value("qrlCoOwnerId", 2.4, 1.9, 2.0, [this] {
        return owner_.ownerKind == QLatin1String("L") ? field("Lease1Id") : field("OwnSupp2");
    });

    // `i` is captured by value because the loop is long over when the lines print. The rule works
    // out the whole set for each line and must give at least four entries. They run from 2.4 to
    // 3.2 inches, inside the band.
    for (int i = 0; i < 4; ++i)
        value(QStringLiteral("qrlOwner%1").arg(i + 1).toLatin1().constData(), 0.2, 2.4 + 0.2 * i, 4.5,
              [this, i] { return R::OwnerLines(owner_, false)[i]; });
}

// Serves the row being printed; no value is kept between rows.
QString TqrRegCert::field(const char* name) const {
    return hub().Query.fieldByName(QString::fromLatin1(name)).asString();
}
