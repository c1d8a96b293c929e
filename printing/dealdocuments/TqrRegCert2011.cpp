/*
 * Prints the whole certificate on plain paper: artwork, captions, rules, values, notice and a stub
 * for the office. The constructor places everything once on a single band, and callbacks fill in
 * the values for each row. Before a row prints, the band's handler first gathers the owner values
 * into owner_ and then redraws the barcode into its image element. The barcode object is created
 * when printing begins and freed after the preview, and drawing creates it again if needed.
 * Missing artwork or a failed barcode leaves a gap but does not stop the certificate.
 */
#include "printing/dealdocuments/TqrRegCert2011.h"

#include "core/config/TGlobal.h"
#include "core/config/TQELApplication.h"
#include "core/data/DealColumns.h"
#include "core/data/TRegDataModule.h"
#include "printing/hub/ReportValueRules.h"
#include "printing/hub/TdmReport.h"
#include "printing/dealdocuments/TqrRegCert.h"

#include <QFile>

using namespace rpt;
namespace R = DealDocumentRules;

namespace {

// Positions are inches inside the margins; this is the one place where they become page units.
QRectF certRect(double x, double y, double w, double h) { return QRectF(inch(x), inch(y), inch(w), inch(h)); }

// Gives an empty image if the folder is unknown or the file is absent or cannot be loaded, so
// callers need no check. Folder and name are simply joined, so the folder has to end with a slash.
QImage artwork(const QString& name) {
    const QString folder = TqrRegCert2011::ArtFolder();
    const QString path = folder + name;
    QImage image;
    // Without the test for an empty folder the bare file name would be looked up in the current
    // directory of the process.
    if (!folder.isEmpty() && QFile::exists(path))
        image.load(path);
    return image;
}

} // namespace

// Hands out the one stored folder by reference, so a caller sets it by assigning to the result. It
// holds for the whole process, and has to be set before a form is built because the pictures are
// loaded in the constructor.
QString& TqrRegCert2011::ArtFolderOverride() {
    static QString folder;
    return folder;
}

// The override wins while it is not empty; otherwise the folder lies below the application's.
// Without application paths the result is empty, which artwork() takes as "no pictures".
QString TqrRegCert2011::ArtFolder() {
    if (!ArtFolderOverride().isEmpty())
        return ArtFolderOverride();
    return AppPaths ? AppPaths->AppDir + QStringLiteral("Art/") : QString();
}

// Each entry is one printed line and an empty entry is the gap between paragraphs. The 20 entries
// share a memo 3.2 inches high, 0.16 inch each, so added lines need a look at that height.
QStringList TqrRegCert2011::NoticeLines() {
    return {
        QStringLiteral("Maryland Law requires the vehicle be insured at all"),
        QStringLiteral("times. Tags must be returned PRIOR to any"),
        QStringLiteral("cancellation of insurance on this vehicle. Failure to"),
        QStringLiteral("comply will result in suspension of registration and"),
        QStringLiteral("penalty of up to $2500.00 per vehicle, per year."),
        QString(),
        QStringLiteral("The Maryland Vehicle Law requires that you "),
        QStringLiteral("provide your insurance information when involved"),
        QStringLiteral("in an accident. The certificate of registration must"),
        QStringLiteral("be carried in this vehicle or on the person operating"),
        QStringLiteral("the vehicle."),
        QString(),
        QStringLiteral("A person may not drive a vehicle on a highway if"),
        QStringLiteral("the maximum speed capability of the vehicle does"),
        QStringLiteral("not exceed the posted speed limit for the highway"),
        QStringLiteral("by at least 5 miles per hour."),
        QString(),
        QStringLiteral("Maryland Vehicle Law requires you to display both a"),
        QStringLiteral("front and rear license plate on vehicles they are"),
        QStringLiteral("issued for."),
    };
}

// Places the certificate's elements in its one band.
class TqrRegCert2011::Elements {
public:
    // Borrows the band for the time of the constructor. Callbacks stored in elements must not
    // refer to this helper.
    explicit Elements(ReportBand* band) : band(band) {}

