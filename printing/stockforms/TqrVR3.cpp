#include "printing/stockforms/TqrVR3.h"

#include "core/data/TRegDataModule.h"
#include "printing/hub/DealDocumentRules.h"
#include "printing/hub/ReportValueRules.h"
#include "printing/hub/TdmReport.h"

using namespace rpt;
namespace V = ReportValueRules;
using DealDocumentRules::FormatText;

const FormBoxMap& TqrVR3::Boxes() {
    static const FormBoxMap map(QStringLiteral("qrVR3"), QSizeF(inch(8.5), inch(11)),
                                {
                                    inchBox("QRDBText16", 0.5, 1.6, 1.6, 0.22),
                                    inchBox("QRDBText11", 2.2, 1.6, 1.1, 0.22),
                                    inchBox("QRDBText17", 3.4, 1.6, 0.7, 0.22),
                                    inchBox("QRDBText18", 4.2, 1.6, 0.6, 0.22),
                                    inchBox("QRDBText19", 4.9, 1.6, 2.7, 0.22),
                                    inchBox("QRDBText1", 0.5, 2.2, 1.0, 0.22),
                                    checkBox("qrlVehOdomStatus1", 1.8, 2.21),
                                    checkBox("qrlVehOdomStatus2", 3.3, 2.21),
                                    inchBox("qrlOwner1Name", 0.5, 2.9, 3.8, 0.22),
                                    inchBox("QRDBText7", 4.4, 2.9, 2.0, 0.22),
                                    inchBox("QRDBText8", 6.5, 2.9, 1.0, 0.22),
                                    inchBox("qrlOwner2Name", 0.5, 3.4, 3.8, 0.22),
                                    inchBox("QRDBText9", 4.4, 3.4, 2.0, 0.22),
                                    inchBox("QRDBText10", 6.5, 3.4, 1.0, 0.22),
                                    inchBox("qrlOwnAddress", 0.5, 3.9, 7.5, 0.22),
                                    inchBox("qrlCompanyInfo", 0.5, 4.4, 7.5, 0.22),
                                    inchBox("qrlLienName", 0.5, 5.1, 4.0, 0.22),
                                    inchBox("qrlLienCSZ", 0.5, 5.5, 7.5, 0.22),
                                });
    return map;
}

QString TqrVR3::OwnerName(const QString& first, const QString& middle, const QString& last) {
    if (first.isEmpty())
        return last;
    return TRegDataModule::JoinNamesSuffix(first, middle, last);
}

TqrVR3::TqrVR3(TdmReport& hub) : TStockFormPrintout(hub, QStringLiteral("qrVR3")) {
    // The name of the print-out in the preview and of its PDF file.
    reportTitle = QStringLiteral("VR-3");
    setUpStockPage(PaperKind::Letter);
    const QFont font(QStringLiteral("Arial"), 10);
    baseFont = font;

    ReportBand* band = addBand(BandKind::Detail, QStringLiteral("DetailBand1"), inch(10.5));
    band->forceNewPage = true;
    const FormBoxMap& map = Boxes();
    auto value = [&](const char* box, std::function<QString()> fn) {
        map.addValue(band, QString::fromLatin1(box), font, std::move(fn));
    };
    auto odometer = [this](const char* status) {
        return [this, status] { return field("VehOdomStatus") == QLatin1String(status) ? QStringLiteral("X") : QString(); };
    };

    value("QRDBText1", column("VehOdom"));
    value("qrlVehOdomStatus1", odometer("E"));
    value("qrlVehOdomStatus2", odometer("N"));
    value("qrlLienName", [this] { return V::UnlessLoneComma(field("Lien1LastName")); });
    value("qrlLienCSZ", [this] {
        return V::UnlessLoneComma(FormatText(QStringLiteral("%s %s, %s %s"), {field("Lien1Address"), field("Lien1City"),
                                                                              field("Lien1State"), field("Lien1Zip")}));
    });
    value("QRDBText16", column("TitleNum"));
    value("QRDBText11", column("Plate"));
    value("QRDBText17", [this] { return field("VehMake").left(4); });
    value("QRDBText18", column("VehYear"));
    value("QRDBText19", column("VehVIN"));
    value("qrlOwner1Name",
          [this] { return OwnerName(field("Own1FirstName"), field("Own1MiddleName"), field("Own1LastName")); });
    value("qrlOwner2Name",
          [this] { return OwnerName(field("Own2FirstName"), field("Own2MiddleName"), field("Own2LastName")); });
    value("QRDBText7", column("OwnSupp1"));
    value("QRDBText9", column("OwnSupp2"));
    value("QRDBText8", dateOf("Own1ID"));
    value("QRDBText10", dateOf("Own2ID"));
    value("qrlOwnAddress", [this] {
        return FormatText(QStringLiteral("%s %s %s %s %s"), {field("OwnAddress1"), field("OwnCity"),
                                                              field("OwnCounty"), field("OwnState"), field("OwnZIP")});
    });
    value("qrlCompanyInfo", [this] {
        return V::UnlessLoneComma(FormatText(QStringLiteral("%s %s %s, %s %s"),
                                             {field("OwnDwellAddr2"), field("OwnDwellAddr1"), field("OwnDwellCity"),
                                              field("OwnDwellState"), field("OwnDwellZIP")}));
    });
}
