#pragma once

#include "core/forms/windows/THoverValForm.h"
#include "inventory/orders/PoCreateModel.h"
#include "inventory/windows/PoCreateSheet.h"
#include "inventory/windows/PoLevelsSheet.h"
#include "inventory/windows/PoReceiveSheet.h"
#include "inventory/windows/PoViewSheet.h"

#include <QString>
#include <functional>

class QGroupBox;
class QListWidget;
class QStackedWidget;
class QToolBar;
class TQELToolBtn;
class TInvDM;
class TValGroup;

// The purchase-order window (child kind 6): builds an order from the stock
// levels and sends it to the host (Create), shows the orders and asks their
// status (View), receives what was delivered (Receive) and keeps the stock
// levels per series (Maintain Levels). Each sheet is its own class over its
// model; the window holds them, shows one at a time, and lends them its
// message list, its dialogs and the host conversations. One window at a
// time; GUI thread only.
class TfrmPoMain : public THoverValForm {
    Q_OBJECT
public:
    explicit TfrmPoMain(TInvDM& dm, QWidget* parent = nullptr);
    ~TfrmPoMain() override;

    // The open window (nullptr when none).
    static TfrmPoMain* Instance();

    // Main tool bar.
    QToolBar* PoToolBar;
    TQELToolBtn *CreatePoBtn, *ViewPoBtn, *ReceivePoBtn, *MaintainLevelsBtn, *ExitBtn;
    QStackedWidget* PoPageControl;
    PoCreateSheet* CreatePoSheet;
    PoViewSheet* ViewPoSheet;
    PoLevelsSheet* MaintainLevelsSheet;
    PoReceiveSheet* ReceivePoSheet;
    QGroupBox* MessagesPanel;
    QListWidget* PoMessagesListBox;
    // Blank fields of the order line, the levels and the received line are
    // painted by the models' status rules.
    TValGroup *CreateValGroup, *MaintainValGroup, *ReceiveValGroup;

    // The dialogs, replaceable by tests: the series picker (an empty tag
    // code: nothing chosen) and the print dialog after a sent order.
    std::function<PoSeries(const QList<PoSeries>&)> PickSeries;
    std::function<void(const QString& poNumber)> ShowPrintDialog;
    // The order conversation and the status question (default: the shared
    // messenger, and a private one per question).
    std::function<void(QString& poNumber)> SendOrder;
    std::function<void(const QString& dmvPoNumber, QString& text)> OrderStatus;
    // The receipt and the open-order refresh (default: the shared messenger)
    // and the Missing / Damaged dialog on a line (default: the dialog).
    std::function<void(const QString& poNumber)> SendReceipt;
    std::function<void(const QString& poNumber)> RefreshOpenOrders;
    std::function<void(qint64 rowId)> ShowMissingDamage;

    void CreatePoBtnClick();
    void ViewPoBtnClick();
    void MaintainLevelsBtnClick();
    void ReceivePoBtnClick();
    void ExitBtnClick();
    void EnableViewBtn();
    // Shows a sheet (nullptr: none, with the main tool bar).
    void ShowSheet(QWidget* sheet);
    // Adds host reply lines to the message list; ClearMessages empties it.
    void AddMessages(const QStringList& lines);
    void ClearMessages();
    // Puts the focus back on a field after a check; the field being left on
    // the way is not checked again.
    void RedirectFocus(QWidget* field);
    // The caption of the open sheet.
    QString SheetCaption() const;
    bool Remote() const { return remote_; }

protected:
    void Activated() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildToolBar();
    void buildMessages();
    void buildValidation();
    // The focus left a field of one of the sheets.
    void fieldExit(QWidget* control, QWidget* next);
    void refreshWindowState();

    TInvDM& dm_;
    bool remote_ = false;
    bool activated_ = false;
    bool masterWasOpen_ = false;
    bool redirecting_ = false;
};

// Registers the window as child kind 6 of the main window, its message list
// with the messenger and its View button with the data module.
void InstallPurchaseOrderWindow();
void UninstallPurchaseOrderWindow();
