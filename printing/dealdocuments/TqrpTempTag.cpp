/*
 * Lays out a temporary tag and, below a cut line, its certificate on one landscape page, with a
 * variant record deciding type sizes, texts and which boxes appear. The layout is built once in
 * the constructor; each value is a function that runs at print time and reads the hub's current
 * row. Before a run the colour and make tables are loaded, and before each band the lease flag is
 * set, because the value functions depend on both. The four classes at the end only choose the
 * variant.
 */
#include "printing/dealdocuments/TqrpTempTag.h"

#include "core/data/TCompany.h"
#include "core/config/TQELApplication.h"
#include "core/data/LesseeColumns.h"
#include "core/data/TRegDataModule.h"
#include "core/data/TempTagColumns.h"
#include "printing/hub/TdmReport.h"

#include <QFile>
#include <QPainter>

using namespace rpt;
namespace T = TempTagRules;

namespace {

QRectF tempTagRect(double x, double y, double w, double h) {
    return QRectF(inch(x), inch(y), inch(w), inch(h));
}

QFont arial(int points, bool bold) {
    return QFont(QStringLiteral("Arial"), points, bold ? QFont::Bold : QFont::Normal);
}

// The state's letters across the tag.
constexpr char kStateLetters[] = "MARYLAND";

} // namespace

// Tries the site's file first and falls back to the sample when the data root is unset, the file
// is absent or it cannot be decoded as an image. DataRoot is joined without adding a separator, so
// it must already end with one. The flag behind missing is written on both paths, and a null
// pointer is accepted.
QImage TqrpTempTag::FormPicture(const QString& fileName, bool* missing) {
    if (AppPaths && !AppPaths->DataRoot.isEmpty()) {
        const QString path = AppPaths->DataRoot + QStringLiteral("FormPictures/") + fileName;
        QImage own;
        if (QFile::exists(path) && own.load(path) && !own.isNull()) {
            if (missing) *missing = false;
            return own;
        }
    }
    if (missing) *missing = true;
    // The sample: a framed box marked as such, never taken for the state's artwork.
    QImage sample(480, 300, QImage::Format_RGB32);
    sample.fill(Qt::white);
    QPainter p(&sample);
    p.setPen(QPen(Qt::black, 6));
    // A pen 6 wide is drawn half on each side of its path, so insetting the rectangle by 3 keeps
    // the whole frame inside the image.
    p.drawRect(sample.rect().adjusted(3, 3, -3, -3));
    p.setFont(arial(40, true));
    p.drawText(sample.rect(), Qt::AlignCenter, QStringLiteral("SAMPLE"));
    return sample;
}

TqrpTempTag::TqrpTempTag(TdmReport& hub, const T::TagVariant& variant)
    : TPrintoutForm(hub, QString::fromLatin1(variant.formName)), variant_(variant) {
    // The name of the print-out in the preview and of its PDF file.
    reportTitle = QString::fromLatin1(variant.certificateTitle);
    page.paper = PaperKind::Letter;
    page.orientation = PageOrientation::Landscape;
    // The unit setting differs between the variants, but the geometry of both goes through inch(),
    // so the positions below are written in inches either way.
    page.units = variant.motorcycle ? PageUnits::Inches : PageUnits::Points;
    page.leftMargin = page.rightMargin = inch(0.25);
    page.topMargin = page.bottomMargin = inch(0.25);
    baseFont = arial(10, false);
    printIfEmpty = true;

    // The value functions look up colours and makes in these members while printing, so both must
    // be filled before the first band. They are loaded anew for each run, and a run without
    // RegDataModule goes on with an empty make table.
    beforePrint = [this](ReportForm&, bool&) {
        colors_ = T::LoadColorTable(AppPaths ? AppPaths->TblsDir : QString());
        makes_.clear();
        if (RegDataModule) RegDataModule->ListMakes(makes_, true);
        // The member function is called through this because the constructor's parameter of the
        // same name hides it, and that parameter is not captured.
        if (samplePicture_ && this->hub().OnReportError)
            this->hub().OnReportError(
                QStringLiteral("%1: no site picture FormPictures/TempTagState.png, the sample is printed")
                    .arg(name));
    };
    afterPreview = [this](ReportForm&) {
        colors_.clear();
        makes_.clear();
    };
    // Comes after variant_ is set, since the layout depends on it, and also sets samplePicture_
    // for the handler above. The picture is therefore looked up once per form object: a file added
    // later shows up only on a newly constructed form.
    build();
}

