#pragma once

#include <QDialog>
#include <array>

class QRadioButton;

// "Choose Transaction Type": one of fourteen transaction types for a deal
// type change; the buttons are enabled by station type, role and company type.
class TRegTypeForm : public QDialog {
public:
    explicit TRegTypeForm(QWidget* parent = nullptr);

    // Chooses the button of `number`; a number without a button chooses nothing.
    void SetSelectedType(int number);
    // The chosen button's number; 1 when none is chosen.
    int SelectedType() const;

    // The buttons in the order of RegTypeNumbers.
    std::array<QRadioButton*, 14> buttons{};
};
