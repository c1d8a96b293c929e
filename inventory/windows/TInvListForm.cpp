/*
 * Shows the batches of IvMaster beside the IvDetail items of the current batch, and turns tool
 * bar, menu and key commands into calls on TInvDM, the selection engine and the dialogs. Each list
 * row carries its database id, so commands read the id from the current or selected rows, act on
 * the database and then reload the lists or patch the rows shown. The current row of the batch
 * list decides which batch everything works on, so the batches must be loaded before the items.
 * Enabled buttons act as the maintenance lock, while two flags hold back row handling during a
 * load and closing during a dialog. The install function registers the window and its hooks, which
 * find the open window through one module-wide pointer.
 */
#include "inventory/windows/TInvListForm.h"

#include "core/MainWindowServices.h"
#include "core/config/TGlobal.h"
#include "core/data/TCompany.h"
#include "core/forms/controls/ColumnFit.h"
#include "core/forms/controls/TQELListView.h"
#include "core/forms/controls/TQELToolBar.h"
#include "core/forms/controls/TQELToolBtn.h"
#include "inventory/stock/InvShell.h"
#include "inventory/stock/InvStatus.h"
#include "inventory/windows/TInvChgForm.h"
#include "inventory/stock/TInvDM.h"
#include "inventory/stock/TInvListLogic.h"
#include "inventory/windows/TInvNewForm.h"
#include "inventory/stock/TInvSelectionEngine.h"
#include "inventory/windows/TVuroInvxForm.h"
#include "inventory/windows/TfReturnReason.h"
#include "inventory/windows/TfrmInvDelBatch.h"
#include "platform/UiServices.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Set as the last step of the constructor and cleared first in the destructor, so a hook never
// reaches a half-built or half-destroyed window.
TInvListForm* instance = nullptr;

// Values kept on a row beside its visible text. The letter is the raw status code behind the
// wording of column 0, and the id still identifies the row after a sort or reload has moved it.
constexpr int LetterRole = Qt::UserRole;
constexpr int IdRole = Qt::UserRole + 1;

QString listText(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}

// Marks the window busy while one of its dialogs is open.
class BusyWhile {
public:
    // The destructor clears the flag on an early return or an exception too. It clears it rather
    // than restoring the former value, so two of these must not be nested on one flag.
    explicit BusyWhile(bool& flag) : flag_(flag) { flag_ = true; }
    ~BusyWhile() { flag_ = false; }

private:
    bool& flag_;
};

void logListLine(const QString& text) {
    MainWindow().LogError(text);
}

// The tool buttons are 85 x 65 pixels, wider where the caption needs it.
void fitToolButton(QToolButton* b) {
    // Equal minimum and maximum heights fix the height at 65, while the width has only a lower
    // bound and can grow with the caption.
    b->setMinimumSize(85, 65);
    b->setMaximumHeight(65);
}

} // namespace

TInvListForm* TInvListForm::Instance() { return instance; }

// The order matters: the station type is read before the buttons are set up for it, the widgets
// exist before they are connected, and the lists are filled last.
TInvListForm::TInvListForm(TInvDM& dm, QWidget* parent) : THoverValForm(parent), dm_(dm) {
    setObjectName(QStringLiteral("InvListForm"));
    setWindowTitle(QStringLiteral("Inventory List"));
    setMinimumSize(633, 483);
    // Kept so that the destructor can put this user back as the current one. Without Settings it
    // stays empty and nothing is restored.
    userId_ = Settings ? Settings->UserID() : QString();
    stationType_ = Settings ? Settings->StationType() : 0;
    // Station types 0 and 2 work on the stock directly; a type such as 1 or 3 counts as remote.
    // Without Settings the type is 0, so the window is not remote.
    remote_ = stationType_ != 0 && stationType_ != 2;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    buildToolBar();
    layout->addWidget(InvToolBar);
    layout->addLayout(buildLists(), 1);
    connectCommands();

    // This sets the current row that loadItems reads through CurrentBatchId, so it comes first.
    // The row-change handler is held back meanwhile, which is why the items are loaded explicitly
    // afterwards.
    loadBatches();
    try {
        loadItems();
    } catch (const std::exception&) {
        // An item list that cannot be read stays empty; the batch list shows.
    }
    // This button does not wait for an edit mode. On a remote station it is always usable for
    // receiving; elsewhere it follows whether updates are pending, overriding the disabled state
    // buildToolBar left.
    if (remote_) {
        SendTransferBtn->setText(QStringLiteral("Receive Tran&sfer"));
        SendTransferBtn->setToolTip(QStringLiteral("Receive inventory that was transferred to this station."));
        SendTransferBtn->setEnabled(true);
    } else {
        refreshSendButton();
    }
    HookToolButtons();
    instance = this;
}

