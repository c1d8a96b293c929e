#pragma once

#include <QWidget>
#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;
class TInvDM;
class TQELToolBtn;
class TfrmPoMain;
namespace db {
class DataSetModel;
}

// The View sheet of the purchase-order window: the orders sent, the lines of
// the chosen one, its print-out and the host's status of it. The rules are
// PoViewModel's.
class PoViewSheet : public QWidget {
    Q_OBJECT
public:
    PoViewSheet(TfrmPoMain& window, TInvDM& dm, QWidget* parent);
    ~PoViewSheet() override;

    QComboBox* mcbViewPoNumber;
    QLineEdit* edViewOrderDate;
    QPushButton* btnOrderStatus;
    QTableView* dbgViewOrderLines;
    TQELToolBtn *ViewPoPrintBtn, *ViewPoExitBtn;

    // The sheet is shown: the orders are listed and the first one shown.
    void Open();
    void cbViewPoNumberChange();
    void ViewPoPrintBtnClick();
    void ViewPoExitBtnClick();
    void btnOrderStatusClick();

private:
    TfrmPoMain& window_;
    TInvDM& dm_;
    std::unique_ptr<db::DataSetModel> linesModel_;
};
