#pragma once

#include <QString>

// How one filled state form is printed: the choice's printer, bin and copies.
struct TPrtInfo {
    QString PrinterName;
    QString PaperBin;   // the bin's name
    short BinNumber = 0; // the printer's number of PaperBin; -1 when it has none
    short Collate = 1;
    int Copies = 1;
    short Orientation = 1; // portrait
    bool Direct = false;   // print; otherwise show in the viewer
    QString Title;         // the print job's: the form and the deal ("VR-005 A0000001")
};
