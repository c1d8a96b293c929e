#pragma once

#include "printing/printers/TPaperBinCombo.h"

#include <QComboBox>
#include <QPointer>

// The system's printers; a linked bin list follows the selected printer.
class TPrinterCombo : public QComboBox {
    Q_OBJECT
public:
    explicit TPrinterCombo(QWidget* parent = nullptr);

    // The selected printer; empty when nothing is selected.
    QString PrinterName() const;
    // Selects that printer, or the system's current printer when it is not
    // installed; the bins follow.
    void SetPrinterName(const QString& name);
    TPaperBinCombo* PaperBinCombo() const { return bins_; }
    void SetPaperBinCombo(TPaperBinCombo* bins);
    // Fills the linked bin list with the selected printer's bins and selects
    // the first. A printer without device settings raises rpt::ReportError.
    void FillPaperBins();
    // Re-reads the printer list.
    void reloadPrinters();

private:
    QPointer<TPaperBinCombo> bins_;
};
