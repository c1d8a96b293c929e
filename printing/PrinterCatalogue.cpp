#include "printing/PrinterCatalogue.h"

#include "printing/CupsPrinterCatalogue.h"

namespace {
PrinterCatalogue* installed = nullptr;
} // namespace

PrinterCatalogue& printerCatalogue() {
    if (installed)
        return *installed;
    static CupsPrinterCatalogue system;
    return system;
}

void setPrinterCatalogue(PrinterCatalogue* catalogue) { installed = catalogue; }

const PaperBin* findPaperBin(const QList<PaperBin>& bins, int number) {
    for (const PaperBin& b : bins)
        if (b.number == number)
            return &b;
    return nullptr;
}
