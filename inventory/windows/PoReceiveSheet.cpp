/*
 * Records what arrived for an order: choosing an order filters the table to its lines, the chosen
 * line fills the fields, and Transmit sends the receipt. receiveRow_ is the row id of the line in
 * the fields, 0 for none, and the loaded values beside it tell whether the clerk changed anything.
 * Commands that keep typed values first run CheckReceiveLine, then saveReceiveLine if
 * receiveEdited says so, then their own work. Saving and choosing come back through
 * selectReceiveLine, loadReceiveLine and updateReceiveControls, which set the fields and buttons
 * anew.
 */
#include "inventory/windows/PoReceiveSheet.h"

#include "core/forms/controls/TQELToolBar.h"
#include "core/forms/controls/TQELToolBtn.h"
#include "core/forms/validation/TValGroup.h"
#include "inventory/stock/InvShell.h"
#include "inventory/windows/PoWidgets.h"
#include "inventory/stock/SerialTemplates.h"
#include "inventory/stock/TInvDM.h"
#include "inventory/windows/TfrmPoMain.h"
#include "platform/Clock.h"
#include "platform/UiServices.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/Database.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

using namespace powidgets;

PoReceiveSheet::PoReceiveSheet(TfrmPoMain& window, TInvDM& dm, QWidget* parent)
    : QWidget(parent), window_(window), dm_(dm) {
    setObjectName("ReceivePoSheet");
    auto* bar = new TQELToolBar(this);
    bar->setObjectName("ReceivePoToolBar");
    ReceivePoSendBtn = ToolButton(bar, "ReceivePoSendBtn", "&Transmit");
    ReceivePoExitBtn = ToolButton(bar, "ReceivePoExitBtn", "E&xit");
    mcbReceivePONum = new QComboBox(this);
    mcbReceivePONum->setObjectName("mcbReceivePONum");
    mcbReceivePONum->setMinimumWidth(160);
    edReceiveOrderDate = ReadOnlyField(this, "edReceiveOrderDate");
    bbtnGetAllPOs = PushButton(this, "bbtnGetAllPOs", "POs from All Stations");

    receiveModel_ = std::make_unique<db::DataSetModel>(&dm_.VuroPosTbl);
    receiveModel_->setColumns({{"IvDescription", "Inventory Series", 30},
                               {"IvCount", "Order Qty", 10},
                               {"IvSerialLow", "Beginning Serial", 16},
                               {"IvSerialHigh", "Ending Serial", 16},
                               {"IvReceiptCount", "Received", 10},
                               {"IvStatus", "Status", 6}});
    receiveModel_->setReadOnly(true);
    dbgReceiveOrderLines = Grid(this, "dbgReceiveOrderLines", receiveModel_.get());

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel("PO Number"));
    row->addWidget(mcbReceivePONum);
    row->addWidget(new QLabel("Order Date"));
    row->addWidget(edReceiveOrderDate);
    row->addWidget(bbtnGetAllPOs);
    row->addStretch();
    auto* v = new QVBoxLayout(this);
    v->addWidget(bar);
    v->addLayout(row);
    v->addWidget(buildLineGroup());
    v->addWidget(dbgReceiveOrderLines, 1);
    // Comes last, because it connects to the grid's selection model and to the fields made by
    // buildLineGroup.
    connectCommands();
}

PoReceiveSheet::~PoReceiveSheet() = default;