    // The size is in points and differs from element to element, so the form's base font is not
    // used here.
    ReportElement* text(const char* name, const QRectF& r, const QString& caption, int size, bool bold = false) const {
        ReportElement* e = band->addLabel(QString::fromLatin1(name), r, caption);
        e->font = QFont(QStringLiteral("Arial"), size, bold ? QFont::Bold : QFont::Normal);
        return e;
    }
    // The stored callback replaces the empty text each time the element prints.
    ReportElement* value(const char* name, const QRectF& r, int size, bool bold, std::function<QString()> fn) const {
        ReportElement* e = text(name, r, QString(), size, bold);
        e->onPrint = [fn = std::move(fn)](ReportElement&, QString& v) { v = fn(); };

        return e;
    }
    // A rule across the page at `y` inches.
    void hline(const char* name, double y) const {
        // With half-inch margins on Letter paper, 7.5 inches is the full width between them.
        band->addShape(QString::fromLatin1(name), certRect(0, y, 7.5, 0.02), ShapeKind::HorLine, 1);
    }

    ReportBand* band;
};

TqrRegCert2011::TqrRegCert2011(TdmReport& hub) : TPrintoutForm(hub, QStringLiteral("qrRegCert2011")) {
    // The name of the print-out in the preview and of its PDF file.
    reportTitle = QStringLiteral("Registration Certificate");
    page.paper = PaperKind::Letter;
    page.units = PageUnits::Inches;
    // The margins leave 7.5 by 10 inches, and the band below takes 9.8 of that height; wider
    // margins at top and bottom would no longer hold it.
    page.leftMargin = page.rightMargin = inch(0.5);
    page.topMargin = page.bottomMargin = inch(0.5);
    baseFont = QFont(QStringLiteral("Arial"), 8);

    // These two frame the life of the barcode object. A print that follows a preview can find it
    // freed, which is why drawBarcode tests it again.
    beforePrint = [this](ReportForm&, bool&) { barcode_.Create(); };
    afterPreview = [this](ReportForm&) { barcode_.Free(); };

    ReportBand* band = addBand(BandKind::Detail, QStringLiteral("DetailBand"), inch(9.8));
    band->forceNewPage = true;
    // Runs once a row, before the elements print: the owner lines, the co-owner's number and the
    // stub read owner_, and the symbol must belong to the same deal as the text.
    band->beforePrint = [this](ReportBand&, bool&) {
        owner_ = RegCertOwnerValues(this->hub());
        drawBarcode();
    };

    // The helper ends with the constructor; what lasts are the elements on the band and their
    // callbacks.
    const Elements e(band);
    addHeading(e);
    addCertificate(e);
    addOwners(e);
    addNotice(e);
    addStub(e);
}

// The heading, the agency's logo and address, and the place of the barcode.
void TqrRegCert2011::addHeading(const Elements& e) {
    // The picture is read from disk now, while the form is built, and is the same on all
    // certificates.
    e.band->addImage(QStringLiteral("imgLogo"), certRect(0, 0, 1.4, 0.8), artwork(QStringLiteral("RegCertLogo.png")));
    e.text("qrlHeading", certRect(1.6, 0.05, 3.0, 0.25), QStringLiteral("REGISTRATION CERTIFICATE"), 10, true);
    e.text("qrlAgencyAddr1", certRect(1.6, 0.35, 3.0, 0.16), QStringLiteral("6601 Ritchie Highway, N. E."), 7);
    e.text("qrlAgencyAddr2", certRect(1.6, 0.5, 3.0, 0.16), QStringLiteral("Glen Burnie, Maryland 21062"), 7);
    // Only a place holder. drawBarcode finds it by this name and gives it image and size for each
    // row, so the name must be the same in both places.
    ReportElement* code = e.band->addImage(QStringLiteral("imgBarCodeTop"), certRect(4.4, 0, 3.0, 1.2), QImage());
    // drawBarcode works out width and height itself, so the image is to fill its rectangle
    // exactly.
    code->keepAspect = false;
    e.hline("shpTop", 1.25);
}

