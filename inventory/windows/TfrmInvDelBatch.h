#pragma once

#include <QDialog>

class QPushButton;

// "Inventory Delete Confirmation": Delete or Return the selected batch.
class TfrmInvDelBatch : public QDialog {
    Q_OBJECT
public:
    enum Answer { Cancel = 0, Delete = 1, Return = 2 };
    explicit TfrmInvDelBatch(QWidget* parent = nullptr);

    QPushButton* btnReturn;
    QPushButton* btnDelete;
    QPushButton* btnCancel;
};
