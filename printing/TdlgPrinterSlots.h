#pragma once

#include <QDialog>

class QComboBox;
class QSpinBox;
class TPaperBinCombo;
class TPrinterCombo;

// The printer-slot dialog: per slot the printer, its paper bin and, for the
// pre-printed stock, the position adjustments in hundredths of the form's
// unit. Changes of a slot are written when another slot is chosen or OK is
// pressed; Cancel leaves the slot being edited unwritten.
class TdlgPrinterSlots : public QDialog {
    Q_OBJECT
public:
    explicit TdlgPrinterSlots(QWidget* parent = nullptr);

    static QString SlotCaption(int slot);
    // Whether a slot keeps the three adjustments.
    static bool HasAdjustments(int slot);

    int currentSlot() const { return slot_; }
    void selectSlot(int slot);
    // Writes the edited slot.
    void saveSlot();

    TPrinterCombo* printerCombo() const { return printer_; }
    TPaperBinCombo* binCombo() const { return bin_; }
    QSpinBox* paperLength() const { return length_; }
    QSpinBox* topMargin() const { return top_; }
    QSpinBox* leftMargin() const { return left_; }

    void accept() override;

private:
    void loadSlot();

    int slot_ = 1;
    QComboBox* slots_ = nullptr;
    TPrinterCombo* printer_ = nullptr;
    TPaperBinCombo* bin_ = nullptr;
    QSpinBox* length_ = nullptr;
    QSpinBox* top_ = nullptr;
    QSpinBox* left_ = nullptr;
};
