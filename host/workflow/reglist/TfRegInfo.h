#pragma once

#include <QDialog>
#include <functional>

class QComboBox;
class QPlainTextEdit;

// The text of the information box for one deal, read through `field` (a
// field's text by name) for a company of `companyType`.
QString RegInfoText(const std::function<QString(const char*)>& field, int companyType);

// "Information": a read-only view of one deal of the deal table (owner,
// lessee, fees, host messages), with a box of every control number to switch
// to another deal. It changes nothing.
class TfRegInfo : public QDialog {
public:
    explicit TfRegInfo(QWidget* parent = nullptr);

    // Chooses and shows `control` when the box holds it.
    void SelectControl(const QString& control);

    QComboBox* ControlCombo;
    QPlainTextEdit* memoInfo;

private:
    void showControl(const QString& control);
};
