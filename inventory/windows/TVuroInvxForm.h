#pragma once

#include "inventory/stock/TInvUpdateList.h"

#include <QDialog>

class QListWidget;
class QPushButton;
class QTableWidget;
class TInvDM;

// "Inventory Status Update": the items waiting in N gathered into ranges,
// sent to the host, answered per range; a range can be withdrawn, which
// puts its items back as they were. The list is the company's one
// VuroInvxlist, held under its lock while the dialog is open; a second
// station is told it is in use and nothing is emptied.
class TVuroInvxForm : public QDialog {
    Q_OBJECT
public:
    explicit TVuroInvxForm(TInvDM& dm, QWidget* parent = nullptr);
    ~TVuroInvxForm() override;

    // Takes the lock and builds the list; false (said so) when the list is in
    // use at another station. Called by Run before showing.
    bool Prepare();
    // Prepare, then shows the dialog modally; false when it did not open.
    static bool Run(TInvDM& dm, QWidget* parent);

    QTableWidget* VuroInvxlistGrid;
    QListWidget* MessagesListBox;
    QPushButton* SendBtn;
    QPushButton* DeleteBtn;
    QPushButton* ExitBtn;

    void SendBtnClick();
    void DeleteBtnClick();
    // The row id of the current grid row (0 when none).
    qint64 CurrentRowId() const;

private:
    void loadGrid();
    void showMessages();
    void updateButtons();

    TInvDM& dm_;
    TInvUpdateList list_;
};

// "Transferred Inventory Received": the ranges transferred to this station,
// each turned into a batch when first shown.
class TVuroRecInvxForm : public QDialog {
    Q_OBJECT
public:
    explicit TVuroRecInvxForm(TInvDM& dm, QWidget* parent = nullptr);

    QTableWidget* VuroRecInvxlistGrid;
    QListWidget* MessagesListBox;
    QPushButton* OkBtn;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void loadGrid();
    void showMessages();

    TInvDM& dm_;
    bool applied_ = false;
};

// Runs the transfer download for this station and shows what arrived;
// `owner` is disabled while the host is asked. Returns false when the list
// is in use at another station (said so).
bool ReceiveTransfers(TInvDM& dm, QWidget* owner);
