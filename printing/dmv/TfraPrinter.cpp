#include "printing/dmv/TfraPrinter.h"

#include "platform/UiServices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>

namespace {

int indexOfName(const QComboBox* combo, const QString& name) {
    const QString wanted = ConfigFieldText(name);
    for (int i = 0; i < combo->count(); ++i)
        if (ConfigFieldText(combo->itemText(i)) == wanted)
            return i;
    return -1;
}

} // namespace

TfraPrinter::TfraPrinter(QWidget* parent) : QWidget(parent) {
    resize(RowWidth, RowHeight);
    chkReport = new QCheckBox(this);
    chkReport->setObjectName("chkReport");
    chkReport->setGeometry(0, 0, PrinterLeft - 5, RowHeight);
    cbxPrinter = new QComboBox(this);
    cbxPrinter->setObjectName("cbxPrinter");
    cbxPrinter->setGeometry(PrinterLeft, 0, PaperLeft - PrinterLeft - 5, RowHeight);
    cbxPaper = new QComboBox(this);
    cbxPaper->setObjectName("cbxPaper");
    cbxPaper->setGeometry(PaperLeft, 0, CopiesLeft - PaperLeft - 5, RowHeight);
    seCopies = new QSpinBox(this);
    seCopies->setObjectName("seCopies");
    seCopies->setRange(kMinCopies, kMaxCopies);
    seCopies->setValue(1);
    seCopies->setGeometry(CopiesLeft, 0, DirectLeft - CopiesLeft - 10, RowHeight);
    chkDirect = new QCheckBox(this);
    chkDirect->setObjectName("chkDirect");
    chkDirect->setGeometry(DirectLeft, 0, RowWidth - DirectLeft, RowHeight);

    connect(chkReport, &QCheckBox::toggled, this, [this](bool on) {
        choice_.Print = on;
        changed(ckPrint);
    });
    connect(cbxPrinter, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (showing_)
            return;
        choice_.PrinterName = cbxPrinter->currentText();
        if (index >= 0) {
            fillBins(index);
            choice_.PaperBin = cbxPaper->currentText();
        }
        changed(ckPrinter);
    });
    connect(cbxPaper, &QComboBox::currentIndexChanged, this, [this](int) {
        if (showing_)
            return;
        choice_.PaperBin = cbxPaper->currentText();
        changed(ckPaper);
    });
    connect(seCopies, &QSpinBox::valueChanged, this, [this](int value) {
        if (showing_)
            return;
        choice_.Copies = value;
        changed(ckCopies);
    });
    connect(chkDirect, &QCheckBox::toggled, this, [this](bool on) {
        choice_.Direct = on;
        changed(ckDirect);
    });
}

void TfraPrinter::SetPrinters(const TPrinterSet* printers) {
    printers_ = printers;
    showing_ = true;
    cbxPrinter->clear();
    if (printers)
        for (int i = 0; i < printers->Count(); ++i)
            cbxPrinter->addItem(printers->Items(i).PrinterName);
    cbxPrinter->setCurrentIndex(cbxPrinter->count() ? 0 : -1);
    showing_ = false;
}

void TfraPrinter::fillBins(int printerIndex) {
    if (!OnLoadBins || !printers_ || printerIndex < 0 || printerIndex >= printers_->Count())
        return;
    const bool wasShowing = showing_;
    showing_ = true; // the refill is part of the printer change
    OnLoadBins(printers_->Items(printerIndex), cbxPaper);
    showing_ = wasShowing;
}

void TfraPrinter::ShowChoice(const TChoiceItem& choice) {
    choice_ = choice;
    chkReport->setText(choice.Title);
    chkReport->setChecked(choice.Print);
    showing_ = true;
    const int printer = indexOfName(cbxPrinter, choice.PrinterName);
    cbxPrinter->setCurrentIndex(printer);
    if (printer < 0 && !choice.PrinterName.trimmed().isEmpty()) {
        showing_ = false;
        plat::ui().showMessage(QStringLiteral("Invalid printer selection:\n") + choice.PrinterName);
        return;
    }
    // A choice without a printer (a station that has none) shows no printer;
    // printing it asks once per run what to do instead.
    if (printer >= 0 && OnLoadBins) {
        fillBins(printer);
        cbxPaper->setCurrentIndex(indexOfName(cbxPaper, choice.PaperBin));
    }
    seCopies->setValue(choice.Copies);
    showing_ = false;
    chkDirect->setChecked(choice.Direct);
}

void TfraPrinter::changed(int kind) {
    if (OnChange)
        OnChange(kind, choice_);
}