// The tool bar: the Edit button with its menu of edit modes, then the
// maintenance buttons (disabled until an edit mode is chosen) and Exit.
void TInvListForm::buildToolBar() {
    InvToolBar = new TQELToolBar(this);
    InvToolBar->setObjectName(QStringLiteral("InvToolBar"));
    InvToolBar->setIconSize(QSize(32, 32));
    // The button belongs to the tool bar, which deletes it; the returned pointer is only kept in a
    // member for later use.
    const auto button = [this](const char* name, const QString& caption, const QString& hint,
                               QStyle::StandardPixmap image) {
        auto* b = new TQELToolBtn(InvToolBar);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(caption); // its "&" underlines the letter of its Alt key
        b->setToolTip(hint);
        b->setIcon(style()->standardIcon(image));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        fitToolButton(b);
        InvToolBar->addWidget(b);
        return b;
    };
    actEdit = new QAction(QStringLiteral("&Edit"), this);
    actEdit->setToolTip(QStringLiteral("Enable inventory maintenance through password"));
    actEdit->setShortcut(QKeySequence(QStringLiteral("Alt+E")));
    // The shortcut works only while the focus is in this window or one of its children, so it
    // cannot fire from another open window. For that the action must also be added to the window
    // itself, not just to the button or menu.
    actEdit->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    actEdit->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    addAction(actEdit);
    pmEditModes = new QMenu(this);
    actEditDailyMode = pmEditModes->addAction(QStringLiteral("Dai&ly Mode"));
    actEditDailyMode->setShortcut(QKeySequence(QStringLiteral("Alt+L")));
    actEditRootMode = pmEditModes->addAction(QStringLiteral("&Root Mode"));
    actEditRootMode->setShortcut(QKeySequence(QStringLiteral("Alt+R")));
    for (QAction* a : {actEditDailyMode, actEditRootMode}) {
        // Qt toggles a checkable action before it emits triggered, so the check mark can be ahead
        // of the mode really in force; updateEditAction sets it right.
        a->setCheckable(true);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
    }
    EditBtn = new TQELToolBtn(InvToolBar);
    EditBtn->setObjectName(QStringLiteral("EditBtn"));
    // The button mirrors its default action, so changing the text or enabled state of actEdit is
    // enough to change the button.
    EditBtn->setDefaultAction(actEdit);
    EditBtn->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    fitToolButton(EditBtn);
    InvToolBar->addWidget(EditBtn);
    NewBtn = button("NewBtn", "&New Batch", "Enter a new batch of inventory", QStyle::SP_FileIcon);
    DeleteSingleBtn = button("DeleteSingleBtn", "Delete Plate", "Delete Single Plate", QStyle::SP_TrashIcon);
    ChangeBtn = button("ChangeBtn", "&Change Status", "Change status of inventory", QStyle::SP_BrowserReload);
    DeleteBtn = button("DeleteBtn", "&Delete Batch", "Delete or Return inventory batch",
                       QStyle::SP_DialogDiscardButton);
    SendTransferBtn = button("SendTransferBtn", "&Send Update", "Transmit inventory status update",
                             QStyle::SP_ArrowUp);
    ExitBtn = button("ExitBtn", "E&xit", "Close this window", QStyle::SP_DialogCloseButton);
    for (TQELToolBtn* b : {NewBtn, DeleteSingleBtn, ChangeBtn, DeleteBtn, SendTransferBtn}) b->setEnabled(false);
}

