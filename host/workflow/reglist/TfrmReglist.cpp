#include "host/workflow/reglist/TfrmReglist.h"
#include "core/forms/windows/MainWindowKeys.h"

#include "core/CoreHooks.h"
#include "core/MainWindowServices.h"
#include "core/config/TGlobal.h"
#include "core/data/TCompany.h"
#include "core/data/TRecUtils.h"
#include "core/data/TRegDataModule.h"
#include "core/forms/controls/TDateMaskEdit.h"
#include "host/DealImportServices.h"
#include "host/EntryFormServices.h"
#include "host/InventoryServices.h"
#include "host/ReportServices.h"
#include "host/workflow/dialogs/TfrmControlChg.h"
#include "host/workflow/reglist/RegListColumnWidths.h"
#include "host/workflow/reglist/TRegListPopup.h"
#include "host/workflow/reglist/TRegListReader.h"
#include "host/workflow/reglist/TRegListReports.h"
#include "host/workflow/reglist/TRegListTypeChange.h"
#include "platform/Clock.h"
#include "platform/UiServices.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScopedValueRollback>
#include <QStyle>
#include <QToolBar>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace {

QPointer<TfrmReglist> openReglist;

} // namespace

// ---- window ---------------------------------------------------------------------------------

TfrmReglist::TfrmReglist(QWidget* parent)
    : THoverValForm(parent), typeChange(std::make_unique<TRegListTypeChange>(*this)),
      RegQuery(QString::fromLatin1(db::Database::CompanyAlias)) {
    openReglist = this;
    setObjectName(QStringLiteral("frmReglist"));
    buildWindow();
    if (RegDataModule) {
        RegDataModule->RegTbl.close();
        RegDataModule->RegTbl.setFilter(QString());
        RegDataModule->RegTbl.setFiltered(false);
        RegDataModule->RegTbl.open();
    }
    SetReportMode(false);
}

TfrmReglist::~TfrmReglist() {
    if (openReglist == this) openReglist = nullptr;
    // The deal table never stays on the archive after the window.
    if (RegDataModule &&
        RegDataModule->RegTbl.tableName().compare(QLatin1String("RegtPurge"), Qt::CaseInsensitive) == 0) {
        try {
            RegDataModule->RegTbl.close();
            RegDataModule->RegTbl.setTableName(QStringLiteral("Regt"));
        } catch (const std::exception&) {
        }
    }
}

TfrmReglist* TfrmReglist::Instance() {
    return openReglist;
}