QGroupBox* PoReceiveSheet::buildLineGroup() {
    gbRecOrderItem = new QGroupBox("Purchase Order Item", this);
    gbRecOrderItem->setObjectName("gbRecOrderItem");
    dbeSeries = ReadOnlyField(gbRecOrderItem, "dbeSeries");
    dbOrderQuantity = ReadOnlyField(gbRecOrderItem, "dbOrderQuantity");
    BegSerial = new QLineEdit(gbRecOrderItem);
    BegSerial->setObjectName("BegSerial");
    EndSerial = new QLineEdit(gbRecOrderItem);
    EndSerial->setObjectName("EndSerial");
    for (QLineEdit* e : {BegSerial, EndSerial}) {
        e->setMaxLength(20);
        // Turns serials to capitals while they are typed. setText puts the cursor at the end, so
        // its position is restored: an x typed after AB in AB12 gives ABX12 with the cursor still
        // behind the X. setText raises no textEdited, so the handler does not call itself.
        connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
            if (t != t.toUpper()) {
                const int pos = e->cursorPosition();
                e->setText(t.toUpper());
                e->setCursorPosition(pos);
            }
        });
    }
    ReceiptQuantity = new QLineEdit(gbRecOrderItem);
    ReceiptQuantity->setObjectName("ReceiptQuantity");
    ReceiptQuantity->setMaxLength(6);
    BegSerialFormat = new QLabel(gbRecOrderItem);
    BegSerialFormat->setObjectName("BegSerialFormat");
    EndSerialFormat = new QLabel(gbRecOrderItem);
    EndSerialFormat->setObjectName("EndSerialFormat");
    dbckbClosePoLine = new QCheckBox("Close PO Line", gbRecOrderItem);
    dbckbClosePoLine->setObjectName("dbckbClosePoLine");
    ReceivePoItemAddBtn = PushButton(gbRecOrderItem, "ReceivePoItemAddBtn", "&Add Item");
    ReceivePoItemOkBtn = PushButton(gbRecOrderItem, "ReceivePoItemOkBtn", "&OK");
    ReceivePoItemCancelBtn = PushButton(gbRecOrderItem, "ReceivePoItemCancelBtn", "&Cancel");
    ReceivePoItemDeleteBtn = PushButton(gbRecOrderItem, "ReceivePoItemDeleteBtn", "De&lete Item");
    MissDamBtn = PushButton(gbRecOrderItem, "MissDamBtn", "&Mark Missing / Damaged  ...");
    auto* g = new QGridLayout(gbRecOrderItem);
    g->addWidget(new QLabel("Inventory Series"), 0, 0);
    g->addWidget(dbeSeries, 0, 1, 1, 3);
    g->addWidget(new QLabel("Order Quantity"), 1, 0);
    g->addWidget(dbOrderQuantity, 1, 1);
    g->addWidget(dbckbClosePoLine, 1, 2, 1, 2);
    g->addWidget(new QLabel("Beginning Serial"), 2, 0);
    g->addWidget(BegSerial, 2, 1);
    g->addWidget(BegSerialFormat, 2, 2);
    g->addWidget(new QLabel("Ending Serial"), 3, 0);
    g->addWidget(EndSerial, 3, 1);
    g->addWidget(EndSerialFormat, 3, 2);
    g->addWidget(new QLabel("Receipt Quantity"), 4, 0);
    g->addWidget(ReceiptQuantity, 4, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b :
         {ReceivePoItemAddBtn, ReceivePoItemOkBtn, ReceivePoItemCancelBtn, ReceivePoItemDeleteBtn, MissDamBtn})
        buttons->addWidget(b);
    g->addLayout(buttons, 5, 0, 1, 4);
    return gbRecOrderItem;
}

