/*
 * Answers from the printers a test has added and records jobs instead of printing them; a refused
 * job throws before anything is recorded.
 */
#include "tests/common/FakePrinterCatalogue.h"

#include "printing/printers/ReportError.h"

#include <QFile>

QList<PaperBin> FakePrinterCatalogue::paperBins(const QString& printer) const {
    // Counted before the check, so failed requests count too.
    ++asked_.bins[printer];
    if (broken_.contains(printer) || !printers_.contains(printer))
        throw rpt::ReportError(QStringLiteral("Printer device load failure: ") + printer);
    return bins_.value(printer);
}

void FakePrinterCatalogue::printPdf(const PrintJob& job) {
    if (!failure_.isEmpty())
        throw rpt::ReportError(failure_);
    const QString printer = job.printer.isEmpty() ? default_ : job.printer;
    if (!printers_.contains(printer))
        throw rpt::ReportError(QStringLiteral("The printer %1 is not installed").arg(printer));
    Recorded r;
    r.job = job;
    r.job.printer = printer;
    QFile f(job.file);
    // An unreadable file still leaves a recorded job, with empty bytes.
    if (f.open(QIODevice::ReadOnly))
        r.pdf = f.readAll();
    jobs_.push_back(std::move(r));
}

void FakePrinterCatalogue::addPrinter(const QString& name, const QList<PaperBin>& bins) {
    // Adding a known name again only replaces its bins.
    if (!printers_.contains(name))
        printers_.push_back(name);
    bins_.insert(name, bins);
    if (default_.isEmpty())
        default_ = name;
}
