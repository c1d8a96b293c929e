#include "printing/dmv/CfgPrinters.h"

#include "printing/printers/PrinterCatalogue.h"

#include <QFileInfo>

std::unique_ptr<TPrinterSet> EnumeratePrinters() {
    auto set = std::make_unique<TPrinterSet>();
    QStringList names;
    try {
        names = printerCatalogue().printers();
    } catch (const std::exception&) {
        return set;
    }
    for (const QString& name : names)
        set->Add(TPrinterDef{name, {}, {}, {}, {}});
    return set;
}

std::unique_ptr<TPrinterDef> DefaultPrinterDef() {
    auto def = std::make_unique<TPrinterDef>();
    try {
        def->PrinterName = printerCatalogue().defaultPrinter().left(255);
    } catch (const std::exception&) {
    }
    return def;
}

void LoadBins(const TPrinterDef& printer, TBinList& bins) {
    const QList<PaperBin> found = printerCatalogue().paperBins(printer.PrinterName);
    if (found.isEmpty())
        return;
    bins.Clear();
    for (const PaperBin& bin : found)
        bins.Add(TBinDef{bin.name, bin.number});
}

int BinNumberOf(const TBinList& bins, const QString& name) {
    const QString wanted = ConfigFieldText(name);
    for (int i = 0; i < bins.Count(); ++i)
        if (ConfigFieldText(bins.Items(i).Name) == wanted)
            return bins.Items(i).Number;
    return -1;
}

bool RegularFileExists(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}
