#include "host/workflow/inquiry/TInqListForm.h"

#include "core/CoreHooks.h"
#include "core/MainWindowServices.h"
#include "core/forms/controls/ColumnFit.h"
#include "core/forms/windows/MainWindowKeys.h"
#include "core/forms/controls/TQELToolBtn.h"
#include "core/data/TRegDataModule.h"
#include "host/workflow/inquiry/TInqEntryForm.h"
#include "platform/UiServices.h"
#include "platform/db/Table.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QSet>
#include <QToolBar>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace {

QPointer<TInqListForm> openListForm;

constexpr int BatchSeqRole = Qt::UserRole + 1;

} // namespace

TInqListForm::TInqListForm(QWidget* parent) : THoverForm(parent) {
    openListForm = this;
    setObjectName(QStringLiteral("InqListForm"));
    setProperty("helpContext", 4010);
    buildWindow();
    SetReportMode(false);
}

TInqListForm::~TInqListForm() {
    if (openListForm == this)
        openListForm = nullptr;
    // The inquiry table never stays on the archive after the window.
    if (RegDataModule && reportMode_) {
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
        addAction(a);
        return a;
    };
    const auto exit = [this] { close(); };
    ToolBar = new QToolBar(this);
    NewBtn = action(ToolBar, "NewBtn", QStringLiteral("&New"), QStringLiteral("Alt+N"), &TInqListForm::NewClick);
    OpenBtn = action(ToolBar, "OpenBtn", QStringLiteral("&Open"), QStringLiteral("Alt+O"), &TInqListForm::OpenClick);
    DeleteBtn =
        action(ToolBar, "DeleteBtn", QStringLiteral("&Delete"), QStringLiteral("Alt+D"), &TInqListForm::DeleteClick);
    TransmitBtn = action(ToolBar, "TransmitBtn", QStringLiteral("&Transmit"), QStringLiteral("Alt+T"),
                         &TInqListForm::TransmitClick);
    ExitBtn = action(ToolBar, "ExitBtn", QStringLiteral("E&xit"), QStringLiteral("Alt+X"), exit);
    RptToolBar = new QToolBar(this);
    PrintBtn =
        action(RptToolBar, "PrintBtn", QStringLiteral("&Print"), QStringLiteral("Alt+P"), &TInqListForm::PrintClick);
    DisplayBtn = action(RptToolBar, "DisplayBtn", QStringLiteral("Displa&y"), QStringLiteral("Alt+Y"),
                        &TInqListForm::DisplayClick);
    RptExitBtn = action(RptToolBar, "RptExitBtn", QStringLiteral("E&xit"), QStringLiteral("Alt+X"), exit);
    layout->addWidget(ToolBar);
    layout->addWidget(RptToolBar);

    InqListGrid = new QTreeWidget(this);
    InqListGrid->setObjectName(QStringLiteral("InqListGrid"));
    InqListGrid->setColumnCount(4);
    InqListGrid->setHeaderLabels({QStringLiteral("Control #"), QStringLiteral("Type"), QStringLiteral("Value"),
                                  QStringLiteral("Transfer Option")});
    InqListGrid->setRootIsDecorated(false);
    InqListGrid->setUniformRowHeights(true);
    InqListGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    InqListGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    InqListGrid->setToolTip(QStringLiteral("Select inquiries for review or transmission"));
    ColumnFit::Keep(InqListGrid);
    InqListGrid->header()->setSectionsClickable(true);
    InqListGrid->header()->setSortIndicatorShown(false);
    connect(InqListGrid->header(), &QHeaderView::sectionClicked, this, [this](int c) { SortByColumn(c); });
    connect(InqListGrid, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (!reportMode_)
            OpenClick();
    });
    InqListGrid->installEventFilter(this);
    // Alt+I, Alt+R and Alt+V go to the main window wherever the focus is.
    qApp->installEventFilter(this);
    layout->addWidget(InqListGrid, 1);

    PopupMenu = new QMenu(this);
    QAction* all = PopupMenu->addAction(QStringLiteral("&SelectAll"));
    all->setShortcut(QKeySequence(Qt::Key_F3));
    all->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(all, &QAction::triggered, this, &TInqListForm::SelectAllClick);
    addAction(all);
    QAction* none = PopupMenu->addAction(QStringLiteral("&Deselect All"));
    none->setShortcut(QKeySequence(Qt::Key_F4));
    none->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(none, &QAction::triggered, this, &TInqListForm::DeselectAllClick);
    addAction(none);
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
    if (IsActiveForm())
        RefreshList();
}

void TInqListForm::RefreshList() {
    if (!RegDataModule)
        return;
    const QStringList selected = SelectedReferences();
    QList<InqListRow> rows;
    db::Table& t = RegDataModule->InqTbl;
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
        plat::ui().showMessage(QString::fromLocal8Bit(e.what()), plat::MsgIcon::Error);
    }
    if (sort_.column >= 0)
        std::stable_sort(rows.begin(), rows.end(),
                         [this](const InqListRow& a, const InqListRow& b) { return sort_.compare(a, b) < 0; });
    fillGrid(rows);
    SelectReferences(selected);
}

void TInqListForm::fillGrid(const QList<InqListRow>& rows) {
    rows_ = rows;
    InqListGrid->clear();
    QList<QTreeWidgetItem*> items;
    for (const InqListRow& row : rows) {
        auto* item = new QTreeWidgetItem(QStringList{row.reference, row.type, row.value, row.transfer});
        item->setData(0, BatchSeqRole, row.batchSeq);
        items << item;
    }
    InqListGrid->addTopLevelItems(items);
}

int TInqListForm::RowCount() const { return InqListGrid->topLevelItemCount(); }

