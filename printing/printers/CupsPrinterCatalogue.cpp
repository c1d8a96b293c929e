/*
 * Lists the printers Qt knows, reads a printer's input slots from CUPS and hands finished PDF
 * files to its queue. The CUPS calls go through a table of function pointers that cupsLibrary()
 * fills at its first use, so the first of them can raise rpt::ReportError. A slot keyword becomes
 * a number in paperBins(), the number comes back in a job's paperBin, and printPdf() finds the
 * keyword again by walking the same list with the same binNumberOf() counting. Both walks must
 * number alike, or a job would go to another slot than the one chosen.
 */
#include "printing/printers/CupsPrinterCatalogue.h"

#include "platform/RuntimeLibraries.h"
#include "printing/printers/ReportError.h"

#include <QHash>
#include <QPrinterInfo>

#include <cups/cups.h>

#include <dlfcn.h>
#include <memory>
#include <type_traits>

namespace {

// The CUPS library, loaded at the first question to a printer rather than at
// every start of the program (most starts print nothing). Throws
// rpt::ReportError when it cannot be loaded.
struct CupsLibrary {
    // decltype takes each type from the CUPS header without using the function, so the program
    // needs no link to the library. A member added here also needs its bind() line in
    // cupsLibrary(); without it the pointer stays null.
    decltype(&::cupsFreeDests) cupsFreeDests;
    decltype(&::cupsFreeDestInfo) cupsFreeDestInfo;
    decltype(&::cupsGetNamedDest) cupsGetNamedDest;
    decltype(&::cupsCopyDestInfo) cupsCopyDestInfo;
    decltype(&::cupsFindDestSupported) cupsFindDestSupported;
    decltype(&::ippGetCount) ippGetCount;
    decltype(&::ippGetString) ippGetString;
    decltype(&::cupsLocalizeDestValue) cupsLocalizeDestValue;
    decltype(&::cupsAddOption) cupsAddOption;
    decltype(&::cupsPrintFile) cupsPrintFile;
    decltype(&::cupsFreeOptions) cupsFreeOptions;
    decltype(&::cupsLastErrorString) cupsLastErrorString;
};

const CupsLibrary& cupsLibrary() {
    // RTLD_NOW resolves the library's symbols while loading, so a broken installation shows here
    // and not in the middle of a job. RTLD_LOCAL keeps its names away from libraries loaded later.
    static void* const handle = dlopen(plat::runtime_library::Cups.file, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        throw rpt::ReportError(QStringLiteral("The printing system (CUPS) could not be loaded: %1")
                                   .arg(QString::fromLocal8Bit(dlerror())));
    // Filled once and then shared. A throw from bind() leaves this static uninitialised, so the
    // next call binds again from the start.
    static const CupsLibrary cups = [] {
        CupsLibrary library{};
        const auto bind = [](auto& slot, const char* name) {
            // The member's own type is the target of the cast; decltype(slot) is a reference,
            // which has to be stripped first.
            slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(dlsym(handle, name));
            if (!slot)
                throw rpt::ReportError(
                    QStringLiteral("The printing system (CUPS) lacks %1.").arg(QString::fromLatin1(name)));
        };
        bind(library.cupsFreeDests, "cupsFreeDests");
        bind(library.cupsFreeDestInfo, "cupsFreeDestInfo");
        bind(library.cupsGetNamedDest, "cupsGetNamedDest");
        bind(library.cupsCopyDestInfo, "cupsCopyDestInfo");
        bind(library.cupsFindDestSupported, "cupsFindDestSupported");
        bind(library.ippGetCount, "ippGetCount");
        bind(library.ippGetString, "ippGetString");
        bind(library.cupsLocalizeDestValue, "cupsLocalizeDestValue");
        bind(library.cupsAddOption, "cupsAddOption");
        bind(library.cupsPrintFile, "cupsPrintFile");
        bind(library.cupsFreeOptions, "cupsFreeOptions");
        bind(library.cupsLastErrorString, "cupsLastErrorString");
        return library;
    }();
    return cups;
}

// cupsFreeDests takes a count and an array, so the one destination from cupsGetNamedDest is freed
// as an array of one. unique_ptr does not call the deleter for a null pointer.
struct DestDeleter {
    void operator()(cups_dest_t* d) const { cupsLibrary().cupsFreeDests(1, d); }
};
struct InfoDeleter {
    void operator()(cups_dinfo_t* i) const { cupsLibrary().cupsFreeDestInfo(i); }
};

} // namespace

// Looks the keyword up without regard to case; synonyms such as "top" and "upper" share a number.
// Other keywords get 256 plus extraIndex, which the callers raise only after such a keyword:
// "tray-1", "Top", "tray-2" give 256, 1 and 257.
int CupsPrinterCatalogue::binNumberOf(const QString& keyword, int extraIndex) {
    static const QHash<QString, int> known = {
        {QStringLiteral("top"), 1},           {QStringLiteral("upper"), 1},   {QStringLiteral("bottom"), 2},
        {QStringLiteral("lower"), 2},         {QStringLiteral("middle"), 3},  {QStringLiteral("manual"), 4},
        {QStringLiteral("envelope"), 5},      {QStringLiteral("auto"), 7},    {QStringLiteral("continuous"), 8},
        {QStringLiteral("tractor"), 8},       {QStringLiteral("large-capacity"), 11},
        {QStringLiteral("largecapacity"), 11}, {QStringLiteral("cassette"), 14},
    };
    const auto it = known.constFind(keyword.toLower());
    return it != known.cend() ? *it : 256 + extraIndex;
}

CupsPrinterCatalogue::Options CupsPrinterCatalogue::jobOptions(const PrintJob& job, const QByteArray& mediaSource) {
    Options o;
    // A count of zero or less still prints one copy.
    o.push_back({"copies", QByteArray::number(qMax(1, job.copies))});
    o.push_back({"collate", job.collate ? "true" : "false"});
    // IPP orientation-requested: 3 portrait, 4 landscape.
    o.push_back({"orientation-requested", job.landscape ? "4" : "3"});
    // print-scaling is the IPP attribute and fit-to-page the CUPS option; both are set so that the
    // page keeps the size it has in the PDF.
    if (job.noScaling) {
        o.push_back({"print-scaling", "none"});
        o.push_back({"fit-to-page", "false"});
    }
    if (!mediaSource.isEmpty())
        o.push_back({"media-source", mediaSource});
    return o;
}

QStringList CupsPrinterCatalogue::printers() const { return QPrinterInfo::availablePrinterNames(); }

QString CupsPrinterCatalogue::defaultPrinter() const {
    QString name = QPrinterInfo::defaultPrinterName();
    // A system can have printers but no default; the first one listed then serves. An empty result
    // tells printPdf() that there is no printer to use.
    if (name.isEmpty()) {
        const QStringList all = printers();
        if (!all.isEmpty())
            name = all.first();
    }
    return name;
}

QList<PaperBin> CupsPrinterCatalogue::paperBins(const QString& printer) const {
    const QByteArray name = printer.toUtf8();
    std::unique_ptr<cups_dest_t, DestDeleter> dest(cupsLibrary().cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr));
    if (!dest)
        throw rpt::ReportError(QStringLiteral("Printer device load failure: ") + printer);
    // Declared after dest, so it is released before the destination it was made from.
    std::unique_ptr<cups_dinfo_t, InfoDeleter> info(cupsLibrary().cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest.get()));
    if (!info)
        throw rpt::ReportError(QStringLiteral("Printer device load failure: ") + printer);
    QList<PaperBin> bins;
    ipp_attribute_t* attr = cupsLibrary().cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest.get(), info.get(), "media-source");
    // A printer that reports no input slots gives an empty list, not an error.
    const int count = attr ? cupsLibrary().ippGetCount(attr) : 0;
    int extra = 0;
    for (int i = 0; i < count && bins.size() < 255; ++i) {
        const char* kw = cupsLibrary().ippGetString(attr, i, nullptr);
        // An unreadable entry is skipped without raising extra; printPdf() skips it the same way,
        // which keeps the numbers equal.
        if (!kw)
            continue;
        const QString keyword = QString::fromUtf8(kw);
        const char* label = cupsLibrary().cupsLocalizeDestValue(CUPS_HTTP_DEFAULT, dest.get(), info.get(), "media-source", kw);
        const int number = binNumberOf(keyword, extra);
        if (number >= 256)
            ++extra;
        // The keyword stands in for a missing label. The cut to 24 characters touches only the
        // text shown, not the number.
        bins.push_back(PaperBin{label ? QString::fromUtf8(label).left(24) : keyword.left(24), number});
    }
    return bins;
}

