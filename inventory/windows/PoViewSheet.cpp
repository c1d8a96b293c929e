/*
 * Shows sent purchase orders one at a time, with the lines of the chosen order in a grid. Open()
 * fills the order list and then runs the same handler as a choice by the clerk, which narrows the
 * data module's VuroPosTbl to that order. The grid reads that table through linesModel_, so the
 * filter alone decides which lines appear. The filter stays on the shared table until the Exit
 * button takes it off.
 */
#include "inventory/windows/PoViewSheet.h"

#include "core/forms/controls/TQELToolBar.h"
#include "core/forms/controls/TQELToolBtn.h"
#include "inventory/orders/PoViewModel.h"
#include "inventory/windows/PoWidgets.h"
#include "inventory/stock/TInvDM.h"
#include "inventory/windows/TfrmPoMain.h"
#include "platform/UiServices.h"
#include "platform/db/DataSetModel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace powidgets;

PoViewSheet::PoViewSheet(TfrmPoMain& window, TInvDM& dm, QWidget* parent)
    : QWidget(parent), window_(window), dm_(dm) {
    setObjectName("ViewPoSheet");
    // Built before the grid, which is given a bare pointer to it. A Qt view does not own its
    // model, so linesModel_ keeps the ownership.
    linesModel_ = std::make_unique<db::DataSetModel>(&dm_.VuroPosTbl);
    linesModel_->setColumns({{"IvTagCode", "Type", 8},
                             {"IvDescription", "Inventory Series", 30},
                             {"IvCount", "Quantity", 10},
                             {"IvReceiptCount", "Received", 10}});
    linesModel_->setReadOnly(true);

    auto* bar = new TQELToolBar(this);
    bar->setObjectName("ViewPoToolBar");
    ViewPoPrintBtn = ToolButton(bar, "ViewPoPrintBtn", "&Print");
    ViewPoExitBtn = ToolButton(bar, "ViewPoExitBtn", "E&xit");
    mcbViewPoNumber = new QComboBox(this);
    mcbViewPoNumber->setObjectName("mcbViewPoNumber");
    mcbViewPoNumber->setMinimumWidth(160);
    edViewOrderDate = ReadOnlyField(this, "edViewOrderDate");
    btnOrderStatus = PushButton(this, "btnOrderStatus", "View Order Status");
    dbgViewOrderLines = Grid(this, "dbgViewOrderLines", linesModel_.get());
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel("PO Number"));
    row->addWidget(mcbViewPoNumber);
    row->addWidget(new QLabel("Order Date"));
    row->addWidget(edViewOrderDate);
    row->addWidget(btnOrderStatus);
    row->addStretch();
    auto* v = new QVBoxLayout(this);
    v->addWidget(bar);
    v->addLayout(row);
    v->addWidget(dbgViewOrderLines, 1);
    // The activated signal comes only from a choice by the user, not from setCurrentIndex() or
    // clear(), so filling the list in code does not run the handler.
    connect(mcbViewPoNumber, &QComboBox::activated, this, [this] { SlotGuard::run([this] { cbViewPoNumberChange(); }); });
    OnClick(ViewPoPrintBtn, this, [this] { ViewPoPrintBtnClick(); });
    OnClick(ViewPoExitBtn, this, [this] { ViewPoExitBtnClick(); });
    OnClick(btnOrderStatus, this, [this] { btnOrderStatusClick(); });
}

PoViewSheet::~PoViewSheet() = default;

void PoViewSheet::Open() {
    window_.ShowSheet(this);
    mcbViewPoNumber->clear();
    for (const PoOrder& o : PoViewModel::Orders()) {
        const QString item = PoViewModel::ItemText(o);
        // The text before the first bar is shown and everything after it becomes the item's data:
        // "A|B|C" would show "A" and carry "B|C".
        mcbViewPoNumber->addItem(item.section('|', 0, 0), item.section('|', 1));
    }
    ViewPoPrintBtn->setEnabled(mcbViewPoNumber->count() > 0);
    if (mcbViewPoNumber->count() > 0) mcbViewPoNumber->setCurrentIndex(0);
    // Called by hand because selecting index 0 in code emits no activated signal. With no orders
    // it still runs, and blanks the date left from an earlier visit.
    cbViewPoNumberChange();
}

void PoViewSheet::cbViewPoNumberChange() {
    const QString po = mcbViewPoNumber->currentData().toString();
    if (dm_.VuroPosTbl.active()) {
        bool ok = false;
        const qlonglong number = po.toLongLong(&ok);
        // A key that is empty or not a number binds a null, not the 0 that toLongLong() returns on
        // failure, so the filter never asks for order 0 by accident.
        dm_.VuroPosTbl.setFilter(QStringLiteral("IvPoNumber = ?"), {ok ? QVariant(number) : QVariant()});
        dm_.VuroPosTbl.first();
    }
    edViewOrderDate->setText(po.isEmpty() ? QString() : PoViewModel::OrderDate(po));
}

void PoViewSheet::ViewPoPrintBtnClick() {
    const QString po = mcbViewPoNumber->currentData().toString();
    if (!po.isEmpty()) PoViewModel::PrintOrder(po, 0);
}

void PoViewSheet::btnOrderStatusClick() {
    const QString dmvPo = mcbViewPoNumber->currentText();
    if (dmvPo.isEmpty()) return;
    const QString text = PoViewModel::StatusText(dmvPo, window_.OrderStatus);
    plat::ui().showMessage(text, plat::MsgIcon::Information);
}

void PoViewSheet::ViewPoExitBtnClick() {
    // Lifts the order filter, which would otherwise still narrow the table for other users of the
    // data module.
    if (dm_.VuroPosTbl.active()) dm_.VuroPosTbl.setFilter(QString());
    window_.ShowSheet(nullptr);
    window_.EnableViewBtn();
}
