/*
 * Shows inquiry records in a grid and starts work on the selected ones, in a list mode for pending
 * inquiries and a report mode for archived answers. Both modes share the table
 * RegDataModule->InqTbl, which SetReportMode points at Inquiry or InquiryArch. RefreshList reads
 * the table into rows, sorts them by the last clicked column and passes them to fillGrid, which
 * keeps rows_ and the grid in the same order. List mode hands the selection to the entry window
 * through InqEditList, while report mode passes the selected references to PrintInquiryAnswers.
 * InstallInquiryList makes the window known to the main window and sets the refresh hook.
 */
#include "host/workflow/inquiry/TInqListForm.h"

#include "core/CoreHooks.h"
#include "core/MainWindowServices.h"
#include "core/forms/controls/ColumnFit.h"
#include "core/forms/controls/TQELToolBar.h"
#include "core/forms/windows/MainWindowKeys.h"
#include "core/forms/controls/TQELListView.h"
#include "core/forms/controls/TQELToolBtn.h"
#include "core/data/TRegDataModule.h"
#include "host/workflow/inquiry/TInqEntryForm.h"
#include "platform/UiServices.h"
#include "platform/db/Table.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMap>
#include <QMenu>
#include <QPointer>
#include <QSet>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Set by the constructor and returned by Instance(). As a QPointer it becomes null by itself once
// the window is destroyed.
QPointer<TInqListForm> openListForm;

// Keeps a row's batchSeq in the grid beside the four visible texts, so that handOverSelection can
// read the "M" mark from the row number alone.
constexpr int BatchSeqRole = Qt::UserRole + 1;

} // namespace

TInqListForm::TInqListForm(QWidget* parent) : THoverForm(parent) {
    openListForm = this;
    setObjectName(QStringLiteral("InqListForm"));
    setProperty("helpContext", 4010);
    buildWindow();
    // Must follow buildWindow, because it shows, hides and enables the bars and actions created
    // there.
    SetReportMode(false);
}

TInqListForm::~TInqListForm() {
    // A newer window may have registered itself meanwhile; its pointer must stay.
    if (openListForm == this)
        openListForm = nullptr;
    // The inquiry table never stays on the archive after the window.
    if (RegDataModule && reportMode_) {
        // A destructor is noexcept by default, so a database error that got out of here would end
        // the program. It is dropped instead.
        try {
            RegDataModule->InqTbl.close();
            RegDataModule->InqTbl.setTableName(QStringLiteral("Inquiry"));
        } catch (const std::exception&) {
        }
    }
}

TInqListForm* TInqListForm::Instance() { return openListForm; }