// The certificate's boxes: each a small caption over its value.
void TqrRegCert2011::addCertificate(const Elements& e) {
    // A null caption marks a value that shares the caption of the box before it.
    struct Box {
        const char* caption;
        const char* captionName;
        const char* valueName;
        double x, y, w;
        int size;
        bool bold;
        std::function<QString()> fn;
    };
    // Each box has its own coordinates, so the order here does not matter for the layout. The body
    // code has no caption: it stands at 0.6 inch under the one for make and body style, next to
    // the make cut to four characters.
    const Box boxes[] = {
        {"TAG NUMBER", "qrlTagCaption", "qrdPlate", 0, 1.3, 1.3, 10, true, [this] { return field("Plate"); }},
        {"UNIT #", "qrlUnitCaption", "qrlUnit", 1.4, 1.3, 0.7, 8, false, [] { return QStringLiteral("QEL"); }},
        {"STICKER NUMBER", "qrlStickerCaption", "qrlSticker", 2.2, 1.3, 1.4, 8, false,
         [this] {
             // The sticker rule depends on more than the row: the output mode and the laser
             // setting are passed along with the deal's columns.
             R::Sticker2011Values s;
             s.sticker = field(DealColumns::Sticker);
             s.transactionStatus = field("TransactionStatus");
             s.transmissionType = field("VehTransmissionType");
             s.outputMode = OutputMode;
             s.plateTagCode = field("PlateTagCode");
             s.unsticker = field("Unsticker");
             // Without a settings object the laser form counts as switched on.
             s.laserRegCert = Settings ? Settings->LaserRegCert() : true;
             return R::Sticker2011(s);
         }},
        {"TITLE NUMBER", "qrlTitleCaption", "qrdTitleNum", 3.7, 1.3, 1.4, 8, false, [this] { return field("TitleNum"); }},
        {"MAKE AND BODY STYLE OF VEHICLE", "qrlMakeCaption", "qrlMake", 0, 1.75, 1.2, 8, false,
         [this] { return field("VehMake").left(4); }},
        {nullptr, nullptr, "qrlBody", 0.6, 1.75, 0.5, 8, false, [this] { return TdmReport::DmvBodyCode(field("VehBody")); }},
        {"YEAR", "qrlYearCaption", "qrdYear", 2.2, 1.75, 0.5, 8, false, [this] { return field("VehYear"); }},
        {"CLASS", "qrlClassCaption", "qrlClass", 2.8, 1.75, 0.6, 8, false,
         [this] { return R::ClassOfPlateType(this->hub().PlateType); }},
        {"EXCEPT", "qrlExceptCaption", "qrlExcept", 3.5, 1.75, 0.6, 8, false,
         [this] { return R::ExceptText(TdmReport::DmvBodyCode(field("VehBody")), field("VehColor")); }},
        {"VEHICLE IDENTIFICATION NUMBER", "qrlVINCaption", "qrdVIN", 0, 2.2, 2.4, 8, false, [this] { return field("VehVIN"); }},
        {"GR. VEH. WT.", "qrlGVWCaption", "qrlGVW", 2.6, 2.2, 0.8, 8, false,
         [this] { return R::GrossWeightText([this](const QString& name) { return field(name.toLatin1().constData()); }, true); }},
        {"GR. COMB. WT.", "qrlGCWCaption", "qrlGCW", 3.5, 2.2, 0.8, 8, false,
         [this] { return R::CombWeightText(field("VehGrossCombWeight")); }},
        {"EXPIRATION DATE", "qrlExpCaption", "qrlExpDate", 4.4, 2.2, 1.2, 8, true,
         [this] { return TdmReport::FormatDate(field("PlateExpDate")); }},
        {"OWNERS LICENSE CUSTOMER ID NO.", "qrlSupp1Caption", "qrdOwnSupp1", 0, 2.65, 2.4, 8, false,
         [this] { return field("OwnSupp1"); }},
        {"CO-OWNER'S LICENSE CUSTOMER ID NO.", "qrlSupp2Caption", "qrlCoOwnerId", 2.6, 2.65, 2.6, 8, false,
         [this] { return owner_.ownerKind == QLatin1String("L") ? field("Lease1Id") : field("OwnSupp2"); }},
    };
    // The value starts 0.15 inch below its caption, so a box at 1.3 has its caption there and its
    // value from 1.45 to 1.65, clear of the next row at 1.75. The caption is 0.6 inch wider than
    // the value, as its text is often longer.
    for (const Box& b : boxes) {
        if (b.caption)
            e.text(b.captionName, certRect(b.x, b.y, b.w + 0.6, 0.14), QString::fromLatin1(b.caption), 6);
        e.value(b.valueName, certRect(b.x, b.y + 0.15, b.w, 0.2), b.size, b.bold, b.fn);
    }
}

