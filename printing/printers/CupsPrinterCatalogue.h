#pragma once

#include "printing/printers/PrinterCatalogue.h"

#include <QByteArray>
#include <QPair>

// The system's printers: the printer list of Qt's print support, the paper
// bins (input slots) of each printer through libcups, and jobs through libcups.
class CupsPrinterCatalogue : public PrinterCatalogue {
public:
    QStringList printers() const override;
    QString defaultPrinter() const override;
    QList<PaperBin> paperBins(const QString& printer) const override;
    void printPdf(const PrintJob& job) override;

    // The bin number of an input-slot keyword; `extraIndex` numbers the
    // printer's own slots from 256.
    static int binNumberOf(const QString& keyword, int extraIndex);
    // The queue options of a job, in the order they are given to the queue:
    // copies, collation, orientation, scaling and the input slot keyword
    // (`mediaSource`, left out when empty).
    using Options = QList<QPair<QByteArray, QByteArray>>;
    static Options jobOptions(const PrintJob& job, const QByteArray& mediaSource);
};