void TInqListForm::buildWindow() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Tool buttons that report the mouse for the hover help, each named so
    // that the help tells them apart.
    const auto addButton = [](QToolBar* bar, QAction* a) {
        auto* button = new TQELToolBtn(bar);
        button->setObjectName(a->objectName());
        button->setDefaultAction(a);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        bar->addWidget(button);
    };
    // Every button answers the key its caption underlines.
    const auto action = [this, addButton](QToolBar* bar, const char* name, const QString& caption,
                                          const QString& shortcut, auto handler) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QLatin1String(name));
        a->setShortcut(QKeySequence(shortcut));
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(a, &QAction::triggered, this, handler);
        addButton(bar, a);
        // The shortcut's context is the widget that holds the action. Held by the button alone,
        // the key would work only with the focus on that button; added to the window, it works
        // from the grid too.
        addAction(a);
        return a;
    };
    const auto exit = [this] { close(); };
    ToolBar = new TQELToolBar(this);
    NewBtn = action(ToolBar, "NewBtn", QStringLiteral("&New"), QStringLiteral("Alt+N"), &TInqListForm::NewClick);
    OpenBtn = action(ToolBar, "OpenBtn", QStringLiteral("&Open"), QStringLiteral("Alt+O"), &TInqListForm::OpenClick);
    DeleteBtn =
        action(ToolBar, "DeleteBtn", QStringLiteral("&Delete"), QStringLiteral("Alt+D"), &TInqListForm::DeleteClick);
    TransmitBtn = action(ToolBar, "TransmitBtn", QStringLiteral("&Transmit"), QStringLiteral("Alt+T"),
                         &TInqListForm::TransmitClick);
    ExitBtn = action(ToolBar, "ExitBtn", QStringLiteral("E&xit"), QStringLiteral("Alt+X"), exit);
    RptToolBar = new TQELToolBar(this);
    PrintBtn =
        action(RptToolBar, "PrintBtn", QStringLiteral("&Print"), QStringLiteral("Alt+P"), &TInqListForm::PrintClick);
    DisplayBtn = action(RptToolBar, "DisplayBtn", QStringLiteral("Displa&y"), QStringLiteral("Alt+Y"),
                        &TInqListForm::DisplayClick);
    RptExitBtn = action(RptToolBar, "RptExitBtn", QStringLiteral("E&xit"), QStringLiteral("Alt+X"), exit);
    layout->addWidget(ToolBar);
    layout->addWidget(RptToolBar);

    InqListGrid = new TQELListView(this);
    InqListGrid->setObjectName(QStringLiteral("InqListGrid"));
    InqListGrid->setHeaderSorting(false); // the window sorts (SortByColumn)
    InqListGrid->rows()->setHeaderLabels({QStringLiteral("Control #"), QStringLiteral("Type"),
                                          QStringLiteral("Value"), QStringLiteral("Transfer Option")});
    InqListGrid->setToolTip(QStringLiteral("Select inquiries for review or transmission"));
    ColumnFit::Keep(InqListGrid);
    connect(InqListGrid->header(), &QHeaderView::sectionClicked, this, [this](int c) { SortByColumn(c); });
    // A double click opens the selection in list mode and does nothing on archived answers.
    connect(InqListGrid, &QAbstractItemView::doubleClicked, this, [this] {
        if (!reportMode_)
            OpenClick();
    });
    InqListGrid->installEventFilter(this);
    // Alt+I, Alt+R and Alt+V go to the main window wherever the focus is.
    WatchApplication();
    layout->addWidget(InqListGrid, 1);

    PopupMenu = new QMenu(this);
    QAction* all = PopupMenu->addAction(QStringLiteral("&SelectAll"));
    all->setShortcut(QKeySequence(Qt::Key_F3));
    all->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(all, &QAction::triggered, this, &TInqListForm::SelectAllClick);
    // Menu actions get their keys the same way as the buttons: F3 and F4 work without the menu
    // being open because the window holds the actions too.
    addAction(all);
    QAction* none = PopupMenu->addAction(QStringLiteral("&Deselect All"));
    none->setShortcut(QKeySequence(Qt::Key_F4));
    none->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(none, &QAction::triggered, this, &TInqListForm::DeselectAllClick);
    addAction(none);
    // The grid and both bars share one menu. The handler captures w by value, since the loop
    // variable is gone by the time a click arrives, and needs it to turn the widget's own
    // coordinates into screen coordinates.
    for (QWidget* w : {static_cast<QWidget*>(InqListGrid), static_cast<QWidget*>(ToolBar),
                       static_cast<QWidget*>(RptToolBar)}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, w](const QPoint& at) { PopupMenu->popup(w->mapToGlobal(at)); });
    }
}

void TInqListForm::SetReportMode(bool value) {
    reportMode_ = value;
    setWindowTitle(value ? QStringLiteral("Inquiry Reports") : QStringLiteral("Inquiry List"));
    if (RegDataModule) {
        db::Table& t = RegDataModule->InqTbl;
        const QString name = value ? QStringLiteral("InquiryArch") : QStringLiteral("Inquiry");
        // A table already on the right name is left alone and keeps its open state. Otherwise it
        // is closed before the name changes and stays closed; RefreshList opens it when it needs
        // the rows.
        if (t.tableName().compare(name, Qt::CaseInsensitive) != 0) {
            t.close();
            t.setTableName(name);
        }
    }
    ToolBar->setVisible(!value);
    RptToolBar->setVisible(value);
    // The hidden bar's keys are off with its buttons (both Exits take Alt+X).
    for (QAction* a : {NewBtn, OpenBtn, DeleteBtn, TransmitBtn, ExitBtn})
        a->setEnabled(!value);
    for (QAction* a : {PrintBtn, DisplayBtn, RptExitBtn})
        a->setEnabled(value);
    MainWindow().RefreshWindowState();
    // An inactive window is not filled here; its next activation reads the list.
    if (IsActiveForm())
        RefreshList();
}

