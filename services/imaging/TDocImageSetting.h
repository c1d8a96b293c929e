#pragma once

#include <QString>

// The scanner settings the imaging frame works with, read from section
// [SCANNER] of BaseDir + "DOCIMAGESCAN.INI" (written by the scanner options).
class TDocImageSetting {
public:
    QString Name;
    bool DuplexScan = false;
    bool ShowScannerDialog = false;
    int InsertImagePlace = 0;

    // The scanner INI of a data root (matched without regard to case).
    static QString IniPath(const QString& baseDir);
    // Without a stored scanner name every field stays empty, False or 0;
    // otherwise DUPLEXSCAN/SHOWSCANNERDIALOG are True for any number but 0
    // and INSERTIMAGEPLACE defaults to 4.
    static TDocImageSetting Load(const QString& baseDir);
};