void TfrmReglist::buildWindow() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    tbRegToolBar = new QToolBar(this);
    const auto action = [this](const QString& caption, const QString& shortcut, const QString& hint, auto handler) {
        auto* a = new QAction(caption, this);
        a->setShortcut(QKeySequence(shortcut));
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        a->setStatusTip(hint.section(QLatin1Char('|'), -1));
        a->setToolTip(hint.section(QLatin1Char('|'), 0, 0));
        connect(a, &QAction::triggered, this, handler);
        addAction(a);
        return a;
    };
    actNew = action("&New", "Alt+N", "New|Create new transaction", &TfrmReglist::actNewExecute);
    actOpen =
        action("&Open", "Alt+O", "Open|Open selected transactions for editing", &TfrmReglist::actOpenExecute);
    actDelete =
        action("&Delete", "Alt+D", "Delete|Delete selected transactions", &TfrmReglist::actDeleteExecute);
    actTransmit =
        action("&Transmit", "Alt+T", "Send|Transmit selected transactions", &TfrmReglist::actTransmitExecute);
    actGetDeals = action("&Get Deals", "Alt+G", "Import|Import registration data from an external file",
                         &TfrmReglist::actGetDealsExecute);
    actDealType = action("Deal T&ype", "Alt+Y", "Change|Change deal type of selected transactions",
                         [this] { typeChange->actDealTypeExecute(); });
    actDMVFormPrint = action("D&MV Forms", "Alt+M", "Print DMV Forms for selected Deal",
                             &TfrmReglist::actDMVFormPrintExecute);
    actExit = action("E&xit", "Alt+X", "Exit|Close registration list", &TfrmReglist::exitClicked);
    for (QAction* a : {actNew, actOpen, actDelete, actTransmit, actGetDeals, actDealType})
        tbRegToolBar->addAction(a);
    QAction* dmvButton = tbRegToolBar->addAction(QStringLiteral("D&MV Form"));
    dmvButton->setToolTip(QStringLiteral("Print DMV form(s) for selected deals"));
    connect(dmvButton, &QAction::triggered, this, &TfrmReglist::actDMVFormPrintExecute);
    connect(actDMVFormPrint, &QAction::visibleChanged, dmvButton,
            [this, dmvButton] { dmvButton->setVisible(actDMVFormPrint->isVisible()); });
    tbRegToolBar->addAction(actExit);
    layout->addWidget(tbRegToolBar);

    layout->addWidget(buildFilterPanel());
    pnlReport = new TRegListReports(*this);
    layout->addWidget(pnlReport);

    model = new TRegListModel(this);
    lvRegListGrid = new QTreeView(this);
    lvRegListGrid->setObjectName(QStringLiteral("lvRegListGrid"));
    lvRegListGrid->setModel(model);
    lvRegListGrid->setRootIsDecorated(false);
    lvRegListGrid->setUniformRowHeights(true);
    lvRegListGrid->setItemDelegate(new TRegListDelegate(lvRegListGrid));
    lvRegListGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvRegListGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvRegListGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvRegListGrid->setToolTip(QStringLiteral("Select registrations for review or transmission"));
    lvRegListGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    lvRegListGrid->header()->setSectionsClickable(true);
    lvRegListGrid->header()->setSortIndicatorShown(true);
    lvRegListGrid->header()->setSortIndicator(0, Qt::AscendingOrder);
    lvRegListGrid->header()->setStretchLastSection(false);
    FitColumns();
    connect(lvRegListGrid->header(), &QHeaderView::sectionClicked, this, [this](int c) { SortByColumn(c); });
    // A column the clerk sets is remembered for this station (not the widths
    // the window sets itself).
    connect(lvRegListGrid->header(), &QHeaderView::sectionResized, this,
            [this](int column, int, int width) { RememberColumnWidth(column, width); });
    connect(lvRegListGrid, &QTreeView::doubleClicked, this, [this] { actOpenExecute(); });
    connect(lvRegListGrid->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { listClicked(); });
    lvRegListGrid->installEventFilter(this);
    layout->addWidget(lvRegListGrid, 1);

    pmRegListMenu = new TRegListPopup(*this);
    connect(lvRegListGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        pmRegListMenu->UpdatePopup();
        pmRegListMenu->popup(lvRegListGrid->viewport()->mapToGlobal(at));
    });
    qApp->installEventFilter(this);
    updateProviderActions();
}

QWidget* TfrmReglist::buildFilterPanel() {
    pnlRegFilter = new QWidget(this);
    auto* filter = new QHBoxLayout(pnlRegFilter);
    cbxFilter = new QCheckBox(QStringLiteral("Filter On/Off"), pnlRegFilter);
    cbxTempTagsOnly = new QCheckBox(QStringLiteral("Show Temp Tag"), pnlRegFilter);
    cbxShowConverted = new QCheckBox(QStringLiteral("Show Converted"), pnlRegFilter);
    deFilterBeginDate = new TDateMaskEdit(pnlRegFilter);
    deFilterEndDate = new TDateMaskEdit(pnlRegFilter);
    filter->addWidget(cbxFilter);
    filter->addWidget(cbxTempTagsOnly);
    filter->addWidget(cbxShowConverted);
    filter->addWidget(new QLabel(QStringLiteral("Show records From"), pnlRegFilter));
    filter->addWidget(deFilterBeginDate);
    filter->addWidget(new QLabel(QStringLiteral("To"), pnlRegFilter));
    filter->addWidget(deFilterEndDate);
    deFilterBeginDate->setAccessibleName(QStringLiteral("Show records From"));
    deFilterEndDate->setAccessibleName(QStringLiteral("Show records To"));
    filter->addStretch();
    connect(cbxFilter, &QCheckBox::clicked, this, [this] { filterClicked(); });
    connect(cbxTempTagsOnly, &QCheckBox::clicked, this, [this] { optionBoxClicked(); });
    connect(cbxShowConverted, &QCheckBox::clicked, this, [this] { optionBoxClicked(); });
    for (TDateMaskEdit* box : {deFilterBeginDate, deFilterEndDate}) {
        connect(box, &QLineEdit::textEdited, this, [this] { dateBoxChanged(); });
        ControlEvents::onExit(box, [this, box](QWidget*) { dateBoxLeft(box); });
    }
    return pnlRegFilter;
}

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
    if (cbxFilter->isChecked()) {
        cbxFilter->setChecked(false);
        filterClicked();
        return; // the click handling has rebuilt the full list
    }
    refreshFullList(-1, 1);
    FitColumns();
}

