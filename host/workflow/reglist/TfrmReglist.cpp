/*
 * Builds and runs the window that lists the active company's deals. The constructor makes the
 * marks, the type change and the commands, then buildWindow makes the toolbar, panels, list and
 * popup and connects them to those parts. Rebuilding the list goes through shownRows_, either with
 * the filter panel's query or in the order held by sortColumn_ and sortDirection_, and the marks
 * are kept apart from the rows. Activation, the filter, the main window and the hooks all end in
 * one of these refresh calls. InstallRegistrationList must run before the main window can create
 * the list or the hooks can reach it.
 */
#include "host/workflow/reglist/TfrmReglist.h"

#include "core/CoreHooks.h"
#include "core/MainWindowServices.h"
#include "core/config/TGlobal.h"
#include "core/data/TRegDataModule.h"
#include "core/forms/controls/TDateMaskEdit.h"
#include "core/forms/controls/TQELListView.h"
#include "core/forms/controls/TQELToolBar.h"
#include "core/forms/windows/MainWindowKeys.h"
#include "core/shown/ShownDeal.h"
#include "host/DealImportServices.h"
#include "host/EntryFormServices.h"
#include "host/ReportServices.h"
#include "host/workflow/dialogs/TfrmControlChg.h"
#include "host/workflow/reglist/TRegListReader.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

namespace {

// The window constructed last, for Instance(). A QPointer falls back to null when its window is
// deleted, so the hooks never get a dangling pointer from it.
QPointer<TfrmReglist> openReglist;

} // namespace

// ---- window ---------------------------------------------------------------------------------

TfrmReglist::TfrmReglist(QWidget* parent)
    : THoverValForm(parent), model(new TRegListModel(this)), marks_(*model) {
    openReglist = this;
    setObjectName(QStringLiteral("frmReglist"));
    // typeChange comes before commands, which takes a reference to it, and both come before
    // buildWindow, whose actions capture *commands. The casts must stand here: the Window
    // interfaces are private bases, and make_unique, being outside the class, could not convert to
    // them itself.
    typeChange = std::make_unique<TRegListTypeChange>(*this, static_cast<TRegListTypeChange::Window&>(*this),
                                                      marks_, *model);
    commands = std::make_unique<TRegListActions>(*this, static_cast<TRegListActions::Window&>(*this), marks_,
                                                 *model, *typeChange);
    buildWindow();
    if (RegDataModule) {
        // The table is closed, freed of any filter and opened again, so the window starts on
        // unfiltered deals whatever used the table before. Without a data module the window still
        // comes up.
        ShownDeal::Table(*RegDataModule).close();
        ShownDeal::Table(*RegDataModule).setFilter(QString());
        ShownDeal::Table(*RegDataModule).setFiltered(false);
        ShownDeal::Table(*RegDataModule).open();
    }
    // Must follow buildWindow, since it works on the toolbar, the filter bar and the report panel.
    SetReportMode(false);
}

TfrmReglist::~TfrmReglist() {
    // Only this window's own entry is cleared: a newer window may already have taken the place,
    // and it must stay reachable through Instance().
    if (openReglist == this) openReglist = nullptr;
    // The deal table never stays on the archive after the window.
    if (RegDataModule && ShownDeal::Table(*RegDataModule)
                                 .tableName()
                                 .compare(QLatin1String("RegtPurge"), Qt::CaseInsensitive) == 0) {
        // closeEvent already leaves the archive when the window closes; this covers a window
        // destroyed without that. The table is closed before its name changes, and a database
        // error is swallowed because an exception leaving a destructor would end the program.
        try {
            ShownDeal::Table(*RegDataModule).close();
            ShownDeal::Table(*RegDataModule).setTableName(QStringLiteral("Regt"));
        } catch (const std::exception&) {
        }
    }
}

TfrmReglist* TfrmReglist::Instance() {
    return openReglist;
}

