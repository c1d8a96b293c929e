#pragma once

#include "printing/dmv/TConfigSet.h"

#include <memory>


// The state-form printing's view of the installed printers, over the
// installed printer catalogue (printing/printers/PrinterCatalogue.h). Usable without
// the configuration object.

// The installed printers in the catalogue's order, names only; an empty set
// when none can be listed.
std::unique_ptr<TPrinterSet> EnumeratePrinters();
// The system's default printer (name only, at most 255 characters; empty
// when there is none).
std::unique_ptr<TPrinterDef> DefaultPrinterDef();
// Replaces the list by the printer's bins in the printer's order; leaves it
// unchanged when the printer has none. A printer whose settings cannot be had
// raises the catalogue's rpt::ReportError ("Printer device load failure: ").
void LoadBins(const TPrinterDef& printer, TBinList& bins);
// The number of the first bin whose name equals `name` exactly (after the
// blanking of commas and quotes "Configs.csv" applies); -1 when none does.
int BinNumberOf(const TBinList& bins, const QString& name);
// True when `path` names an existing file that is not a folder.
bool RegularFileExists(const QString& path);
