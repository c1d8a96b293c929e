#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;
class QPushButton;
class QRadioButton;
class TDateMaskEdit;

// "Retrieve Recovery List": asks the host for the company's control numbers
// of a date range; "&Recover" closes with RecoverResult and the selected
// numbers go to the recovery window.
class TRlstForm : public QDialog {
public:
    static constexpr int RecoverResult = 101;

    explicit TRlstForm(QWidget* parent = nullptr);

    // The request type of the "Type" group: "P", "R" or "A".
    QString RequestType() const;
    // The selected numbers in list order.
    QStringList SelectedControls() const;

    void SendClick();
    void RecoverClick();

    QRadioButton* rbInitial = nullptr;
    QRadioButton* rbTransmitted = nullptr;
    QRadioButton* rbAll = nullptr;
    TDateMaskEdit* deFrom = nullptr;
    TDateMaskEdit* deTo = nullptr;
    QListWidget* lbControls = nullptr;
    QPushButton* btnSend = nullptr;
    QPushButton* btnRecover = nullptr;
    QPushButton* btnExit = nullptr;
};
