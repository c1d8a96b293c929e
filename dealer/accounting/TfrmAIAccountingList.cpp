/*
 * Shows the posting status rows in a seven-column grid and lets the user post a new day, post a
 * listed day again, delete rows or hand days to the status report. Reload copies the loaded rows
 * into rows_ and draws them so that grid row i is rows_[i]; the button handlers rely on that
 * match. selectionOrder_ holds such row numbers in the order of selection, so it is emptied with
 * each reload. A handler turns the selection or the current row into dates or rows, asks for
 * confirmation where data would change, acts, and then reloads.
 */
#include "dealer/accounting/TfrmAIAccountingList.h"

#include "core/MainWindowServices.h"
#include "core/forms/controls/ColumnFit.h"
#include "core/forms/controls/SlotGuard.h"
#include "core/forms/controls/TQELToolBar.h"
#include "core/forms/controls/TQELToolBtn.h"
#include "core/forms/controls/WrappedColumnDelegate.h"
#include "dealer/accounting/TdlgAIAcctgTrans.h"
#include "dealer/accounting/TdmdAI.h"
#include "dealer/accounting/TfrmAINewPostRequest.h"
#include "platform/UiServices.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPointer>
#include <QTableWidget>
#include <QTextDocument>
#include <QVBoxLayout>

namespace R = AccountingListRules;

namespace {
// Set by the constructor and cleared by the destructor, so it is null while no list window exists.
TfrmAIAccountingList* gInstance = nullptr;
// Zero-based, so it must stay in step with the header labels and with the order of the values in
// Reload.
constexpr int kMessageColumn = 6;

// No is the default button, and an answer other than Yes counts as a refusal.
bool ask(const QString& text)
{
    return plat::ui().ask(text, plat::MsgIcon::Confirmation, plat::BtnYes | plat::BtnNo, plat::BtnNo) ==
           plat::BtnYes;
}
} // namespace

TfrmAIAccountingList* TfrmAIAccountingList::Instance()
{
    return gInstance;
}

TfrmAIAccountingList::TfrmAIAccountingList(QWidget* parent) : QWidget(parent)
{
    gInstance = this;
    setObjectName("frmAIAccountingList");
    setWindowTitle(QStringLiteral("Accounting List"));
    // Closing frees the window, so code that runs a dialog's event loop must check that the list
    // still exists before it touches members.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new TQELToolBar(this);
    bar->setObjectName("ToolBar");
    auto button = [&](TQELToolBtn*& b, const char* name, const QString& caption, const QString& hint) {
        b = new TQELToolBtn(bar);
        b->setObjectName(name);
        // The caption's "&" underlines the letter of the button's Alt key.
        b->setText(caption);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setToolTip(hint);
        bar->addWidget(b);
    };
    button(NewBtn, "NewBtn", "&New", "Create a new posting transaction request.");
    button(DeleteBtn, "DeleteBtn", "&Delete", "Delete the selected transactions from this work station.");
    button(TransmitBtn, "TransmitBtn", "&Transmit", "Post the selected transaction to the DMS.");
    button(DisplayBtn, "DisplayBtn", "Displa&y", "Display the selected transactions.");
    button(ExitBtn, "ExitBtn", "E&xit", "Close this window.");
    layout->addWidget(bar);
    dbgAccountingList = new QTableWidget(this);
    dbgAccountingList->setObjectName("dbgAccountingList");
    dbgAccountingList->setColumnCount(7);
    dbgAccountingList->setHorizontalHeaderLabels({"Company", "Reference", "Accounting Date", "Debit Amount",
                                                 "Transaction Date", "Status", "Error Message"});
    dbgAccountingList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgAccountingList->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgAccountingList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    dbgAccountingList->verticalHeader()->hide();
    // A long error message wraps within the room the window leaves its
    // column, the row growing to show it.
    dbgAccountingList->setItemDelegateForColumn(kMessageColumn, new WrappedColumnDelegate(40, dbgAccountingList));
    dbgAccountingList->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    ColumnFit::Keep(dbgAccountingList);
    layout->addWidget(dbgAccountingList);
    // The order in which rows were selected (the print-out lists them so).
    connect(dbgAccountingList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& added, const QItemSelection& removed) {
                // The signal reports cells, so one selected row arrives as seven indexes;
                // removeAll and the contains test below reduce them to a single entry. Selecting
                // row 4 and then row 1 gives {4, 1}, and deselecting 4 leaves {1}.
                for (const QModelIndex& i : removed.indexes()) selectionOrder_.removeAll(i.row());
                for (const QModelIndex& i : added.indexes())
                    if (!selectionOrder_.contains(i.row())) selectionOrder_ << i.row();
            });
    // Turns a member function into a slot that runs through SlotGuard. Both lambdas capture fn by
    // value because they outlive the constructor.
    auto guarded = [this](void (TfrmAIAccountingList::*fn)()) {
        return [this, fn] { SlotGuard::run([this, fn] { (this->*fn)(); }); };
    };
    connect(NewBtn, &QToolButton::clicked, this, guarded(&TfrmAIAccountingList::NewBtnClick));
    connect(DeleteBtn, &QToolButton::clicked, this, guarded(&TfrmAIAccountingList::DeleteBtnClick));
    connect(TransmitBtn, &QToolButton::clicked, this, guarded(&TfrmAIAccountingList::TransmitBtnClick));
    connect(DisplayBtn, &QToolButton::clicked, this, guarded(&TfrmAIAccountingList::DisplayBtnClick));
    connect(ExitBtn, &QToolButton::clicked, this, &QWidget::close);
}