// The batch list beside the item list, each under the button that shows its summary.
QHBoxLayout* TInvListForm::buildLists() {
    auto* lists = new QHBoxLayout;
    // The button and the list are passed as references to the member pointers, so this helper both
    // creates the widgets and stores them in the window.
    const auto side = [this, lists](QPushButton*& btn, const char* name, const QString& caption,
                                    const QString& hint, TQELListView*& grid, const char* gridName,
                                    const QString& gridHint, int stretch) {
        auto* column = new QVBoxLayout;
        btn = new QPushButton(caption, this);
        btn->setObjectName(QString::fromLatin1(name));
        btn->setToolTip(hint);
        btn->setFlat(true);
        grid = new TQELListView(this);
        grid->setObjectName(QString::fromLatin1(gridName));
        grid->setToolTip(gridHint);
        grid->setRootIsDecorated(false);
        column->addWidget(btn);
        column->addWidget(grid, 1);
        lists->addLayout(column, stretch);
    };
    side(BatchBtn, "BatchBtn", QStringLiteral("Inventory"), QStringLiteral("Display batch status summary"),
         InvMasterGrid, "InvMasterGrid",
         QStringLiteral("Select Inventory Group - double click for status summary"), 3);
    side(DetailBtn, "DetailBtn", QStringLiteral("Detail"),
         QStringLiteral("Display station assignment (Title Clerk only)"), InvDetailGrid, "InvDetailGrid",
         QStringLiteral("Select Inventory Item - double click to show station assignment (Title clerk only)"), 2);
    // The column order is relied on elsewhere: CurrentBatchName joins columns 0 and 1, and
    // showBatchCounters writes columns 2 to 4.
    InvMasterGrid->rows()->setHeaderLabels({"Description", "Batch", "Avl", "Asn", "Usn"});
    InvMasterGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    for (int c = 2; c <= 4; ++c) InvMasterGrid->rows()->setColumnKind(c, TQELListView::ColumnKind::Number);
    // The deal column names the deal an item is reserved for or went to.
    InvDetailGrid->rows()->setHeaderLabels({"Status", "Serial", "Deal"});
    // Several items can take one status change together, whereas the batch list allows a single
    // row because commands work on one batch.
    InvDetailGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Each column its share of its list, never less than its widest text.
    ColumnFit::Keep(InvMasterGrid, {39, 30, 10, 10, 10});
    ColumnFit::Keep(InvDetailGrid, {32, 32, 28});
    for (TQELListView* grid : {InvMasterGrid, InvDetailGrid}) {
        // Rows keep their load order until a header is clicked, and are not
        // moved when a caption changes.
        grid->setHeaderSorting(false);
        // The header sends sectionClicked only when its sections are clickable, and with the
        // built-in sorting off that signal is what starts a sort.
        grid->header()->setSectionsClickable(true);
        grid->header()->setSortIndicatorShown(false);
        connect(grid->header(), &QHeaderView::sectionClicked, this,
                [this, grid](int column) { SortByColumn(grid, column); });
        // Lets eventFilter see the Enter key before the list handles it.
        grid->installEventFilter(this);
    }
    return lists;
}

void TInvListForm::connectCommands() {
    connect(actEdit, &QAction::triggered, this, [this] {
        // The menu opens at the lower left corner of the Edit button, also when the action was
        // started by its shortcut.
        pmEditModes->popup(EditBtn->mapToGlobal(QPoint(0, EditBtn->height())));
    });
    connect(actEditDailyMode, &QAction::triggered, this, [this] {
        // Puts the check marks back to the mode still in force; EnterEditMode moves them only once
        // the new mode has been granted.
        updateEditAction();
        EnterEditMode(DailyMode);
    });
    connect(actEditRootMode, &QAction::triggered, this, [this] {
        updateEditAction();
        EnterEditMode(RootMode);
    });
    connect(NewBtn, &QToolButton::clicked, this, &TInvListForm::NewBtnClick);
    connect(DeleteSingleBtn, &QToolButton::clicked, this, &TInvListForm::DeleteSingleBtnClick);
    connect(ChangeBtn, &QToolButton::clicked, this, &TInvListForm::ChangeBtnClick);
    connect(DeleteBtn, &QToolButton::clicked, this, &TInvListForm::DeleteBtnClick);
    connect(SendTransferBtn, &QToolButton::clicked, this, &TInvListForm::SendTransferBtnClick);
    connect(ExitBtn, &QToolButton::clicked, this, &QWidget::close);
    connect(BatchBtn, &QPushButton::clicked, this, &TInvListForm::ShowBatchSummary);
    connect(DetailBtn, &QPushButton::clicked, this, &TInvListForm::ShowStationAssignment);
    connect(InvMasterGrid, &QAbstractItemView::doubleClicked, this, &TInvListForm::ShowBatchSummary);
    connect(InvDetailGrid, &QAbstractItemView::doubleClicked, this, &TInvListForm::ShowStationAssignment);
    // The batch the window shows and acts on is the current row of the
    // batch list, however it got there: a click, an arrow key, the search.
    connect(InvMasterGrid, &TQELListView::currentRowChanged, this, [this] {
        // Clearing and refilling the list moves the current row too. Without this test the items
        // would be read again for rows that are only passing through.
        if (!loading_) batchChosen();
    });
}

