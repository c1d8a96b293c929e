/*
 * Shows the order being built and turns the clerk's clicks into calls on create_, which holds the
 * rules. Table position, grid selection and line fields must name the same series, so commands
 * that change rows and keep the sheet open go through selectWipRow, which lets loadOrderLine
 * refill fields and buttons. A typed quantity stays in its field until commitQuantity has checked
 * and written it, on leaving the field, on OK or on Send. loadedQty_ and rejectedQty_ remember the
 * text loaded and the text last refused, so that unchanged values are not written and one refusal
 * is not reported twice.
 */
#include "inventory/windows/PoCreateSheet.h"

#include "core/forms/controls/TQELToolBar.h"
#include "core/forms/controls/TQELToolBtn.h"
#include "core/forms/validation/TValGroup.h"
#include "inventory/windows/PoWidgets.h"
#include "inventory/stock/TInvDM.h"
#include "inventory/windows/TfrmPoMain.h"
#include "platform/UiServices.h"
#include "platform/db/DataSetModel.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

using namespace powidgets;

PoCreateSheet::PoCreateSheet(TfrmPoMain& window, TInvDM& dm, QWidget* parent)
    : QWidget(parent), window_(window), dm_(dm), create_(dm) {
    setObjectName("CreatePoSheet");
    wipModel_ = std::make_unique<db::DataSetModel>(&dm_.VuroPosWipTbl);
    wipModel_->setColumns({{"IvDescription", "Inventory Series", 30},
                           {"IvQtyOnHand", " Qty On Hand", 12},
                           {"IvQtyOnOrder", "Qty On Order", 12},
                           {"IvMinLevel", " Minimum Level", 13},
                           {"IvMaxLevel", " Maximum Level", 13},
                           {"IvCount", "Order Quantity", 13}});
    wipModel_->setReadOnly(true);

    auto* bar = new TQELToolBar(this);
    bar->setObjectName("CreatePoToolBar");
    CreatePoNewToolBar = ToolButton(bar, "CreatePoNewToolBar", "&New");
    CreatePoViewAllToolBar = ToolButton(bar, "CreatePoViewAllToolBar", "&View All");
    CreatePoSendToolBar = ToolButton(bar, "CreatePoSendToolBar", "&Send");
    CreatePoDeleteToolBar = ToolButton(bar, "CreatePoDeleteToolBar", "&Delete");
    CreatePoExitToolBar = ToolButton(bar, "CreatePoExitToolBar", "E&xit");
    buildOrderLine();
    buildTypes();
    dbgOrderLines = Grid(this, "dbgOrderLines", wipModel_.get());

    auto* top = new QHBoxLayout;
    top->addWidget(gbOrderLine, 1);
    top->addWidget(rgInventoryType);
    auto* v = new QVBoxLayout(this);
    v->addWidget(bar);
    v->addLayout(top);
    v->addWidget(dbgOrderLines, 1);
    connectCommands();

    // The stored type is shown with signals blocked, so making the sheet does not run
    // rgInventoryTypeClick and ChangeType as a click would. A stored type outside 0 to 2 leaves
    // the three buttons off.
    const int type = create_.StoredType();
    if (type >= 0 && type < 3) {
        const QSignalBlocker block(rbType[type]);
        rbType[type]->setChecked(true);
    }
}

PoCreateSheet::~PoCreateSheet() = default;

void PoCreateSheet::buildOrderLine() {
    gbOrderLine = new QGroupBox("Purchase Order Item", this);
    gbOrderLine->setObjectName("gbOrderLine");
    IvDescription = ReadOnlyField(gbOrderLine, "IvDescription");
    IvQtyOnHand = ReadOnlyField(gbOrderLine, "IvQtyOnHand");
    IvQtyOnOrder = ReadOnlyField(gbOrderLine, "IvQtyOnOrder");
    IvMinLevel = ReadOnlyField(gbOrderLine, "IvMinLevel");
    IvMaxLevel = ReadOnlyField(gbOrderLine, "IvMaxLevel");
    dbedOrderQty = NumberField(gbOrderLine, "dbedOrderQty");
    CreatePoItemAddBtn = PushButton(gbOrderLine, "CreatePoItemAddBtn", "&Add Item");
    CreatePoItemDeleteBtn = PushButton(gbOrderLine, "CreatePoItemDeleteBtn", "De&lete Item");
    CreatePoItemOKBtn = PushButton(gbOrderLine, "CreatePoItemOKBtn", "&OK");
    CreatePoItemCancelBtn = PushButton(gbOrderLine, "CreatePoItemCancelBtn", "&Cancel");
    auto* g = new QGridLayout(gbOrderLine);
    g->addWidget(new QLabel("Inventory Series"), 0, 0);
    g->addWidget(IvDescription, 0, 1, 1, 3);
    g->addWidget(new QLabel("Qty On Hand"), 1, 0);
    g->addWidget(IvQtyOnHand, 1, 1);
    g->addWidget(new QLabel("Qty On Order"), 1, 2);
    g->addWidget(IvQtyOnOrder, 1, 3);
    g->addWidget(new QLabel("Minimum Level"), 2, 0);
    g->addWidget(IvMinLevel, 2, 1);
    g->addWidget(new QLabel("Maximum Level"), 2, 2);
    g->addWidget(IvMaxLevel, 2, 3);
    g->addWidget(new QLabel("Order Quantity"), 3, 0);
    g->addWidget(dbedOrderQty, 3, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {CreatePoItemAddBtn, CreatePoItemDeleteBtn, CreatePoItemOKBtn, CreatePoItemCancelBtn})
        buttons->addWidget(b);
    g->addLayout(buttons, 4, 0, 1, 4);
}