// Room for every column up to the status, so a row reads without scrolling.
QSize TfrmAIAccountingList::sizeHint() const
{
    return {760, 300};
}

TfrmAIAccountingList::~TfrmAIAccountingList()
{
    // If a second list was made before this one is freed, the pointer already names the newer
    // window and must be kept.
    if (gInstance == this) gInstance = nullptr;
}

// The first heading is read from the setting at every show, so a changed accounting system appears
// when the window is next shown. The tables are opened before Reload because OpenTables creates
// missing ones.
void TfrmAIAccountingList::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    dbgAccountingList->horizontalHeaderItem(0)->setText(TdmdAI::AccountingSystem() == "RR" ? "Store No"
                                                                                           : "Company");
    if (dmdAI) dmdAI->OpenTables();
    Reload();
}

void TfrmAIAccountingList::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    // Reported only for an accepted close; after a refused one the window stays open.
    if (event->isAccepted()) MainWindow().ChildFormClosed(ChildKind::AccountingList);
}

void TfrmAIAccountingList::Reload()
{
    rows_ = R::LoadRows();
    selectionOrder_.clear();
    dbgAccountingList->clearSelection();
    dbgAccountingList->setRowCount(int(rows_.size()));
    for (int i = 0; i < rows_.size(); ++i) {
        const R::Row& r = rows_[i];
        const QStringList values{r.sourceCo,        r.reference, r.voucherDate,
                                 r.debitAmount,     r.transactionDate, r.status,
                                 R::ShownMessage(r.errorMessage)};
        for (int c = 0; c < values.size(); ++c) {
            // The grid owns the item, and setItem deletes the one it replaces, so a tooltip from
            // an earlier, longer message does not survive a reload.
            auto* item = new QTableWidgetItem(values[c]);
            Qt::Alignment across = Qt::AlignLeft;
            if (c == 2 || c == 4) across = Qt::AlignHCenter;
            if (c == 3) across = Qt::AlignRight;
            // A row of several lines (a long message) reads from its top.
            item->setTextAlignment(across | Qt::AlignTop);
            dbgAccountingList->setItem(i, c, item);
        }
        // The conversion escapes markup characters, so a message containing "<" is shown
        // literally, and it lets the tooltip wrap.
        if (R::MessageIsCut(r.errorMessage))
            dbgAccountingList->item(i, kMessageColumn)
                ->setToolTip(Qt::convertFromPlainText(r.errorMessage, Qt::WhiteSpaceNormal));
    }
    // Makes the first row current without selecting it, so Transmit, Delete and Display have a row
    // to work on before the user clicks one.
    if (!rows_.isEmpty() && dbgAccountingList->currentRow() < 0) {
        const QSignalBlocker block(dbgAccountingList->selectionModel());
        dbgAccountingList->setCurrentCell(0, 0, QItemSelectionModel::NoUpdate);
    }
}

QList<int> TfrmAIAccountingList::selectedRowsInOrder() const
{
    QList<int> rows;
    for (int r : selectionOrder_)
        if (r >= 0 && r < rows_.size()) rows << r;
    return rows;
}

