#include "printing/stockforms/TqrVR18.h"

#include "core/data/TRegDataModule.h"
#include "printing/hub/DealDocumentRules.h"
#include "printing/hub/ReportValueRules.h"
#include "printing/hub/TdmReport.h"

using namespace rpt;
namespace V = ReportValueRules;
using DealDocumentRules::FormatText;

const FormBoxMap& TqrVR18::Boxes() {
    static const FormBoxMap map(QStringLiteral("qrVR18"), QSizeF(inch(8.5), inch(11)),
                                {
                                    inchBox("QRDBText16", 0.5, 1.6, 1.8, 0.22),
                                    inchBox("QRDBText17", 2.4, 1.6, 0.8, 0.22),
                                    inchBox("QRDBText18", 3.3, 1.6, 0.7, 0.22),
                                    inchBox("QRDBText19", 4.1, 1.6, 2.7, 0.22),
                                    inchBox("qrlOwn1FirstMiddleName", 0.5, 2.4, 2.6, 0.22),
                                    inchBox("QRDBText3", 3.2, 2.4, 2.5, 0.22),
                                    inchBox("QRDBText7", 5.8, 2.4, 1.4, 0.22),
                                    inchBox("QRDBText8", 7.0, 2.8, 1.0, 0.22),
                                    inchBox("qrlOwn2FirstMiddleName", 0.5, 3.2, 2.6, 0.22),
                                    inchBox("QRDBText6", 3.2, 3.2, 2.5, 0.22),
                                    inchBox("QRDBText9", 5.8, 3.2, 1.4, 0.22),
                                    inchBox("QRDBText10", 7.0, 3.6, 1.0, 0.22),
                                    inchBox("qrlOwnAddress", 0.5, 4.0, 7.5, 0.22),
                                    inchBox("qrlLienName", 0.5, 4.8, 4.0, 0.22),
                                    inchBox("QRDBText15", 0.5, 5.2, 4.0, 0.22),
                                    inchBox("qrlLienCSZ", 4.6, 5.2, 3.4, 0.22),
                                });
    return map;
}

TqrVR18::TqrVR18(TdmReport& hub) : TStockFormPrintout(hub, QStringLiteral("qrVR18")) {
    // The name of the print-out in the preview and of its PDF file.
    reportTitle = QStringLiteral("VR-18");
    setUpStockPage(PaperKind::Letter);
    const QFont font(QStringLiteral("Arial"), 10);
    baseFont = font;

    ReportBand* band = addBand(BandKind::Detail, QStringLiteral("DetailBand1"), inch(10.5));
    band->forceNewPage = true;
    const FormBoxMap& map = Boxes();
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
        return FormatText(QStringLiteral("%s %s %s %s %s"), {field("OwnAddress1"), field("OwnCity"),
                                                              field("OwnCounty"), field("OwnState"), field("OwnZIP")});
    });
    value("qrlLienName", [this] { return V::UnlessLoneComma(field("Lien1LastName")); });
    value("QRDBText15", column("Lien1Address"));
    value("qrlLienCSZ", [this] {
        return V::UnlessLoneComma(
            FormatText(QStringLiteral("%s, %s %s"), {field("Lien1City"), field("Lien1State"), field("Lien1Zip")}));
    });
    value("QRDBText16", column("TitleNum"));
    value("QRDBText17", [this] { return field("VehMake").left(4); });
    value("QRDBText18", column("VehYear"));
    value("QRDBText19", column("VehVIN"));
}