void TInqListForm::RefreshList() {
    if (!RegDataModule)
        return;
    QList<InqListRow> rows;
    db::Table& t = RegDataModule->InqTbl;
    // InqTbl is shared, so its open state is remembered: a table found closed is closed again
    // after the reading, one found open is re-read and stays open, with its cursor moved to the
    // end.
    const bool wasActive = t.active();
    try {
        if (!wasActive)
            t.open();
        else
            t.refresh();
        for (t.first(); !t.eof(); t.next())
            rows << InqListRowOf(t[QStringLiteral("Reference")].asString(), t[QStringLiteral("VINReq")].asString(),
                                 t[QStringLiteral("TitleReq")].asString(),
                                 t[QStringLiteral("LicenseReq")].asString(), t[QStringLiteral("NameReq")].asString(),
                                 t[QStringLiteral("TransferOption")].asString(),
                                 t[QStringLiteral("BatchSeq")].asString());
        if (!wasActive)
            t.close();
    } catch (const std::exception& e) {
        // The rows read before the error still go to the grid below.
        plat::ui().showMessage(QString::fromLocal8Bit(e.what()), plat::MsgIcon::Error);
    }
    // A negative column means that no sort is chosen, and the table's own order stays. The stable
    // sort also keeps that order among rows that compare equal.
    if (sort_.column >= 0)
        std::stable_sort(rows.begin(), rows.end(),
                         [this](const InqListRow& a, const InqListRow& b) { return sort_.compare(a, b) < 0; });
    fillGrid(rows);
}

// Replaces the grid's contents while keeping the selection and the current row. Both are
// remembered by reference, not by row number, because a sort or a re-read can move a row;
// references that are gone simply drop out.
void TInqListForm::fillGrid(const QList<InqListRow>& rows) {
    const QStringList selected = SelectedReferences();
    const int currentRow = InqListGrid->currentRow();
    const QString current = currentRow < 0 ? QString() : InqListGrid->rows()->text(currentRow, 0);
    // This overwrites rows_, so a caller that reorders the cached rows must pass a copy, as
    // SortByColumn does.
    rows_ = rows;
    TQELListRows& grid = *InqListGrid->rows();
    grid.clearRows();
    for (const InqListRow& row : rows)
        grid.setValue(grid.addRow({row.reference, row.type, row.value, row.transfer}), BatchSeqRole, row.batchSeq);
    // NoUpdate moves the current row without touching the selection, which the next step restores
    // separately.
    if (const int at = current.isEmpty() ? -1 : grid.findRow(current); at >= 0)
        InqListGrid->selectionModel()->setCurrentIndex(grid.index(at, 0), QItemSelectionModel::NoUpdate);
    SelectReferences(selected);
}

int TInqListForm::RowCount() const { return InqListGrid->rows()->rowCount(); }

QList<InqListRow> TInqListForm::Rows() const { return rows_; }

QStringList TInqListForm::SelectedReferences() const {
    QStringList refs;
    for (int r : InqListGrid->selectedRowNumbers())
        refs << InqListGrid->rows()->text(r, 0);
    return refs;
}