void PoReceiveSheet::connectCommands() {
    connect(mcbReceivePONum, &QComboBox::activated, this,
            [this] { SlotGuard::run([this] { cbReceivePoNumberChange(); }); });
    // The row id decides whether the fields are loaded again, not the grid position: selecting the
    // line that is already loaded leaves typed text alone.
    connect(dbgReceiveOrderLines->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now) {
                SlotGuard::run([this, now] {
                    if (now.isValid() && receiveModel_->currentRow() != now.row())
                        receiveModel_->setCurrentRow(now.row());
                    if (CurrentReceiveLine() != receiveRow_) {
                        if (receiveEdited()) saveReceiveLine();
                        loadReceiveLine();
                    }
                });
            });
    for (QLineEdit* e : {BegSerial, EndSerial, ReceiptQuantity})
        connect(e, &QLineEdit::textEdited, this, [this] { ReceivePoItemCancelBtn->setEnabled(true); });
    OnClick(bbtnGetAllPOs, this, [this] { bbtnGetAllPOsClick(); });
    OnClick(ReceivePoItemAddBtn, this, [this] { ReceivePoItemAddBtnClick(); });
    OnClick(ReceivePoItemOkBtn, this, [this] { ReceivePoItemOkBtnClick(); });
    OnClick(ReceivePoItemCancelBtn, this, [this] { ReceivePoItemCancelBtnClick(); });
    OnClick(ReceivePoItemDeleteBtn, this, [this] { ReceivePoItemDeleteBtnClick(); });
    OnClick(MissDamBtn, this, [this] { MissDamBtnClick(); });
    OnClick(ReceivePoSendBtn, this, [this] { ReceivePoSendBtnClick(); });
    OnClick(ReceivePoExitBtn, this, [this] { ReceivePoExitBtnClick(); });
}

// The list shows one number and carries another as item data. The filter and the calls to
// PoReceiveModel use the carried one, which is empty when no order is chosen.
QString PoReceiveSheet::ReceivePoNumber() const { return mcbReceivePONum->currentData().toString(); }

// The bookmark's value serves as the row id, which still names the line when a filter or refresh
// shifts positions. A closed table, an empty one or an invalid position gives 0, which the callers
// treat as no line.
qint64 PoReceiveSheet::CurrentReceiveLine() const {
    auto& t = dm_.VuroPosTbl;
    if (!t.active() || t.isEmpty()) return 0;
    const db::Bookmark bm = t.bookmark();
    return bm.isValid() ? bm.value : 0;
}

// Shows the orders already stored first and then offers to synchronize. Only if that is accepted
// are the orders fetched and the list filled a second time.
void PoReceiveSheet::Open(bool allStations) {
    PoReceiveModel::DeleteEmptyLines();
    window_.ShowSheet(this);
    fillReceiveOrders();
    const bool refresh = PoReceiveModel::OfferSync(allStations, [](const QString& q) {
        return plat::ui().ask(q, plat::MsgIcon::Confirmation, plat::BtnYes | plat::BtnNo, plat::BtnYes) ==
               plat::BtnYes;
    });
    if (refresh) {
        QPointer<TfrmPoMain> self(&window_);
        // The grid is not repainted while the orders are exchanged. Painting must be switched on
        // again on the normal and the exception path, or the grid would stay frozen; self is
        // tested first, as the window may be gone by then.
        dbgReceiveOrderLines->setUpdatesEnabled(false);
        try {
            PoReceiveModel::Synchronize(window_.RefreshOpenOrders, [self](bool on) {
                if (self) self->setEnabled(on);
            });
        } catch (...) {
            if (self) dbgReceiveOrderLines->setUpdatesEnabled(true);
            throw;
        }
        if (!self) return;
        dbgReceiveOrderLines->setUpdatesEnabled(true);
        fillReceiveOrders();
    }
}

void PoReceiveSheet::bbtnGetAllPOsClick() {
    QPointer<TfrmPoMain> self(&window_);
    PoReceiveModel::AllStations([this] { Open(true); },
                                [self](bool on) {
                                    if (self) self->setEnabled(on);
                                });
}

// Keeps the chosen order if it is still listed. findData gives -1 for one that has gone, and the
// first order is taken instead. Setting the index in code does not raise activated, so the change
// handler is called directly.
void PoReceiveSheet::fillReceiveOrders() {
    const QString keep = ReceivePoNumber();
    mcbReceivePONum->clear();
    for (const PoOrder& o : PoReceiveModel::Orders()) mcbReceivePONum->addItem(o.dmvPoNumber, o.poNumber);
    int index = keep.isEmpty() ? 0 : mcbReceivePONum->findData(keep);
    mcbReceivePONum->setCurrentIndex(index < 0 ? 0 : index);
    cbReceivePoNumberChange();
}

