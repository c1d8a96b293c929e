#pragma once

#include "core/data/RunDealCursor.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

// "Address Resolution": the DMV record's owner address (current reply row of
// RegtComm) against the entered one (the deal `control` as stored, read by
// its key through a cursor of the dialog's own). On closing it writes the
// choice into the reply row (TransmitDecisionRules::ApplyAddressDecision); a
// deal no longer stored shows no entered address and keeps the DMV's.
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
    RunDealCursor deal_;
    bool found_ = false;
    bool written_ = false;
};