// The order matters. The report panel exists before buildList, because a selection change in the
// list calls listClicked, which uses it, and updateProviderActions comes last because it sets
// actions of both the toolbar and the report panel.
void TfrmReglist::buildWindow() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    tbRegToolBar = new TQELToolBar(this);
    // A hint is "short|long": "New|Create new transaction" gives the tooltip "New" and the status
    // tip "Create new transaction". A hint without a bar, such as the one for DMV Forms, goes
    // whole into both.
    const auto action = [this](const QString& caption, const QString& shortcut, const QString& hint, auto handler) {
        auto* a = new QAction(caption, this);
        a->setShortcut(QKeySequence(shortcut));
        // The key acts while the focus is in this window or one of its children. For that the
        // action must also belong to the window, which the addAction below sees to; being on the
        // toolbar alone would not do.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        a->setStatusTip(hint.section(QLatin1Char('|'), -1));
        a->setToolTip(hint.section(QLatin1Char('|'), 0, 0));
        connect(a, &QAction::triggered, this, handler);
        addAction(a);
        return a;
    };
    TRegListActions& run = *commands;
    actNew = action("&New", "Alt+N", "New|Create new transaction", [&run] { run.actNewExecute(); });
    actOpen = action("&Open", "Alt+O", "Open|Open selected transactions for editing",
                     [&run] { run.actOpenExecute(); });
    actDelete = action("&Delete", "Alt+D", "Delete|Delete selected transactions", [&run] { run.actDeleteExecute(); });
    actTransmit = action("&Transmit", "Alt+T", "Send|Transmit selected transactions",
                         [&run] { run.actTransmitExecute(); });
    actGetDeals = action("&Get Deals", "Alt+G", "Import|Import registration data from an external file",
                         [&run] { run.actGetDealsExecute(); });
    actDealType = action("Deal T&ype", "Alt+Y", "Change|Change deal type of selected transactions",
                         [this] { typeChange->actDealTypeExecute(); });
    actDMVFormPrint = action("D&MV Forms", "Alt+M", "Print DMV Forms for selected Deal",
                             [&run] { run.actDMVFormPrintExecute(); });
    actExit = action("E&xit", "Alt+X", "Exit|Close registration list", [this] { close(); });
    for (QAction* a : {actNew, actOpen, actDelete, actTransmit, actGetDeals, actDealType})
        tbRegToolBar->addAction(a);
    QAction* dmvButton = tbRegToolBar->addAction(QStringLiteral("D&MV Form"));
    dmvButton->setToolTip(QStringLiteral("Print DMV form(s) for selected deals"));
    // The list's own DMV Forms answers Alt+M; the button's key stays its
    // own, so that the bar leaves it off the caption and the two are never
    // ambiguous (neither would act).
    dmvButton->setShortcut(actDMVFormPrint->shortcut());
    dmvButton->setShortcutContext(Qt::WidgetShortcut);
    connect(dmvButton, &QAction::triggered, this, [&run] { run.actDMVFormPrintExecute(); });
    // The button is an action of its own, so hiding actDMVFormPrint would not hide it.
    // updateProviderActions sets only the list's action, and this connection carries the change to
    // the bar.
    connect(actDMVFormPrint, &QAction::visibleChanged, dmvButton,
            [this, dmvButton] { dmvButton->setVisible(actDMVFormPrint->isVisible()); });
    tbRegToolBar->addAction(actExit);
    layout->addWidget(tbRegToolBar);

    pnlRegFilter = new TRegListFilterPanel(*this, *this);
    cbxFilter = pnlRegFilter->cbxFilter;
    cbxTempTagsOnly = pnlRegFilter->cbxTempTagsOnly;
    cbxShowConverted = pnlRegFilter->cbxShowConverted;
    deFilterBeginDate = pnlRegFilter->deFilterBeginDate;
    deFilterEndDate = pnlRegFilter->deFilterEndDate;
    layout->addWidget(pnlRegFilter);
    pnlReport = new TRegListReports(*this, *this, marks_);
    connect(pnlReport->tlbEFormLink, &QAction::triggered, this, [&run] { run.actDMVFormPrintExecute(); });
    layout->addWidget(pnlReport);
    buildList();
    layout->addWidget(lvRegListGrid, 1);

    pmRegListMenu = new TRegListPopup(*this, *this, marks_, *model);
    // The popup's keys work anywhere in the window.
    addActions(pmRegListMenu->actions());
    // The position arrives in the viewport's coordinates, so it is mapped from there; mapped from
    // the list itself it would be off by the height of the header. The popup is brought up to date
    // before it opens.
    connect(lvRegListGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        pmRegListMenu->UpdatePopup();
        pmRegListMenu->popup(lvRegListGrid->viewport()->mapToGlobal(at));
    });
    WatchApplication();
    updateProviderActions();
}

