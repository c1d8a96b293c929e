/*
 * Shows the VuroInvxlist table in two dialogs, one for sending status updates to the host and one
 * for transfers received from it. The grids are only views: work is done on the table through
 * TInvUpdateList and the PoComm messenger, and the grid is then refilled from it. The rowid stored
 * in the grid cells ties a row to its messages and to a withdrawal. Run and ReceiveTransfers are
 * the entry points, and both must get the list's lock before the table is built or seeded.
 */
#include "inventory/windows/TVuroInvxForm.h"

#include "core/data/TCompany.h"
#include "core/forms/controls/ColumnFit.h"
#include "inventory/stock/InvStatus.h"
#include "inventory/stock/TInvDM.h"
#include "inventory/orders/TInvPoComm.h"
#include "platform/UiServices.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// The null test matters for numbers: a null integer variant would otherwise turn into the text 0.
QString gridText(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}

QTableWidget* makeGrid(QWidget* parent, const QStringList& headers) {
    auto* grid = new QTableWidget(parent);
    grid->setColumnCount(headers.size());
    grid->setHorizontalHeaderLabels(headers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    ColumnFit::Keep(grid);
    grid->setToolTip(QStringLiteral("Navigate using mouse or arrow keys"));
    return grid;
}

// Fills a grid from VuroInvxlist: the columns are SQL expressions or the two
// calculated texts ("=status", "=condition"); each row keeps its rowid.
void fillGrid(QTableWidget* grid, const QStringList& columns) {
    // Remembers the current row by rowid, since row numbers change when the grid is refilled; 0
    // means there was no current row.
    const qint64 current = grid->currentRow() >= 0 && grid->item(grid->currentRow(), 0)
                               ? grid->item(grid->currentRow(), 0)->data(Qt::UserRole).toLongLong()
                               : 0;
    grid->setRowCount(0);
    db::Stmt st = db::Database::inventory().connection().prepare(
        "select rowid, IvTagCode, IvDescription, IvSerialLow, IvSerialHigh, IvCount, IvStatus, IvStationName, "
        "IvReturn from VuroInvxlist order by rowid");
    // Must name the columns in the order of the select above, because the position found here is
    // the index read from the row. The fixed indexes 6 and 8 below are IvStatus and IvReturn by
    // the same count.
    const QStringList names{"rowid",  "IvTagCode",     "IvDescription", "IvSerialLow", "IvSerialHigh",
                            "IvCount", "IvStatus", "IvStationName", "IvReturn"};
    int row = 0, select = 0;
    while (st.step()) {
        grid->insertRow(row);
        const qint64 id = st.int64(0);
        for (int c = 0; c < columns.size(); ++c) {
            QString text;
            if (columns[c] == "=status") text = inv::InventoryStatusText(gridText(st.raw(6)));
            else if (columns[c] == "=condition") text = inv::ConditionText(gridText(st.raw(8)));
            else text = gridText(st.raw(names.indexOf(columns[c])));
            auto* item = new QTableWidgetItem(text);
            item->setData(Qt::UserRole, id);
            grid->setItem(row, c, item);
        }
        // select stays 0 when the remembered row is gone. With rowids 4, 7 and 9 and 7 current, a
        // refill after 7 was removed makes 4 current.
        if (id == current) select = row;
        ++row;
    }
    if (row > 0) grid->setCurrentCell(select, 0);
}

// A row without messages hides the box, which gives its space back to the grid. Callers pass 0
// when no row is current.
void fillMessages(QListWidget* box, qint64 rowId) {
    box->clear();
    const QStringList lines = TInvUpdateList::Messages(rowId);
    box->addItems(lines);
    box->setVisible(!lines.isEmpty());
    box->scrollToTop();
}

// Keeps a widget disabled while the host is asked, and enables it again
// however the conversation ends. A top-level window is left enabled: the
// conversation's message boxes take the active window as their parent and
// would be disabled with it.
class DisabledWhile {
public:
    // For a null widget or a top-level window w_ stays null, and the guard then does nothing.
    explicit DisabledWhile(QWidget* w) : w_(w && !w->isWindow() ? w : nullptr) {
        if (w_) w_->setEnabled(false);
    }
    ~DisabledWhile() {
        // The QPointer turns null if the widget was destroyed in the meantime. The widget is
        // enabled whatever its state was before, so guard only one that should end up enabled.
        if (w_) w_->setEnabled(true);
    }

private:
    QPointer<QWidget> w_;
};

// The order has to match the header texts given to makeGrid in the constructor. An entry is either
// a name listed in fillGrid or one of its two calculated keys.
const QStringList UpdateColumns{"IvTagCode", "IvSerialLow", "IvSerialHigh", "IvCount",
                                "=status",   "IvStationName", "=condition"};
const QStringList ReceivedColumns{"IvDescription", "IvSerialLow", "IvSerialHigh", "IvCount", "=condition"};
} // namespace

// ---- status-update list -------------------------------------------------------------------------