void PoReceiveSheet::cbReceivePoNumberChange() {
    const QString po = ReceivePoNumber();
    dbeSeries->clear();
    window_.ClearMessages();
    edReceiveOrderDate->clear();
    if (dm_.VuroPosTbl.active()) {
        bool ok = false;
        const qlonglong number = po.toLongLong(&ok);
        // An order number that does not parse, such as the empty one of an empty list, binds null.
        // An SQL comparison with null is true for no row, so the grid shows no lines rather than
        // those of another order.
        dm_.VuroPosTbl.setFilter(QStringLiteral("IvPoNumber = ?"), {ok ? QVariant(number) : QVariant()});
        dm_.VuroPosTbl.first();
    }
    edReceiveOrderDate->setText(po.isEmpty() ? QString() : PoReceiveModel::OrderDateText(po, plat::clock().today()));
    window_.RecheckControl(mcbReceivePONum);
    selectReceiveLine(0);
}

// An id of 0, or one whose line has been deleted, falls back to the first line. The fields are
// loaded explicitly, because the grid's handler skips a line that is already loaded.
void PoReceiveSheet::selectReceiveLine(qint64 rowId) {
    auto& t = dm_.VuroPosTbl;
    if (t.active()) {
        if (!rowId || !t.gotoBookmark(db::Bookmark{rowId}))
            if (!t.isEmpty()) t.first();
    }
    const int row = receiveModel_->currentRow();
    if (row >= 0) dbgReceiveOrderLines->selectRow(row);
    loadReceiveLine();
}

void PoReceiveSheet::loadReceiveLine() {
    receiveRow_ = CurrentReceiveLine();
    const PoReceiveLine l = receiveRow_ ? PoReceiveModel::Line(receiveRow_) : PoReceiveLine{};
    const bool has = l.rowId != 0;
    dbeSeries->setText(l.description);
    dbOrderQuantity->setText(has ? QString::number(l.count) : QString());
    BegSerial->setText(l.serialLow);
    EndSerial->setText(l.serialHigh);
    ReceiptQuantity->setText(has ? QString::number(l.receiptCount) : QString());
    {
        const QSignalBlocker block(dbckbClosePoLine);
        dbckbClosePoLine->setChecked(l.forceClose);
    }
    // The baselines are read back from the fields because a line edit cuts text at its maximum
    // length. A stored serial of 22 characters shows as 20, and comparing the field with the
    // stored text would report an edit nobody made.
    loadedBeg_ = BegSerial->text();
    loadedEnd_ = EndSerial->text();
    loadedReceipt_ = ReceiptQuantity->text();
    loadedClose_ = l.forceClose;
    updateReceiveControls();
}

void PoReceiveSheet::updateReceiveControls() {
    const QString po = ReceivePoNumber();
    const PoReceiveLine l = receiveRow_ ? PoReceiveModel::Line(receiveRow_) : PoReceiveLine{};
    // A null line stands for no line loaded, and also for a row id that no longer yields a line.
    const PoReceiveModel::Controls c = PoReceiveModel::ControlsFor(po, l.rowId ? &l : nullptr);
    BegSerialFormat->setText(c.beginTemplate);
    EndSerialFormat->setText(c.endTemplate);
    BegSerial->setEnabled(c.serials);
    EndSerial->setEnabled(c.serials);
    ReceiptQuantity->setEnabled(c.quantity);
    ReceivePoItemOkBtn->setEnabled(c.quantity);
    ReceivePoItemCancelBtn->setEnabled(c.quantity);
    ReceivePoItemAddBtn->setEnabled(c.addItem);
    ReceivePoItemDeleteBtn->setEnabled(c.deleteItem);
    dbckbClosePoLine->setEnabled(c.closeLine);
    // Single items are marked on a line whose series has serials to list.
    MissDamBtn->setEnabled(c.serials);
    // Input not yet saved counts too: a typed receipt of 5 or a ticked close box enables Transmit
    // at once, and the send command saves the line before it sends.
    ReceivePoSendBtn->setEnabled(c.transmit || (l.rowId && (ReceiptQuantity->text().toInt() > 0 ||
                                                             dbckbClosePoLine->isChecked())));
    if (window_.Checking) window_.ReceiveValGroup->Validate();
}

