#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

// The two return-reason questions. Both hold a group of reason options; a
// choice sets the one-character code and enables OK.
class TReasonDialogBase : public QDialog {
    Q_OBJECT
public:
    QGroupBox* ReasonGroup = nullptr;
    QLabel* ReasonText = nullptr;
    QList<QRadioButton*> ReasonCodes; // ReasonCode1 ..
    QPushButton* OkBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    // The chosen code ("1".."5"), empty until chosen or after Cancel.
    QString Code;

protected:
    TReasonDialogBase(const QString& caption, const QString& text, const QStringList& options, QWidget* parent);
};

// "Inventory Return Reason Code": asked by the change dialog when items are
// returned. Reason "5" (back to the title clerk) only at a remote station.
class TfReturnReason : public TReasonDialogBase {
    Q_OBJECT
public:
    TfReturnReason(bool remoteStation, QWidget* parent = nullptr);
};

// "Returned Inventory": the return reason of one item, asked by the status
// engine when a deal returns it without a reason.
class TInvReturnedForm : public TReasonDialogBase {
    Q_OBJECT
public:
    explicit TInvReturnedForm(const QString& serial, QWidget* parent = nullptr);
};
