/*
 * Fills the boxes of a letter-size form with one deal's vehicle, plate, owner and lienholder
 * values. The constructor makes one band, wraps it with the box map and a font in a BoxValues, and
 * passes that to the inherited row helpers as well as using it directly. No picture is drawn here.
 */
#include "printing/stockforms/TqrVR3.h"

#include "printing/hub/DealDocumentRules.h"
#include "printing/hub/ReportValueRules.h"

using namespace rpt;
using DealDocumentRules::FormatText;

// Positions are in inches on an 8.5 by 11 page, and the lowest box ends at 5.5 + 0.22 = 5.72, well
// within the 10.5 inch band. Names the constructor does not mention, such as qrlOwner1Name and
// qrlLienCSZ, are left to the row helpers, so renaming one here affects them too.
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

TqrVR3::TqrVR3(TdmReport& hub) : TStockFormPrintout(hub, QStringLiteral("qrVR3")) {
    // The name of the print-out in the preview and of its PDF file.
    reportTitle = QStringLiteral("VR-3");
    setUpStockPage(PaperKind::Letter);
    const QFont font(QStringLiteral("Arial"), 10);
    baseFont = font;

    const BoxValues value(Boxes(), addFormBand(inch(10.5)), font);
    // Makes a callback for one status code. It keeps the bare pointer, so the argument must
    // outlive the form, as a string literal does.
    auto odometer = [this](const char* status) {
        return [this, status] {
            return field("VehOdomStatus") == QLatin1String(status) ? QStringLiteral("X") : QString();
        };
    };

    value("QRDBText1", column("VehOdom"));
    value("qrlVehOdomStatus1", odometer("E"));
    value("qrlVehOdomStatus2", odometer("N"));
    addLienholderRows(value, false);
    addVehicleRows(value, 4);
    value("QRDBText11", column("Plate"));
    addOwnerRows(value, 1, OwnerNameBoxes::Whole);
    addOwnerRows(value, 2, OwnerNameBoxes::Whole);
    value("qrlOwnAddress", [this] { return mailingAddress(); });
    // Despite its name this box gets the owner's dwelling address, with the second address line
    // ahead of the first. The pattern's comma would remain even with five empty fields, hence the
    // pass through UnlessLoneComma.
    value("qrlCompanyInfo", [this] {
        return ReportValueRules::UnlessLoneComma(FormatText(QStringLiteral("%s %s %s, %s %s"),
                                                            {field("OwnDwellAddr2"), field("OwnDwellAddr1"),
                                                             field("OwnDwellCity"), field("OwnDwellState"),
                                                             field("OwnDwellZIP")}));
    });
}
