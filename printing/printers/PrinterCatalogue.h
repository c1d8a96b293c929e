#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A paper bin of a printer: its name as the printer lists it and its number.
// Numbers keep the meaning they had in stored printer slots: 1 upper, 2 lower,
// 3 middle, 4 manual, 5 envelope, 7 automatic, 8 tractor, 11 large capacity,
// and 256 onwards for a printer's own further bins in its listed order.
struct PaperBin {
    QString name;
    int number = 0;
};

// One print job: a PDF file sent to a printer.
struct PrintJob {
    QString printer; // empty: the system's current printer
    int paperBin = 7;
    int outputBin = 7;
    int copies = 1;
    bool collate = true;
    bool noScaling = true; // print at 100 %, never fitted to the paper
    bool landscape = false;
    QString title;
    QString file;
    int pageCount = 0;
};

// The printers of this system: names, the current (default) printer, each
// printer's paper bins, and printing a PDF file on one of them.
class PrinterCatalogue {
public:
    virtual ~PrinterCatalogue() = default;
    virtual QStringList printers() const = 0;
    // The system's current printer (empty when there is none).
    virtual QString defaultPrinter() const = 0;
    // The paper bins of a printer in the printer's order. A printer whose
    // settings cannot be had raises rpt::ReportError "Printer device load
    // failure: " followed by its name.
    virtual QList<PaperBin> paperBins(const QString& printer) const = 0;
    // Sends the job; a failure raises rpt::ReportError.
    virtual void printPdf(const PrintJob& job) = 0;

    // The position of a printer in printers(); -1 when not installed.
    int indexOf(const QString& printer) const { return printers().indexOf(printer); }
};

// The installed catalogue - the system's (libcups) unless another is
// installed - with the "PDF file" printer added after its printers
// (printing/printers/PdfFilePrinter.h).
PrinterCatalogue& printerCatalogue();
// Installs `catalogue` (not owned); nullptr restores the system's.
void setPrinterCatalogue(PrinterCatalogue* catalogue);

// While one lives, printerCatalogue() answers printers(), defaultPrinter()
// and each printer's paperBins() (its failure included) from the first
// answer of the installed catalogue instead of asking again. Asking the
// print system is a round trip to the print server (and, for a printer's
// bins, often to the printer): a window that fills several printer boxes
// and shows a printer's bins box by box holds one for its life, so it asks
// once per printer, not once per box. Such a window lists the printers once
// anyway; a printer installed while it is open shows the next time it
// opens, as before. Jobs are never affected. GUI thread only: scopes made
// on another thread, and calls from another thread, pass straight through.
class PrinterListingScope {
public:
    PrinterListingScope();
    ~PrinterListingScope();
    PrinterListingScope(const PrinterListingScope&) = delete;
    PrinterListingScope& operator=(const PrinterListingScope&) = delete;

private:
    bool counted_ = false;
};

// The bin a job's bin number selects among a printer's bins: only an exact
// number matches; nullptr for the automatic bins 0 and 7 without an exact match.
const PaperBin* findPaperBin(const QList<PaperBin>& bins, int number);