void TfrmReglist::ReloadSorted() {
    refreshSorted();
    FitColumns();
}

void TfrmReglist::refreshSorted() {
    if (cbxFilter->isChecked()) {
        // As the filter's own unticking: the option boxes go too.
        cbxFilter->setChecked(false);
        cbxTempTagsOnly->setChecked(false);
        cbxShowConverted->setChecked(false);
    }
    refreshFullList(sortColumn_, sortDirection_);
}

void TfrmReglist::refreshFullList(int column, int direction) {
    if (!RegDataModule) return;
    db::Table& t = RegDataModule->RegTbl;
    if (!t.active()) t.open();
    const TRegListReader::Context context = TRegListReader::CurrentContext();
    std::vector<qint64> changed;
    const bool kept = keptValid_ && keptContext_ == context && t.rowsChangedSince(keptMark_, changed);
    // Taken before the read: whatever is written from now on is read next time.
    const db::RowChangeMark mark = t.changeMark();
    if (!showingFull_ && keptValid_ && keptContext_ == context) {
        // Back from the filter: the full list's rows as they were put aside.
        showRows(fullRowsAside_);
        showingFull_ = true;
    }
    fullRowsAside_ = {}; // the filter's rows, or full rows no longer of use
    if (kept && showingFull_) {
        // Only the deals written since are read again.
        std::vector<TRegListRow> rows = TRegListReader::ReadDeals(t, &changed);
        std::vector<qint64> gone;
        std::size_t found = 0;
        for (qint64 id : changed) { // both ascending
            while (found < rows.size() && rows[found].order < id) ++found;
            if (found == rows.size() || rows[found].order != id) gone.push_back(id);
        }
        model->updateRows(std::move(rows), gone);
    } else {
        std::vector<TRegListRow> rows = TRegListReader::ReadDeals(t, nullptr);
        std::vector<std::size_t> differing;
        std::vector<qint64> gone;
        bool few = false;
        if (showingFull_ && keptValid_ && keptContext_ == context) {
            // Another station wrote the file (or this one more than the log
            // keeps): every deal was read; only the rows that differ from
            // the list's change, when they are few.
            QHash<qint64, int> shown;
            shown.reserve(model->rowCount());
            for (int r = 0; r < model->rowCount(); ++r) shown.insert(model->rowAt(r).order, r);
            for (std::size_t i = 0; i < rows.size(); ++i) {
                const auto at = shown.find(rows[i].order);
                if (at == shown.end() || !(model->rowAt(*at) == rows[i])) differing.push_back(i);
                if (at != shown.end()) shown.erase(at);
            }
            for (auto it = shown.cbegin(); it != shown.cend(); ++it) gone.push_back(it.key());
            few = differing.size() + gone.size() <= std::max<std::size_t>(TRegListModel::ManyChanges, rows.size() / 8);
        }
        if (few) {
            std::vector<TRegListRow> changedRows;
            changedRows.reserve(differing.size());
            for (std::size_t i : differing) changedRows.push_back(std::move(rows[i]));
            model->updateRows(std::move(changedRows), gone);
        } else {
            showRows(std::move(rows), column, direction);
            showingFull_ = true;
        }
    }
    if (model->orderColumn() != column || model->orderDirection() != direction) model->sortRows(column, direction);
    keptMark_ = mark;
    keptContext_ = context;
    keptValid_ = true;
}

void TfrmReglist::RefreshFiltered() {
    if (!RegDataModule) return;
    const TRegFilterQuery query = RegFilterQuery(storageOf(deFilterBeginDate), storageOf(deFilterEndDate),
                                                 cbxTempTagsOnly->isChecked(), cbxShowConverted->isChecked());
    lvRegListGrid->setUpdatesEnabled(false);
    struct Resume {
        QWidget* w;
        ~Resume() { w->setUpdatesEnabled(true); }
    } resume{lvRegListGrid};
    std::vector<TRegListRow> rows = TRegListReader::ReadFiltered(
        RegQuery, query, cbxTempTagsOnly->isChecked(),
        showingFull_ ? model->rows().size() : fullRowsAside_.rows.size());
    // The full list waits aside, kept, until the filter goes off.
    TRegListRowSet filtered = rowSetOf(std::move(rows), -1, 1);
    if (showingFull_) {
        showRows(filtered);
        fullRowsAside_ = std::move(filtered);
        showingFull_ = false;
    } else {
        showRows(filtered);
    }
    FitColumns();
}

