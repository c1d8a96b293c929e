#pragma once

#include <QDialog>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

// "Name Resolution" for the owner (0) or co-owner (1): the DMV record's name
// (current reply row of RegtComm) against the entered one (current deal row of
// Regt). Choosing the entered name needs a reason before "E&xit" enables. On
// closing it writes the choice into the reply row
// (TransmitDecisionRules::ApplyNameDecision).
class TNameDecisionForm : public QDialog {
public:
    TNameDecisionForm(const QString& control, int owner, QWidget* parent = nullptr);

    QLabel* lblControl;
    QLabel* lblOwner;
    QPlainTextEdit* DMVNameMemo;
    QPlainTextEdit* EnteredNameMemo;
    QRadioButton* UseDMVRadioBtn;
    QRadioButton* UseEnteredRadioBtn;
    QGroupBox* ReasonCodeGroup;
    QButtonGroup* reasons;
    QPushButton* btnExit;

    // The reason chosen: 0 Correction, 1 Divorce, 2 Married, 3 Add Name; -1 none.
    int reason() const;
    void done(int result) override;

private:
    void updateState();
    int owner_;
    bool written_ = false;
};
