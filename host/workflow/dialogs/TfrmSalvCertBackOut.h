#pragma once

#include <QDialog>

class QButtonGroup;
class QGroupBox;
class QPushButton;

// "Salvage Certificate Backout": confirms what becomes of the salvage
// certificate item when a parts-only salvage deal is backed out. OK only
// with a choice.
class TfrmSalvCertBackOut : public QDialog {
public:
    explicit TfrmSalvCertBackOut(QWidget* parent = nullptr);

    // 2 when "Return to DMV" is chosen, else `defaultValue`.
    int InventoryDisposition(int defaultValue) const;

    QGroupBox* rgInventoryDisposition;
    QButtonGroup* choices;
    QPushButton *btnOK, *btnCancel;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void clearChoice();
};