QString TqrpTempTag::field(const char* name) const {
    return hub().Query.fieldByName(QString::fromLatin1(name)).asString();
}

// Gathers the current row's owner and lessee columns for the rules in TempTagRules, which choose
// what to print from them. It takes lease_ as the band's beforePrint left it, so it must be called
// while the band prints. OwnerName is given column names, not values, and the same call serves
// both owners.
T::OwnerColumns TqrpTempTag::ownerColumns() const {
    T::OwnerColumns c;
    c.lease = lease_;
    c.individual = field("Own1Type") == QLatin1String("I");
    c.twoOwners = field("OwnNames") == QLatin1String("2");
    c.ownerName = hub().OwnerName(QStringLiteral("Own1Type"), QStringLiteral("Own1LastName"),
                                  QStringLiteral("Own1FirstName"), QStringLiteral("Own1MiddleName"));
    c.own2LastName = field("Own2LastName");
    c.leaseName = field(LesseeColumns::Names);
    c.lease1Id = field("Lease1Id");
    c.ownSupp2 = field("OwnSupp2");
    c.leaseAddress = field("LeaseAddress");
    c.leaseCity = field("LeaseCity");
    c.leaseState = field("LeaseState");
    c.leaseZip = field("LeaseZip");
    c.ownAddress = field("OwnAddress1");
    c.ownCity = field("OwnCity");
    c.ownState = field("OwnState");
    c.ownZip = field("OwnZip");
    c.coOwnerName = hub().OwnerName(QStringLiteral("Own2Type"), QStringLiteral("Own2LastName"),
                                    QStringLiteral("Own2FirstName"), QStringLiteral("Own2MiddleName"));
    return c;
}

// Places the form's elements in its one band, in inches from the page's top
// left; a value wider than its place is clipped at its edge.
class TqrpTempTag::Elements {
public:
    explicit Elements(ReportBand* band) : band(band) {}

    ReportElement* label(const QString& name, const QRectF& r, const QString& caption, int points, bool bold) const {
        ReportElement* e = band->addLabel(name, r, caption);
        e->font = arial(points, bold);
        e->autoSize = false; // clipped at its edge, never shrunk or wrapped
        return e;
    }
    // Starts as an empty label; the handler owns fn and overwrites the text when the element
    // prints. Nothing here refers back to the Elements object, which lives only as long as
    // build().
    ReportElement* value(const QString& name, const QRectF& r, int points, bool bold,
                         std::function<QString()> fn) const {
        ReportElement* e = label(name, r, QString(), points, bold);
        e->onPrint = [fn = std::move(fn)](ReportElement&, QString& text) { text = fn(); };
        return e;
    }
    // A framed box with its heading in its top left.
    void box(const char* name, const QRectF& r, const char* heading) const {
        band->addShape(QString::fromLatin1(name), r, ShapeKind::Rectangle, 1);
        label(QString::fromLatin1(name) + QStringLiteral("Heading"),
              QRectF(r.left() + inch(0.05), r.top() + inch(0.03), r.width() - inch(0.1), inch(0.2)),
              QString::fromLatin1(heading), 9, true);
    }
    // A caption and its value on one line of a box.
    void row(const char* captionName, const QString& caption, const char* valueName, double x, double y,
             double captionWidth, double valueWidth, std::function<QString()> fn) const {
        // The value starts where the caption ends, so the two widths add up. The year row at x 0.1
        // with widths 0.5 and 0.6 has its value from 0.6 to 1.2, just before the VIN caption at
        // 1.3.
        label(QString::fromLatin1(captionName), tempTagRect(x, y, captionWidth, 0.16), caption, 8, true);
        value(QString::fromLatin1(valueName), tempTagRect(x + captionWidth, y, valueWidth, 0.16), 8, false,
              std::move(fn));
    }
    // A signature line with its caption.
    void signatureLine(const char* captionName, const char* caption, const char* lineName, double x, double y,
                       double captionWidth, double lineX, double lineWidth) const {
        label(QString::fromLatin1(captionName), tempTagRect(x, y, captionWidth, 0.2), QString::fromLatin1(caption),
              9, true);
        // lineX is measured from the page's left like x, not from the caption. The rule lies 0.15
        // below the caption's top so that it sits near the foot of the 0.2 high text.
        band->addShape(QString::fromLatin1(lineName), tempTagRect(lineX, y + 0.15, lineWidth, 0.02),
                       ShapeKind::HorLine, 1);
    }

