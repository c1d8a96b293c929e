#include "printing/PrinterCatalogue.h"

#include "printing/CupsPrinterCatalogue.h"
#include "printing/PdfFilePrinter.h"

namespace {

PrinterCatalogue* installedCatalogue = nullptr;

PrinterCatalogue& innerCatalogue() {
    if (installedCatalogue)
        return *installedCatalogue;
    static CupsPrinterCatalogue system;
    return system;
}

// The installed catalogue with "PDF file" after its printers. It is never
// the current printer: a station without one has none.
class WithPdfFile final : public PrinterCatalogue {
public:
    QStringList printers() const override {
        QStringList names = innerCatalogue().printers();
        names.removeAll(QLatin1String(PdfFilePrinter::Name));
        names << QLatin1String(PdfFilePrinter::Name);
        return names;
    }
    QString defaultPrinter() const override { return innerCatalogue().defaultPrinter(); }
    QList<PaperBin> paperBins(const QString& printer) const override {
        return PdfFilePrinter::Is(printer) ? PdfFilePrinter::Bins() : innerCatalogue().paperBins(printer);
    }
    void printPdf(const PrintJob& job) override {
        if (PdfFilePrinter::Is(job.printer))
            PdfFilePrinter::Write(job);
        else
            innerCatalogue().printPdf(job);
    }
};

} // namespace

PrinterCatalogue& printerCatalogue() {
    static WithPdfFile catalogue;
    return catalogue;
}

void setPrinterCatalogue(PrinterCatalogue* catalogue) { installedCatalogue = catalogue; }

const PaperBin* findPaperBin(const QList<PaperBin>& bins, int number) {
    for (const PaperBin& b : bins)
        if (b.number == number)
            return &b;
    return nullptr;
}