bool PoReceiveSheet::receiveEdited() const {
    return receiveRow_ && (BegSerial->text() != loadedBeg_ || EndSerial->text() != loadedEnd_ ||
                           ReceiptQuantity->text().trimmed() != loadedReceipt_ ||
                           dbckbClosePoLine->isChecked() != loadedClose_);
}

// Writes the fields to the loaded line, then selects the same row id again, which makes the saved
// values the new baseline. A receipt that is no whole number, such as 12a, is stored as 0. A tick
// counts only while the close box is enabled.
void PoReceiveSheet::saveReceiveLine() {
    if (!receiveRow_) return;
    bool ok = false;
    const int receipt = ReceiptQuantity->text().trimmed().toInt(&ok);
    PoReceiveModel::SaveLine(receiveRow_, BegSerial->text().trimmed(), EndSerial->text().trimmed(), ok ? receipt : 0,
                             dbckbClosePoLine->isChecked() && dbckbClosePoLine->isEnabled());
    if (dm_.VuroPosTbl.active()) dm_.VuroPosTbl.refresh();
    selectReceiveLine(receiveRow_);
}

// The gate before saving and before most commands. No line, or one gone from the table, passes
// because there is nothing to check. On failure the clerk sees the message, focus goes to the
// field CheckLine names, and Missing / Damaged is disabled along with it.
bool PoReceiveSheet::CheckReceiveLine(PoReceiveModel::Target target) {
    if (!receiveRow_) return true;
    const PoReceiveLine l = PoReceiveModel::Line(receiveRow_);
    if (!l.rowId) return true;
    const PoReceiveModel::Check c = PoReceiveModel::CheckLine(l, BegSerial->text().trimmed(),
                                                              EndSerial->text().trimmed(), ReceiptQuantity->text(),
                                                              target);
    MissDamBtn->setEnabled(c.passed);
    if (c.passed) return true;
    plat::ui().showMessage(c.message, plat::MsgIcon::Information);
    QWidget* field = c.focus == PoReceiveModel::Focus::BegSerial   ? static_cast<QWidget*>(BegSerial)
                     : c.focus == PoReceiveModel::Focus::EndSerial ? static_cast<QWidget*>(EndSerial)
                                                                   : static_cast<QWidget*>(ReceiptQuantity);
    window_.RedirectFocus(field);
    return false;
}

bool PoReceiveSheet::FieldExit(QWidget* control, QWidget* next) {
    if (!control || !gbRecOrderItem->isAncestorOf(control)) return false;
    receiveFieldExit(control, next);
    return true;
}

// What happens depends on where focus goes. Towards Cancel nothing is checked, so typed values can
// be dropped. A changed serial that does not fit the series' templates is reported, but focus is
// not held for it. Leaving the line group commits: a failed check stops there, and a passed one
// saves the line before DeleteIdleLines runs, so that the clean-up finds the stored values.
void PoReceiveSheet::receiveFieldExit(QWidget* control, QWidget* next) {
    if (window_.PoPageControl->currentWidget() != this || !receiveRow_) return;
    if (next == ReceivePoItemCancelBtn) return;
    if (control == BegSerial || control == EndSerial) {
        auto* e = static_cast<QLineEdit*>(control);
        const QString loaded = control == BegSerial ? loadedBeg_ : loadedEnd_;
        if (e->text() != loaded) {
            const PoLineSeries s = PoReceiveModel::Series(dbeSeries->text());
            if (!e->text().isEmpty() && !s.beginTemplate.isEmpty() &&
                !inv::ValidateSerial(e->text(), s.beginTemplate, s.endTemplate)) {
                if (InvHooks().postResMessage) InvHooks().postResMessage(1, control == BegSerial ? 40008 : 40009);
            }
        }
    } else if (control == ReceiptQuantity && next == ReceivePoItemOkBtn) {
        // Saving on the way to OK leaves the click that follows with nothing edited, so it only
        // checks again and steps on.
        if (CheckReceiveLine(PoReceiveModel::Target::Other) && receiveEdited()) saveReceiveLine();
    }
    // Leaving the line group: a line that passes its check is written.
    if (next && !gbRecOrderItem->isAncestorOf(next) && next != gbRecOrderItem) {
        using T = PoReceiveModel::Target;
        if (!CheckReceiveLine(T::Other)) return;
        if (receiveEdited()) saveReceiveLine();
        PoReceiveModel::DeleteIdleLines(ReceivePoNumber());
    }
    updateReceiveControls();
}