TRegListRowSet TfrmReglist::rowSetOf(std::vector<TRegListRow> rows, int column, int direction) const {
    TRegListRowSet set = model->emptySet();
    set.rows = std::move(rows);
    set.orderColumn = column;
    set.orderDirection = direction;
    set.widths.setFont(lvRegListGrid->font());
    for (const TRegListRow& row : set.rows)
        for (int c = 0; c < RegListVisibleColumns; ++c) set.widths.add(c, row.columnText(c));
    return set;
}

void TfrmReglist::showRows(std::vector<TRegListRow> rows, int column, int direction) {
    // The texts are tallied in the order read, in which each row's texts
    // follow the row before's in memory; a long list sorted first would
    // have its rows' texts read from all over.
    TRegListRowSet set = rowSetOf(std::move(rows), column, direction);
    if (column >= 0) SortRegListRows(set.rows, column, direction);
    showRows(set);
}

void TfrmReglist::showRows(TRegListRowSet& aside) {
    // The deals the clerk had selected stay selected, by control number, in
    // the rebuilt list (and through any re-sort after it: the model moves the
    // selection with its rows).
    QStringList selected;
    for (int r : SelectedRows())
        selected << model->rowAt(r).control();
    const QModelIndex current = lvRegListGrid->currentIndex();
    const QString currentControl = current.isValid() ? model->rowAt(current.row()).control() : QString();
    model->swapRows(aside);
    SelectControls(selected);
    for (int r = 0; r < model->rowCount() && !currentControl.isEmpty(); ++r)
        if (model->rowAt(r).sub(0) == currentControl) {
            lvRegListGrid->selectionModel()->setCurrentIndex(model->index(r, 0), QItemSelectionModel::NoUpdate);
            break;
        }
}

// ---- column widths --------------------------------------------------------------------------

void TfrmReglist::FitColumns() {
    QHeaderView* header = lvRegListGrid->header();
    const QScopedValueRollback<bool> fitting(fitting_, true);
    const QFontMetrics captions(header->font());
    const QStyle* style = header->style();
    // The caption with its margins and the sort arrow; a cell with the
    // delegate's margins.
    const int captionRoom = 2 * style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) +
                            style->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header) + 8;
    constexpr int CellRoom = 12;
    // A long owner name does not push the other columns out of the window.
    const int nameLimit = std::max(180, lvRegListGrid->viewport()->width() / 4);
    const QList<int> chosen = RegListColumnWidths::Remembered();
    for (int c = 0; c < RegListVisibleColumns; ++c) {
        if (lvRegListGrid->isColumnHidden(c)) continue;
        const QString caption = model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        int width = std::max(captions.horizontalAdvance(caption) + captionRoom,
                             model->widestText(c, lvRegListGrid->font()) + CellRoom);
        if (c == rcName) width = std::min(width, nameLimit);
        fittedWidths_[std::size_t(c)] = width;
        lvRegListGrid->setColumnWidth(c, std::max(width, chosen.value(c)));
    }
}

void TfrmReglist::RememberColumnWidth(int column, int width) {
    if (fitting_ || column < 0 || column >= RegListVisibleColumns || width <= 0) return;
    QList<int> widths = RegListColumnWidths::Remembered().mid(0, RegListVisibleColumns);
    while (widths.size() < RegListVisibleColumns) widths << 0;
    // Wider than its content: the clerk's width; narrower: the fitted one again.
    widths[column] = width > fittedWidths_[std::size_t(column)] ? width : 0;
    try {
        RegListColumnWidths::Remember(widths);
    } catch (const std::exception& e) {
        plat::ui().showStatus(QStringLiteral("The column width was not remembered: %1")
                                  .arg(QString::fromLocal8Bit(e.what())));
    }
}

QString TfrmReglist::storageOf(TDateMaskEdit* box) const {
    try {
        return box->GetStorageText();
    } catch (const std::exception&) {
        return {};
    }
}

// ---- filter panel ---------------------------------------------------------------------------

void TfrmReglist::filterClicked() {
    if (cbxFilter->isChecked()) {
        RefreshFiltered();
    } else {
        cbxTempTagsOnly->setChecked(false);
        cbxShowConverted->setChecked(false);
        RefreshList();
    }
}

void TfrmReglist::optionBoxClicked() {
    cbxFilter->setChecked(RegFilterWanted(cbxTempTagsOnly->isChecked(), cbxShowConverted->isChecked(),
                                          deFilterBeginDate->IsEmpty(), deFilterEndDate->IsEmpty()));
    filterClicked();
}

