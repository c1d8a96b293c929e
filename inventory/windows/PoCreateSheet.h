#pragma once

#include "inventory/orders/PoCreateModel.h"

#include <QString>
#include <QWidget>
#include <memory>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class TInvDM;
class TQELToolBtn;
class TfrmPoMain;
namespace db {
class DataSetModel;
}

// The Create sheet of the purchase-order window: the order being built
// (VuroPosWip) from the stock levels, one line per series with the quantity
// the clerk may change, sent to the host as one order. The rules are
// PoCreateModel's; the window lends its message list, its dialogs and the
// order conversation.
class PoCreateSheet : public QWidget {
    Q_OBJECT
public:
    PoCreateSheet(TfrmPoMain& window, TInvDM& dm, QWidget* parent);
    ~PoCreateSheet() override;

    TQELToolBtn *CreatePoNewToolBar, *CreatePoViewAllToolBar, *CreatePoSendToolBar, *CreatePoDeleteToolBar,
        *CreatePoExitToolBar;
    QGroupBox* gbOrderLine;
    QLineEdit *IvDescription, *IvQtyOnHand, *IvQtyOnOrder, *IvMinLevel, *IvMaxLevel, *dbedOrderQty;
    QPushButton *CreatePoItemAddBtn, *CreatePoItemDeleteBtn, *CreatePoItemOKBtn, *CreatePoItemCancelBtn;
    QGroupBox* rgInventoryType;
    QRadioButton* rbType[3];
    QTableView* dbgOrderLines;

    // The sheet is shown: rows without a quantity go, the levels are read
    // afresh and what needs ordering is suggested.
    void Open();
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
    // The focus left `control` for `next`: the quantity is checked when it
    // was the quantity field. False when the control is none of this sheet's.
    bool FieldExit(QWidget* control, QWidget* next);

private:
    void buildOrderLine();
    void buildTypes();
    void connectCommands();
    QString currentWipTag() const;
    void selectWipRow(const QString& tagCode);
    void loadOrderLine();
    void updateCreateButtons();
    // Checks and writes the typed quantity; false keeps the focus on it.
    bool commitQuantity(PoCreateModel::ExitTarget target, bool report);
    void orderQtyExit(QWidget* next);

    TfrmPoMain& window_;
    TInvDM& dm_;
    PoCreateModel create_;
    std::unique_ptr<db::DataSetModel> wipModel_;
    QString rejectedQty_;
    // The quantity as loaded: only a quantity the clerk changed is written.
    QString loadedQty_;
};
