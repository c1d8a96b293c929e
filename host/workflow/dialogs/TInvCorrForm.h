#pragma once

#include <QDialog>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

// "Inventory Correction": the clerk tells what happened to the plate, sticker
// or certificate item a deal holds (Accept, Missing, Damaged, Available) and
// may pick a specific replacement from the list the caller fills. The dialog
// judges nothing; the caller applies the status and the replacement.
class TInvCorrForm : public QDialog {
public:
    explicit TInvCorrForm(QWidget* parent = nullptr);

    void SetSerialNumber(const QString& value);
    // 0 "Tag", 1 "Multi-Use Plate", 2 "Unsticker", 3 "Sticker", 4 "Salvage
    // Certificate"; another kind leaves the caption.
    void SetItemKind(int kind);
    // 0 Accept, 1 Missing, 2 Damaged, 3 Available.
    int StatusIndex() const;

    QLineEdit* edSerialNumber;
    QGroupBox* rgbStatusCorrection;
    QButtonGroup* statusButtons;
    QComboBox* CbInvAvaiable;
    QPushButton *btnOK, *btnCancel;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void statusChosen();
};