void TfrmReglist::dateBoxChanged() {
    if (cbxFilter->isChecked()) {
        cbxFilter->setChecked(false);
        // Unticking through the change keeps the option boxes: only the list goes back to full.
        RefreshList();
    }
    const bool wanted = RegFilterWanted(cbxTempTagsOnly->isChecked(), cbxShowConverted->isChecked(),
                                        deFilterBeginDate->IsEmpty(), deFilterEndDate->IsEmpty());
    cbxFilter->setChecked(wanted);
    if (wanted) RefreshFiltered();
}

void TfrmReglist::dateBoxLeft(TDateMaskEdit* box) {
    const QString error = dateCheck_.Left(storageOf(deFilterBeginDate), storageOf(deFilterEndDate));
    if (error.isEmpty()) return;
    // A clerk who went from one date box into the other is about to correct
    // that one: he stays there. Gone anywhere else, he is put back into the
    // box he left.
    const bool intoOtherDate = QApplication::focusWidget() == (box == deFilterBeginDate ? deFilterEndDate
                                                                                        : deFilterBeginDate);
    plat::ui().showMessage(error, plat::MsgIcon::Error);
    if (!intoOtherDate) box->setFocus();
}

// ---- selection ------------------------------------------------------------------------------

int TfrmReglist::CompanyType() {
    return ActiveCompany ? int(ActiveCompany->CompType) : 0;
}

void TfrmReglist::listClicked() {
    const QList<int> rows = SelectedRows();
    pnlReport->EnableRegCard(rows.isEmpty() ? QString() : model->rowAt(rows.first()).plateTagCode());
}

QStringList TfrmReglist::SelectedControls() const {
    QStringList controls;
    for (int r : SelectedRows())
        controls << model->rowAt(r).control();
    return controls;
}

