#pragma once

#include <QWidget>

class OptionsModel;
class QCheckBox;
class QLineEdit;
class QSpinBox;
class TPaperBinCombo;
class TPrinterCombo;

// The options dialog's "Printer" page: the printer and paper bin of each of
// the six printer slots (PrinterSlotOptions) with the print adjustments of
// the slots that have them, the two print prompts and the agency's telephone
// numbers printed on the receipt and the temporary registration.
class TfraPrinterOptions : public QWidget {
    Q_OBJECT
public:
    explicit TfraPrinterOptions(OptionsModel& model, QWidget* parent = nullptr);

    TPrinterCombo* printers[7] = {};
    TPaperBinCombo* bins[7] = {};
    QSpinBox* tops[7] = {};
    QSpinBox* lefts[7] = {};
    QSpinBox* heights[7] = {};
    QCheckBox *cbxPromptTempTagPrint = nullptr, *chkPromptSalvCertPrint = nullptr;
    QLineEdit *edMVAFraudHotline = nullptr, *edMVACustomerAgentPhone = nullptr, *edMVATtyPhone = nullptr;

    // Shows the stored values; a slot that fails to load keeps its boxes.
    void Load();
    // Puts the prompts and numbers into the model.
    void Collect();
    // Stores every slot (the dialog's OK).
    void StoreSlots();
    // The telephone boxes, which take any character.
    bool TakesAnyKey(const QWidget* w) const;

private:
    void buildSlots();
    void buildPhones();

    OptionsModel& model_;
};
