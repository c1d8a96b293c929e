#include "printing/stockforms/TqrVR18Salvage.h"

#include "core/data/TRegDataModule.h"
#include "printing/hub/DealDocumentRules.h"
#include "printing/stockforms/FormPictures.h"
#include "printing/hub/ReportValueRules.h"
#include "printing/hub/TdmReport.h"

using namespace rpt;
namespace V = ReportValueRules;
using DealDocumentRules::FormatText;

const FormBoxMap& TqrVR18Salvage::Boxes() {
    static const FormBoxMap map(QStringLiteral("qrVR18Salvage"), QSizeF(inch(8.5), inch(11)),
                                {
                                    inchBox("QRDBText16", 0.5, 1.5, 1.8, 0.22, "TITLE NUMBER"),
                                    inchBox("QRDBText17", 2.4, 1.5, 1.4, 0.22, "MAKE"),
                                    inchBox("QRDBText18", 3.9, 1.5, 0.7, 0.22, "YEAR"),
                                    inchBox("QRDBText19", 4.7, 1.5, 2.9, 0.22, "VEHICLE IDENTIFICATION NUMBER"),
                                    inchBox("qrlOwn1FirstMiddleName", 0.5, 2.3, 2.6, 0.22, "OWNER FIRST, MIDDLE NAME"),
                                    inchBox("QRDBText3", 3.2, 2.3, 2.5, 0.22, "LAST NAME"),
                                    inchBox("QRDBText7", 5.8, 2.3, 1.2, 0.22, "CUSTOMER NUMBER"),
                                    inchBox("QRDBText8", 7.05, 2.3, 0.95, 0.22, "DATE OF BIRTH"),
                                    inchBox("qrlOwn2FirstMiddleName", 0.5, 2.9, 2.6, 0.22, "CO-OWNER FIRST, MIDDLE NAME"),
                                    inchBox("QRDBText6", 3.2, 2.9, 2.5, 0.22, "LAST NAME"),
                                    inchBox("QRDBText9", 5.8, 2.9, 1.2, 0.22, "CUSTOMER NUMBER"),
                                    inchBox("QRDBText10", 7.05, 2.9, 0.95, 0.22, "DATE OF BIRTH"),
                                    inchBox("qrlOwnAddress", 0.5, 3.5, 6.4, 0.22, "ADDRESS, CITY, COUNTY, STATE, ZIP"),
                                    checkBox("QRLabel1", 6.95, 3.51, "ADDRESS CHANGE"),
                                    inchBox("qrlLienName", 0.5, 4.3, 4.0, 0.22, "LIENHOLDER NAME"),
                                    inchBox("QRDBText15", 0.5, 4.9, 4.0, 0.22, "LIENHOLDER ADDRESS"),
                                    inchBox("qrlLienCSZ", 4.6, 4.9, 3.4, 0.22, "CITY, STATE, ZIP"),
                                    inchBox("qrlSignature", 0.5, 8.8, 4.5, 0.22, "SIGNATURE OF OWNER"),
                                });
    return map;
}

QString TqrVR18Salvage::AddressLine(const Address& a) {
    if (!a.dwelling2.isEmpty())
        return FormatText(QStringLiteral("%s %s %s %s"), {a.dwelling1, a.dwellingCity, a.dwellingState, a.dwellingZip});
    return FormatText(QStringLiteral("%s %s %s %s %s"),
                      {a.mailing1, a.mailingCity, a.county, a.mailingState, a.mailingZip});
}

TqrVR18Salvage::TqrVR18Salvage(TdmReport& hub) : TStockFormPrintout(hub, QStringLiteral("qrVR18Salvage")) {
    // The name of the print-out in the preview and of its PDF file.
    reportTitle = QStringLiteral("VR-18");
    setUpStockPage(PaperKind::Letter);
    const QFont font(QStringLiteral("Arial"), 10);
    baseFont = font;

    const FormBoxMap& map = Boxes();
    ReportBand* band = addBand(BandKind::Detail, QStringLiteral("DetailBand1"), map.pageSize().height() - inch(0.5));
    band->forceNewPage = true;
    ReportElement* picture =
        band->addImage(QStringLiteral("QRImage1"), QRectF(QPointF(0, 0), map.pageSize()), QImage());
    picture->keepAspect = false;
    beforePrint = [this, picture](ReportForm&, bool&) {
        picture->image = FormPictures::Picture(Boxes(), PictureName(),
                                               QStringLiteral("APPLICATION FOR DUPLICATE CERTIFICATE OF TITLE"),
                                               this->hub().OnReportError);
    };

    auto value = [&](const char* box, std::function<QString()> fn) {
        map.addValue(band, QString::fromLatin1(box), font, std::move(fn));
    };

    value("qrlOwn1FirstMiddleName",
          [this] { return TRegDataModule::JoinNames(field("Own1FirstName"), field("Own1MiddleName")); });
    value("QRDBText3", column("Own1LastName"));
    value("QRDBText7", column("OwnSupp1"));
    value("QRDBText8", dateOf("Own1ID"));
    value("qrlOwn2FirstMiddleName",
          [this] { return TRegDataModule::JoinNames(field("Own2FirstName"), field("Own2MiddleName")); });
    value("QRDBText6", column("Own2LastName"));
    value("QRDBText9", column("OwnSupp2"));
    value("QRDBText10", dateOf("Own2ID"));
    value("qrlOwnAddress", [this] {
        return AddressLine({field("OwnAddress1"), field("OwnCity"), field("OwnCounty"), field("OwnState"),
                            field("OwnZIP"), field("OwnDwellAddr1"), field("OwnDwellAddr2"), field("OwnDwellCity"),
                            field("OwnDwellState"), field("OwnDwellZIP")});
    });
    value("QRLabel1", [this] { return field("OwnDwellAddr2").isEmpty() ? QString() : QStringLiteral("X"); });
    value("qrlLienName", [this] { return V::UnlessLoneComma(field("Lien1LastName")); });
    value("QRDBText15", column("Lien1Address"));
    value("qrlLienCSZ", [this] {
        return V::UnlessLoneComma(
            FormatText(QStringLiteral("%s, %s %s"), {field("Lien1City"), field("Lien1State"), field("Lien1Zip")}));
    });
    value("QRDBText16", column("TitleNum"));
    value("QRDBText17", column("VehMake"));
    value("QRDBText18", column("VehYear"));
    value("QRDBText19", column("VehVIN"));
}
