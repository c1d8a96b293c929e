#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// "Tag Validation": the clerk types the number of a returned tag a second
// time (upper case, at most 10 characters). The caller compares it with the
// deal's return tag number.
class TfrmVerifyTag : public QDialog {
public:
    explicit TfrmVerifyTag(QWidget* parent = nullptr);

    QString ReturnTagNumber() const;

    QLineEdit* edSerialNumber;
    QPushButton *btnOK, *btnCancel;
};