void PoReceiveSheet::ReceivePoItemAddBtnClick() {
    if (!CheckReceiveLine(PoReceiveModel::Target::Other)) return;
    if (receiveEdited()) saveReceiveLine();
    const QString po = ReceivePoNumber();
    if (po.isEmpty()) return;
    QList<PoSeries> all;
    {
        // The block ends the statement before the dialog opens, so the query does not stay open
        // while the clerk is choosing.
        db::Stmt st = db::Database::dbBase().connection().prepare(
            "select IvTagCode, IvDescription from IvSelect order by IvTagCode");
        while (st.step()) all << PoSeries{st.text(0), st.text(1)};
    }
    const PoSeries chosen = window_.PickSeries(all);
    if (chosen.tagCode.isEmpty()) return;
    const qint64 id = PoReceiveModel::AddLine(po, edReceiveOrderDate->text(), chosen);
    // The table must be refreshed first, or selectReceiveLine may not find the new line by its id
    // and would fall back to the first one.
    if (dm_.VuroPosTbl.active()) dm_.VuroPosTbl.refresh();
    selectReceiveLine(id);
    if (BegSerial->isEnabled()) BegSerial->setFocus();
    else ReceiptQuantity->setFocus();
}

void PoReceiveSheet::ReceivePoItemOkBtnClick() {
    if (!CheckReceiveLine(PoReceiveModel::Target::Other)) return;
    if (receiveEdited()) saveReceiveLine();
    auto& t = dm_.VuroPosTbl;
    // Read after the save, which selects the line again. With 3 lines, OK on row 0 steps to row 1;
    // on row 2, the last, focus goes to Add Item.
    const int row = receiveModel_->currentRow();
    if (row >= 0 && row + 1 < t.recordCount()) {
        receiveModel_->setCurrentRow(row + 1);
        dbgReceiveOrderLines->selectRow(row + 1);
        loadReceiveLine();
        if (BegSerial->isEnabled()) BegSerial->setFocus();
        else ReceiptQuantity->setFocus();
    } else {
        ReceivePoItemAddBtn->setFocus();
    }
}

void PoReceiveSheet::ReceivePoItemCancelBtnClick() { loadReceiveLine(); }

void PoReceiveSheet::ReceivePoItemDeleteBtnClick() {
    if (!receiveRow_ || !ReceivePoItemDeleteBtn->isEnabled()) return;
    PoReceiveModel::DeleteLine(receiveRow_);
    if (dm_.VuroPosTbl.active()) dm_.VuroPosTbl.refresh();
    selectReceiveLine(0);
}

void PoReceiveSheet::MissDamBtnClick() {
    if (window_.PoPageControl->currentWidget() != this || !receiveRow_) return;
    if (!CheckReceiveLine(PoReceiveModel::Target::Other)) return;
    if (receiveEdited()) saveReceiveLine();
    // A copy is kept because LinesChanged may load another line into receiveRow_ while the dialog
    // is open.
    const qint64 row = receiveRow_;
    window_.ShowMissingDamage(row);
    if (dm_.VuroPosTbl.active()) dm_.VuroPosTbl.refresh();
    selectReceiveLine(row);
}

