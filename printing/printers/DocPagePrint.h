#pragma once

#include "services/imaging/DocPagePrinter.h"

// A document page printed through the printer catalogue: the page is laid
// out on one letter sheet (at its own resolution, shrunk to fit the margins
// when larger) as a PDF file, which the catalogue sends to the printer.
class DocPagePrint : public DocPagePrinter {
public:
    QStringList Printers() const override;
    // The printer the station's reports go to (TdmReport's slot 1), as the
    // station prints everything else.
    QString DefaultPrinter() const override;
    void PrintPage(const QImage& page, const QString& printer, const QString& title) override;

    // The one-page PDF of `page`.
    static QByteArray PagePdf(const QImage& page, const QString& title);
};

// Registers the catalogue's page printing with the imaging frame.
void InstallDocPagePrint();
