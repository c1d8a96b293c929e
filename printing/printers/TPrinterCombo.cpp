/*
 * Lists the installed printers and refills the linked bin list when the selection moves. A user's
 * choice arrives through the change signal, which shows a failure as a message; SetPrinterName
 * blocks that signal and fills the bins itself, so its caller gets the ReportError.
 */
#include "printing/printers/TPrinterCombo.h"

#include "printing/printers/PrinterCatalogue.h"
#include "printing/printers/TPaperBinCombo.h"
#include "printing/printers/ReportError.h"

#include "platform/UiServices.h"

TPrinterCombo::TPrinterCombo(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    reloadPrinters();
    connect(this, &QComboBox::currentIndexChanged, this, [this](int) {
        try {
            FillPaperBins();
        } catch (const rpt::ReportError& e) {
            plat::ui().showMessage(e.message(), plat::MsgIcon::Error);
        }
    });
}

void TPrinterCombo::reloadPrinters() {
    // Adding items to an empty combo box selects the first one; the blocker keeps that passing
    // selection from being signalled before it is reset to none.
    const QSignalBlocker block(this);
    clear();
    addItems(printerCatalogue().printers());
    setCurrentIndex(-1);
}

QString TPrinterCombo::PrinterName() const { return currentIndex() < 0 ? QString() : currentText(); }

void TPrinterCombo::SetPrinterName(const QString& name) {
    int i = findText(name, Qt::MatchExactly);
    if (i < 0)
        i = findText(printerCatalogue().defaultPrinter(), Qt::MatchExactly);
    // With the printer unchanged the bins are not refilled, so the bin selected there survives.
    if (i == currentIndex())
        return;
    {
        const QSignalBlocker block(this);
        setCurrentIndex(i);
    }
    FillPaperBins();
}

void TPrinterCombo::SetPaperBinCombo(TPaperBinCombo* bins) {
    if (bins_ == bins)
        return;
    bins_ = bins;
    FillPaperBins();
}

void TPrinterCombo::FillPaperBins() {
    if (!bins_ || currentIndex() < 0)
        return;
    // Emptied before the catalogue is asked: if paperBins throws, no bins of the previous printer
    // remain on show.
    bins_->clear();
    const QList<PaperBin> bins = printerCatalogue().paperBins(currentText());
    QStringList items;
    for (const PaperBin& b : bins)
        items.push_back(b.name + QLatin1Char('=') + QString::number(b.number));
    bins_->setBinItems(items);
    bins_->setCurrentIndex(items.isEmpty() ? -1 : 0);
}