// Adds the rows with these references to the selection. Rows already selected stay so, and
// references not in the grid are ignored.
void TInqListForm::SelectReferences(const QStringList& references) {
    const QSet<QString> wanted(references.cbegin(), references.cend());
    const TQELListRows& grid = *InqListGrid->rows();
    for (int i = 0; i < grid.rowCount(); ++i)
        if (wanted.contains(grid.text(i, 0)))
            InqListGrid->selectionModel()->select(grid.index(i, 0),
                                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void TInqListForm::SortByColumn(int column) {
    sort_.click(column);
    InqListGrid->header()->setSortIndicatorShown(true);
    InqListGrid->header()->setSortIndicator(column, sort_.direction > 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
    // Sorts the cached rows without reading the table, so a header click does not show changes
    // made in the table since the last refresh.
    QList<InqListRow> rows = rows_;
    std::stable_sort(rows.begin(), rows.end(),
                     [this](const InqListRow& a, const InqListRow& b) { return sort_.compare(a, b) < 0; });
    fillGrid(rows);
}

// Makes the next Activated leave the list unread, once. With the selection cleared, a later
// fillGrid has no old references to select again.
void TInqListForm::SkipNextActivation() {
    skipNextActivation_ = true;
    InqListGrid->clearSelection();
}

void TInqListForm::EnableToolBar() {
    ToolBar->setEnabled(true);
    // In report mode the list actions stay off. With both Exit actions enabled, Alt+X would be
    // ambiguous and Qt would trigger neither.
    if (!reportMode_)
        for (QAction* a : {NewBtn, OpenBtn, DeleteBtn, TransmitBtn, ExitBtn})
            a->setEnabled(true);
}

// ---- actions ------------------------------------------------------------------------------------

void TInqListForm::handOverSelection() {
    if (!RegDataModule || reportMode_)
        return;
    // The map is keyed by reference, so the entries are handed over in reference order, whatever
    // the grid's sorting. A row whose batchSeq is "M" carries that mark; any other gets a null
    // character.
    QMap<QString, QChar> handed;
    const TQELListRows& grid = *InqListGrid->rows();
    for (int r : InqListGrid->selectedRowNumbers()) {
        const bool marked = grid.value(r, BatchSeqRole).toString() == QLatin1String("M");
        handed.insert(grid.text(r, 0), marked ? QLatin1Char('M') : QChar());
    }
    RegDataModule->InqEditList = handed;
    // An empty map is a valid hand-over (New sends one), so this flag tells that one is waiting.
    // Map and flag are set before the entry window is shown, because its first activation may
    // already take them.
    RegDataModule->InqEditListReady = true;
    MainWindow().ShowInqEntryForm();
    // Needed for an entry window that was open before, since a plain switch to it leaves its box
    // as it is. If the activation has already taken the hand-over, this call does nothing.
    if (TInqEntryForm* entry = TInqEntryForm::Instance())
        entry->TakeHandOver();
}

void TInqListForm::OpenClick() {
    if (SelectedReferences().isEmpty()) {
        plat::ui().showMessage(QStringLiteral("No inquiry records selected"), plat::MsgIcon::Warning);
        return;
    }
    handOverSelection();
}

void TInqListForm::NewClick() {
    // With nothing selected the hand-over is empty, so the entry window drops its former items
    // before the new inquiry is started in it.
    InqListGrid->clearSelection();
    handOverSelection();
    if (TInqEntryForm* entry = TInqEntryForm::Instance())
        entry->NewBtnClick();
}

void TInqListForm::TransmitClick() {
    if (SelectedReferences().isEmpty()) {
        plat::ui().showMessage(QStringLiteral("No inquiry records selected"), plat::MsgIcon::Warning);
        return;
    }
    // The sending is done by the entry window, so the selection has to be in its box before
    // TransmitBtnClick runs.
    handOverSelection();
    if (TInqEntryForm* entry = TInqEntryForm::Instance())
        entry->TransmitBtnClick();
}

void TInqListForm::DeleteClick() {
    if (reportMode_ || !RegDataModule)
        return;
    if (SelectedReferences().isEmpty()) {
        plat::ui().showMessage(QStringLiteral("No inquiry records selected"), plat::MsgIcon::Warning);
        return;
    }
    // Cancel is the default button, so a stray Enter deletes nothing.
    if (plat::ui().ask(QStringLiteral("Delete selected inquiries?"), plat::MsgIcon::Confirmation,
                       plat::BtnOk | plat::BtnCancel, plat::BtnCancel) != plat::BtnOk)
        return;
    db::Table& t = RegDataModule->InqTbl;
    const bool wasActive = t.active();
    bool missing = false;
    try {
        if (!wasActive)
            t.open();
        t.refresh();
        TQELListRows& grid = *InqListGrid->rows();
        const QList<int> selected = InqListGrid->selectedRowNumbers();
        // Goes from the last selected row to the first, relying on ascending row numbers. With
        // rows 2 and 5 selected, removing 2 first would move the old row 5 to 4, and index 5 would
        // then hit the wrong row.
        for (auto at = selected.crbegin(); at != selected.crend(); ++at) {
            const int i = *at;
            // The record is found by its reference, because a sorted grid does not follow the
            // table's order.
            if (t.locate(QStringLiteral("Reference"), grid.text(i, 0))) {
                t.deleteRecord();
                // rows_ and the grid lose the same index together. If rows_ kept the entry, the
                // next header click would bring the deleted row back.
                rows_.removeAt(i);
                grid.removeRowAt(i);
            } else {
                // The row stays in the grid until the next refresh, and one message after the loop
                // covers any number of missing records.
                missing = true;
            }
        }
        if (!wasActive)
            t.close();
    } catch (const std::exception& e) {
        plat::ui().showMessage(QString::fromLocal8Bit(e.what()), plat::MsgIcon::Error);
    }
    if (missing)
        plat::ui().showMessage(QStringLiteral("Unable to locate inquiry for deletion"), plat::MsgIcon::Information);
    InqListGrid->clearSelection();
}

// Differs from DisplayClick only in the second argument, 1 here and 0 there. An empty selection is
// passed on without the warning that Open and Transmit give.
void TInqListForm::PrintClick() {
    if (reportMode_)
        PrintInquiryAnswers(SelectedReferences(), 1);
}

void TInqListForm::DisplayClick() {
    if (reportMode_)
        PrintInquiryAnswers(SelectedReferences(), 0);
}

void TInqListForm::SelectAllClick() { InqListGrid->selectAll(); }

void TInqListForm::DeselectAllClick() { InqListGrid->clearSelection(); }

// ---- window -------------------------------------------------------------------------------------

void TInqListForm::Activated() {
    THoverForm::Activated();
    if (QWidget* frame = MdiFrame(); frame && !frame->isMaximized())
        frame->showMaximized();
    // The flag is reset before leaving, so just one activation goes without a refresh; the frame
    // has been maximized by then in either case.
    if (skipNextActivation_) {
        skipNextActivation_ = false;
        return;
    }
    RefreshList();
}

void TInqListForm::closeEvent(QCloseEvent* event) {
    // Held in a QPointer because closing may delete the entry window; the test after close() then
    // sees null instead of a dangling pointer.
    if (QPointer<TInqEntryForm> entry = TInqEntryForm::Instance(); entry && entry->isVisible()) {
        // The entry window goes first (it saves its inquiry).
        const bool closed = entry->close();
        // If the entry window refuses to close or is still showing, this window stays open too.
        if (!closed || (entry && entry->isVisible())) {
            event->ignore();
            return;
        }
    }
    THoverForm::closeEvent(event);
}

bool TInqListForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // The filter can see keys meant for widgets outside this window, so only the window itself
        // and its descendants may pass a key on to the main window.
        if (widget && (widget == this || isAncestorOf(widget)) &&
            PassKeyToMainWindow(this, static_cast<QKeyEvent*>(event)))
            return true;
    }
    // The visible list bar stands for list mode, so these keys do nothing special in report mode.
    // Returning true keeps the grid from handling the same key again.
    if (watched == InqListGrid && event->type() == QEvent::KeyPress && ToolBar->isVisible()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Combinations such as Ctrl+Insert or Shift+Delete are left to the base class.
        if (key->modifiers() == Qt::NoModifier) {
            switch (key->key()) {
            case Qt::Key_Insert:
                NewClick();
                return true;
            case Qt::Key_Delete:
                DeleteClick();
                return true;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                OpenClick();
                return true;
            default:
                break;
            }
        }
    }
    return THoverForm::eventFilter(watched, event);
}

// ---- registration -------------------------------------------------------------------------------

void InstallInquiryList() {
    ChildWindowClass c;
    c.create = [](QWidget* owner) -> QWidget* { return new TInqListForm(owner); };
    c.setReportMode = [](QWidget* w, bool report) {
        if (auto* list = qobject_cast<TInqListForm*>(w))
            list->SetReportMode(report);
    };
    c.refreshList = [](QWidget* w) {
        if (auto* list = qobject_cast<TInqListForm*>(w))
            list->RefreshList();
    };
    // Around a company switch the list first gives up its selection and its next automatic
    // refresh; afterwards the grid gets the focus back.
    c.beforeCompanySwitch = [](QWidget* w) {
        if (auto* list = qobject_cast<TInqListForm*>(w))
            list->SkipNextActivation();
    };
    c.afterCompanySwitch = [](QWidget* w) {
        if (auto* list = qobject_cast<TInqListForm*>(w))
            list->InqListGrid->setFocus();
    };
    RegisterChildWindow(ChildKind::InquiryList, c);
    // Looks the window up at each call instead of keeping a pointer, so a refresh asked for while
    // no list is open does nothing.
    Hooks().refreshInquiryList = [] {
        if (TInqListForm* list = TInqListForm::Instance())
            list->RefreshList();
    };
}

void UninstallInquiryList() {
    // An empty class replaces the registration and the hook is cleared, undoing both steps of
    // InstallInquiryList. A window that is already open is not closed by this.
    RegisterChildWindow(ChildKind::InquiryList, {});
    Hooks().refreshInquiryList = nullptr;
}