// The model is set before the marks and the other parts get the list, since setModel gives a view
// a new selection model. columns_ must exist before FitColumns and before the resize connection,
// which both use it.
void TfrmReglist::buildList() {
    lvRegListGrid = new TQELListView(this);
    lvRegListGrid->setObjectName(QStringLiteral("lvRegListGrid"));
    lvRegListGrid->setModel(model);
    marks_.ShowIn(*lvRegListGrid);
    columns_ = std::make_unique<TRegListColumns>(*lvRegListGrid, *model);
    shownRows_ = std::make_unique<TRegListShownRows>(*model, *lvRegListGrid, marks_);
    lvRegListGrid->setItemDelegate(new TRegListDelegate(lvRegListGrid));
    lvRegListGrid->setToolTip(QStringLiteral("Select registrations for review or transmission"));
    lvRegListGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The window sorts its rows itself (sortByColumn); the header shows its
    // arrow, and the type-ahead search looks in the column sorted by.
    lvRegListGrid->setHeaderSorting(false);
    lvRegListGrid->header()->setSortIndicatorShown(true);
    // The arrow matches the starting values of sortColumn_ (0) and sortDirection_ (1, ascending).
    // Change them together.
    lvRegListGrid->header()->setSortIndicator(0, Qt::AscendingOrder);
    lvRegListGrid->header()->setStretchLastSection(false);
    FitColumns();
    connect(lvRegListGrid->header(), &QHeaderView::sectionClicked, this, [this](int c) { sortByColumn(c); });
    // A column the clerk sets is remembered for this station (not the widths
    // the window sets itself).
    connect(lvRegListGrid->header(), &QHeaderView::sectionResized, this,
            [this](int column, int, int width) { columns_->ClerkResized(column, width); });
    connect(lvRegListGrid, &QAbstractItemView::doubleClicked, this, [this] { actOpenExecute(); });
    connect(lvRegListGrid, &TQELListView::selectedRowsChanged, this, [this] { listClicked(); });
    // Lets eventFilter see Delete and Enter before the list handles them itself.
    lvRegListGrid->installEventFilter(this);
}

// Shows the commands whose provider is present at this moment. It runs at construction and at each
// activation that is not skipped, so a provider installed later appears the next time the clerk
// comes back. Get Deals gets only its visibility here; whether it is enabled is decided by
// UpdateGetDealsButton.
void TfrmReglist::updateProviderActions() {
    const EntryFormServices& form = entryFormServices();
    const std::pair<QAction*, bool> shown[]{
        {actNew, form.HasNew()}, {actOpen, form.Installed()}, {actTransmit, form.HasTransmit()}};
    for (const auto& [a, on] : shown)
        a->setVisible(on), a->setEnabled(on);
    actDMVFormPrint->setVisible(reportServices().StateFormsInstalled());
    actDMVFormPrint->setEnabled(actDMVFormPrint->isVisible());
    pnlReport->tlbEFormLink->setVisible(actDMVFormPrint->isVisible());
    actGetDeals->setVisible(dealImportServices() != nullptr);
}

// ---- list building --------------------------------------------------------------------------

void TfrmReglist::RefreshList() {
    if (pnlRegFilter->IsOn()) {
        pnlRegFilter->SwitchOff();
        return; // the click handling has rebuilt the full list
    }
    // Passes -1 where refreshSorted passes the clerk's column. sortColumn_ and sortDirection_ are
    // left alone, so the next refreshSorted uses the clerk's order again.
    shownRows_->RefreshFull(-1, 1);
    FitColumns();
}