void TfrmAIAccountingList::NewBtnClick()
{
    dbgAccountingList->clearSelection();
    // The list owns the dialog: closed under it, the list ends the dialog
    // first and takes no date from it.
    QPointer<TfrmAINewPostRequest> dialog = new TfrmAINewPostRequest(this);
    if (execNewRequest)
        execNewRequest(*dialog);
    else
        dialog->exec();
    // A null pointer means the list itself is being or has been destroyed, so no member may be
    // used from here on.
    if (!dialog) return;
    RequestedDate = dialog->RequestedDate;
    delete dialog.data();
    if (RequestedDate.isEmpty()) return;
    if (ask(R::NewQuestion(RequestedDate, R::AdpPostingOption(), R::DayOnDms(RequestedDate)))) RunPosting(RequestedDate);
}

// Works on the current row, not on the selection, which only serves to refuse two or more rows.
// The reference appears in the question alone: RunPosting gets just the date.
void TfrmAIAccountingList::TransmitBtnClick()
{
    if (rows_.isEmpty()) return;
    if (selectedRowsInOrder().size() >= 2) {
        plat::ui().showMessage(R::MultipleTransmitText(), plat::MsgIcon::Error);
        return;
    }
    const int current = dbgAccountingList->currentRow();
    if (current < 0 || current >= rows_.size()) return;
    const QString reference = rows_[current].reference;
    const QString date = rows_[current].voucherDate;
    const QString question = R::TransmitQuestion(reference, date, R::AdpPostingOption(), R::DayOnDms(date));
    dbgAccountingList->clearSelection();
    if (ask(question)) RunPosting(date);
}

void TfrmAIAccountingList::DeleteBtnClick()
{
    if (rows_.isEmpty()) return;
    const QList<int> selected = selectedRowsInOrder();
    QList<R::Row> rows;
    // With nothing selected the current row is taken; with one row selected, that row, even if
    // another is current.
    if (selected.size() <= 1) {
        const int current = selected.isEmpty() ? dbgAccountingList->currentRow() : selected.first();
        if (current < 0 || current >= rows_.size()) return;
        if (!ask(R::DeleteOneQuestion(rows_[current]))) return;
        rows << rows_[current];
    } else {
        for (int r : selected) rows << rows_[r];
        if (!ask(R::DeleteManyQuestion(rows))) return;
    }
    // rows holds copies, so Reload can replace rows_ afterwards.
    R::DeleteRows(rows);
    Reload();
}

void TfrmAIAccountingList::DisplayBtnClick()
{
    QStringList selectedDates;
    for (int r : selectedRowsInOrder()) selectedDates << rows_[r].voucherDate;
    const int current = dbgAccountingList->currentRow();
    // Stays empty when no row is current, as in an empty list; ReportDates settles which dates are
    // reported.
    const QString currentDate = current >= 0 && current < rows_.size() ? rows_[current].voucherDate : QString();
    const QStringList dates = R::ReportDates(currentDate, selectedDates);
    auto& hook = PostingStatusReportHook();
    if (!hook) {
        plat::ui().showMessage(QStringLiteral("This operation is not available."), plat::MsgIcon::Information);
        return;
    }
    if (!hook(dates)) plat::ui().showMessage(R::NoRowsText(), plat::MsgIcon::Information);
}

// A set runPostingHook takes the place of the dialog; with neither hook nor module, only the
// reload happens.
void TfrmAIAccountingList::RunPosting(const QString& postingDate)
{
    const QPointer<TfrmAIAccountingList> self(this);
    if (runPostingHook) {
        runPostingHook(postingDate);
    } else if (dmdAI) {
        // Owned by the list: a close of the list while the posting or one of
        // its boxes runs ends them first (ModalCloseGuard of the main
        // window's child windows) and never frees the dialog twice.
        QPointer<TdlgAIAcctgTrans> dialog = new TdlgAIAcctgTrans(*dmdAI, this);
        // These fields must be set before exec, which runs the dialog with them.
        dialog->Action = TdlgAIAcctgTrans::PostAction;
        dialog->SendAll = false;
        dialog->Unattended = false;
        dialog->PostingDate = postingDate;
        dialog->exec();
        // If the list has already freed the dialog, the pointer is null and the delete does
        // nothing.
        delete dialog.data();
    }
    // The list may have been closed while the posting ran, so its members are used only if it
    // still exists.
    if (self) Reload();
}

// The factory ignores the parent it is given and creates the list without one.
void InstallAccountingList()
{
    ChildWindowClass c;
    c.create = [](QWidget*) -> QWidget* { return new TfrmAIAccountingList(nullptr); };
    c.maximized = true;
    RegisterChildWindow(ChildKind::AccountingList, c);
}

// Registers an empty entry, which leaves this window kind without a create function.
void UninstallAccountingList()
{
    RegisterChildWindow(ChildKind::AccountingList, {});
}