    ReportBand* band;
};

// Letter landscape less the 0.25 margins leaves 10.5 by 8.0 inches, and the band takes the full
// height. The cut line at 4.45 puts the boxes at 5.25; they are 1.75 high and end at 7.0, and the
// signature box runs from 7.05 to 7.95. A taller part has to be balanced against these sums or the
// band overflows.
void TqrpTempTag::build() {
    ReportBand* band = addBand(BandKind::Detail, QStringLiteral("DetailBand"), inch(8.0));
    band->forceNewPage = true;
    // Refreshes the flag for the row about to print, before the owner, co-owner, customer number
    // and address functions use it through ownerColumns(). Without this a deal would be printed
    // with the previous deal's lease state.
    band->beforePrint = [this](ReportBand&, bool&) { lease_ = field("Own1Type") == QLatin1String("L"); };

    const Elements e(band);
    const QImage statePicture = FormPicture(QStringLiteral("TempTagState.png"), &samplePicture_);
    addTag(e, statePicture);
    const double cut = 4.45;
    addCutLine(e, cut, statePicture);
    const double top = cut + 0.8;
    addVehicleAndOwnerBox(e, top);
    addDealerAndInsuranceBox(e, top);
    addSignatures(e, top + 1.8);
}

QString TqrpTempTag::dealerName() { return ActiveCompany ? ActiveCompany->Name1 : QString(); }

QString TqrpTempTag::expiryText() const {
    return QStringLiteral("Exp: ") + TdmReport::FormatDate(field("PlateExpDate"));
}

// A motorcycle's make goes through the make table loaded for the run, while an automobile prints
// the stored value unchanged.
QString TqrpTempTag::makeText() const {
    return variant_.motorcycle ? T::McMake(makes_, field("VehMake")) : field("VehMake");
}

// Gives an empty text for automobiles, so the body place on the tag and the Model row of the
// certificate stay in the layout but print blank there.
QString TqrpTempTag::motorcycleBody() const {
    return variant_.motorcycle ? TdmReport::DmvBodyCode(field("VehBody")) : QString();
}