QList<int> TfrmReglist::SelectedRows() const {
    QList<int> rows;
    for (const QModelIndex& i : lvRegListGrid->selectionModel()->selectedRows())
        rows << i.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

int TfrmReglist::SelectedCount() const {
    return int(lvRegListGrid->selectionModel()->selectedRows().size());
}

void TfrmReglist::CollectSelected(QMap<QString, QChar>& list) const {
    list.clear();
    for (int r : SelectedRows()) {
        const TRegListRow& row = model->rowAt(r);
        list.insert(row.control(), row.status().isEmpty() ? QChar() : row.status().at(0));
    }
}

void TfrmReglist::SelectControls(const QStringList& controls) {
    QItemSelectionModel* sel = lvRegListGrid->selectionModel();
    for (const QString& control : controls)
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->rowAt(r).sub(0) == control) {
                sel->select(model->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
                break;
            }
}

bool TfrmReglist::showsDeal(const QString& control) const {
    for (int r = 0; r < model->rowCount(); ++r)
        if (model->rowAt(r).sub(0) == control) return true;
    return false;
}

bool TfrmReglist::LocateControl(const QString& control) {
    if (!RegDataModule || control.isEmpty()) return false;
    db::Table& t = RegDataModule->RegTbl;
    if (!t.active()) t.open();
    return !t.isEmpty() && t.locate(QStringLiteral("Control"), control);
}

bool TfrmReglist::IsReportMode() const {
    return !pnlReport->isHidden();
}

// ---- activation -----------------------------------------------------------------------------

void TfrmReglist::showOptionalColumns() {
    const bool sticker = Settings && Settings->DispSticker();
    model->setStickerCaption(sticker ? QStringLiteral("Sticker") : QString());
    const QScopedValueRollback<bool> fitting(fitting_, true);
    lvRegListGrid->setColumnHidden(rcCustFees, CompanyType() != 3);
    lvRegListGrid->setColumnHidden(rcSticker, !sticker);
}

void TfrmReglist::UpdateStickerColumn() {
    showOptionalColumns();
    FitColumns();
}

void TfrmReglist::UpdateGetDealsButton() {
    actGetDeals->setEnabled(Settings && RegListGetDealsEnabled(Settings->ImportType(), CompanyType()));
}

void TfrmReglist::UpdateChangeTypeButton() {
    const int type = CompanyType();
    actDealType->setEnabled(type <= 3 || type == 5 || type == 6);
}

void TfrmReglist::Activated() {
    THoverValForm::Activated();
    if (QWidget* frame = MdiFrame(); frame && !frame->isMaximized()) frame->showMaximized();
    if (skipNextActivation_) {
        skipNextActivation_ = false;
        return;
    }
    updateProviderActions();
    UpdateGetDealsButton();
    UpdateChangeTypeButton();
    // The deals written since the last activation, in the sort order; the
    // columns fitted once.
    refreshSorted();
    showOptionalColumns();
    FitColumns();
    giveBackFocus();
    if (!RegDataModule) return;
    // The window left behind hands its deals back in its own deactivation,
    // which may come after this one's activation: they are taken once the
    // switch has finished.
    if (!RegDataModule->EditListReady) {
        takeBackPending_ = true;
        QTimer::singleShot(0, this, [this] {
            if (takeBackPending_) takeHandedBack();
        });
        return;
    }
    takeHandedBack();
}

void TfrmReglist::takeHandedBack() {
    takeBackPending_ = false;
    if (!RegDataModule) return;
    if (IsReportMode()) RegDataModule->EditList.clear();
    handedBack_ = RegDataModule->EditList;
    SelectControls(RegDataModule->EditList.keys());
    // Back from a deal the clerk left with Exit: the form hands nothing back,
    // yet he goes on from that deal.
    const QString closedDeal = entryFormServices().TakeClosedDeal();
    if (handedBack_.isEmpty() && !IsReportMode() && !closedDeal.isEmpty()) SelectControls({closedDeal});
    showFirstSelected();
    RegDataModule->EditListReady = false;
}

void TfrmReglist::giveBackFocus() {
    // After the frame has placed the focus itself (on the first control of
    // the window when it keeps none).
    QTimer::singleShot(0, this, [this] {
        if (!IsActiveForm() || QApplication::activeModalWidget()) return;
        QWidget* target = clerksFocus_ && clerksFocus_->isVisible() && clerksFocus_->isEnabled()
                              ? clerksFocus_.data()
                              : lvRegListGrid;
        if (QApplication::focusWidget() != target) target->setFocus(Qt::OtherFocusReason);
    });
}

void TfrmReglist::showFirstSelected() {
    const QList<int> rows = SelectedRows();
    if (rows.isEmpty()) return;
    const QModelIndex first = model->index(rows.first(), 0);
    lvRegListGrid->selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
    lvRegListGrid->scrollTo(first);
}

void TfrmReglist::Deactivated() {
    THoverValForm::Deactivated();
    // Switched away before the hand-back was taken: it stays as it came.
    if (std::exchange(takeBackPending_, false)) return;
    // A closed list hands nothing over: its frame goes after its close.
    if (!RegDataModule || closed_) return;
    // The deals marked now are the ones handed over: a deal the entry form
    // handed back and the clerk unmarked since is never the entry form's
    // again. When the clerk only goes back to the entry form's window, one
    // the list does not show (a filter hides it) cannot have been unmarked:
    // it stays the entry form's (Open and Transmit hand over the marked
    // deals alone).
    QMap<QString, QChar> handOver;
    CollectSelected(handOver);
    for (auto it = handedBack_.cbegin(); it != handedBack_.cend(); ++it)
        if (!showsDeal(it.key())) handOver.insert(it.key(), it.value());
    handedBack_.clear();
    RegDataModule->EditList = handOver;
    RegDataModule->EditListReady = true;
    lvRegListGrid->clearSelection();
}

void TfrmReglist::SortByColumn(int column) {
    if (column == sortColumn_) sortDirection_ = -sortDirection_;
    sortColumn_ = column;
    lvRegListGrid->header()->setSortIndicator(column,
                                              sortDirection_ > 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
    model->sortRows(sortColumn_, sortDirection_);
}

void TfrmReglist::SetReportMode(bool value) {
    pnlRegFilter->hide();
    setWindowTitle(value ? QStringLiteral("Registration Reports")
                         : QStringLiteral("Title & Registration List"));
    // Every user of the deal table goes back to the current deals first.
    if (pnlReport->IsArchive()) pnlReport->ShowArchive(false);
    pnlReport->btnCurrent->setChecked(true);
    pnlReport->btnVR28->setEnabled(value && CompanyType() == 4);
    tbRegToolBar->setVisible(!value);
    pnlReport->setVisible(value);
    pnlRegFilter->setVisible(!value);
    if (value && cbxFilter->isChecked()) {
        cbxFilter->setChecked(false);
        filterClicked();
    }
    MainWindow().RefreshWindowState();
}

// ---- actions --------------------------------------------------------------------------------

void TfrmReglist::actNewExecute() {
    if (!entryFormServices().HasNew()) return;
    lvRegListGrid->clearSelection();
    if (MainWindow().ShowRegEntryForm(0)) entryFormServices().actNewExecute();
}

void TfrmReglist::actOpenExecute() {
    const QList<int> rows = SelectedRows();
    if (IsReportMode()) return;
    if (rows.isEmpty()) {
        plat::ui().showMessage(QStringLiteral("No registrations selected"), plat::MsgIcon::Warning);
        return;
    }
    const TRegListRow first = model->rowAt(rows.first());
    QString control = first.control();
    if (first.status().startsWith(u'T') && first.plateTagCode() == QLatin1String("X") &&
        (!Settings || Settings->Role != QLatin1String("YN"))) {
        // A completed 60-day temporary tag: converted into a title and
        // registration deal, or corrected.
        const bool convert =
            plat::ui().ask(QStringLiteral("Do you want to convert this 60 Day Temp Tag transaction into a Title\n"
                                          "and Registration transaction or Correct the 60 Day Temp Tag "
                                          "Transaction?\n\n(Select Yes if you want to convert or \"No\" if you "
                                          "want to correct it)"),
                           plat::MsgIcon::Confirmation, plat::BtnYes | plat::BtnNo, plat::BtnYes) == plat::BtnYes;
        if (convert) control.clear();
        typeChange->ConvertToMetalTag(control);
        // Refused or cancelled: the list stays as it is and nothing opens.
        if (control.isEmpty()) return;
        ReloadSorted();
        lvRegListGrid->clearSelection();
        SelectControls({control});
    }
    OpenSelection();
}

bool TfrmReglist::OpenSelection() {
    if ((MainWindow().OpenChildForms() & (1u << int(ChildKind::InventoryList))) &&
        inventoryServices().InventoryEditing()) {
        plat::ui().showMessage(QStringLiteral("Editing is blocked due to inventory editing"),
                               plat::MsgIcon::Information);
        return false;
    }
    if (SelectedCount() == 0) {
        plat::ui().showMessage(QStringLiteral("No registrations selected"), plat::MsgIcon::Warning);
        return false;
    }
    // Deals another station deleted since the list was read open nowhere:
    // the list is read again and the clerk told which.
    QStringList gone;
    for (const QString& control : SelectedControls())
        if (!LocateControl(control)) gone << control;
    if (!gone.isEmpty()) {
        cbxFilter->isChecked() ? RefreshFiltered() : ReloadSorted();
        plat::ui().showMessage(RegListDealsGoneText(gone), plat::MsgIcon::Information);
        return false;
    }
    // The clerk acts on the deals marked, and on them alone: a deal the
    // entry form handed back that a filter hides does not go with them.
    ForgetHandedBack();
    MainWindow().ShowRegEntryForm(1);
    return true;
}

void TfrmReglist::actDeleteExecute() {
    const QList<int> rows = SelectedRows();
    if (rows.isEmpty()) {
        plat::ui().showMessage(QStringLiteral("No registrations selected"), plat::MsgIcon::Warning);
        return;
    }
    if (plat::ui().ask(QStringLiteral("Delete selected registrations?"), plat::MsgIcon::Confirmation,
                       plat::BtnOk | plat::BtnCancel, plat::BtnOk) != plat::BtnOk)
        return;
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        const TRegListRow row = model->rowAt(*it);
        if (!RegListDeletable(row.status(), row.plateTagCode())) {
            plat::ui().showMessage(RegListKeptMessage(row.status()), plat::MsgIcon::Information);
            continue;
        }
        if (!LocateControl(row.control())) {
            plat::ui().showMessage(QStringLiteral("Control number not found in database!"),
                                   plat::MsgIcon::Information);
            continue;
        }
        db::DataSet& deal = RegDataModule->RegTbl;
        // The deal as stored now: another station may have moved it on since
        // the list was read.
        const QString status = deal["TransactionStatus"].asString();
        if (!RegListDeletable(status, deal["PlateTagCode"].asString())) {
            plat::ui().showMessage(RegListKeptMessage(status), plat::MsgIcon::Information);
            continue;
        }
        try {
            // The deal's stock goes back with it, exactly as the entry form's
            // Delete gives it back, in the deletion's transaction.
            db::Transaction tx(deal.database());
            inventoryServices().GiveBackDeal(
                DealRowItems(deal["PlateId"].asString(), deal["StickerId"].asString(),
                             deal["UnstickerId"].asString(), deal["PlateTagCode"].asString(),
                             deal["TradeTitle"].asString()),
                row.control());
            deal.deleteRecord();
            tx.commit();
        } catch (const db::Abort&) {
            break; // the data module has said why; the deletion ends here
        }
        model->removeRowAt(*it);
    }
    lvRegListGrid->clearSelection();
}

void TfrmReglist::actTransmitExecute() {
    if (!entryFormServices().HasTransmit()) return;
    if (OpenSelection()) entryFormServices().actTransmitExecute();
}

void TfrmReglist::actGetDealsExecute() {
    DealImportServices* import = dealImportServices();
    if (!import || !Settings) return;
    if (const QString off = RegListGetDealsOffText(Settings->FnIImport(), Settings->ImportType()); !off.isEmpty()) {
        plat::ui().showMessage(off, plat::MsgIcon::Information);
        return;
    }
    actGetDeals->setEnabled(false);
    plat::ui().setBusy(true);
    struct Restore {
        TfrmReglist* w;
        ~Restore() {
            plat::ui().setBusy(false);
            w->actGetDeals->setEnabled(true);
        }
    } restore{this};
    QStringList imported;
    import->Execute(this, imported);
    if (!imported.isEmpty()) {
        ReloadSorted();
        lvRegListGrid->clearSelection();
        SelectControls(imported);
        OpenSelection();
    }
}

void TfrmReglist::actDMVFormPrintExecute() {
    if (!reportServices().StateFormsInstalled()) return;
    // The control numbers are taken first: the list may refresh while a
    // deal's print dialog is open. The forms read the deals the list shows:
    // the archived ones while "&Archive" is pressed.
    const QStringList controls = SelectedControls();
    const QString table = pnlReport->IsArchive() ? QStringLiteral("RegtPurge.db") : QStringLiteral("Regt.db");
    int remaining = int(controls.size());
    const StateFormRun run;
    for (const QString& control : controls) {
        reportServices().PrintForms(QStringLiteral("Company.db"), table, remaining--, control);
        if (run.ended()) break;
    }
}

void TfrmReglist::exitClicked() {
    close();
}

// ---- keys and closing -----------------------------------------------------------------------

bool TfrmReglist::eventFilter(QObject* watched, QEvent* event) {
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonRelease) &&
        watched->isWidgetType() && isAncestorOf(static_cast<QWidget*>(watched))) {
        // Where the clerk typed or clicked last: the frame and Qt move the
        // focus on their own when windows come and go.
        if (QWidget* focus = QApplication::focusWidget(); focus && isAncestorOf(focus)) clerksFocus_ = focus;
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->window() == window() && (widget == this || isAncestorOf(widget))) {
            // The main window's own Alt keys (its commands), not the list's.
            if (PassKeyToMainWindow(this, key))
                return true;
            // The keypad's Enter comes with the keypad modifier.
            if ((key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && !IsReportMode()) {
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
    if (MainWindow().OpenChildForms() & (1u << int(ChildKind::RegistrationEntry))) {
        event->ignore();
        return;
    }
    THoverValForm::closeEvent(event);
    if (!event->isAccepted()) return;
    closed_ = true;
    if (pnlReport->IsArchive()) pnlReport->ShowArchive(false);
    if (RegDataModule) {
        RegDataModule->EditList.clear();
        RegDataModule->RegTbl.close();
    }
    entryFormServices().TakeClosedDeal(); // never the place of a later list
    MainWindow().ChildFormClosed(ChildKind::RegistrationList);
}

// ---- registration ---------------------------------------------------------------------------

void InstallRegistrationList() {
    ChildWindowClass c;
    c.create = [](QWidget* owner) -> QWidget* { return new TfrmReglist(owner); };
    c.setReportMode = [](QWidget* w, bool report) {
        if (auto* list = qobject_cast<TfrmReglist*>(w)) list->SetReportMode(report);
    };
    c.refreshList = [](QWidget* w) {
        if (auto* list = qobject_cast<TfrmReglist*>(w)) list->RefreshList();
    };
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
    Hooks().refreshRegistrationList = [] {
        if (TfrmReglist* list = TfrmReglist::Instance()) list->RefreshList();
    };
    Hooks().changeControlNumber = [](const QString& oldPlateTagCode, const QString&, QString& control) {
        TfrmControlChg dialog(QApplication::activeWindow());
        dialog.OldPlateTagCode = oldPlateTagCode;
        dialog.SuggestControlNumber(control);
        if (dialog.exec() != QDialog::Accepted) return false;
        control = dialog.NewControlNumber();
        return !control.isEmpty();
    };
}

void UninstallRegistrationList() {
    RegisterChildWindow(ChildKind::RegistrationList, {});
    Hooks().refreshRegistrationList = nullptr;
    Hooks().changeControlNumber = nullptr;
}
