#pragma once

#include "printing/printers/PrintWithoutPrinter.h"

#include <QDialog>
#include <QList>

class QComboBox;
class QLineEdit;
class QPushButton;

// "Printing without a printer": the one question of a station without a
// printer for some slots (PrintWithoutPrinter), asked once. One line
// per slot without a printer, saying why it has none, with its choice
// "Show on the screen" or "Write to a PDF file"; the folder of the PDF
// files below. OK (also Enter and Esc) takes the choices shown: the question
// never drops a print-out.
class TdlgPrintWithoutPrinter : public QDialog {
    Q_OBJECT
public:
    TdlgPrintWithoutPrinter(PrintWithoutPrinter& question, QWidget* parent = nullptr);

    static constexpr const char* Caption = "Printing without a printer";
    static constexpr const char* Heading =
        "This station has no printer for these print-outs. Choose where each goes: this station keeps the "
        "choice for every print-out from now on, until you change it in Tools > Printer Settings.";
    static constexpr const char* ScreenText = "Show on the screen";
    static constexpr const char* PdfFileText = "Write to a PDF file";

    QList<QComboBox*> cbxOutputs; // one per slot, in the question's order
    QLineEdit* edtPdfFolder = nullptr;
    QPushButton* btnBrowse = nullptr;
    QPushButton* btnOK = nullptr;

    // Shows the question; the answer is in `question`. Returns false only
    // when the PDF folder cannot be made (the clerk was told).
    static bool Ask(PrintWithoutPrinter& question, QWidget* parent = nullptr);

    void accept() override;
    void reject() override { accept(); }

private:
    void chooseFolder();

    PrintWithoutPrinter& question_;
};
