#pragma once

#include "core/data/RunDealCursor.h"

#include <QDialog>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

// "Name Resolution" for the owner (0) or co-owner (1): the DMV record's name
// (current reply row of RegtComm) against the entered one (the deal `control`
// as stored, read by its key through a cursor of the dialog's own). Choosing
// the entered name needs a reason before "E&xit" enables. On closing it
// writes the choice into the reply row (TransmitDecisionRules::ApplyNameDecision);
// a deal no longer stored shows no entered name and keeps the DMV's.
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
    RunDealCursor deal_;
    bool found_ = false;
    bool written_ = false;
};