void CupsPrinterCatalogue::printPdf(const PrintJob& job) {
    const QString printer = job.printer.isEmpty() ? defaultPrinter() : job.printer;
    if (printer.isEmpty())
        throw rpt::ReportError(QStringLiteral("No printer is installed on this station. Choose \"PDF file\" as the "
                                              "printer in Tools > Printer Settings to write print-outs as PDF files."));
    const QByteArray name = printer.toUtf8();

    // The slot's bin number selects the printer's input slot of exactly that
    // number; the automatic bins leave the choice to the printer.
    QByteArray keyword;
    // A printer that cannot be read raises nothing here, unlike in paperBins(): the keyword stays
    // empty, jobOptions() leaves out media-source and the job still goes to the queue.
    if (job.paperBin != 0 && job.paperBin != 7) {
        std::unique_ptr<cups_dest_t, DestDeleter> dest(cupsLibrary().cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr));
        std::unique_ptr<cups_dinfo_t, InfoDeleter> info(dest ? cupsLibrary().cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest.get()) : nullptr);
        if (dest && info) {
            ipp_attribute_t* attr = cupsLibrary().cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest.get(), info.get(), "media-source");
            const int count = attr ? cupsLibrary().ippGetCount(attr) : 0;
            int extra = 0;
            for (int i = 0; i < count; ++i) {
                const char* kw = cupsLibrary().ippGetString(attr, i, nullptr);
                if (!kw)
                    continue;
                const int number = binNumberOf(QString::fromUtf8(kw), extra);
                if (number >= 256)
                    ++extra;
                if (number == job.paperBin) {
                    // The first match wins when two keywords share a number. The assignment copies
                    // the bytes, which is needed because kw belongs to data released with info at
                    // the end of this block.
                    keyword = kw;
                    break;
                }
            }
        }
    }

    cups_option_t* options = nullptr;
    int numOptions = 0;
    // cupsAddOption can move the array as it grows, so it takes the pointer's address, and it
    // returns the new count for the next round.
    for (const auto& [key, value] : jobOptions(job, keyword))
        numOptions = cupsLibrary().cupsAddOption(key.constData(), value.constData(), numOptions, &options);
    const QByteArray file = job.file.toLocal8Bit();
    const QByteArray title = (job.title.isEmpty() ? QStringLiteral("Plovan") : job.title).toUtf8();
    const int id = cupsLibrary().cupsPrintFile(name.constData(), file.constData(), title.constData(), numOptions, options);
    // Freed before the result is checked, so the throw below leaks nothing. cupsPrintFile reports
    // failure as job id 0.
    cupsLibrary().cupsFreeOptions(numOptions, options);
    if (id == 0)
        throw rpt::ReportError(QStringLiteral("Printing on %1 failed: %2")
                                   .arg(printer, QString::fromUtf8(cupsLibrary().cupsLastErrorString())));
}