QList<InqListRow> TInqListForm::Rows() const { return rows_; }

QStringList TInqListForm::SelectedReferences() const {
    QStringList refs;
    for (int i = 0; i < InqListGrid->topLevelItemCount(); ++i)
        if (InqListGrid->topLevelItem(i)->isSelected())
            refs << InqListGrid->topLevelItem(i)->text(0);
    return refs;
}

void TInqListForm::SelectReferences(const QStringList& references) {
    const QSet<QString> wanted(references.cbegin(), references.cend());
    for (int i = 0; i < InqListGrid->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = InqListGrid->topLevelItem(i);
        if (wanted.contains(item->text(0)))
            item->setSelected(true);
    }
}

void TInqListForm::SortByColumn(int column) {
    const QStringList selected = SelectedReferences();
    sort_.click(column);
    InqListGrid->header()->setSortIndicatorShown(true);
    InqListGrid->header()->setSortIndicator(column, sort_.direction > 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
    QList<InqListRow> rows = rows_;
    std::stable_sort(rows.begin(), rows.end(),
                     [this](const InqListRow& a, const InqListRow& b) { return sort_.compare(a, b) < 0; });
    fillGrid(rows);
    SelectReferences(selected);
}

void TInqListForm::EnableToolBar() {
    ToolBar->setEnabled(true);
    if (!reportMode_)
        for (QAction* a : {NewBtn, OpenBtn, DeleteBtn, TransmitBtn, ExitBtn})
            a->setEnabled(true);
}

// ---- actions ------------------------------------------------------------------------------------

void TInqListForm::handOverSelection() {
    if (!RegDataModule || reportMode_)
        return;
    for (int i = 0; i < InqListGrid->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = InqListGrid->topLevelItem(i);
        if (!item->isSelected())
            continue;
        const bool marked = item->data(0, BatchSeqRole).toString() == QLatin1String("M");
        RegDataModule->InqEditList.insert(item->text(0), marked ? QLatin1Char('M') : QChar());
    }
    RegDataModule->InqEditListReady = true;
}

void TInqListForm::OpenClick() {
    if (SelectedReferences().isEmpty()) {
        plat::ui().showMessage(QStringLiteral("No inquiry records selected"), plat::MsgIcon::Warning);
        return;
    }
    MainWindow().ShowInqEntryForm();
}

void TInqListForm::NewClick() {
    InqListGrid->clearSelection();
    MainWindow().ShowInqEntryForm();
    if (TInqEntryForm* entry = TInqEntryForm::Instance())
        entry->NewBtnClick();
}

void TInqListForm::TransmitClick() {
    if (SelectedReferences().isEmpty()) {
        plat::ui().showMessage(QStringLiteral("No inquiry records selected"), plat::MsgIcon::Warning);
        return;
    }
    MainWindow().ShowInqEntryForm();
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
        for (int i = InqListGrid->topLevelItemCount() - 1; i >= 0; --i) {
            QTreeWidgetItem* item = InqListGrid->topLevelItem(i);
            if (!item->isSelected())
                continue;
            if (t.locate(QStringLiteral("Reference"), item->text(0))) {
                t.deleteRecord();
                rows_.removeAt(i);
                delete InqListGrid->takeTopLevelItem(i);
            } else {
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
    if (skipNextActivation_) {
        skipNextActivation_ = false;
        return;
    }
    RefreshList();
    if (!RegDataModule || reportMode_)
        return;
    // The entry window hands its inquiries back in its own deactivation,
    // which may come after this activation: they are taken once the switch
    // has finished.
    if (!RegDataModule->InqEditListReady) {
        takeBackPending_ = true;
        QTimer::singleShot(0, this, [this] {
            if (takeBackPending_)
                takeHandedBack();
        });
        return;
    }
    takeHandedBack();
}

void TInqListForm::takeHandedBack() {
    takeBackPending_ = false;
    if (!RegDataModule)
        return;
    InqListGrid->clearSelection();
    SelectReferences(RegDataModule->InqEditList.keys());
    RegDataModule->InqEditListReady = false;
}

void TInqListForm::Deactivated() {
    THoverForm::Deactivated();
    // Switched away before the hand-back was taken: it stays as it came.
    if (std::exchange(takeBackPending_, false))
        return;
    handOverSelection();
    InqListGrid->clearSelection();
}

void TInqListForm::closeEvent(QCloseEvent* event) {
    if (QPointer<TInqEntryForm> entry = TInqEntryForm::Instance(); entry && entry->isVisible()) {
        // The entry window goes first (it saves its inquiry).
        const bool closed = entry->close();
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
        if (widget && (widget == this || isAncestorOf(widget)) &&
            PassKeyToMainWindow(this, static_cast<QKeyEvent*>(event)))
            return true;
    }
    if (watched == InqListGrid && event->type() == QEvent::KeyPress && ToolBar->isVisible()) {
        const auto* key = static_cast<QKeyEvent*>(event);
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
    c.beforeCompanySwitch = [](QWidget* w) {
        if (auto* list = qobject_cast<TInqListForm*>(w))
            list->SkipNextActivation();
    };
    c.afterCompanySwitch = [](QWidget* w) {
        if (auto* list = qobject_cast<TInqListForm*>(w))
            list->InqListGrid->setFocus();
    };
    RegisterChildWindow(ChildKind::InquiryList, c);
    Hooks().refreshInquiryList = [] {
        if (TInqListForm* list = TInqListForm::Instance())
            list->RefreshList();
    };
}

void UninstallInquiryList() {
    RegisterChildWindow(ChildKind::InquiryList, {});
    Hooks().refreshInquiryList = nullptr;
}