// The cardboard tag: the vehicle line, the state's letters, the plate, the
// expiry white on a black bar and the tag line.
void TqrpTempTag::addTag(const Elements& e, const QImage& statePicture) {
    const T::TagVariant& v = variant_;
    const T::TypeSizes& size = v.sizes;
    const bool mc = v.motorcycle;
    const int vl = size.vehicleLine;
    double y = 0;
    // Motorcycles get an extra line with make, body, colour and year combined, which pushes the
    // rest of the tag down by 0.3 inch. The colour code is read from the Lease2Character column,
    // here and in the other colour values.
    if (mc) {
        e.value(QStringLiteral("qrlVehicleText"), tempTagRect(0.3, y, 9.9, 0.3), vl, true, [this] {
            return T::CombinedVehicleText(
                T::MakeFullName(makes_, field("VehMake")), TdmReport::DmvBodyCode(field("VehBody")),
                T::ColorName(colors_, field("Lease2Character")), field("VehYear"), T::McTextLength);
        });
        y += 0.3;
    }
    e.label(QStringLiteral("qrlVINCaption"), tempTagRect(0.3, y, 0.6, 0.3), QStringLiteral("VIN"), vl, false);
    e.value(QStringLiteral("qrdVehVIN"), tempTagRect(0.9, y, 3.0, 0.3), vl, false, [this] { return field("VehVIN"); });
    e.value(QStringLiteral("qrlVehMake"), tempTagRect(4.0, y, 2.2, 0.3), vl, false, [this] { return makeText(); });
    e.value(QStringLiteral("qrlVehColor"), tempTagRect(6.3, y, 1.6, 0.3), vl, false, [this, mc] {
        return mc ? T::McColor(colors_, field("Lease2Character")) : field("Lease2Character");
    });
    e.value(QStringLiteral("qrlVehBody"), tempTagRect(8.0, y, 1.0, 0.3), vl, false, [this] { return motorcycleBody(); });
    e.value(QStringLiteral("qrdVehYear"), tempTagRect(9.1, y, 1.1, 0.3), vl, false, [this] { return field("VehYear"); });
    y += 0.35;

    // Type sizes are in points, 72 to the inch, so a size of 72 gives cells 0.9 wide and 1.05
    // high. The eight letters start at 0.4 and the picture at 8.4, which leaves at most 1.0 inch a
    // letter, or 80 points. The loop's count of 8 must match the length of kStateLetters.
    const double letterHeight = size.stateLetters / 72.0 * 1.05;
    const double letterWidth = size.stateLetters / 72.0 * 0.9;
    for (int i = 0; i < 8; ++i) {
        ReportElement* letter = e.label(QStringLiteral("qrlState%1").arg(i + 1),
                                        tempTagRect(0.4 + i * letterWidth, y, letterWidth, letterHeight),
                                        QString(QLatin1Char(kStateLetters[i])), size.stateLetters, true);
        letter->alignment = Qt::AlignHCenter | Qt::AlignTop;
    }
    e.band->addImage(QStringLiteral("imgState"), tempTagRect(8.4, y, 2.0, letterHeight), statePicture);
    y += letterHeight + 0.05;

    const double plateHeight = size.tagNumber / 72.0 * 1.05;
    ReportElement* plate = e.value(QStringLiteral("qrdPlate"), tempTagRect(0, y, 10.5, plateHeight), size.tagNumber,
                                   true, [this] { return field("Plate"); });
    plate->alignment = Qt::AlignHCenter | Qt::AlignTop;
    y += plateHeight + 0.05;

    // The bar is the last row of the tag, and its bottom has to stay above the cut line at 4.45,
    // whose place does not follow the type sizes. Larger sizes in a variant use up that room, and
    // a motorcycle has 0.3 inch less of it.
    const double barHeight = size.expiration / 72.0 * 1.25;
    e.band->addFill(QStringLiteral("shpExpBar"), tempTagRect(0.3, y, 5.9, barHeight), Qt::black);
    ReportElement* exp = e.value(QStringLiteral("qrlExpDate"), tempTagRect(0.4, y, 5.7, barHeight), size.expiration,
                                 true, [this] { return expiryText(); });
    // White text is readable only over the black bar, so this element shares the bar's top and
    // height and lies 0.1 inch inside it at both ends.
    exp->color = Qt::white;
    exp->alignment = Qt::AlignCenter;
    ReportElement* tagLine = e.value(QStringLiteral("qrlTagLine"), tempTagRect(6.4, y, 4.1, barHeight), vl, true,
                                     [this] { return T::TagLine(variant_, dealerName()); });
    tagLine->alignment = Qt::AlignLeft | Qt::AlignVCenter;
}

// The cut line at `cut` inches and the certificate's head: its title, its
// validity, the plate small and the expiry.
void TqrpTempTag::addCutLine(const Elements& e, double cut, const QImage& statePicture) {
    // The head has 0.8 inch before the boxes begin. Its lowest parts are the validity line, ending
    // at cut + 0.72, and the small picture, ending at cut + 0.75.
    const T::TagVariant& v = variant_;
    e.band->addShape(QStringLiteral("shpCutLine"), tempTagRect(0, cut, 10.5, 0.02), ShapeKind::HorLine, 1);
    e.label(QStringLiteral("qrlCutHere"), tempTagRect(0, cut + 0.05, 6.8, 0.2),
            QStringLiteral("Cut Here - Keep this section with vehicle until registered and plated"), 9, false);
    e.label(QStringLiteral("qrlCertTitle"), tempTagRect(0, cut + 0.27, 6.8, 0.25),
            QString::fromLatin1(v.certificateTitle), 12, true);
    e.label(QStringLiteral("qrlValidity"), tempTagRect(0, cut + 0.52, 6.8, 0.2), QString::fromLatin1(v.validityLine),
            10, true);
    e.band->addFill(QStringLiteral("shpSmallPlateBar"), tempTagRect(6.9, cut + 0.08, 1.6, 0.3), Qt::black);
    ReportElement* smallPlate = e.value(QStringLiteral("qrdSmallPlate"), tempTagRect(6.95, cut + 0.08, 1.5, 0.3), 14,
                                        true, [this] { return field("Plate"); });
    smallPlate->color = Qt::white;
    smallPlate->alignment = Qt::AlignCenter;
    e.value(QStringLiteral("qrlSmallExpDate"), tempTagRect(6.9, cut + 0.45, 1.8, 0.25), 11, true,
            [this] { return expiryText(); });
    e.band->addImage(QStringLiteral("imgStateSmall"), tempTagRect(9.0, cut + 0.05, 1.5, 0.7), statePicture);
}

