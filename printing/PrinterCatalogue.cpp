#include "printing/PrinterCatalogue.h"

#include "printing/CupsPrinterCatalogue.h"

namespace {
PrinterCatalogue* installedCatalogue = nullptr;
} // namespace

PrinterCatalogue& printerCatalogue() {
    if (installedCatalogue)
        return *installedCatalogue;
    static CupsPrinterCatalogue system;
    return system;
}

void setPrinterCatalogue(PrinterCatalogue* catalogue) { installedCatalogue = catalogue; }

const PaperBin* findPaperBin(const QList<PaperBin>& bins, int number) {
    for (const PaperBin& b : bins)
        if (b.number == number)
            return &b;
    return nullptr;
}