// The owners' names and address, the first picture, and the notes under them.
void TqrRegCert2011::addOwners(const Elements& e) {
    e.text("qrlOwnersCaption", certRect(0, 3.1, 4.0, 0.14), QStringLiteral("NAME(S) AND ADDRESS OF REGISTERED OWNER(S)"), 6);
    // The lines run from 3.25 to 3.97 inches, above the notice of change at 4.1. The flag is true
    // here and false on the older card, so the two forms may lay out the same owner differently.
    for (int i = 0; i < 4; ++i)
        e.value(QStringLiteral("qrlOwner%1").arg(i + 1).toLatin1().constData(), certRect(0, 3.25 + 0.18 * i, 4.2, 0.18), 9,
              true, [this, i] { return R::OwnerLines(owner_, true)[i]; });
    e.band->addShape(QStringLiteral("shpDivider"), certRect(5.55, 1.3, 0.02, 2.7), ShapeKind::VertLine, 1);
    e.band->addImage(QStringLiteral("imgPicture1"), certRect(5.7, 1.3, 1.8, 1.3), artwork(QStringLiteral("RegCertPicture1.png")));

    e.text("qrlNotify", certRect(0, 4.1, 7.5, 0.16), QStringLiteral("NOTIFY THE MVA WITHIN 30 DAYS OF ANY NAME / ADDRESS CHANGE"),
         8, true);
    // A value and not fixed text, so that the address in the settings at print time is used; the
    // built-in one serves when there are no settings.
    e.value("qrlWebsite", certRect(0, 4.3, 7.5, 0.16), 7, false, [] {
        return QStringLiteral("Visit our MVA Website Motor Vehicle Information and On-Line Services at ") +
               (Settings ? Settings->MVAWebAddress() : QStringLiteral("www.mva.maryland.gov"));
    });
    e.hline("shpStub", 4.6);
}

// The important notice and the second picture.
void TqrRegCert2011::addNotice(const Elements& e) {
    e.text("qrlNoticeCaption", certRect(0, 4.75, 3.6, 0.18), QStringLiteral("IMPORTANT NOTICE:"), 8, true);
    // The memo is one text, so the lines are joined with line feeds and the empty entries become
    // blank lines.
    ReportElement* memo = e.band->addMemo(QStringLiteral("qrmNotice"), certRect(0, 4.95, 3.6, 3.2), NoticeLines().join(QLatin1Char('\n')));
    memo->font = QFont(QStringLiteral("Arial"), 7);
    e.band->addImage(QStringLiteral("imgPicture2"), certRect(0, 8.2, 1.6, 1.2), artwork(QStringLiteral("RegCertPicture2.png")));
}

