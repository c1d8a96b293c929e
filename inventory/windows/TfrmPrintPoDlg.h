#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;
class QSpinBox;

// "Print Purchase Order": opened after an order was sent, with the state's
// number of the new order. Display previews the order form; Print prints it
// as many times as Copies says, each copy its own run and print job.
class TfrmPrintPoDlg : public QDialog {
    Q_OBJECT
public:
    // `poNumber`: the host's number of the new order.
    explicit TfrmPrintPoDlg(const QString& poNumber, QWidget* parent = nullptr);

    QLineEdit* PONumberCreated;
    QPushButton* PrintBtn;
    QSpinBox* CopiesBox;
    QPushButton* DisplayBtn;
    QPushButton* ExitBtn;

    void DisplayBtnClick();
    // The number of copies printed.
    int PrintBtnClick();

private:
    QString poNumber_;
};