void PoCreateSheet::buildTypes() {
    rgInventoryType = new QGroupBox("Inventory Type", this);
    rgInventoryType->setObjectName("rgInventoryType");
    auto* types = new QVBoxLayout(rgInventoryType);
    const char* names[] = {"Plates", "Stickers", "Permits"};
    for (int i = 0; i < 3; ++i) {
        rbType[i] = new QRadioButton(names[i], rgInventoryType);
        types->addWidget(rbType[i]);
        // A change of type toggles two buttons, the old one off and the new one on. Only the one
        // going on acts, so one click gives one ChangeType.
        connect(rbType[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) SlotGuard::run([this, i] { rgInventoryTypeClick(i); });
        });
    }
}

void PoCreateSheet::connectCommands() {
    // Follows the clerk's row in the grid. selectRow in this class raises the same signal after
    // the table has already moved, and the comparison keeps the table from being moved a second
    // time.
    connect(dbgOrderLines->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now) {
                SlotGuard::run([this, now] {
                    if (now.isValid() && wipModel_->currentRow() != now.row()) wipModel_->setCurrentRow(now.row());
                    loadOrderLine();
                });
            });
    OnClick(CreatePoNewToolBar, this, [this] { CreatePoNewToolBarClick(); });
    OnClick(CreatePoViewAllToolBar, this, [this] { CreatePoViewAllToolBarClick(); });
    OnClick(CreatePoSendToolBar, this, [this] { CreatePoSendToolBarClick(); });
    OnClick(CreatePoDeleteToolBar, this, [this] { CreatePoDeleteToolBarClick(); });
    OnClick(CreatePoExitToolBar, this, [this] { CreatePoExitToolBarClick(); });
    OnClick(CreatePoItemAddBtn, this, [this] { CreatePoItemAddBtnClick(); });
    OnClick(CreatePoItemDeleteBtn, this, [this] { CreatePoItemDeleteBtnClick(); });
    OnClick(CreatePoItemOKBtn, this, [this] { CreatePoItemOKBtnClick(); });
    OnClick(CreatePoItemCancelBtn, this, [this] { CreatePoItemCancelBtnClick(); });
    // textEdited comes from typing and not from setText, so filling the field in loadOrderLine
    // does not run this.
    connect(dbedOrderQty, &QLineEdit::textEdited, this, [this] { SlotGuard::run([this] { updateCreateButtons(); }); });
}

QString PoCreateSheet::currentWipTag() const {
    if (!dm_.VuroPosWipTbl.active() || dm_.VuroPosWipTbl.isEmpty()) return QString();
    return dm_.VuroPosWipTbl["IvTagCode"].asString();
}

// Finds the series by its tag code, since row positions shift when rows come and go; an empty or
// vanished tag falls back to the first row. The fields are loaded explicitly because selecting the
// row that is already current raises no signal, though its figures may be new.
void PoCreateSheet::selectWipRow(const QString& tagCode) {
    if (!dm_.VuroPosWipTbl.active()) return;
    if (tagCode.isEmpty() || !dm_.VuroPosWipTbl.locate("IvTagCode", tagCode)) {
        if (!dm_.VuroPosWipTbl.isEmpty()) dm_.VuroPosWipTbl.first();
    }
    const int row = wipModel_->currentRow();
    if (row >= 0) dbgOrderLines->selectRow(row);
    loadOrderLine();
}

