#pragma once

#include "inventory/orders/PoReceiveModel.h"

#include <QString>
#include <QWidget>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class TInvDM;
class TQELToolBtn;
class TfrmPoMain;
namespace db {
class DataSetModel;
}

// The Receive sheet of the purchase-order window: the open orders, the
// serials and quantity received per line, items marked missing or damaged,
// and the receipt sent to the host, which adds the received batches to the
// stock. The rules are PoReceiveModel's; an edited line is written when the
// clerk leaves it.
class PoReceiveSheet : public QWidget {
    Q_OBJECT
public:
    PoReceiveSheet(TfrmPoMain& window, TInvDM& dm, QWidget* parent);
    ~PoReceiveSheet() override;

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

    // The sheet is shown with the orders of this station (or of all), after
    // offering to fetch the open orders from the host.
    void Open(bool allStations);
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
    // Re-reads the lines after they changed elsewhere.
    void LinesChanged();
    // The focus left `control` for `next`: a line field's check, and the
    // line written when the focus leaves the line. False when the control is
    // not in the line group.
    bool FieldExit(QWidget* control, QWidget* next);

private:
    QGroupBox* buildLineGroup();
    void connectCommands();
    void fillReceiveOrders();
    void selectReceiveLine(qint64 rowId);
    void loadReceiveLine();
    void updateReceiveControls();
    bool receiveEdited() const;
    void saveReceiveLine();
    void receiveFieldExit(QWidget* control, QWidget* next);
    // After a receipt went to the host: the order or the next one shown,
    // with what the host accepted heading the messages.
    void showReceiptResult(const QString& po, const QString& shownOrder, int accepted);

    TfrmPoMain& window_;
    TInvDM& dm_;
    std::unique_ptr<db::DataSetModel> receiveModel_;
    // The line as loaded: only a changed line is written.
    qint64 receiveRow_ = 0;
    QString loadedBeg_, loadedEnd_, loadedReceipt_;
    bool loadedClose_ = false;
};
