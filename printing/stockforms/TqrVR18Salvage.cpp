/*
 * Prints the salvage variant of the duplicate title application on plain paper, over a picture of
 * the form. The owner, lienholder and vehicle rows come from the base class, as for the VR-18. The
 * constructor adds what differs: the picture drawn before each print, an address that can switch
 * to the dwelling address, and the check box that marks the switch.
 */
#include "printing/stockforms/TqrVR18Salvage.h"

#include "printing/hub/DealDocumentRules.h"

using namespace rpt;
using DealDocumentRules::FormatText;

// The names shared with the VR-18 map must stay the same, because the base class's rows fill both
// forms by them; only the positions are free to differ. No value is added for qrlSignature, so
// nothing from the deal prints on that line.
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

TqrVR18Salvage::TqrVR18Salvage(TdmReport& hub) : TStockFormPrintout(hub, QStringLiteral("qrVR18Salvage")) {
    // The name of the print-out in the preview and of its PDF file.
    reportTitle = QStringLiteral("VR-18");
    setUpStockPage(PaperKind::Letter);
    const QFont font(QStringLiteral("Arial"), 10);
    baseFont = font;

    // The picture is put into the band here, before any value is added, and so lies behind them.
    // It is still empty at this point; the handler below fills it.
    const BoxValues value(Boxes(), addPictureBand(QStringLiteral("DetailBand1"), Boxes()), font);
    beforePrint = [this](ReportForm&, bool&) {
        drawPicture(Boxes(), PictureName(), QStringLiteral("APPLICATION FOR DUPLICATE CERTIFICATE OF TITLE"));
    };

    addOwnerRows(value, 1, OwnerNameBoxes::FirstMiddleAndLast);
    addOwnerRows(value, 2, OwnerNameBoxes::FirstMiddleAndLast);
    // The dwelling address (without county) when its second line is filled,
    // with the address change marked.
    value("qrlOwnAddress", [this] {
        // Tested when the value is taken, so each deal makes its own choice between the two
        // addresses.
        if (field("OwnDwellAddr2").isEmpty())
            return mailingAddress();
        // The parts are joined by single spaces without commas, as in "12 OAK ST BOWIE MD 20715".
        // An empty column still leaves its space.
        return FormatText(QStringLiteral("%s %s %s %s"), {field("OwnDwellAddr1"), field("OwnDwellCity"),
                                                          field("OwnDwellState"), field("OwnDwellZIP")});
    });
    // This must test the same column as the address above, or the mark and the printed address
    // would disagree.
    value("QRLabel1", [this] { return field("OwnDwellAddr2").isEmpty() ? QString() : QStringLiteral("X"); });
    addLienholderRows(value, true);
    // Zero prints the make in full, "TOYOTA" rather than "TOYO"; the box here is 1.4 inches wide
    // against 0.8 on the VR-18.
    addVehicleRows(value, 0);
}
