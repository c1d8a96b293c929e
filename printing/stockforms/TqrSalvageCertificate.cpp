/*
 * Puts a salvage deal's values into the boxes of a pre-printed certificate, with no picture behind
 * them. The constructor sets up the page, adds one detail band and pairs box names from the map
 * with functions that read the deal row. These functions run after the constructor has ended and
 * reach the row through the form itself. The static helpers turn stored column text into the
 * form's text from their arguments alone, without the hub or a row.
 */
#include "printing/stockforms/TqrSalvageCertificate.h"

#include "printing/hub/ReportValueRules.h"
#include "printing/hub/TdmReport.h"

using namespace rpt;
namespace V = ReportValueRules;

// The list is split once, on the first call, and shared afterwards. ExceptionCode tests against
// it, so a code added here is also accepted there.
const QStringList& TqrSalvageCertificate::ExceptionCodes() {
    static const QStringList codes =
        QStringLiteral("R,JT,2X,TBE,3X,SP,4X,ATV,FRM,DRT,ISL,SNO,MOP,MOT,O26,U26").split(QLatin1Char(','));
    return codes;
}

// The box names are the keys the constructor's value calls use, so a box must be renamed in both
// places. The map has to be static, because BoxValues keeps a reference to it rather than a copy.
const FormBoxMap& TqrSalvageCertificate::Boxes() {
    static const FormBoxMap map(QStringLiteral("qrSalvageCertificate"), QSizeF(inch(8.5), inch(11)),
                                {
                                    inchBox("qrlVIN", 0.6, 1.6, 2.6, 0.22),
                                    inchBox("qrlYear", 3.3, 1.6, 0.6, 0.22),
                                    inchBox("qrlMake", 4.0, 1.6, 1.2, 0.22),
                                    inchBox("qrlBody", 5.3, 1.6, 1.0, 0.22),
                                    inchBox("qrlClass", 6.4, 1.6, 0.7, 0.22),
                                    inchBox("qrlOdometer", 0.6, 2.1, 1.1, 0.22),
                                    inchBox("qrlOdometerBrand", 1.8, 2.1, 0.4, 0.22),
                                    inchBox("qrlException", 2.3, 2.1, 0.7, 0.22),
                                    inchBox("qrlGVW", 3.1, 2.1, 0.8, 0.22),
                                    inchBox("qrlGCW", 4.0, 2.1, 0.8, 0.22),
                                    inchBox("qrlFee", 4.9, 2.1, 1.0, 0.22),
                                    inchBox("qrlInspDate", 6.0, 2.1, 1.1, 0.22),
                                    inchBox("qrlTransDate", 0.6, 2.6, 1.1, 0.22),
                                    inchBox("qrlOwnerNumber", 1.8, 2.6, 2.0, 0.22),
                                    inchBox("qrlName1", 0.6, 3.2, 4.5, 0.2),
                                    inchBox("qrlName2", 0.6, 3.4, 4.5, 0.2),
                                    inchBox("qrlAddress", 0.6, 3.6, 4.5, 0.2),
                                    inchBox("qrlCityStateZip", 0.6, 3.8, 4.5, 0.2),
                                });
    return map;
}

QString TqrSalvageCertificate::ExceptionCode(const QString& vehColor) {
    const QString code = vehColor.trimmed();
    // The comparison is exact after trimming: " 2X " gives "2X", while "atv" in lower case and a
    // blank both give "N/A".
    return ExceptionCodes().contains(code) ? code : QStringLiteral("N/A");
}

QString TqrSalvageCertificate::OdometerBrand(const QString& status) {
    // Only the exact capital letters are translated. "A", a lower-case "e" and an empty status
    // fall through to the last return unchanged.
    if (status == QLatin1String("E"))
        return QStringLiteral("B");
    if (status == QLatin1String("N"))
        return QStringLiteral("C");
    return status;
}

QString TqrSalvageCertificate::CombinationWeightText(const QString& value) {
    return value.isEmpty() ? QStringLiteral("00N/A") : value;
}

QString TqrSalvageCertificate::DateOrAsStored(const QString& value) {
    // The blank test trims but the untrimmed value is returned, so a blank column never reaches
    // DateText.
    return value.trimmed().isEmpty() ? value : V::DateText(value);
}

QString TqrSalvageCertificate::CityStateZip(const QString& city, const QString& state, const QString& zip) {
    // At most nine characters of the ZIP are used: "212011234" becomes "21201-1234", and "21201"
    // stays as it is, without a dash.
    QString zipText = zip.left(5);
    if (zip.size() > 5)
        zipText += QLatin1Char('-') + zip.mid(5, 4);
    return city + QStringLiteral(", ") + state + QLatin1Char(' ') + zipText;
}

QString TqrSalvageCertificate::SecondNameLine(const QString& own1Type, const QString& ownNames,
                                              const QString& own2LastName) {
    // For type "I" the second name prints only when OwnNames is exactly "2"; an empty OwnNames
    // counts as alone. Any other owner type prints the column whatever OwnNames holds.
    const bool aloneIndividual = own1Type == QLatin1String("I") && ownNames != QLatin1String("2");
    return aloneIndividual ? QString() : own2LastName;
}

TqrSalvageCertificate::TqrSalvageCertificate(TdmReport& hub)
    : TStockFormPrintout(hub, QStringLiteral("qrSalvageCertificate")) {
    // The name of the print-out in the preview and of its PDF file.
    reportTitle = QStringLiteral("Salvage Certificate");
    setUpStockPage(PaperKind::PrinterDefault);
    const QFont font(QStringLiteral("Arial"), 10);
    baseFont = font;

    // The lowest box starts at 3.8 inches and is 0.2 tall, so it ends at 4.0, inside the band's
    // 4.2. A box moved further down needs a taller band.
    const BoxValues value(Boxes(), addFormBand(inch(4.2)), font);

    value("qrlVIN", column("VehVin"));
    value("qrlYear", column("VehYear"));
    value("qrlMake", column("VehMake"));
    value("qrlBody", column("VehBody"));
    value("qrlClass", column("VehType"));
    value("qrlOdometer", column("VehOdom"));
    value("qrlOdometerBrand", [this] { return OdometerBrand(field("VehOdomStatus")); });
    // The exception code is read from the color column, so an ordinary color such as "BLUE" prints
    // "N/A".
    value("qrlException", [this] { return ExceptionCode(field("VehColor")); });
    // The class comes first, from the vehicle type and body, because WeightClassText needs it
    // together with both stored weights.
    value("qrlGVW", [this] {
        const QString cls = V::WeightVehicleClass(field("VehType"), field("VehBody"),
                                                  QStringLiteral("control ") + field("Control"));
        return V::WeightClassText(cls, field("VehGrossWeight"), field("VehGVW"));
    });
    value("qrlGCW", [this] { return CombinationWeightText(field("VehGrossCombWeight")); });
    value("qrlFee", [this] { return V::MoneyText(field("Fee3")); });
    value("qrlInspDate", [this] { return DateOrAsStored(field("SafetyInspDate")); });
    value("qrlTransDate", [this] { return DateOrAsStored(field("PlateIssueDate")); });
    value("qrlOwnerNumber", column("OwnSupp1"));
    // The first name line is the last-name column alone; no first or middle name is joined to it.
    value("qrlName1", column("Own1LastName"));
    value("qrlName2", [this] { return SecondNameLine(field("Own1Type"), field("OwnNames"), field("Own2LastName")); });
    value("qrlAddress", column("OwnAddress1"));
    value("qrlCityStateZip", [this] { return CityStateZip(field("OwnCity"), field("OwnState"), field("OwnZip")); });
}