// The stub the office keeps: the transaction's numbers, one a line.
void TqrRegCert2011::addStub(const Elements& e) {
    // As with the boxes, a null caption leaves the value without one.
    struct StubLine {
        const char* caption;
        const char* captionName;
        const char* valueName;
        std::function<QString()> fn;
    };
    // The stub does not take all its values from the same columns as the receipt: its date is
    // "NotaryDate" and not "PlateIssueDate", and its number is "QELRef". The sticker is printed as
    // stored, while the certificate above passes it through a rule. The last two lines take their
    // names from owner_.
    const StubLine stub[] = {
        {"TR DATE:", "qrlStubDateCaption", "qrlStubDate", [this] { return TdmReport::FormatDate(field("NotaryDate")); }},
        {"TR NUMBER:", "qrlStubNumberCaption", "qrdStubNumber", [this] { return field("QELRef"); }},
        {"TR TYPE:", "qrlStubTypeCaption", "qrlStubType",
         [this] {
             // The order of the five arguments matters: the calls take plain strings, so a swap
             // would still compile.
             return TRegDataModule::FormTransactionCode(field("PlateTagCode"), this->hub().PlateType,
                                                        this->hub().OldPlateType, field("EmisTestType"),
                                                        field("PlateEmissionCode"));
         }},
        {"TITLE:", "qrlStubTitleCaption", "qrdStubTitle", [this] { return field("TitleNum"); }},
        {"CTL NO:", "qrlStubControlCaption", "qrdStubControl", [this] { return field("Control"); }},
        {"CL/TAG:", "qrlStubClassTagCaption", "qrlStubClassTag",
         [this] { return this->hub().PlateType + QLatin1Char('/') + field("Plate"); }},
        {"STKR:", "qrlStubStickerCaption", "qrdStubSticker", [this] { return field(DealColumns::Sticker); }},
        {"MULTI:", "qrlStubMultiCaption", "qrlStubMulti", [] { return QStringLiteral("00"); }},
        {"1ST LIEN:", "qrlStubLienCaption", "qrdStubLienCode", [this] { return field("Lien1Code"); }},
        {nullptr, nullptr, "qrlStubLienName", [this] { return field("Lien1LastName").left(20); }},
        {"VIN", "qrlStubVINCaption", "qrdStubVIN", [this] { return field("VehVin"); }},
        {nullptr, nullptr, "qrlStubAddr1", [this] { return R::OwnerLines(owner_, true)[0]; }},
        {nullptr, nullptr, "qrlStubAddr2", [this] { return R::StubSecondNameLine(owner_); }},
    };
    // Thirteen lines of 0.2 inch from 4.75 put the last one at 7.15, to the right of the notice.
    double y = 4.75;
    for (const StubLine& s : stub) {
        // The step below is taken with or without a caption, so the lien holder's name gets a line
        // of its own under the lien code.
        if (s.caption)
            e.text(s.captionName, certRect(4.0, y, 1.0, 0.18), QString::fromLatin1(s.caption), 8);
        e.value(s.valueName, certRect(5.0, y, 2.5, 0.18), 8, false, s.fn);
        y += 0.2;
    }
}

// Depends on the shared query standing on the row being printed.
QString TqrRegCert2011::field(const char* name) const {
    return hub().Query.fieldByName(QString::fromLatin1(name)).asString();
}

// Puts the current row's symbol into the image element. The element is shared by all rows, so a
// failure has to clear it; otherwise the certificate would carry the barcode of the deal before
// it.
void TqrRegCert2011::drawBarcode() {
    ReportElement* code = element(QStringLiteral("imgBarCodeTop"));
    QImage modules;
    QString error;
    // The object may have been freed after a preview, so it is created again on demand.
    if (!barcode_.valid())
        barcode_.Create();
    // The hub composes the text from the deal; Draw fills `modules` on success and `error`
    // otherwise.
    if (barcode_.Draw(hub().RegistrationBarcodeText(), modules, error)) {
        code->image = modules;
        // Each pixel of the image becomes a square with a side of ModuleWidth, so an image 200
        // pixels wide gets 200 * ModuleWidth. The element thus grows and shrinks with the symbol
        // and the modules stay square.
        code->geometry.setSize(QSizeF(modules.width() * ModuleWidth, modules.height() * ModuleWidth));
        return;
    }
    // The certificate prints on without the symbol.
    code->image = QImage();
    // Reporting is optional: with no handler set, the certificate prints without a symbol and
    // without a message. Both values go into one arg() call, so a percent sign in the first is not
    // taken for a place marker.
    if (hub().OnReportError)
        hub().OnReportError(QStringLiteral("Registration barcode of control number %1 not printed: %2")
                                .arg(field("Control"), error));
}