TInvListForm::~TInvListForm() {
    // The pointer is cleared only if it still names this window, so a newer window that has taken
    // it over stays reachable.
    if (instance == this) instance = nullptr;
    dm_.EditMode = 0;
    if (Settings && !userId_.isEmpty()) Settings->SetUserID(userId_);
    bool pending = false;
    try {
        // An exception must not leave the destructor, so both steps are caught. If the query
        // fails, pending stays false and no offer is posted; if only writing the company flag
        // fails, pending already holds the answer and the offer still follows.
        pending = dm_.HasPendingUpdates();
        if (ActiveCompany && ActiveCompany->CompanyId > 0) ActiveCompany->SetCompS2(pending);
    } catch (const std::exception& e) {
        logListLine(QStringLiteral("Inventory window: the pending-update flag could not be written: %1")
                    .arg(QString::fromUtf8(e.what())));
    }
    // Unattended (daily processing closes every window) the offer would stall
    // the run; the flag stays for the next log-on.
    if (pending && !MainWindow().Unattended()) MainWindow().PostMainCommand(3);
}

void TInvListForm::closeEvent(QCloseEvent* event) {
    // The dialogs run inside this window's own handlers with the window as parent, so it must not
    // be destroyed until they have returned.
    if (busy_) {
        event->ignore();
        return;
    }
    THoverValForm::closeEvent(event);
    // The base class may refuse the close, and then nothing has happened yet. The flag makes the
    // main window hear of the closing once, even if a second close event arrives.
    if (!event->isAccepted() || closedTold_) return;
    closedTold_ = true;
    // Qt looks at this attribute after the close event has been accepted, so setting it here is
    // early enough to have the window deleted.
    setAttribute(Qt::WA_DeleteOnClose);
    MainWindow().ChildFormClosed(ChildKind::InventoryList);
    // The order reminder is an extra: if its query fails, the window closes all the same.
    try {
        MainWindow().ShowOrderNeeded(dm_.OrderNeeded());
    } catch (const std::exception&) {
    }
}

bool TInvListForm::eventFilter(QObject* watched, QEvent* event) {
    // Enter on a list does what a double click does. Returning true consumes the key, so neither
    // the list nor the window handles it a second time; other keys pass to the base class.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == InvMasterGrid) {
                ShowBatchSummary();
                return true;
            }
            if (watched == InvDetailGrid) {
                ShowStationAssignment();
                return true;
            }
        }
    }
    return THoverValForm::eventFilter(watched, event);
}

// ---- lists ----------------------------------------------------------------------------------------

bool TInvListForm::hasBatches() const {
    // Asks the table rather than the list, and stops at the first row found instead of counting
    // them all.
    return db::Database::inventory().scalar("select exists(select 1 from IvMaster)").toBool();
}

// Callers test for a value above 0, so 0 stands for no current row.
int TInvListForm::CurrentBatchId() const {
    const int row = InvMasterGrid->currentRow();
    return row < 0 ? 0 : InvMasterGrid->rows()->value(row, IdRole).toInt();
}

QString TInvListForm::CurrentBatchName() const {
    const int row = InvMasterGrid->currentRow();
    if (row < 0) return {};
    const TQELListRows& batches = *InvMasterGrid->rows();
    // A description "Plates" with the range "100-199" gives "Plates 100-199". The outer trim
    // removes the joining space when one part is empty.
    return (batches.text(row, 0).trimmed() + QLatin1Char(' ') + batches.text(row, 1)).trimmed();
}

void TInvListForm::loadBatches() {
    // Must be read before clearRows, which takes the current row and its id away.
    const int keep = CurrentBatchId();
    loading_ = true;
    TQELListRows& batches = *InvMasterGrid->rows();
    batches.clearRows();
    // Without a database path or the table the list stays empty, the current row becomes -1 and no
    // error is raised.
    if (!db::Database::inventory().path().isEmpty() && db::Database::inventory().tableExists("IvMaster")) {
        db::Stmt st = db::Database::inventory().connection().prepare(
            "select MasterIdCode, IvDescription, IvSerialLow, IvSerialHigh, IvAvailable, IvAssigned, "
            "IvUnassigned from IvMaster order by rowid");
        while (st.step()) {
            // The two serials share one column: a low serial of A100 and a high one of A199 show
            // as "A100-A199". The counters are those stored with the batch.
            const int row = batches.addRow(
                {listText(st.raw(1)), listText(st.raw(2)) + QLatin1Char('-') + listText(st.raw(3)),
                 QString::number(st.int64(4)), QString::number(st.int64(5)), QString::number(st.int64(6))});
            batches.setValue(row, IdRole, int(st.int64(0)));
        }
    }
    // Sorting moves rows, so it has to be done before the row number of the kept batch is looked
    // up.
    resort(InvMasterGrid);
    // The batch chosen before stays chosen, else the first.
    int current = batches.rowCount() > 0 ? 0 : -1;
    for (int r = 0; r < batches.rowCount(); ++r)
        if (batches.value(r, IdRole).toInt() == keep) current = r;
    // Done while loading_ is still set, so no items are read here; the caller must follow up with
    // loadItems.
    InvMasterGrid->setCurrentRow(current);
    loading_ = false;
}