// The query and the temporary tags option are read from the panel at each call; the window keeps
// no copy that could go stale.
void TfrmReglist::RefreshFiltered() {
    shownRows_->ShowFiltered(pnlRegFilter->Query(), pnlRegFilter->TempTagsOnly());
    FitColumns();
}

// The two paths stay apart because ReloadSorted unticks the filter: a clerk working in a filtered
// list would lose it.
void TfrmReglist::ReadAgain() {
    pnlRegFilter->IsOn() ? RefreshFiltered() : ReloadSorted();
}

void TfrmReglist::ReloadSorted() {
    refreshSorted();
    FitColumns();
}

void TfrmReglist::refreshSorted() {
    // As the filter's own unticking: the option boxes go too.
    if (pnlRegFilter->IsOn()) pnlRegFilter->Untick();
    // The rows are rebuilt first and the deal left is marked after, because that deal may have
    // been written since the last build and be found only in the new rows.
    shownRows_->RefreshFull(sortColumn_, sortDirection_);
    marks_.MarkLeftDeal();
}

// Only a click on the column already sorted by turns the direction; another column takes over the
// current one. From column 0 ascending, a click on 0 gives 0 descending, and a click on 3 then
// gives 3 descending. The rows shown are sorted in place, without reading the deals again.
void TfrmReglist::sortByColumn(int column) {
    if (column == sortColumn_) sortDirection_ = -sortDirection_;
    sortColumn_ = column;
    lvRegListGrid->header()->setSortIndicator(column,
                                              sortDirection_ > 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
    model->sortRows(sortColumn_, sortDirection_);
}

// Swaps the toolbar and filter bar for the report panel or back. No separate flag is kept: the
// panel's hidden state is the mode, and IsReportMode reads it.
void TfrmReglist::SetReportMode(bool value) {
    pnlRegFilter->hide();
    setWindowTitle(value ? QStringLiteral("Registration Reports")
                         : QStringLiteral("Title & Registration List"));
    // Every user of the deal table goes back to the current deals first.
    if (pnlReport->IsArchive()) pnlReport->ShowArchive(false);
    pnlReport->btnCurrent->setChecked(true);
    // These two reports are open to company type 4 only, and only in report mode.
    pnlReport->btnVR28->setEnabled(value && TRegListReader::CompanyType() == 4);
    pnlReport->btnSalvageCert->setEnabled(value && TRegListReader::CompanyType() == 4);
    tbRegToolBar->setVisible(!value);
    pnlReport->setVisible(value);
    pnlRegFilter->setVisible(!value);
    // The hidden filter bar could not be unticked by the clerk, so the filter is ended for him.
    // This comes after the panels are switched, so anything SwitchOff calls back already finds
    // report mode on.
    if (value && pnlRegFilter->IsOn()) pnlRegFilter->SwitchOff();
    MainWindow().RefreshWindowState();
}

bool TfrmReglist::IsReportMode() const {
    // isHidden tells whether the panel itself was hidden. isVisible would also be false while the
    // window around it is not shown, and would then deny report mode.
    return !pnlReport->isHidden();
}

bool TfrmReglist::IsArchive() const {
    return pnlReport->IsArchive();
}

void TfrmReglist::SkipNextActivation() {
    // Good for one activation: Activated clears the flag and returns early, before the button
    // updates. The afterCompanySwitch callback makes up for the Get Deals and Deal Type buttons.
    skipNextActivation_ = true;
    marks_.Forget();
}

void TfrmReglist::UpdateStickerColumn() {
    // The fitting follows, because a column that appears or goes changes the width left for the
    // others.
    columns_->ShowOptional(TRegListReader::CompanyType());
    FitColumns();
}

void TfrmReglist::UpdateGetDealsButton() {
    // Without Settings the import type is unknown and the button is disabled.
    actGetDeals->setEnabled(Settings &&
                            RegListGetDealsEnabled(Settings->ImportType(), TRegListReader::CompanyType()));
}

void TfrmReglist::SetGetDealsEnabled(bool on) {
    // Holds only until UpdateGetDealsButton next runs, at the latest with the next full
    // activation, which works the state out afresh.
    actGetDeals->setEnabled(on);
}

void TfrmReglist::ChangeDealType() {
    typeChange->ChangeDealType();
}

void TfrmReglist::UpdateChangeTypeButton() {
    const int type = TRegListReader::CompanyType();
    actDealType->setEnabled(type <= 3 || type == 5 || type == 6);
}

// ---- the clerk's marks ----------------------------------------------------------------------

void TfrmReglist::listClicked() {
    const QList<int> rows = marks_.Rows();
    // With several deals marked the first row alone decides; with none an empty code is passed.
    pnlReport->EnableRegCard(rows.isEmpty() ? QString() : model->rowAt(rows.first()).plateTagCode());
}

void TfrmReglist::DealLeft(const QString& control) {
    // A closed window can live on as an object for a while, and the entry form may report to it
    // then. In report mode the marks are left as they are too.
    if (closed_ || IsReportMode()) return;
    marks_.EntryFormLeft(control);
}

// ---- activation -----------------------------------------------------------------------------

void TfrmReglist::Activated() {
    THoverValForm::Activated();
    if (QWidget* frame = MdiFrame(); frame && !frame->isMaximized()) frame->showMaximized();
    if (skipNextActivation_) {
        skipNextActivation_ = false;
        return;
    }
    // From here on the activation is a full one. refreshSorted also unticks a filter that is on,
    // so the clerk comes back to the whole list.
    updateProviderActions();
    UpdateGetDealsButton();
    UpdateChangeTypeButton();
    // The deals written since the last activation, in the sort order, the
    // marks on their deals; the columns fitted once.
    refreshSorted();
    columns_->ShowOptional(TRegListReader::CompanyType());
    FitColumns();
    giveBackFocus();
}

void TfrmReglist::giveBackFocus() {
    // After the frame has placed the focus itself (on the first control of
    // the window when it keeps none).
    QTimer::singleShot(0, this, [this] {
        // By the time the timer fires another window may be active or a dialog open, and the focus
        // must not be pulled away from it. With `this` as the context, the call is dropped if the
        // window is gone.
        if (!IsActiveForm() || QApplication::activeModalWidget()) return;
        // clerksFocus_ turns null when its widget is deleted. A widget hidden or disabled
        // meanwhile, such as one on a bar the mode has switched away, is passed over for the list.
        QWidget* target = clerksFocus_ && clerksFocus_->isVisible() && clerksFocus_->isEnabled()
                              ? clerksFocus_.data()
                              : lvRegListGrid;
        if (QApplication::focusWidget() != target) target->setFocus(Qt::OtherFocusReason);
    });
}

// ---- keys and closing -----------------------------------------------------------------------

bool TfrmReglist::eventFilter(QObject* watched, QEvent* event) {
    // The widget type is tested before the cast, since a filter can be handed objects that are not
    // widgets. The focus widget is recorded and not `watched`, because what was clicked may not
    // take the keyboard. A release is used because the press has moved the focus by then.
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonRelease) &&
        watched->isWidgetType() && isAncestorOf(static_cast<QWidget*>(watched))) {
        // Where the clerk typed or clicked last: the frame and Qt move the
        // focus on their own when windows come and go.
        if (QWidget* focus = QApplication::focusWidget(); focus && isAncestorOf(focus)) clerksFocus_ = focus;
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        auto* widget = qobject_cast<QWidget*>(watched);
        // Inside an MDI frame window() is the main window, shared with the other child windows, so
        // the ancestor test is needed to keep their keys out.
        if (widget && widget->window() == window() && (widget == this || isAncestorOf(widget))) {
            // The main window's own Alt keys (its commands), not the list's.
            if (PassKeyToMainWindow(this, key))
                return true;
            // The keypad's Enter comes with the keypad modifier.
            if ((key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && !IsReportMode()) {
                // Shift, Ctrl or Alt with any of these keys fails the test above and goes on to
                // the base class. Delete and Enter count only in the list itself, so an edit field
                // on the filter bar keeps them.
                if (key->key() == Qt::Key_Delete && watched == lvRegListGrid) {
                    actDeleteExecute();
                    return true;
                }
                // Enter in the list opens the marked deals, as a double click
                // and Alt+O do.
                if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && watched == lvRegListGrid &&
                    actOpen->isVisible() && actOpen->isEnabled()) {
                    actOpenExecute();
                    return true;
                }
                // Unlike Delete and Enter, Insert works from any widget of the window.
                if (key->key() == Qt::Key_Insert && actNew->isVisible()) {
                    actNewExecute();
                    return true;
                }
            }
        }
    }
    return THoverValForm::eventFilter(watched, event);
}

