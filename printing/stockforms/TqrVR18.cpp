/*
 * Prints a deal into the boxes of the pre-printed duplicate title form. Nearly all rows come from
 * the base class; the constructor adds only the address itself and picks the variant of each
 * shared row.
 */
#include "printing/stockforms/TqrVR18.h"


using namespace rpt;

// Apart from qrlOwnAddress, the boxes are filled by the base class's shared rows, which look them
// up by these names, so the names cannot be changed here alone. Each owner's date of birth sits
// 0.4 inches below the customer number.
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

    // Two bands of 10.5 inches cannot share an 11-inch page, which gives every deal a page of its
    // own.
    const BoxValues value(Boxes(), addFormBand(inch(10.5)), font);
    addOwnerRows(value, 1, OwnerNameBoxes::FirstMiddleAndLast);
    addOwnerRows(value, 2, OwnerNameBoxes::FirstMiddleAndLast);
    value("qrlOwnAddress", [this] { return mailingAddress(); });
    // With true the street goes into its own box, and qrlLienCSZ holds just city, state and ZIP.
    addLienholderRows(value, true);
    // The make is cut to four characters for its 0.8-inch box: "TOYOTA" prints as "TOYO".
    addVehicleRows(value, 4);
}