void TInvListForm::loadItems() {
    TQELListRows& items = *InvDetailGrid->rows();
    items.clearRows();
    if (db::Database::inventory().path().isEmpty() || !db::Database::inventory().tableExists("IvDetail")) return;
    const int batch = CurrentBatchId();
    // With no batch chosen the items of all batches are listed. That query has no placeholder, so
    // the bind below is skipped under the same condition.
    db::Stmt st = db::Database::inventory().connection().prepare(
        batch > 0 ? QStringLiteral("select DetailIdCode, IvStat, IvSerial, IvControlID from IvDetail where "
                                   "IvMasterID = ? order by IvSerial")
                  : QStringLiteral("select DetailIdCode, IvStat, IvSerial, IvControlID from IvDetail order by "
                                   "IvSerial"));
    if (batch > 0) st.bindAll({batch});
    while (st.step()) {
        // Trimmed and upper-cased so that " a" and "A" count as the same status. The row shows the
        // wording and keeps the letter for the selection engine.
        const QString letter = listText(st.raw(1)).trimmed().toUpper();
        const int row = items.addRow({inv::StatusText(letter), listText(st.raw(2)), listText(st.raw(3)).trimmed()});
        items.setValue(row, LetterRole, letter);
        items.setValue(row, IdRole, int(st.int64(0)));
    }
    // The query orders by serial, which holds only until a header has been clicked; from then on
    // each reload applies the clerk's sort again.
    resort(InvDetailGrid);
}

void TInvListForm::SortByColumn(TQELListView* grid, int column) {
    SortState& state = grid == InvMasterGrid ? masterSort_ : detailSort_;
    // A first click on column 1 sorts it ascending and a second one descending. A click on another
    // column then keeps the direction in force, here descending.
    if (state.column == column)
        state.order = state.order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    state.column = column;
    resort(grid);
}

void TInvListForm::resort(TQELListView* grid) {
    const SortState& state = grid == InvMasterGrid ? masterSort_ : detailSort_;
    // Column -1 means no header was clicked yet, so the load order and the hidden sort arrow are
    // left as they are.
    if (state.column < 0) return;
    grid->header()->setSortIndicatorShown(true);
    grid->header()->setSortIndicator(state.column, state.order);
    grid->rows()->sort(state.column, state.order);
}

void TInvListForm::batchChosen() {
    const int batch = CurrentBatchId();
    // The data module is moved to the same batch before the items are read, so both agree on the
    // batch in hand. This is skipped when no row is current.
    if (batch > 0) dm_.LocateBatch(batch);
    loadItems();
}

void TInvListForm::RefreshLists() {
    // Other code can ask for a refresh through the hook at any moment; one that arrives while the
    // batch list is being filled is dropped, as that load is already reading the table.
    if (loading_) return;
    loadBatches();
    loadItems();
}

void TInvListForm::refreshSendButton() {
    // On a remote station the same button receives transfers, so pending updates must not disable
    // it.
    if (remote_) return;
    SendTransferBtn->setEnabled(dm_.HasPendingUpdates());
}

void TInvListForm::showBatchCounters() {
    const int row = InvMasterGrid->currentRow();
    if (row < 0) return;
    // Takes the counts from the engine and rewrites only the current row, which avoids reloading
    // the batch list and losing the clerk's place in it.
    const TInvSelectionEngine::BatchCounts c = TInvSelectionEngine(dm_).Counts(CurrentBatchId());
    TQELListRows& batches = *InvMasterGrid->rows();
    batches.setText(row, 2, QString::number(c.Available));
    batches.setText(row, 3, QString::number(c.Assigned));
    batches.setText(row, 4, QString::number(c.Unassigned));
}

// ---- edit modes -----------------------------------------------------------------------------------

void TInvListForm::updateEditAction() {
    // Check marks and caption are derived from editMode_ alone, so calling this after a refusal
    // restores the former display.
    actEditDailyMode->setChecked(editMode_ == DailyMode);
    actEditRootMode->setChecked(editMode_ == RootMode);
    actEdit->setText(editMode_ == RootMode ? QStringLiteral("Admin &Edit") : QStringLiteral("&Edit"));
}

