#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

// "Address Resolution": the DMV record's owner address (current reply row of
// RegtComm) against the entered one (current deal row of Regt). On closing it
// writes the choice into the reply row (TransmitDecisionRules::ApplyAddressDecision).
class TAddressDecisionForm : public QDialog {
public:
    explicit TAddressDecisionForm(const QString& control, QWidget* parent = nullptr);

    QLabel* lblControl;
    QLabel* lblOwner;
    QPlainTextEdit* DMVAddrMemo;
    QPlainTextEdit* EnteredAddrMemo;
    QRadioButton* UseDMVRadioBtn;
    QRadioButton* UseEnteredRadioBtn;
    QPushButton* btnExit;

    void done(int result) override;

private:
    bool written_ = false;
};
