#pragma once

#include "core/forms/windows/THoverValForm.h"
#include "inventory/PoCreateModel.h"
#include "inventory/PoLevelsModel.h"
#include "inventory/PoReceiveModel.h"

#include <QString>
#include <functional>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTableView;
class QToolBar;
class QComboBox;
class TQELToolBtn;
class TInvDM;
class TValGroup;
namespace db {
class DataSetModel;
}

// The purchase-order window (child kind 6): builds an order from the stock
// levels and sends it to the host (Create), shows the orders and asks their
// status (View), and keeps the stock levels per series (Maintain Levels).
// The rules live in PoCreateModel, PoViewModel and PoLevelsModel; this form
// only binds them. One window at a time; GUI thread only.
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
    QWidget *CreatePoSheet, *ViewPoSheet, *MaintainLevelsSheet;
    QGroupBox* MessagesPanel;
    QListWidget* PoMessagesListBox;
    // Create sheet.
    TQELToolBtn *CreatePoNewToolBar, *CreatePoViewAllToolBar, *CreatePoSendToolBar, *CreatePoDeleteToolBar,
        *CreatePoExitToolBar;
    QGroupBox* gbOrderLine;
    QLineEdit *IvDescription, *IvQtyOnHand, *IvQtyOnOrder, *IvMinLevel, *IvMaxLevel, *dbedOrderQty;
    QPushButton *CreatePoItemAddBtn, *CreatePoItemDeleteBtn, *CreatePoItemOKBtn, *CreatePoItemCancelBtn;
    QGroupBox* rgInventoryType;
    QRadioButton* rbType[3];
    QTableView* dbgOrderLines;
    // View sheet.
    QComboBox* mcbViewPoNumber;
    QLineEdit* edViewOrderDate;
    QPushButton* btnOrderStatus;
    QTableView* dbgViewOrderLines;
    TQELToolBtn *ViewPoPrintBtn, *ViewPoExitBtn;
    // Levels sheet.
    QTableView* dbgMaintainLevels;
    QGroupBox* gbMaintainLevels;
    QLineEdit *dbedMaintainMinLevel, *dbedMaintainMaxLevel, *dbedStandardPack;
    QPushButton *MaintainLevelAddBtn, *MaintainLevelDeleteBtn, *MaintainLevelOkBtn, *MaintainLevelCancelBtn;
    TQELToolBtn* MaintainLevelsExitButton;
    // Receive sheet.
    QWidget* ReceivePoSheet;
    QComboBox* mcbReceivePONum;
    QLineEdit* edReceiveOrderDate;
    QPushButton* bbtnGetAllPOs;
    QTableView* dbgReceiveOrderLines;
    QGroupBox* gbRecOrderItem;
    QLineEdit *dbeSeries, *dbOrderQuantity, *BegSerial, *EndSerial, *ReceiptQuantity;
    QLabel *BegSerialFormat, *EndSerialFormat;
    QCheckBox* dbckbClosePoLine;
    QPushButton *ReceivePoItemAddBtn, *ReceivePoItemOkBtn, *ReceivePoItemCancelBtn, *ReceivePoItemDeleteBtn,
        *MissDamBtn;
    TQELToolBtn *ReceivePoSendBtn, *ReceivePoExitBtn;
    TValGroup* ReceiveValGroup;
    // Blank fields of the order line and of the levels are painted by the
    // models' status rules.
    TValGroup *CreateValGroup, *MaintainValGroup;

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
    void ExitBtnClick();
    void CreatePoNewToolBarClick();
    void CreatePoViewAllToolBarClick();
    void CreatePoSendToolBarClick();
    void CreatePoDeleteToolBarClick();
    void CreatePoExitToolBarClick();
    void CreatePoItemAddBtnClick();
    void CreatePoItemDeleteBtnClick();
    void CreatePoItemOKBtnClick();
    void CreatePoItemCancelBtnClick();
    void rgInventoryTypeClick(int type);
    void cbViewPoNumberChange();
    void ViewPoPrintBtnClick();
    void ViewPoExitBtnClick();
    void btnOrderStatusClick();
    void MaintainLevelAddBtnClick();
    void MaintainLevelDeleteBtnClick();
    void MaintainLevelOkBtnClick();
    void MaintainLevelCancelBtnClick();
    void MaintainLevelsExitButtonClick();
    void EnableViewBtn();
    void ReceivePoBtnClick();
    void bbtnGetAllPOsClick();
    void cbReceivePoNumberChange();
    void ReceivePoItemAddBtnClick();
    void ReceivePoItemOkBtnClick();
    void ReceivePoItemCancelBtnClick();
    void ReceivePoItemDeleteBtnClick();
    void MissDamBtnClick();
    void ReceivePoSendBtnClick();
    void ReceivePoExitBtnClick();
    // The chosen order's code and the current line's row id (0: none).
    QString ReceivePoNumber() const;
    qint64 CurrentReceiveLine() const;
    // Runs the line check on the edited line: a failure is shown and the
    // focus goes to the field at fault.
    bool CheckReceiveLine(PoReceiveModel::Target target);
    // Re-reads the Receive sheet after the order lines changed elsewhere.
    void ReceiveLinesChanged();
    // Adds host reply lines to the message list.
    void AddMessages(const QStringList& lines);
    // The caption of the open sheet.
    QString SheetCaption() const;
    bool Remote() const { return remote_; }

protected:
    void Activated() override;
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* buildCreateSheet();
    QWidget* buildViewSheet();
    QWidget* buildLevelsSheet();
    QWidget* buildReceiveSheet();
    void receiveOpen(bool allStations);
    void fillReceiveOrders();
    void selectReceiveLine(qint64 rowId);
    void loadReceiveLine();
    void updateReceiveControls();
    bool receiveEdited() const;
    void saveReceiveLine();
    void receiveFieldExit(QWidget* control, QWidget* next);
    void showSheet(QWidget* sheet);
    void refreshWindowState();
    void updateCreateButtons();
    void updateLevelButtons();
    QString currentWipTag() const;
    QString currentLevelTag() const;
    void loadOrderLine();
    void loadLevelRow();
    void selectWipRow(const QString& tagCode);
    void selectLevelRow(const QString& tagCode);
    // Checks and writes the typed quantity; false keeps the focus on it.
    bool commitQuantity(PoCreateModel::ExitTarget target, bool report);
    void orderQtyExit(QWidget* next);
    void minLevelExit(QWidget* next);
    void maxLevelExit(QWidget* next);
    bool levelsEdited() const;
    // Puts the focus back on a field after a check; the field being left on
    // the way is not checked again.
    void redirectFocus(QWidget* field);

    TInvDM& dm_;
    PoCreateModel create_;
    PoLevelsModel levels_;
    std::unique_ptr<db::DataSetModel> wipModel_, linesModel_, levelsModel_, receiveModel_;
    // The receive line as loaded: only a changed line is written.
    qint64 receiveRow_ = 0;
    QString loadedBeg_, loadedEnd_, loadedReceipt_;
    bool loadedClose_ = false;
    bool remote_ = false;
    bool activated_ = false;
    bool masterWasOpen_ = false;
    QString rejectedQty_;
    // The quantity as loaded: only a quantity the clerk changed is written.
    QString loadedQty_;
    QString levelTag_;
    bool redirecting_ = false;
};

// Registers the window as child kind 6 of the main window, its message list
// with the messenger and its View button with the data module.
void InstallPurchaseOrderWindow();
void UninstallPurchaseOrderWindow();