void TInvListForm::EnterEditMode(int mode) {
    // Each kind of child window has its own bit: a kind with the value 3 is tested with the mask
    // 8. An open registration entry rules out maintenance.
    if (MainWindow().OpenChildForms() & (1u << int(ChildKind::RegistrationEntry))) {
        plat::ui().showMessage(QStringLiteral("Inventory closed due to active registration processing"),
                               plat::MsgIcon::Information);
        updateEditAction();
        return;
    }
    if (mode == RootMode) {
        // Starts as refused, so Root Mode needs a positive answer from the password dialog; with
        // no dialog installed it cannot be entered.
        bool ok = false;
        if (InvHooks().askSupportPassword) {
            BusyWhile busy(busy_);
            ok = InvHooks().askSupportPassword(this);
        } else {
            logListLine(QStringLiteral("Inventory window: no support password dialog; Root Mode refused."));
        }
        if (!ok) {
            updateEditAction();
            return;
        }
    } else if (mode != DailyMode) {
        // A value other than the two modes, NotEditing included, is ignored without a message.
        return;
    }
    // Reached only after every refusal. The data module gets the mode here, while the selection
    // engines receive it each time one is created.
    editMode_ = mode;
    dm_.EditMode = mode;
    NewBtn->setEnabled(mode == RootMode);
    DeleteSingleBtn->setEnabled(mode == RootMode);
    // Changing or deleting needs a batch to work on; New Batch is left out of this test because it
    // must also work on an empty table.
    const bool rows = hasBatches();
    ChangeBtn->setEnabled(rows);
    DeleteBtn->setEnabled(rows);
    // From here on the disabled action marks maintenance as unlocked; DeleteBtnClick relies on
    // that, and LeaveEditMode ends it.
    actEdit->setEnabled(false);
    updateEditAction();
}

void TInvListForm::LeaveEditMode() {
    actEdit->setEnabled(true);
    // The send button is left out because it depends on pending updates or the remote station, not
    // on the edit mode. editMode_ is not reset either, so code that needs the lock state must look
    // at actEdit.
    for (TQELToolBtn* b : {NewBtn, ChangeBtn, DeleteBtn, DeleteSingleBtn}) b->setEnabled(false);
}

// ---- commands -------------------------------------------------------------------------------------

void TInvListForm::ChangeBtnClick() {
    // The handler is public and can be called without a click, so the button state is checked here
    // as the lock.
    if (!ChangeBtn->isEnabled()) return;
    if (InvDetailGrid->selectedRowNumbers().isEmpty()) {
        plat::ui().showMessage(QStringLiteral("No inventory detail items selected"), plat::MsgIcon::Warning);
        return;
    }
    {
        BusyWhile busy(busy_);
        const int batch = CurrentBatchId();
        // The salvage tag is looked up only for a real batch; with batch 0 the dialog is told
        // false.
        TInvChgForm dialog(stationType_, editMode_ == RootMode, batch > 0 && dm_.BatchHasTagCode(batch, "SALV"),
                           invlist::ReadStations(), this);
        if (dialog.exec() == QDialog::Accepted) {
            const QString letter = dialog.Letter();
            bool go = true;
            // Three selected items and the letter "D" bring up the question, with No as the
            // default answer. One item with "D", or three with a letter outside D, M and R, go
            // ahead without it.
            if (InvDetailGrid->selectedRowNumbers().size() > 1 &&
                (letter == "D" || letter == "M" || letter == "R"))
                go = plat::ui().ask(QStringLiteral("You are choosing to mark a RANGE OF ITEMS as \r\n"
                                                   "Missing/Damaged/Returned. If you continue you will not be \r\n"
                                                   "able to use these items. Are you sure you want to perform "
                                                   "this \r\naction?"),
                                    plat::MsgIcon::Confirmation, plat::BtnYes | plat::BtnNo,
                                    plat::BtnNo) == plat::BtnYes;
            if (go) ApplyStatusToSelection(letter, dialog.ReasonCode(), dialog.StationId());
        }
    }
    // Runs after a cancel as well. A remote station skips it, since its button does not follow
    // pending updates.
    if (!remote_) {
        refreshSendButton();
        MainWindow().ShowOrderNeeded(dm_.OrderNeeded());
    }
    InvMasterGrid->setFocus();
}

