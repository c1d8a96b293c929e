#pragma once


#include <QDialog>

class QButtonGroup;
class QPushButton;

// "Renewal Notice VR-1B": the clerk chooses which side of the renewal notice
// to print (0 front, 1 back, 2 both) before report kind 14 runs.
class TVR1BPrintForm : public QDialog {
    Q_OBJECT
public:
    explicit TVR1BPrintForm(QWidget* parent = nullptr);

    int PrintOption() const;
    void setPrintOption(int option);

    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    QButtonGroup* grpPrint_ = nullptr;
};