void TfrmReglist::closeEvent(QCloseEvent* event) {
    // OpenChildForms has one bit for each child kind: a kind numbered 3 is tested with 1 << 3 = 8.
    // While the entry form is open the list refuses to close.
    if (MainWindow().OpenChildForms() & (1u << int(ChildKind::RegistrationEntry))) {
        event->ignore();
        return;
    }
    THoverValForm::closeEvent(event);
    // The base class may refuse as well; nothing is torn down until the close is certain.
    if (!event->isAccepted()) return;
    // Set before the rest, so that DealLeft does nothing from here on. The archive is left before
    // the table is closed, and the main window is told last, when the window has finished with the
    // data.
    closed_ = true;
    if (pnlReport->IsArchive()) pnlReport->ShowArchive(false);
    if (RegDataModule) {
        RegDataModule->EditList.clear();
        ShownDeal::Table(*RegDataModule).close();
    }
    MainWindow().ChildFormClosed(ChildKind::RegistrationList);
}

// ---- registration ---------------------------------------------------------------------------

void InstallRegistrationList() {
    // The callbacks get a plain QWidget. The qobject_cast makes them do nothing for a null pointer
    // or a window of another class.
    ChildWindowClass c;
    c.create = [](QWidget* owner) -> QWidget* { return new TfrmReglist(owner); };
    c.setReportMode = [](QWidget* w, bool report) {
        if (auto* list = qobject_cast<TfrmReglist*>(w)) list->SetReportMode(report);
    };
    c.refreshList = [](QWidget* w) {
        if (auto* list = qobject_cast<TfrmReglist*>(w)) list->RefreshList();
    };
    // Before the switch the marks are dropped and the next activation is told to skip its rebuild;
    // after it the buttons that depend on the company are set and the keyboard goes to the list.
    c.beforeCompanySwitch = [](QWidget* w) {
        if (auto* list = qobject_cast<TfrmReglist*>(w)) list->SkipNextActivation();
    };
    c.afterCompanySwitch = [](QWidget* w) {
        if (auto* list = qobject_cast<TfrmReglist*>(w)) {
            list->UpdateGetDealsButton();
            list->UpdateChangeTypeButton();
            list->lvRegListGrid->setFocus();
        }
    };
    c.optionsChanged = [](QWidget* w) {
        if (auto* list = qobject_cast<TfrmReglist*>(w)) {
            list->UpdateGetDealsButton();
            list->UpdateStickerColumn();
        }
    };
    RegisterChildWindow(ChildKind::RegistrationList, c);
    // Looks the window up at each call, so the hook may stay installed while no list is open.
    Hooks().refreshRegistrationList = [] {
        if (TfrmReglist* list = TfrmReglist::Instance()) list->RefreshList();
    };
    // `control` comes in as the suggested number and goes out as the chosen one. Cancel returns
    // false and leaves it as it was; an accepted but empty number also returns false.
    Hooks().changeControlNumber = [](const QString& oldPlateTagCode, const QString&, QString& control) {
        TfrmControlChg dialog(QApplication::activeWindow());
        dialog.OldPlateTagCode = oldPlateTagCode;
        dialog.SuggestControlNumber(control);
        if (dialog.exec() != QDialog::Accepted) return false;
        control = dialog.NewControlNumber();
        return !control.isEmpty();
    };
}

// Undoes InstallRegistrationList piece by piece, so a hook added there must be cleared here too.
void UninstallRegistrationList() {
    RegisterChildWindow(ChildKind::RegistrationList, {});
    Hooks().refreshRegistrationList = nullptr;
    Hooks().changeControlNumber = nullptr;
}