void TInvListForm::ApplyStatusToSelection(const QString& newStat, const QString& reasonCode, int stationId) {
    TInvSelectionEngine engine(dm_);
    engine.Mode = editMode_;
    engine.StationType = stationType_;
    // The engine works on copies of the selected rows, and their letters and captions are written
    // back afterwards. The grid rows themselves may be replaced while it runs.
    QList<TInvSelectionEngine::Row> rows;
    const TQELListRows& shown = *InvDetailGrid->rows();
    for (int i : InvDetailGrid->selectedRowNumbers()) {
        TInvSelectionEngine::Row row;
        row.DetailId = shown.value(i, IdRole).toInt();
        row.Letter = shown.value(i, LetterRole).toString();
        row.Caption = shown.text(i, 0);
        rows << row;
    }
    engine.ApplyStatusToSelection(rows, newStat, reasonCode, stationId);
    // The lists may have been reloaded meanwhile (the module refreshes the
    // window): the rows are found again by their item id.
    TQELListRows& items = *InvDetailGrid->rows();
    // Row numbers from before the call may now belong to other items. An item that is no longer
    // listed matches nothing and is skipped.
    for (const TInvSelectionEngine::Row& row : rows) {
        for (int i = 0; i < items.rowCount(); ++i) {
            if (items.value(i, IdRole).toInt() != row.DetailId) continue;
            items.setText(i, 0, row.Caption);
            items.setValue(i, LetterRole, row.Letter);
        }
    }
    // The next status change needs a fresh selection, so the same items are not changed again by
    // mistake.
    InvDetailGrid->clearSelection();
    showBatchCounters();
}

void TInvListForm::ReturnBatch() {
    const int batch = CurrentBatchId();
    if (batch <= 0) return;
    TInvSelectionEngine engine(dm_);
    engine.Mode = editMode_;
    engine.StationType = stationType_;
    // Neither asks nor refreshes: the confirmation comes before the call, and DeleteBtnClick
    // reloads the lists after it.
    engine.ReturnBatch(batch);
}

void TInvListForm::DeleteBtnClick() {
    if (!DeleteBtn->isEnabled()) return;
    const int batch = CurrentBatchId();
    if (batch <= 0) return;
    {
        BusyWhile busy(busy_);
        const QString name = CurrentBatchName();
        // Decides whether the return question follows. It stays true for a batch with used items,
        // and becomes true again when a deletion did not go through.
        bool askReturn = true;
        if (invlist::CountersShowUnused(batch)) {
            askReturn = false;
            TfrmInvDelBatch dialog(name, this);
            switch (dialog.exec()) {
            case TfrmInvDelBatch::Delete: {
                // The busy state must be taken back on both paths, so an exception is caught just
                // to clear it and is then passed on.
                plat::ui().setBusy(true);
                bool deleted = false;
                try {
                    deleted = invlist::DeleteUnusedBatch(batch);
                } catch (...) {
                    plat::ui().setBusy(false);
                    throw;
                }
                plat::ui().setBusy(false);
                // An item moved on meanwhile (another station reserved it):
                // the batch can only be returned now.
                askReturn = !deleted;
                break;
            }
            // The clerk has already chosen to return the batch in this dialog, so askReturn stays
            // false and no second question follows.
            case TfrmInvDelBatch::Return: ReturnBatch(); break;
            default: break;
            }
        }
        if (askReturn &&
            plat::ui().ask(QStringLiteral("To delete a series, it must contain only available and/or unassigned "
                                          "items.  In the event that the series is now obsolete, you may return "
                                          "all items to the MVA.  Do you wish to do this?\n\nBatch: ") +
                               name,
                           plat::MsgIcon::Confirmation, plat::BtnYes | plat::BtnNo, plat::BtnNo) == plat::BtnYes)
            ReturnBatch();
    }
    RefreshLists();
    // The buttons are set again only while maintenance is still unlocked. Had LeaveEditMode run in
    // the meantime, actEdit would be enabled and they would stay locked; if the last batch is
    // gone, they are switched off.
    if (editMode_ != NotEditing && !actEdit->isEnabled()) {
        const bool rows = hasBatches();
        ChangeBtn->setEnabled(rows);
        DeleteBtn->setEnabled(rows);
    }
    if (!remote_) {
        refreshSendButton();
        MainWindow().ShowOrderNeeded(dm_.OrderNeeded());
    }
}

void TInvListForm::NewBtnClick() {
    if (!NewBtn->isEnabled()) return;
    {
        BusyWhile busy(busy_);
        TInvNewForm dialog(dm_, this);
        // Reloads while the dialog is still open, so a batch just entered shows behind it.
        // Capturing this is sound because the dialog ends before the handler does.
        dialog.AfterOk = [this] { RefreshLists(); };
        dialog.exec();
    }
    RefreshLists();
    // The first batch entered into an empty table makes Change Status and Delete Batch usable,
    // which EnterEditMode had left disabled.
    const bool rows = hasBatches();
    ChangeBtn->setEnabled(rows);
    DeleteBtn->setEnabled(rows);
}

