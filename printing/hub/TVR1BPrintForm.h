#pragma once

#include "printing/hub/TdmReport.h"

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

    // Shows the dialog; on OK stores the choice in the hub's RenewalSides and
    // prints the renewal notices of the hub's query with `output`. Cancel
    // prints nothing. Returns PrintReport's answer, or -1 on Cancel.
    static int PrintRenewalNotices(TdmReport& hub, TReportOutput output, QWidget* parent = nullptr);

private:
    QButtonGroup* grpPrint_ = nullptr;
};
