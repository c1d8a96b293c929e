/*
 * Prints a tag return as one band holding two identical copies of the values over a stretched
 * picture. buildCopy() runs once for each copy and stores closures, which read the current row
 * when the band prints. The static rules turn stored codes into text and depend on their arguments
 * alone. Much of the return's data sits in lease and insurance columns, such as the reason in
 * LeaseMailZIP and the return date in InsEffDate, so a column's name is no guide to what it holds
 * here.
 */
#include "printing/dealdocuments/TqrTagReturnReceipt.h"

#include "core/data/DealColumns.h"
#include "core/data/LesseeColumns.h"
#include "printing/hub/DealDocumentRules.h"
#include "printing/hub/ReportLookups.h"
#include "printing/hub/ReportValueRules.h"
#include "printing/hub/TdmReport.h"
#include "printing/dealdocuments/TqrRegCert2011.h"
#include "printing/reports/TqrTagReturn.h"

#include <QFile>
#include <QImage>

using namespace rpt;
namespace rv = ReportValueRules;
namespace ddr = DealDocumentRules;

namespace {

constexpr double kReceiptLine = 13;
constexpr double kBandHeight = 360; // five inches: the receipt form

// The file name is appended directly, so the folder must end in a separator. A missing or
// unreadable file leaves the image null. It is loaded while the form is being built, so a picture
// replaced later shows only in a form created afterwards.
QImage receiptPicture() {
    const QString folder = TqrRegCert2011::ArtFolder();
    const QString path = folder + QStringLiteral("TagReturnReceipt.png");
    QImage image;
    if (!folder.isEmpty() && QFile::exists(path)) image.load(path);
    return image;
}

} // namespace

TqrTagReturnReceipt::TqrTagReturnReceipt(TdmReport& hub)
    : TPrintoutForm(hub, QStringLiteral("qrTagReturnReceipt")) {
    page.paper = PaperKind::Letter;
    page.units = PageUnits::Inches;
    page.leftMargin = page.rightMargin = inch(0.25);
    baseFont = QFont(QStringLiteral("Courier New"), 9);
    printIfEmpty = true;
    reportTitle = QStringLiteral("TAG RETURN RECEIPT");

    auto* band = addBand(BandKind::Detail, QStringLiteral("DetailBand1"), kBandHeight);
    // Added before the labels so that they lie on top of it. Its width is 2 * 306 - 2 * 18 = 576
    // points, the page between its side margins.
    auto* picture =
        band->addImage(QStringLiteral("imgReceipt"),
                       QRectF(0, 0, 2 * CopyOffset - 2 * inch(0.25), kBandHeight), receiptPicture());
    picture->keepAspect = false; // stretched over the band
    buildCopy(band, QStringLiteral("L"), 0);
    // The elements of a copy reach at most 270 points to the right, so this one ends at 306 + 270
    // = 576, exactly at the printable edge. Widening a value means moving or narrowing something
    // else.
    buildCopy(band, QStringLiteral("R"), CopyOffset);
}

QString TqrTagReturnReceipt::field(const QString& name) const {
    return hub().Query.fieldByName(name).asString();
}

// ---- value rules ---------------------------------------------------------------------

QString TqrTagReturnReceipt::ReasonText(const QString& code) {
    if (code == QLatin1String("20")) return QStringLiteral("ERT Returned");
    if (code == QLatin1String("21")) return QStringLiteral("ERT Returned Missing");
    return code;
}

QString TqrTagReturnReceipt::TagsReturnedText(const QString& v) {
    if (v == QLatin1String("A")) return QStringLiteral("FRONT");
    if (v == QLatin1String("B")) return QStringLiteral("BACK");
    if (v == QLatin1String("C")) return QStringLiteral("BOTH");
    return v;
}

// "20240315" is cut into "03", "15" and "2024" and prints as 03-15-2024. The digits are not
// checked to be a real date.
QString TqrTagReturnReceipt::ReturnDateText(const QString& d) {
    if (d.isEmpty()) return QString();
    return ddr::FormatText(QStringLiteral("%02s-%02s-%04s"), {d.mid(4, 2), d.mid(6, 2), d.left(4)});
}

std::array<QString, 4> TqrTagReturnReceipt::AddressLines(const AddressValues& v) {
    const QString cityLine = TqrTagReturn::CityLine(v.city, v.state, v.zip);
    // For this type the second owner's last name serves as a further name line and pushes the
    // address down by one; the co-owner flag is not consulted.
    if (v.ownerType == QLatin1String("C")) {
        if (v.own2LastName.isEmpty()) return {v.ownerName, v.address, cityLine, QString()};
        return {v.ownerName, v.own2LastName, v.address, cityLine};
    }
    if (v.ownerType == QLatin1String("I")) {
        if (v.twoOwners) return {v.ownerName, v.coOwnerName, v.address, cityLine};
        return {v.ownerName, v.address, cityLine, QString()};
    }
    if (v.ownerType == QLatin1String("L")) {
        // The lease street decides for the city line too, so a lease street is never paired with
        // the owner's city. The lease city is ignored when the street is empty.
        const bool leaseAddress = !v.leaseAddress.isEmpty();
        return {v.ownerName, rv::CareOfLessee(v.leaseName), leaseAddress ? v.leaseAddress : v.address,
                leaseAddress ? TqrTagReturn::CityLine(v.leaseCity, v.leaseState, v.leaseZip) : cityLine};
    }
    return {v.ownerName, QString(), QString(), QString()};
}

