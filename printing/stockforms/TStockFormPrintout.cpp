/*
 * Supplies the shared parts of forms printed on whole pages: page setup, detail bands, an optional
 * background picture and groups of values for owners, lienholder and vehicle. The row helpers do
 * not read data themselves; they hand BoxValues a box name and a callback, and it places the
 * element through the form's FormBoxMap. The callbacks read the current row of the hub's Query at
 * print time. A form that wants a picture calls addPictureBand before drawPicture.
 */
#include "printing/stockforms/TStockFormPrintout.h"

#include "core/data/TRegDataModule.h"
#include "printing/hub/DealDocumentRules.h"
#include "printing/hub/ReportValueRules.h"
#include "printing/hub/TdmReport.h"
#include "printing/stockforms/FormBoxMap.h"
#include "printing/stockforms/FormPictures.h"

using namespace rpt;
using DealDocumentRules::FormatText;

void TStockFormPrintout::BoxValues::operator()(const char* box, std::function<QString()> value) const {
    map_.addValue(band_, QString::fromLatin1(box), font_, std::move(value));
}

void TStockFormPrintout::setUpStockPage(PaperKind paper) {
    page.paper = paper;
    page.units = PageUnits::Inches;
    // Box positions are measured from the paper's top left corner, so a margin would shift the
    // values off the form.
    page.leftMargin = page.topMargin = page.rightMargin = page.bottomMargin = 0;
    printIfEmpty = false;
}

ReportBand* TStockFormPrintout::addFormBand(double height) {
    ReportBand* band = addBand(BandKind::Detail, QStringLiteral("DetailBand1"), height);
    band->forceNewPage = true;
    return band;
}

ReportBand* TStockFormPrintout::addPictureBand(const QString& bandName, const FormBoxMap& map) {
    // The band is half an inch shorter than the page, 756 points for a 792-point page, while the
    // image below keeps the full page size and reaches past the band's foot.
    ReportBand* band = addBand(BandKind::Detail, bandName, map.pageSize().height() - inch(0.5));
    band->forceNewPage = true;
    picture_ = band->addImage(QStringLiteral("QRImage1"), QRectF(QPointF(0, 0), map.pageSize()), QImage());
    // The picture is stretched to the page rectangle, so that one slightly off the page's shape
    // still fills it and lies under the boxes.
    picture_->keepAspect = false;
    return band;
}

void TStockFormPrintout::drawPicture(const FormBoxMap& map, const QString& pictureName, const QString& title) {
    // Needs the image element made by addPictureBand. An unusable site picture is no failure here,
    // as FormPictures returns its sample instead.
    picture_->image = FormPictures::Picture(map, pictureName, title, hub().OnReportError);
}

QString TStockFormPrintout::field(const char* name) const {
    db::Query& q = hub().Query;
    // Without an open query or a row the value is empty text, so the callbacks can run before data
    // is loaded.
    if (!q.active() || q.isEmpty())
        return QString();
    return q.fieldByName(QString::fromLatin1(name)).asString();
}

// The lambda keeps the pointer, not a copy of the text, so name must be a string literal or other
// storage that outlives the form's elements.
std::function<QString()> TStockFormPrintout::column(const char* name) const {
    return [this, name] { return field(name); };
}

std::function<QString()> TStockFormPrintout::dateOf(const char* name) const {
    return [this, name] { return ReportValueRules::DateText(field(name)); };
}

namespace {

// The boxes and columns of owner 1 and owner 2.
struct OwnerColumns {
    const char* firstMiddleBox;
    const char* lastBox;
    const char* wholeBox;
    const char* customerBox;
    // Filled from the id column below, which addOwnerRows passes through dateOf.
    const char* birthBox;
    const char* first;
    const char* middle;
    const char* last;
    const char* customerNumber;
    const char* id;
};

const OwnerColumns kOwners[] = {
    {"qrlOwn1FirstMiddleName", "QRDBText3", "qrlOwner1Name", "QRDBText7", "QRDBText8", "Own1FirstName",
     "Own1MiddleName", "Own1LastName", "OwnSupp1", "Own1ID"},
    {"qrlOwn2FirstMiddleName", "QRDBText6", "qrlOwner2Name", "QRDBText9", "QRDBText10", "Own2FirstName",
     "Own2MiddleName", "Own2LastName", "OwnSupp2", "Own2ID"},
};

} // namespace

void TStockFormPrintout::addOwnerRows(const BoxValues& value, int owner, OwnerNameBoxes names) const {
    // Any owner number other than 2 selects the first owner's columns.
    const OwnerColumns& o = kOwners[owner == 2 ? 1 : 0];
    if (names == OwnerNameBoxes::FirstMiddleAndLast) {
        value(o.firstMiddleBox, [this, o] { return TRegDataModule::JoinNames(field(o.first), field(o.middle)); });
        value(o.lastBox, column(o.last));
    } else {
        // An empty first name gives the last name alone, and a middle name is then dropped.
        value(o.wholeBox, [this, o] {
            const QString first = field(o.first);
            return first.isEmpty() ? field(o.last)
                                   : TRegDataModule::JoinNamesSuffix(first, field(o.middle), field(o.last));
        });
    }
    value(o.customerBox, column(o.customerNumber));
    value(o.birthBox, dateOf(o.id));
}

void TStockFormPrintout::addLienholderRows(const BoxValues& value, bool streetInOwnBox) const {
    value("qrlLienName", [this] { return ReportValueRules::UnlessLoneComma(field("Lien1LastName")); });
    if (streetInOwnBox)
        value("QRDBText15", column("Lien1Address"));
    // Without a box for the street, the address leads this line. When the columns are empty, the
    // pattern still contributes its comma, which is why the result goes through UnlessLoneComma.
    value("qrlLienCSZ", [this, streetInOwnBox] {
        return ReportValueRules::UnlessLoneComma(
            streetInOwnBox
                ? FormatText(QStringLiteral("%s, %s %s"), {field("Lien1City"), field("Lien1State"), field("Lien1Zip")})
                : FormatText(QStringLiteral("%s %s, %s %s"),
                             {field("Lien1Address"), field("Lien1City"), field("Lien1State"), field("Lien1Zip")}));
    });
}

void TStockFormPrintout::addVehicleRows(const BoxValues& value, int makeLength) const {
    value("QRDBText16", column("TitleNum"));
    value("QRDBText17", [this, makeLength] {
        const QString make = field("VehMake");
        // A makeLength of 4 prints "CHEVROLET" as "CHEV"; zero or a negative length leaves the
        // make uncut.
        return makeLength > 0 ? make.left(makeLength) : make;
    });
    value("QRDBText18", column("VehYear"));
    value("QRDBText19", column("VehVIN"));
}

// Reads the row at once instead of returning a callback, so call it from within one to get the
// address of the row being printed.
QString TStockFormPrintout::mailingAddress() const {
    return FormatText(QStringLiteral("%s %s %s %s %s"),
                      {field("OwnAddress1"), field("OwnCity"), field("OwnCounty"), field("OwnState"), field("OwnZIP")});
}