TVuroInvxForm::TVuroInvxForm(TInvDM& dm, QWidget* parent) : QDialog(parent), dm_(dm), list_(dm) {
    setWindowTitle(QStringLiteral("Inventory Status Update"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(720, 420);
    auto* layout = new QVBoxLayout(this);
    VuroInvxlistGrid = makeGrid(this, {"Inv Type", "Begin Serial", "Ending Serial", "Count", "Status", "Station",
                                       "Condition"});
    VuroInvxlistGrid->setObjectName(QStringLiteral("VuroInvxlistGrid"));
    layout->addWidget(VuroInvxlistGrid, 1);
    MessagesListBox = new QListWidget(this);
    MessagesListBox->setObjectName(QStringLiteral("MessagesListBox"));
    MessagesListBox->setToolTip(QStringLiteral("Message display area"));
    MessagesListBox->setMaximumHeight(110);
    MessagesListBox->hide();
    layout->addWidget(MessagesListBox);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    SendBtn = new QPushButton(QStringLiteral("&Send"), this);
    SendBtn->setToolTip(QStringLiteral("Transmit inventory status update items"));
    DeleteBtn = new QPushButton(QStringLiteral("&Delete"), this);
    DeleteBtn->setToolTip(QStringLiteral("Delete inventory status update item and reset to the previous status"));
    ExitBtn = new QPushButton(QStringLiteral("E&xit"), this);
    ExitBtn->setToolTip(QStringLiteral("Close inventory status update window"));
    for (QPushButton* b : {SendBtn, DeleteBtn, ExitBtn}) {
        // Buttons in a QDialog are auto-default unless told otherwise; without this, Enter in the
        // grid could press Send or Delete.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    connect(SendBtn, &QPushButton::clicked, this, &TVuroInvxForm::SendBtnClick);
    connect(DeleteBtn, &QPushButton::clicked, this, &TVuroInvxForm::DeleteBtnClick);
    connect(ExitBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(VuroInvxlistGrid, &QTableWidget::currentCellChanged, this, [this] { showMessages(); });
    // A click on the cell that is already current changes nothing for currentCellChanged, so
    // clicks refresh the messages on their own.
    connect(VuroInvxlistGrid, &QTableWidget::cellClicked, this, [this] { showMessages(); });
}

// A form whose Prepare was refused, or never called, has changed nothing and leaves at once.
// Otherwise the counters, the company's pending flag and the detail table's filter are settled
// here, before the member list_ is destroyed.
TVuroInvxForm::~TVuroInvxForm() {
    if (!list_.Locked()) return;
    // The counters follow the withdrawals; the pending flag follows the list.
    dm_.Resync();
    if (ActiveCompany) {
        try {
            // Caught here because an exception leaving a destructor would end the program.
            ActiveCompany->SetCompS2(dm_.HasPendingUpdates());
        } catch (const std::exception&) {
        }
    }
    if (dm_.InvDetailTbl.active()) dm_.InvDetailTbl.setFiltered(false);
}

// Nothing is built before the lock is held, so a refusal leaves the other station's list alone.
// The window is widened after loading, when the grid has its contents.
bool TVuroInvxForm::Prepare() {
    if (!list_.Lock()) {
        plat::ui().showMessage(list_.RefusedText(), plat::MsgIcon::Information);
        return false;
    }
    list_.Build();
    loadGrid();
    ColumnFit::WidenWindow(VuroInvxlistGrid);
    updateButtons();
    return true;
}

// The result tells whether the dialog opened, not how it was closed. The form is a local, so its
// destructor has brought counters and flag up to date before the caller goes on.
bool TVuroInvxForm::Run(TInvDM& dm, QWidget* parent) {
    TVuroInvxForm form(dm, parent);
    if (!form.Prepare()) return false;
    form.exec();
    return true;
}

qint64 TVuroInvxForm::CurrentRowId() const {
    const int row = VuroInvxlistGrid->currentRow();
    QTableWidgetItem* item = row >= 0 ? VuroInvxlistGrid->item(row, 0) : nullptr;
    return item ? item->data(Qt::UserRole).toLongLong() : 0;
}

// The messages are refreshed explicitly, so they are right even when the refill ends without a
// change of current cell, as with an empty table.
void TVuroInvxForm::loadGrid() {
    fillGrid(VuroInvxlistGrid, UpdateColumns);
    showMessages();
}

void TVuroInvxForm::showMessages() { fillMessages(MessagesListBox, CurrentRowId()); }

// Asks the list whether items are pending rather than counting grid rows. The focus goes to Send
// while there is something to send, otherwise to Exit.
void TVuroInvxForm::updateButtons() {
    const bool pending = TInvUpdateList::ItemsPending();
    SendBtn->setEnabled(pending);
    DeleteBtn->setEnabled(pending);
    ExitBtn->setEnabled(true);
    (pending ? SendBtn : ExitBtn)->setFocus();
}

// Rebuilds the ranges, sends them, then reloads the grid to show what the table holds after the
// conversation. The enabled test covers direct calls, since the method is public.
void TVuroInvxForm::SendBtnClick() {
    if (!SendBtn->isEnabled()) return;
    list_.Build();
    loadGrid();
    if (VuroInvxlistGrid->rowCount() > 0) VuroInvxlistGrid->setCurrentCell(0, 0);
    // Keeps a second send, a withdrawal or closing by Exit from being clicked while the host is
    // asked.
    SendBtn->setEnabled(false);
    DeleteBtn->setEnabled(false);
    ExitBtn->setEnabled(false);
    {
        // The inner block ends the guard before the reload, so the grid is enabled again when it
        // is refilled.
        DisabledWhile guard(VuroInvxlistGrid);
        PoComm().SendStatusUpdates();
    }
    ExitBtn->setEnabled(true);
    loadGrid();
    updateButtons();
}

// The rowid is read before the question is asked, so the range withdrawn is the one that was
// current at the click. Any answer but Yes returns before the list is touched.
void TVuroInvxForm::DeleteBtnClick() {
    if (!DeleteBtn->isEnabled()) return;
    const qint64 row = CurrentRowId();
    if (row == 0) return;
    if (plat::ui().ask(QStringLiteral("Delete selected items and reset to their original status?"),
                       plat::MsgIcon::Confirmation, plat::BtnYes | plat::BtnNo, plat::BtnNo) != plat::BtnYes)
        return;
    list_.Withdraw(row);
    loadGrid();
    updateButtons();
}

// ---- received transfers --------------------------------------------------------------------------

TVuroRecInvxForm::TVuroRecInvxForm(TInvDM& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
    setWindowTitle(QStringLiteral("Transferred Inventory Received"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(640, 380);
    auto* layout = new QVBoxLayout(this);
    VuroRecInvxlistGrid = makeGrid(this, {"Description", "Begin Serial", "Ending Serial", "Count", "Condition"});
    VuroRecInvxlistGrid->setObjectName(QStringLiteral("VuroRecInvxlistGrid"));
    layout->addWidget(VuroRecInvxlistGrid, 1);
    MessagesListBox = new QListWidget(this);
    MessagesListBox->setObjectName(QStringLiteral("MessagesListBox"));
    MessagesListBox->setToolTip(QStringLiteral("Message display area"));
    MessagesListBox->setMaximumHeight(110);
    MessagesListBox->hide();
    layout->addWidget(MessagesListBox);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    OkBtn = new QPushButton(QStringLiteral("&OK"), this);
    OkBtn->setToolTip(QStringLiteral("Delete item from being transferred as receipted."));
    // Stays disabled until showEvent has applied the transfers, so they cannot be acknowledged by
    // the button before that.
    OkBtn->setEnabled(false);
    buttons->addWidget(OkBtn);
    layout->addLayout(buttons);
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(VuroRecInvxlistGrid, &QTableWidget::currentCellChanged, this, [this] { showMessages(); });
    connect(VuroRecInvxlistGrid, &QTableWidget::cellClicked, this, [this] { showMessages(); });
}

// Qt can send more than one show event to a window, for instance after hiding it; applied_ lets
// the transfers be applied on the first only. It is set before the work starts, so a show event
// arriving during the work does not start it again.
void TVuroRecInvxForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (applied_) return;
    applied_ = true;
    // Uses a temporary list and takes no lock itself; the lock is the one ReceiveTransfers took
    // before opening the dialog.
    TInvUpdateList(dm_).ApplyTransfers();
    loadGrid();
    ColumnFit::WidenWindow(VuroRecInvxlistGrid);
    OkBtn->setEnabled(true);
    OkBtn->setFocus();
}

void TVuroRecInvxForm::loadGrid() {
    fillGrid(VuroRecInvxlistGrid, ReceivedColumns);
    showMessages();
}

void TVuroRecInvxForm::showMessages() {
    const int row = VuroRecInvxlistGrid->currentRow();
    QTableWidgetItem* item = row >= 0 ? VuroRecInvxlistGrid->item(row, 0) : nullptr;
    fillMessages(MessagesListBox, item ? item->data(Qt::UserRole).toLongLong() : 0);
}

// The steps depend on each other: lock, seed the row, ask the host, then read the state left
// behind. True covers a download that failed or found nothing as well; false means only that the
// lock was refused.
bool ReceiveTransfers(TInvDM& dm, QWidget* owner) {
    TInvUpdateList list(dm);
    if (!list.Lock()) {
        plat::ui().showMessage(list.RefusedText(), plat::MsgIcon::Information);
        return false;
    }
    TInvUpdateList::SeedTransferRow();
    {
        // The guard ends with this block, so owner is enabled again before it becomes the parent
        // of the dialog below.
        DisabledWhile guard(owner);
        PoComm().ReceiveTransfers();
    }
    switch (TInvUpdateList::TransferState()) {
    case 0:
        plat::ui().showMessage(QStringLiteral("No inventory transfer records were found."),
                               plat::MsgIcon::Information);
        return true;
    case 1: return true; // the download failed and said so
    default: break;
    }
    // Declared after list and so destroyed before it, which keeps list alive while the dialog
    // applies the transfers.
    TVuroRecInvxForm form(dm, owner);
    form.exec();
    return true;
}