TqrTagReturnReceipt::AddressValues TqrTagReturnReceipt::addressValues() const {
    auto f = [this](const char* name) { return field(QString::fromLatin1(name)); };
    AddressValues v;
    // The rules compare a single letter, so only the first character of the stored type is kept.
    v.ownerType = f("Own1Type").left(1);
    v.twoOwners = f("OwnNames") == QLatin1String("2");
    v.ownerName = rv::NameInReadingOrder(f("Own1FirstName"), f("Own1MiddleName"), f("Own1LastName"));
    v.coOwnerName = rv::NameInReadingOrder(f("Own2FirstName"), f("Own2MiddleName"), f("Own2LastName"));
    v.own2LastName = f("Own2LastName");
    v.address = f("OwnAddress1");
    v.city = f("OwnCity");
    v.state = f("OwnState");
    v.zip = f("OwnZIP");
    v.leaseName = f(LesseeColumns::Names);
    v.leaseAddress = f("LeaseAddress");
    v.leaseCity = f("LeaseCity");
    v.leaseState = f("LeaseState");
    v.leaseZip = f("LeaseZIP");
    return v;
}

// ---- layout --------------------------------------------------------------------------

void TqrTagReturnReceipt::buildCopy(ReportBand* band, const QString& suffix, double dx) {
    // Captured by value in the closures below, because they outlive this call. The helpers that
    // follow may capture by reference, since they are used only while the copy is being built.
    auto f = [this](const char* name) { return field(QString::fromLatin1(name)); };
    // The suffix keeps element names apart within the shared band, as in qrlTagL and qrlTagR. With
    // autoSize off a label keeps its given width, whatever the length of its value.
    auto put = [&](const QString& name, double x, double y, double w, std::function<QString()> fn) {
        auto* e = band->addLabel(name + suffix, QRectF(dx + x, y, w, kReceiptLine), QString());
        e->autoSize = false;
        e->onPrint = [fn = std::move(fn)](ReportElement&, QString& v) { v = fn(); };
        return e;
    };
    auto caption = [&](const QString& name, double x, double y, const QString& text) {
        auto* e = band->addLabel(name + suffix, QRectF(dx + x, y, 90, kReceiptLine), text);
        e->autoSize = false;
        return e;
    };
    double y = 40;
    // Each call adds a caption and a value and moves `y` down, so the order of the calls below is
    // the order on paper.
    auto row = [&](const QString& key, const QString& text, std::function<QString()> fn) {
        caption(QStringLiteral("lbl") + key, 10, y, text);
        put(QStringLiteral("qrl") + key, 100, y, 170, std::move(fn));
        y += kReceiptLine;
    };
    put(QStringLiteral("qrlTemporary"), 170, 20, 100,
        [f] { return ddr::TemporaryText(f("PlateEmissionCode"), f("EmisTestType")); });
    row(QStringLiteral("Tag"), QStringLiteral("TAG:"), [f] { return f("Plate"); });
    row(QStringLiteral("Title"), QStringLiteral("TITLE:"), [f] { return f("TitleNum"); });
    row(QStringLiteral("Expires"), QStringLiteral("EXPIRES:"),
        [f] { return TqrTagReturn::ExpiryText(f("PlateExpDate")); });
    row(QStringLiteral("Sticker"), QStringLiteral("STICKER:"), [f] { return f(DealColumns::Sticker); });
    row(QStringLiteral("RegFee"), QStringLiteral("REG FEE:"),
        [f] { return ddr::RegCertFeeText(f("RegFee")); });
    row(QStringLiteral("VIN"), QStringLiteral("VIN:"), [f] { return f("VehVIN"); });
    row(QStringLiteral("Make"), QStringLiteral("MAKE:"), [f] { return f("VehMake").left(4); });
    row(QStringLiteral("Body"), QStringLiteral("BODY:"), [f] {
        return ReportLookups::BodyValue(QStringLiteral("DMVBodyCode"), QStringLiteral("POLKBodyCode"),
                                        f("VehBody"), QStringLiteral("control ") + f("Control"));
    });
    row(QStringLiteral("Year"), QStringLiteral("YEAR:"), [f] { return f("VehYear"); });
    row(QStringLiteral("Reason"), QStringLiteral("REASON:"), [f] { return ReasonText(f("LeaseMailZIP")); });
    row(QStringLiteral("RtnDate"), QStringLiteral("RETURNED:"),
        [f] { return ReturnDateText(f("InsEffDate")); });
    row(QStringLiteral("Receipt"), QStringLiteral("RECEIPT #:"), [f] { return f("InsAgentNo"); });
    row(QStringLiteral("RegCard"), QStringLiteral("REG CARD:"),
        [f] { return TqrTagReturn::YesNo(f("InsType")); });
    row(QStringLiteral("Tags"), QStringLiteral("TAGS:"), [f] { return TagsReturnedText(f("LeaseNames")); });
    row(QStringLiteral("TagsNew"), QStringLiteral("TAG COND:"),
        [f] { return TqrTagReturn::NewUsed(f("LeaseChg1")); });
    row(QStringLiteral("StickersNew"), QStringLiteral("STKR COND:"),
        [f] { return TqrTagReturn::NewUsed(f("LeaseChg2")); });
    row(QStringLiteral("Location"), QStringLiteral("LOCATION:"),
        [f] { return QStringLiteral("QE") + f("RequestCode"); });
    // Seventeen rows of 13 points bring `y` from 40 to 261, and this half line to 267.5. The four
    // address lines then end at 319.5 of the band's 360 points, which leaves room for three more
    // rows.
    y += kReceiptLine / 2;
    for (int i = 0; i < 4; ++i) {
        // `i` is captured by value, as the loop has finished by the time the label prints. Each
        // label works out all four lines from the current row and takes its own.
        put(QStringLiteral("qrlAddress%1").arg(i + 1), 10, y, 260,
            [this, i] { return AddressLines(addressValues())[i]; });
        y += kReceiptLine;
    }
}
