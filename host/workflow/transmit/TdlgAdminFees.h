#pragma once

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

// "Administrative Flags": how to handle the open administrative flags of a
// rejected deal, and the control number of the admin-flags deal to create.
// With automatic numbering the company's next control number becomes the
// default and is consumed at creation, used or not. OK refuses a number that
// a deal already has ("Control number %s is already in use") and stays open.
class TdlgAdminFees : public QDialog {
public:
    TdlgAdminFees(const QString& feeCents, const QString& flagCount, QWidget* parent = nullptr);

    QPlainTextEdit* memo;
    QRadioButton* rdbAdminFeeTrans;
    QRadioButton* rdbAdminFeeOnly;
    QRadioButton* rdbNone;
    QLineEdit* edtControlNumber;
    QPushButton* btnOk;
    QString defaultControl;

    void accept() override;

private:
    void chooseClear();
};

// Runs the dialog: Execute gives 0 (nothing, or cancelled), 1 (clear the flags
// only) or 2 (clear them and process the flagged deal); for 1 and 2
// ControlNumber is the number entered.
class TAdminFeesDialog {
public:
    int Execute(const QString& feeCents, const QString& flagCount);
    QString ControlNumber;
};
