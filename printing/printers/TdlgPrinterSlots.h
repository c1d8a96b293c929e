#pragma once

#include "printing/printers/PrinterCatalogue.h"
#include "printing/printers/PrinterSlotEdits.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TPaperBinCombo;
class TPrinterCombo;

// The printer-slot dialog: per slot the printer, its paper bin and, for the
// pre-printed stock, the position adjustments in hundredths of the form's
// unit. The changes of every slot are kept until OK writes them (only the
// values the user changed); choosing another slot or Cancel writes nothing.
// A slot whose printer is not installed here shows the current printer and a
// note, and keeps its own printer unless the user picks another. Per slot the
// station's answer for its print-outs while it has no printer (the screen,
// a PDF file, or asked at the next print-out), and for the station the
// folder of its PDF files: both are changed only here once answered.
class TdlgPrinterSlots : public QDialog {
    Q_OBJECT
public:
    explicit TdlgPrinterSlots(QWidget* parent = nullptr);

    static QString SlotCaption(int slot);
    // Whether a slot keeps the three adjustments.
    static bool HasAdjustments(int slot);

    int currentSlot() const { return slot_; }
    void selectSlot(int slot);
    // The pending changes (written by accept()).
    PrinterSlotEdits& edits() { return edits_; }
    // The note shown for a slot printer that is not installed (empty otherwise).
    QString printerNote();

    TPrinterCombo* printerCombo() const { return printer_; }
    TPaperBinCombo* binCombo() const { return bin_; }
    QSpinBox* paperLength() const { return length_; }
    QSpinBox* topMargin() const { return top_; }
    QSpinBox* leftMargin() const { return left_; }
    QComboBox* withoutPrinterCombo() const { return withoutPrinter_; }
    QLineEdit* pdfFolderEdit() const { return pdfFolder_; }

    // The choices of the box "Without a printer", by their index.
    static constexpr const char* AskText = "Ask at the next print-out";
    static constexpr const char* ScreenText = "Show on the screen";
    static constexpr const char* PdfFileText = "Write to a PDF file";

    void accept() override;

private:
    void loadSlot();

    // Switching slots asks the print system once per printer while the
    // dialog lives.
    PrinterListingScope printerListing_;
    void takeAdjustments();

    PrinterSlotEdits edits_;
    bool loading_ = false;
    QLabel* note_ = nullptr;
    int slot_ = 1;
    QComboBox* slots_ = nullptr;
    TPrinterCombo* printer_ = nullptr;
    TPaperBinCombo* bin_ = nullptr;
    QSpinBox* length_ = nullptr;
    QSpinBox* top_ = nullptr;
    QSpinBox* left_ = nullptr;
    QComboBox* withoutPrinter_ = nullptr;
    QLineEdit* pdfFolder_ = nullptr;
    QPushButton* browse_ = nullptr;
    QString folderShown_;
};
