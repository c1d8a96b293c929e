/*
 * Prints one deal's plate, vehicle, fee and owner values into the boxes of a letter-size form. The
 * constructor registers a callback for each box, and most of them read their column directly when
 * the band prints. The customer number and the two owner names take another path: the band's hook
 * puts them into members first, and their callbacks read the members.
 */
#include "printing/stockforms/TqrVR9.h"

#include "core/data/DealColumns.h"
#include "core/data/TFeeBreakdown.h"
#include "core/data/TRegDataModule.h"
#include "printing/hub/ReportValueRules.h"
#include "printing/hub/TdmReport.h"

using namespace rpt;
namespace V = ReportValueRules;

// Built once and shared. VehGVW ends at 7.1 + 0.5 = 7.6 inches, exactly where VehGrossCombWeight
// begins, so widening the first makes the two overlap.
const FormBoxMap& TqrVR9::Boxes() {
    static const FormBoxMap map(QStringLiteral("qrVR9"), QSizeF(inch(8.5), inch(11)),
                                {
                                    checkBox("TagST", 0.6, 1.55),
                                    checkBox("TagSS", 2.6, 1.55),
                                    checkBox("TagD", 4.6, 1.55),
                                    inchBox("Plate", 0.5, 2.3, 1.6, 0.22),
                                    inchBox("Sticker", 2.2, 2.3, 1.6, 0.22),
                                    inchBox("TitleNum", 3.9, 2.3, 1.6, 0.22),
                                    inchBox("PlateExpDate", 5.6, 2.3, 1.3, 0.22),
                                    inchBox("TotalFees", 7.0, 2.3, 1.1, 0.22),
                                    inchBox("VehVIN", 0.5, 2.9, 2.6, 0.22),
                                    inchBox("VehYear", 3.2, 2.9, 0.6, 0.22),
                                    inchBox("VehMake", 3.9, 2.9, 0.7, 0.22),
                                    inchBox("VehBody", 4.7, 2.9, 0.8, 0.22),
                                    inchBox("VehColor", 5.6, 2.9, 0.7, 0.22),
                                    inchBox("QRLabel1", 6.4, 2.9, 0.6, 0.22),
                                    inchBox("VehGVW", 7.1, 2.9, 0.5, 0.22),
                                    inchBox("VehGrossCombWeight", 7.6, 2.9, 0.5, 0.22),
                                    inchBox("Soundex", 0.5, 3.6, 2.4, 0.22),
                                    inchBox("OwnSupp2", 4.3, 3.6, 2.4, 0.22),
                                    inchBox("Owner1Name", 0.5, 4.1, 3.7, 0.22),
                                    inchBox("Owner2Name", 4.3, 4.1, 3.7, 0.22),
                                    inchBox("OwnAddress1", 0.5, 4.6, 3.7, 0.22),
                                    inchBox("OwnCity", 0.5, 5.1, 2.2, 0.22),
                                    inchBox("OwnCounty", 2.8, 5.1, 2.2, 0.22),
                                    inchBox("OwnState", 5.1, 5.1, 0.5, 0.22),
                                    inchBox("OwnZIP", 5.7, 5.1, 1.2, 0.22),
                                });
    return map;
}

// The comparison is case-sensitive, and an empty type counts as not an individual: the first and
// middle names are then dropped even if filled in.
QString TqrVR9::FirstOwnerName(const QString& own1Type, const QString& first, const QString& middle,
                               const QString& last) {
    if (own1Type != QLatin1String("I"))
        return last;
    return TRegDataModule::JoinNamesSuffix(first, middle, last);
}

TqrVR9::TqrVR9(TdmReport& hub) : TStockFormPrintout(hub, QStringLiteral("qrVR9")) {
    // The name of the print-out in the preview and of its PDF file.
    reportTitle = QStringLiteral("VR-9");
    setUpStockPage(PaperKind::Letter);
    const QFont font(QStringLiteral("Arial"), 10);
    baseFont = font;

    ReportBand* band = addFormBand(inch(10.5));
    // Has to run ahead of the value callbacks, which read these three members. It sets them anew
    // each time the band prints, so a form does not show the names of the deal before it.
    band->beforePrint = [this](ReportBand&, bool&) {
        customerNumber_ = field("OwnSupp1");
        owner1Name_ = FirstOwnerName(field("Own1Type"), field("Own1FirstName"), field("Own1MiddleName"),
                                     field("Own1LastName"));
        // The second owner's name is joined without a look at an owner type, unlike the first's.
        owner2Name_ =
            TRegDataModule::JoinNamesSuffix(field("Own2FirstName"), field("Own2MiddleName"), field("Own2LastName"));
    };

    const FormBoxMap& map = Boxes();
    // This local helper hides the inherited column(), which takes a column name and returns a
    // callback; this one also takes the box and registers the value itself. The callback keeps the
    // bare col pointer, so it needs a text that lives as long as the form, such as a literal.
    auto column = [&](const char* box, const char* col) {
        map.addValue(band, QString::fromLatin1(box), font, [this, col] { return field(col); });
    };
    // The three codes differ, so a deal gets at most one X here, and a deal with another tag code
    // gets none.
    auto mark = [&](const char* box, const char* code) {
        map.addValue(band, QString::fromLatin1(box), font,
                     [this, code] { return field("PlateTagCode") == QLatin1String(code) ? QStringLiteral("X") : QString(); });
    };
    mark("TagST", "ST");
    mark("TagSS", "SS");
    mark("TagD", "D");
    column("Plate", "Plate");
    column("Sticker", DealColumns::Sticker);
    column("TitleNum", "TitleNum");
    map.addValue(band, QStringLiteral("PlateExpDate"), font, [this] { return V::DateText(field("PlateExpDate")); });
    map.addValue(band, QStringLiteral("TotalFees"), font, [this] {
        // The two column texts become cents before they go into the total, and the sum turns back
        // into text as the last step.
        return CentsToText(V::TotalCustomerFees(this->hub(), V::CentsOf(field("EFTAmount")), V::CentsOf(field("LocalTax"))));
    });
    column("VehVIN", "VehVIN");
    column("VehYear", "VehYear");
    // The make is cut to its first four characters; a shorter one prints whole.
    map.addValue(band, QStringLiteral("VehMake"), font, [this] { return field("VehMake").left(4); });
    column("VehBody", "VehBody");
    column("VehColor", "VehColor");
    // The plate type comes from the hub, not from a column of the deal, and is read at print time.
    map.addValue(band, QStringLiteral("QRLabel1"), font, [this] { return this->hub().PlateType; });
    // Box and column names differ here: the VehGVW box shows VehGrossWeight.
    column("VehGVW", "VehGrossWeight");
    column("VehGrossCombWeight", "VehGrossCombWeight");
    // The box named Soundex prints the customer number, which the hook took from OwnSupp1.
    map.addValue(band, QStringLiteral("Soundex"), font, [this] { return customerNumber_; });
    column("OwnSupp2", "OwnSupp2");
    map.addValue(band, QStringLiteral("Owner1Name"), font, [this] { return owner1Name_; });
    map.addValue(band, QStringLiteral("Owner2Name"), font, [this] { return owner2Name_; });
    column("OwnAddress1", "OwnAddress1");
    column("OwnCity", "OwnCity");
    column("OwnCounty", "OwnCounty");
    column("OwnState", "OwnState");
    column("OwnZIP", "OwnZIP");
}