// Without a current row the fields are blank rather than 0, so that an empty order does not look
// like a line of zeros. The quantity as shown becomes the baseline for commitQuantity, and an
// earlier refusal is forgotten.
void PoCreateSheet::loadOrderLine() {
    const QString tag = currentWipTag();
    const PoWipRow r = tag.isEmpty() ? PoWipRow{} : create_.Row(tag);
    IvDescription->setText(r.description);
    IvQtyOnHand->setText(tag.isEmpty() ? QString() : QString::number(r.onHand));
    IvQtyOnOrder->setText(tag.isEmpty() ? QString() : QString::number(r.onOrder));
    IvMinLevel->setText(tag.isEmpty() ? QString() : QString::number(r.minLevel));
    IvMaxLevel->setText(tag.isEmpty() ? QString() : QString::number(r.maxLevel));
    dbedOrderQty->setText(tag.isEmpty() ? QString() : QString::number(r.count));
    loadedQty_ = dbedOrderQty->text();
    rejectedQty_.clear();
    updateCreateButtons();
}

void PoCreateSheet::updateCreateButtons() {
    const bool rows = create_.HasRows();
    const QString tag = currentWipTag();
    // Send also counts a quantity still being typed: with no row ready to send, typing 12 enables
    // the button at once, and the send command stores the 12 before it sends. Blank or non-numeric
    // text converts to 0 and does not enable it.
    CreatePoSendToolBar->setEnabled(create_.CanSend() ||
                                    (!tag.isEmpty() && dbedOrderQty->text().trimmed().toInt() != 0));
    for (QWidget* w : {static_cast<QWidget*>(CreatePoDeleteToolBar), static_cast<QWidget*>(CreatePoItemOKBtn),
                       static_cast<QWidget*>(CreatePoItemCancelBtn), static_cast<QWidget*>(CreatePoItemDeleteBtn)})
        w->setEnabled(rows);
    CreatePoItemAddBtn->setEnabled(create_.CanAddItem());
    dbedOrderQty->setEnabled(!tag.isEmpty());
    if (window_.Checking) window_.CreateValGroup->Validate();
}

void PoCreateSheet::Open() {
    window_.ShowSheet(this);
    // The order matters: the levels are read afresh before the New command suggests quantities.
    create_.DeleteZeroRows();
    create_.RefillAll();
    CreatePoNewToolBarClick();
    dbgOrderLines->setFocus();
}

void PoCreateSheet::CreatePoNewToolBarClick() {
    // The tag is taken before rows are added, so that the clerk returns to the same series
    // afterwards.
    const QString keep = currentWipTag();
    create_.AddSuggested();
    selectWipRow(keep);
    plat::ui().showMessage(QLatin1String(PoCreateModel::NewDoneText), plat::MsgIcon::Information);
}

void PoCreateSheet::CreatePoViewAllToolBarClick() {
    const QString keep = currentWipTag();
    create_.AddAllBatched();
    selectWipRow(keep);
    plat::ui().showMessage(QLatin1String(PoCreateModel::NewDoneText), plat::MsgIcon::Information);
}

void PoCreateSheet::CreatePoItemAddBtnClick() {
    const QString letter = PoCreateModel::TypeLetter(create_.StoredType());
    if (letter.isEmpty()) {
        plat::ui().showMessage(QLatin1String(PoCreateModel::SelectTypeText), plat::MsgIcon::Information);
        return;
    }
    const PoSeries chosen = window_.PickSeries(create_.AddableSeries(letter));
    if (chosen.tagCode.isEmpty()) return;
    create_.AddSeries(chosen);
    selectWipRow(chosen.tagCode);
    dbedOrderQty->setFocus();
}

void PoCreateSheet::CreatePoItemDeleteBtnClick() {
    const QString tag = currentWipTag();
    if (tag.isEmpty()) return;
    create_.DeleteRow(tag);
    selectWipRow(QString());
}

// Blank or non-numeric text counts as 0, and having no current row counts as success because there
// is nothing to write. A refusal is not shown again for the same text: if 7 is refused while focus
// moves to OK, orderQtyExit reports it and keeps 7 in rejectedQty_, and an OK click is then
// refused without a second message.
bool PoCreateSheet::commitQuantity(PoCreateModel::ExitTarget target, bool report) {
    const QString tag = currentWipTag();
    if (tag.isEmpty()) return true;
    const QString text = dbedOrderQty->text().trimmed();
    const int count = text.toInt();
    const PoCreateModel::QtyCheck check = create_.CheckQuantity(tag, count, target);
    if (!check.error.isEmpty()) {
        if (report || rejectedQty_ != text) plat::ui().showMessage(check.error, plat::MsgIcon::Error);
        rejectedQty_ = text;
        dbedOrderQty->setFocus();
        dbedOrderQty->selectAll();
        return false;
    }
    rejectedQty_.clear();
    // A quantity the clerk did not change is not written back over another
    // station's change of the row.
    if (text != loadedQty_ && count != create_.Row(tag).count) create_.SetCount(tag, count);
    loadedQty_ = text;
    return true;
}

bool PoCreateSheet::FieldExit(QWidget* control, QWidget* next) {
    if (control != dbedOrderQty) return false;
    orderQtyExit(next);
    return true;
}

