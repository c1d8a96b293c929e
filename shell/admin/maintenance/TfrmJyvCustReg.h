#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class TCacheValues;

// "JYV Customer Information": links the active company to its account at the
// title-processing service. Company maintenance opens it modally with no
// owner; Accepted means the link was established. The password is sent to the
// service only and never kept.
class TfrmJyvCustReg : public QDialog {
    Q_OBJECT
public:
    explicit TfrmJyvCustReg(TCacheValues& cache, const QString& qelCode, QWidget* owner = nullptr);

    QLineEdit* edtCmpName = nullptr;
    QLineEdit* edtUsername = nullptr;
    QLineEdit* edtPassword = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    void btnOKClick();

private:
    TCacheValues& cache_;
    QString qelCode_;
};
