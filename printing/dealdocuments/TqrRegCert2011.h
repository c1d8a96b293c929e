#pragma once

#include "printing/hub/DealDocumentRules.h"
#include "printing/hub/TPrintoutForm.h"
#include "printing/dealdocuments/TRegBarcode.h"

#include <QImage>

// The 2011 registration certificate (report kind 1 with the laser form): the
// whole certificate printed on plain laser stock - fixed texts, rules, the
// agency's artwork, the deal's values, the stub and the AAMVA PDF417 symbol
// in `imgBarCodeTop`. One certificate a row.
//
// The barcode object is made when a run starts and freed when the form goes
// (after printing and after preview). A row whose symbol cannot be drawn
// prints without it; the hub's error log is told the control number and why.
//
// The artwork (logo and two pictures) is read from the program's "Art"
// folder (RegCertLogo.png, RegCertPicture1.png, RegCertPicture2.png); a
// missing file prints an empty box.
class TqrRegCert2011 : public TPrintoutForm {
public:
    explicit TqrRegCert2011(TdmReport& hub);

    // The lines of the "IMPORTANT NOTICE:" memo.
    static QStringList NoticeLines();
    // The artwork folder: the program's "Art" folder, or the folder set
    // through ArtFolderOverride (tests, a site's shared artwork).
    static QString ArtFolder();
    static QString& ArtFolderOverride();

    // The module width of the symbol (points).
    static constexpr double ModuleWidth = 0.010 * 72;

private:
    // Places the certificate's elements in its one band.
    class Elements;

    QString field(const char* name) const;
    void drawBarcode();
    // The page from the top.
    void addHeading(const Elements& e);
    void addCertificate(const Elements& e);
    void addOwners(const Elements& e);
    void addNotice(const Elements& e);
    void addStub(const Elements& e);

    DealDocumentRules::OwnerValues owner_;
    TRegBarcode barcode_;
};