// The vehicle and owner box, left under the certificate's head at `top`.
void TqrpTempTag::addVehicleAndOwnerBox(const Elements& e, double top) {
    const T::TagVariant& v = variant_;
    e.box("shpVehicleBox", tempTagRect(0, top, 5.6, 1.75), "Vehicle and Owner Information");
    // r is the top of the current row and moves down by hand-set steps. The last row, the address,
    // starts at top + 1.51 and ends at top + 1.67, inside the box height of 1.75, so a further row
    // needs a taller box.
    double r = top + 0.25;
    e.row("qrlYearCaption", QStringLiteral("Year:"), "qrdYear", 0.1, r, 0.5, 0.6, [this] { return field("VehYear"); });
    e.row("qrlVINCaption2", QStringLiteral("VIN:"), "qrdVIN", 1.3, r, 0.4, 1.9, [this] { return field("VehVIN"); });
    e.row("qrlMakeCaption", QStringLiteral("Make:"), "qrlMake", 3.7, r, 0.5, 1.35, [this] { return makeText(); });
    r += 0.18;
    e.row("qrlOdomCaption", QStringLiteral("Odometer:"), "qrdOdom", 0.1, r, 0.75, 0.8,
          [this] { return field("VehOdom"); });
    e.row("qrlModelCaption", QStringLiteral("Model:"), "qrlModel", 1.75, r, 0.55, 1.0,
          [this] { return motorcycleBody(); });
    // The state comes from the LeaseMailState column, whose name does not tell this use.
    e.row("qrlTitledCaption", QStringLiteral("State to be titled:"), "qrdTitledState", 3.4, r, 1.3, 0.4,
          [this] { return field("LeaseMailState"); });
    r += 0.18;
    if (v.motorcycle) {
        e.row("qrlColor1Caption", QStringLiteral("Color:"), "qrlColor1", 0.1, r, 0.5, 2.4,
              [this] { return T::McColor(colors_, field("Lease2Character")); });
    } else {
        // Both colour rows read the same stored value; AutoColor1 and AutoColor2 each derive their
        // own text from it. A motorcycle has a single, wider colour row instead.
        e.row("qrlColor1Caption", QStringLiteral("Color 1:"), "qrlColor1", 0.1, r, 0.6, 1.9,
              [this] { return T::AutoColor1(colors_, field("Lease2Character")); });
        e.row("qrlColor2Caption", QStringLiteral("Color 2:"), "qrlColor2", 2.7, r, 0.6, 2.2,
              [this] { return T::AutoColor2(colors_, field("Lease2Character")); });
    }
    r += 0.2;
    const QString idCaption = QString::fromLatin1(v.customerIdCaption);
    e.row("qrlOwnerCaption", QStringLiteral("Owner:"), "qrlOwner", 0.1, r, 0.8, 4.6,
          [this] { return T::Owner(ownerColumns()); });
    r += 0.16;
    // The owner's number is printed straight from its column, while the co-owner's goes through a
    // rule that sees all the owner columns. Both rows share the variant's caption.
    e.row("qrlOwnerIdCaption", idCaption, "qrdOwnSupp1", 0.3, r, 1.3, 1.3, [this] { return field("OwnSupp1"); });
    e.row("qrlOwnerStateCaption", QStringLiteral("State Licensed:"), "qrdOwn1TimeState", 3.0, r, 1.1, 0.5,
          [this] { return field("Own1TimeState"); });
    r += 0.18;
    e.row("qrlCoOwnerCaption", QStringLiteral("Co-Owner:"), "qrlCoOwner", 0.1, r, 0.8, 4.6,
          [this] { return T::CoOwner(ownerColumns()); });
    r += 0.16;
    e.row("qrlCoOwnerIdCaption", idCaption, "qrlCoOwnerId", 0.3, r, 1.3, 1.3,
          [this] { return T::CoOwnerCustomerId(ownerColumns()); });
    e.row("qrlCoOwnerStateCaption", QStringLiteral("State Licensed:"), "qrdOwn1TimeZIP", 3.0, r, 1.1, 0.5,
          [this] { return field(TempTagColumns::CoOwnerLicence); });
    r += 0.2;
    e.row("qrlAddressCaption", QStringLiteral("Address of Purchaser(s):"), "qrlAddress", 0.1, r, 1.7, 3.7,
          [this] { return T::PurchaserAddress(ownerColumns()); });
}