// The button that focus is moving to is part of the check. An error sends focus back to the field;
// a warning is shown and the value is still written. The exit is ignored once another page is in
// front, so leaving the sheet raises no messages about it.
void PoCreateSheet::orderQtyExit(QWidget* next) {
    if (window_.PoPageControl->currentWidget() != this) return;
    const QString tag = currentWipTag();
    if (!tag.isEmpty()) {
        using T = PoCreateModel::ExitTarget;
        const T target = next == CreatePoItemDeleteBtn ? T::DeleteItem
                         : next == CreatePoItemOKBtn   ? T::OkButton
                                                       : T::Other;
        const int count = dbedOrderQty->text().trimmed().toInt();
        const PoCreateModel::QtyCheck check = create_.CheckQuantity(tag, count, target);
        if (!check.error.isEmpty()) {
            plat::ui().showMessage(check.error, plat::MsgIcon::Error);
            rejectedQty_ = dbedOrderQty->text().trimmed();
            window_.RedirectFocus(dbedOrderQty);
            dbedOrderQty->selectAll();
        } else {
            if (!check.warning.isEmpty()) plat::ui().showMessage(check.warning, plat::MsgIcon::Warning);
            // Towards Cancel or Delete Item the typed value is not kept.
            if (next != CreatePoItemCancelBtn && target != T::DeleteItem) commitQuantity(target, false);
        }
    }
    updateCreateButtons();
}

void PoCreateSheet::CreatePoItemOKBtnClick() {
    if (!commitQuantity(PoCreateModel::ExitTarget::OkButton, false)) return;
    auto& wip = dm_.VuroPosWipTbl;
    const int row = wipModel_->currentRow();
    // Rows count from 0: in an order of 3 rows, OK on row 1 steps to row 2, and OK on row 2, the
    // last, moves focus to Add Item.
    if (row >= 0 && row + 1 < wip.recordCount()) {
        wipModel_->setCurrentRow(row + 1);
        dbgOrderLines->selectRow(row + 1);
        loadOrderLine();
        dbedOrderQty->setFocus();
        dbedOrderQty->selectAll();
    } else {
        loadOrderLine();
        CreatePoItemAddBtn->setFocus();
    }
}

// Reloading the stored row is enough to undo typing, as long as commitQuantity has not written it.
void PoCreateSheet::CreatePoItemCancelBtnClick() { loadOrderLine(); }

void PoCreateSheet::CreatePoDeleteToolBarClick() {
    if (plat::ui().ask(QLatin1String(PoCreateModel::DeleteOrderText), plat::MsgIcon::Confirmation,
                       plat::BtnYes | plat::BtnNo | plat::BtnCancel, plat::BtnYes) != plat::BtnYes)
        return;
    create_.DeleteAll();
    window_.ClearMessages();
    selectWipRow(QString());
}

void PoCreateSheet::rgInventoryTypeClick(int type) {
    if (!create_.ChangeType(type)) {
        const int stored = create_.StoredType();
        for (int i = 0; i < 3; ++i) {
            const QSignalBlocker block(rbType[i]);
            // The checked button of an auto-exclusive group cannot be switched off by
            // setChecked(false), so exclusivity is lifted while each button is set. If type 0 is
            // stored and a click on 2 is refused, button 0 goes on and button 2 goes off. The
            // blocked signals keep this from calling ChangeType again.
            rbType[i]->setAutoExclusive(false);
            rbType[i]->setChecked(i == stored);
            rbType[i]->setAutoExclusive(true);
        }
        return;
    }
    selectWipRow(currentWipTag());
}

void PoCreateSheet::CreatePoSendToolBarClick() {
    if (!CreatePoSendToolBar->isEnabled()) return;
    if (!commitQuantity(PoCreateModel::ExitTarget::Other, false)) return;
    window_.ClearMessages();
    // Off while the order is being sent, so that a second click cannot send it twice. selectWipRow
    // works out the button's state again afterwards, on success and on failure alike.
    CreatePoSendToolBar->setEnabled(false);
    // The window may be deleted while the host is being talked to, which would leave window_
    // dangling. self turns null in that case and is tested before the window or this sheet is
    // touched again.
    QPointer<TfrmPoMain> self(&window_);
    QString po;
    try {
        po = create_.Send(window_.SendOrder, [self](bool on) {
            if (self) self->setEnabled(on);
        });
    } catch (...) {
        if (self) selectWipRow(QString());
        throw;
    }
    if (!self) return;
    selectWipRow(QString());
    window_.EnableViewBtn();
    if (!po.isEmpty()) window_.ShowPrintDialog(po);
}

void PoCreateSheet::CreatePoExitToolBarClick() {
    create_.DeleteZeroRows();
    window_.ShowSheet(nullptr);
}
