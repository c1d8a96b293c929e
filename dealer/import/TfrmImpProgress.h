#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QProgressBar;

// "Copying Imported Record ......": the small window shown while the staged
// deals are copied into the deal table.
class TfrmImpProgress : public QDialog {
public:
    explicit TfrmImpProgress(QWidget* parent = nullptr);

    // Bar range 0..total, shown (not modally).
    void Begin(int total);
    // "Importing n of total Deal(s)", the Control, one step of the bar.
    void Step(int number, int total, const QString& control);

    QProgressBar* pbImportProgress;
    QLabel* lblprogressCap;
    QLabel* lblDealNumber;
    QLineEdit* edtDealNum;
};