// The dealer box of the 60-day tags (a plain frame for the others) with the
// insurance certification, right of the vehicle box.
void TqrpTempTag::addDealerAndInsuranceBox(const Elements& e, double top) {
    const T::TagVariant& v = variant_;
    // Despite its name this is a vertical position, the running top inside the right-hand box. It
    // ends at top + 0.7 with the dealer rows and at top + 0.1 without them.
    double right = top;
    if (v.sixtyDay) {
        e.box("shpDealerBox", tempTagRect(5.7, top, 4.8, 1.75), "Dealership and Insurance Information");
        right += 0.25;
        e.row("qrlDealerNameCaption", QStringLiteral("Dealer Name:"), "qrlDealerName", 5.8, right, 1.0, 3.6,
              dealerName);
        right += 0.2;
        e.row("qrlDealerNumberCaption", QStringLiteral("Dealer Number:"), "qrlDealerNumber", 5.8, right, 1.0, 3.6,
              [] { return ActiveCompany ? ActiveCompany->DMVLicense : QString(); });
        right += 0.25;
    } else {
        e.band->addShape(QStringLiteral("shpInsuranceBox"), tempTagRect(5.7, top, 4.8, 1.75), ShapeKind::Rectangle,
                         1);
        right += 0.1;
    }
    // The height is what remains down to 0.05 above the frame's bottom: 1.0 inch under the dealer
    // rows, or 1.6 inches in the plain frame. The text is fixed at construction, one variant line
    // per paragraph.
    ReportElement* memo =
        e.band->addMemo(QStringLiteral("qrmCertification"), tempTagRect(5.8, right, 4.6, top + 1.7 - right),
                        v.certificationLines.join(QLatin1Char('\n')));
    memo->font = arial(7, false);
    memo->wordWrap = true;
}

// The signatures and dates, in a box at `sig` inches.
void TqrpTempTag::addSignatures(const Elements& e, double sig) {
    e.box("shpSignatureBox", tempTagRect(0, sig, 10.5, 0.9), "Signatures and Date");
    e.signatureLine("qrlSigOwnerCaption", "Owner:", "shpSigOwner", 0.1, sig + 0.3, 0.9, 1.0, 4.0);
    e.signatureLine("qrlSigCoOwnerCaption", "Co-Owner:", "shpSigCoOwner", 0.1, sig + 0.65, 0.9, 1.0, 4.0);
    // The right half holds the dealership's signature and a printed delivery date on 60-day tags;
    // the other tags get two blank date lines level with the two signatures.
    if (variant_.sixtyDay) {
        e.signatureLine("qrlSigDealerCaption", "Dealership:", "shpSigDealer", 5.3, sig + 0.3, 1.0, 6.4, 4.0);
        e.label(QStringLiteral("qrlDeliveryCaption"), tempTagRect(5.3, sig + 0.65, 1.3, 0.2),
                QStringLiteral("Date of Delivery:"), 9, true);
        // The delivery date is taken from the NotaryDate column.
        e.value(QStringLiteral("qrlDeliveryDate"), tempTagRect(6.7, sig + 0.65, 1.5, 0.2), 9, false,
                [this] { return TdmReport::FormatDate(field("NotaryDate")); });
    } else {
        e.signatureLine("qrlSigDate1Caption", "Date:", "shpSigDate1", 5.3, sig + 0.3, 0.6, 6.0, 2.0);
        e.signatureLine("qrlSigDate2Caption", "Date:", "shpSigDate2", 5.3, sig + 0.65, 0.6, 6.0, 2.0);
    }
}

// The number is the report kind, and VariantOf must know it because its result is dereferenced at
// once. The base class keeps a reference to that record, so the record has to outlive the form.
Tqrp60dayTempTagAuto::Tqrp60dayTempTagAuto(TdmReport& hub) : TqrpTempTag(hub, *T::VariantOf(27)) {}
Tqrp60dayTempTagMC::Tqrp60dayTempTagMC(TdmReport& hub) : TqrpTempTag(hub, *T::VariantOf(28)) {}
TqrpInTransitAuto::TqrpInTransitAuto(TdmReport& hub) : TqrpTempTag(hub, *T::VariantOf(29)) {}
TqrpInTransitMC::TqrpInTransitMC(TdmReport& hub) : TqrpTempTag(hub, *T::VariantOf(30)) {}