void TInvListForm::DeleteSingleBtnClick() {
    if (!DeleteSingleBtn->isEnabled() || editMode_ != RootMode) return;
    int row = InvDetailGrid->currentRow();
    // The current row can lie outside the selection. The current row is taken if it is selected,
    // else the first selected one; with nothing selected nothing happens. Only one item is
    // deleted, however many are selected.
    if (row < 0 || !InvDetailGrid->isRowSelected(row)) {
        const QList<int> selected = InvDetailGrid->selectedRowNumbers();
        row = selected.isEmpty() ? -1 : selected.first();
    }
    if (row < 0) return;
    int id = InvDetailGrid->rows()->value(row, IdRole).toInt();
    // The deletion is carried out as a status change to "Z" dated today. The id was read
    // beforehand because loadItems clears the rows.
    dm_.SetItemStatus(QStringLiteral("Z"), id, QString(), QString(), QString(), QString(),
                      TInvDM::Today());
    loadItems();
    // The batch list is not reloaded here, so the counters of the current batch are renewed
    // separately.
    showBatchCounters();
}

void TInvListForm::SendTransferBtnClick() {
    if (!SendTransferBtn->isEnabled()) return;
    // The same button serves two directions: a remote station takes in transferred stock and is
    // done, while the others go through the update list and then check pending updates and the
    // order reminder again.
    if (remote_) {
        ::ReceiveTransfers(dm_, this);
        RefreshLists();
        return;
    }
    TVuroInvxForm::Run(dm_, this);
    refreshSendButton();
    RefreshLists();
    MainWindow().ShowOrderNeeded(dm_.OrderNeeded());
}

void TInvListForm::ShowBatchSummary() {
    const int batch = CurrentBatchId();
    if (batch <= 0) return;
    // The figures come from CountBatch at this moment, not from the counter columns shown in the
    // list.
    plat::ui().showMessage(invlist::SummaryText(invlist::CountBatch(batch), stationType_, invlist::ReadStations()),
                           plat::MsgIcon::Information);
}

void TInvListForm::ShowStationAssignment() {
    // Button, double click and Enter all lead here, so stations of another type are turned away
    // without a message.
    if (stationType_ != 2) return;
    const int row = InvDetailGrid->currentRow();
    if (row < 0) return;
    plat::ui().showMessage(invlist::AssignmentText(InvDetailGrid->rows()->value(row, IdRole).toInt()),
                           plat::MsgIcon::Information);
}

// ---- registration ---------------------------------------------------------------------------------

void InstallInventoryWindow() {
    ChildWindowClass c;
    c.create = [](QWidget* owner) -> QWidget* {
        // The window holds a reference to the data module, so without one no window is created and
        // the caller gets nullptr.
        if (!InvDM) return nullptr;
        return new TInvListForm(*InvDM, owner);
    };
    c.maximized = true;
    // Locks maintenance again for the new company. The cast leaves a widget of another class
    // untouched.
    c.afterCompanySwitch = [](QWidget* w) {
        if (auto* form = qobject_cast<TInvListForm*>(w)) {
            form->LeaveEditMode();
            form->InvMasterGrid->setFocus();
        }
    };
    RegisterChildWindow(ChildKind::InventoryList, c);
    // The hooks look the window up when they are called instead of capturing it, so they stay
    // valid across closing and reopening and do nothing while none is open.
    InvHooks().refreshInventoryWindow = [] {
        if (TInvListForm* form = TInvListForm::Instance()) form->RefreshLists();
    };
    InvHooks().leaveEditMode = [] {
        if (TInvListForm* form = TInvListForm::Instance()) form->LeaveEditMode();
    };
    // The caller's reason code is written only when the dialog was accepted with a code. A cancel
    // or an empty code returns false and leaves it unchanged.
    InvHooks().askReturnReason = [](const QString& serial, QString& reasonCode) {
        TInvReturnedForm dialog(serial, QApplication::activeWindow());
        if (dialog.exec() != QDialog::Accepted || dialog.Code.isEmpty()) return false;
        reasonCode = dialog.Code;
        return true;
    };
    Inventory().showStatusUpdate = [](QWidget* owner) {
        if (InvDM) TVuroInvxForm::Run(*InvDM, owner);
    };
}

void UninstallInventoryWindow() {
    // An empty class replaces the registration, and the hooks set by InstallInventoryWindow are
    // cleared one by one; a hook added there needs its counterpart here.
    RegisterChildWindow(ChildKind::InventoryList, {});
    InvHooks().refreshInventoryWindow = nullptr;
    InvHooks().leaveEditMode = nullptr;
    InvHooks().askReturnReason = nullptr;
    Inventory().showStatusUpdate = nullptr;
}
