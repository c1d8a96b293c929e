#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// "Inventory Delete Confirmation": Delete or Return the selected batch,
// named under the question (its description and serial range) so the clerk
// sees which batch goes.
class TfrmInvDelBatch : public QDialog {
    Q_OBJECT
public:
    enum Answer { Cancel = 0, Delete = 1, Return = 2 };
    explicit TfrmInvDelBatch(const QString& batch, QWidget* parent = nullptr);

    QLabel* lblBatch;
    QPushButton* btnReturn;
    QPushButton* btnDelete;
    QPushButton* btnCancel;
};
