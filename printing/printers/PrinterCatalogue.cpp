/*
 * Answers questions about printers by putting a "PDF file" printer on top of the installed
 * catalogue. Queries go from WithPdfFile through the inner functions, which keep the first answer
 * while a PrinterListingScope lives and otherwise ask each time. Print jobs go straight to the PDF
 * writer or the installed catalogue. The kept answers and the scope count are shared by the whole
 * program.
 */
#include "printing/printers/PrinterCatalogue.h"

#include "printing/printers/CupsPrinterCatalogue.h"
#include "printing/printers/PdfFilePrinter.h"
#include "printing/printers/ReportError.h"

#include <QCoreApplication>
#include <QHash>
#include <QThread>

#include <optional>

namespace {

PrinterCatalogue* installedCatalogue = nullptr;

PrinterCatalogue& innerCatalogue() {
    // Looked up at each call, so a reference from printerCatalogue() obtained earlier follows a
    // later setPrinterCatalogue(). The system catalogue is built only when first needed.
    if (installedCatalogue)
        return *installedCatalogue;
    static CupsPrinterCatalogue system;
    return system;
}

// What the installed catalogue answered while a PrinterListingScope lives
// (GUI thread only).
struct PrinterListing {
    int scopes = 0;
    // No value means not asked yet; an empty list or name is a real answer and is not asked for
    // again.
    std::optional<QStringList> printers;
    std::optional<QString> defaultPrinter;
    struct Bins {
        QList<PaperBin> bins;
        std::optional<QString> failure; // the ReportError's text
    };
    QHash<QString, Bins> bins;

    void forget() {
        printers.reset();
        defaultPrinter.reset();
        bins.clear();
    }
};

PrinterListing& printerListing() {
    static PrinterListing listing;
    return listing;
}

bool onGuiThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    // Without an application object there is no GUI thread to compare with, and the calling thread
    // counts as it.
    return !app || QThread::currentThread() == app->thread();
}

// The listing to answer from, or nullptr when none is kept for this call.
PrinterListing* keptListing() {
    PrinterListing& listing = printerListing();
    return listing.scopes > 0 && onGuiThread() ? &listing : nullptr;
}

// The installed catalogue's answer to `ask`, kept in `field` while a listing
// is kept for this call.
template <class T, class Ask>
T keptAnswer(std::optional<T> PrinterListing::*field, Ask ask) {
    PrinterListing* kept = keptListing();
    if (!kept)
        return ask();
    std::optional<T>& answer = kept->*field;
    // If asking throws, the field stays empty and the next call asks again.
    if (!answer)
        answer = ask();
    return *answer;
}

QStringList innerPrinters() {
    return keptAnswer(&PrinterListing::printers, [] { return innerCatalogue().printers(); });
}

QString innerDefaultPrinter() {
    return keptAnswer(&PrinterListing::defaultPrinter, [] { return innerCatalogue().defaultPrinter(); });
}

QList<PaperBin> innerPaperBins(const QString& printer) {
    PrinterListing* kept = keptListing();
    if (!kept)
        return innerCatalogue().paperBins(printer);
    auto found = kept->bins.constFind(printer);
    if (found == kept->bins.constEnd()) {
        PrinterListing::Bins asked;
        try {
            asked.bins = innerCatalogue().paperBins(printer);
        } catch (const rpt::ReportError& e) {
            // The failure is kept like an answer, so later calls for this printer raise the same
            // text without another round trip. Other exceptions pass through and leave nothing
            // kept.
            asked.failure = e.message();
        }
        found = kept->bins.insert(printer, asked);
    }
    if (found->failure)
        throw rpt::ReportError(*found->failure);
    return found->bins;
}

// The installed catalogue with "PDF file" after its printers. It is never
// the current printer: a station without one has none.
class WithPdfFile final : public PrinterCatalogue {
public:
    QStringList printers() const override {
        QStringList names = innerPrinters();
        // Removed first so that the name appears once and last: A, "PDF file", B becomes A, B,
        // "PDF file".
        names.removeAll(QLatin1String(PdfFilePrinter::Name));
        names << QLatin1String(PdfFilePrinter::Name);
        return names;
    }
    QString defaultPrinter() const override { return innerDefaultPrinter(); }
    QList<PaperBin> paperBins(const QString& printer) const override {
        return PdfFilePrinter::Is(printer) ? PdfFilePrinter::Bins() : innerPaperBins(printer);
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

void setPrinterCatalogue(PrinterCatalogue* catalogue) {
    installedCatalogue = catalogue;
    // Another catalogue's answers are not this one's.
    printerListing().forget();
}

PrinterListingScope::PrinterListingScope() {
    if (!onGuiThread())
        return;
    // Remembered so that the destructor takes off only what was added here.
    counted_ = true;
    ++printerListing().scopes;
}

PrinterListingScope::~PrinterListingScope() {
    if (!counted_)
        return;
    PrinterListing& listing = printerListing();
    // With two scopes alive, ending one leaves the count at 1 and the answers kept; ending the
    // other drops them.
    if (--listing.scopes == 0)
        listing.forget();
}

// The result points into `bins` and is valid only as long as that list is unchanged; with
// duplicate numbers the first wins.
const PaperBin* findPaperBin(const QList<PaperBin>& bins, int number) {
    for (const PaperBin& b : bins)
        if (b.number == number)
            return &b;
    return nullptr;
}