void PoReceiveSheet::ReceivePoSendBtnClick() {
    if (!CheckReceiveLine(PoReceiveModel::Target::Other)) return;
    if (receiveEdited()) saveReceiveLine();
    // Tested after the save, since saving works out the button's state again.
    if (!ReceivePoSendBtn->isEnabled()) return;
    const QString po = ReceivePoNumber();
    // Taken before sending, because showing the result rebuilds the order list and may change the
    // choice. A blank entry falls back to the number used for the transfer.
    const QString shownOrder = mcbReceivePONum->currentText().trimmed().isEmpty()
                                   ? po
                                   : mcbReceivePONum->currentText().trimmed();
    window_.ClearMessages();
    QPointer<TfrmPoMain> self(&window_);
    int accepted = 0;
    {
        // The window stays disabled while the receipt is with the host.
        struct Enable {
            QPointer<TfrmPoMain> w;
            // Done in a destructor so that an exception from Transmit cannot leave the window
            // disabled. The pointer is null if the window was deleted in the meantime.
            ~Enable() {
                if (w) w->setEnabled(true);
            }
        } guard{self};
        window_.setEnabled(false);
        accepted = PoReceiveModel::Transmit(po, window_.SendReceipt);
    }
    if (!self) return;
    showReceiptResult(po, shownOrder, accepted);
}

// The messages are copied first because choosing an order clears the message list, and they are
// put back after the reload. With messages A and B and 3 lines accepted, the list ends up as the
// sent text, then A, then B. An order with no lines left has the order list built anew; otherwise
// the same order is shown again.
void PoReceiveSheet::showReceiptResult(const QString& po, const QString& shownOrder, int accepted) {
    if (dm_.VuroPosTbl.active()) dm_.VuroPosTbl.refresh();
    const bool remaining = !PoReceiveModel::Lines(po).isEmpty();
    QListWidget* list = window_.PoMessagesListBox;
    QStringList messages;
    for (int i = 0; i < list->count(); ++i) messages << list->item(i)->text();
    if (!remaining) fillReceiveOrders();
    else cbReceivePoNumberChange();
    window_.AddMessages(messages);
    if (InvDM && InvHooks().showOrderNeeded) InvHooks().showOrderNeeded(InvDM->OrderNeeded());
    // Moves on to the first order. This clears the message list once more, which loses nothing
    // because there were no messages.
    if (messages.isEmpty() && !remaining) {
        mcbReceivePONum->setCurrentIndex(0);
        cbReceivePoNumberChange();
    } else {
        mcbReceivePONum->setFocus();
    }
    // What the host accepted heads the message list (also when choosing the
    // next order emptied it).
    if (accepted > 0) {
        list->insertItem(0, PoReceiveModel::ReceiptSentText(shownOrder, accepted));
        window_.AddMessages({});
    }
}

void PoReceiveSheet::ReceivePoExitBtnClick() {
    if (receiveRow_ && CheckReceiveLine(PoReceiveModel::Target::Other) && receiveEdited()) saveReceiveLine();
    if (!receiveRow_ || CheckReceiveLine(PoReceiveModel::Target::Other)) {
        // The sheet closes only with no line loaded or with one that passes its check.
        PoReceiveModel::DeleteEmptyLines();
        window_.ShowSheet(nullptr);
        if (InvDM && InvHooks().showOrderNeeded) InvHooks().showOrderNeeded(InvDM->OrderNeeded());
        if (dm_.VuroPosTbl.active()) dm_.VuroPosTbl.setFilter(QString());
        // With no line loaded, a focus exit that still arrives from this sheet ends at the first
        // test in receiveFieldExit.
        receiveRow_ = 0;
    }
    window_.ClearMessages();
    window_.EnableViewBtn();
}

// Reads the table again and reloads the same line by its row id, or the first one if that line has
// gone. Nothing is done while another page is in front, as Open loads the orders when the sheet is
// shown.
void PoReceiveSheet::LinesChanged() {
    if (window_.PoPageControl->currentWidget() != this) return;
    if (dm_.VuroPosTbl.active()) dm_.VuroPosTbl.refresh();
    selectReceiveLine(receiveRow_);
}
