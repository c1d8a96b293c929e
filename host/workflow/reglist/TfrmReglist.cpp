#include "host/workflow/reglist/TfrmReglist.h"
#include "core/forms/windows/MainWindowKeys.h"

#include "core/CoreHooks.h"
#include "core/MainWindowServices.h"
#include "core/data/TCompany.h"
#include "core/forms/controls/TDateMaskEdit.h"
#include "core/config/TGlobal.h"
#include "core/config/TQELApplication.h"
#include "core/config/TQELIniFile.h"
#include "core/data/TRecUtils.h"
#include "core/data/TRegDataModule.h"
#include "core/data/TRegRecord.h"
#include "host/DealImportServices.h"
#include "host/EntryFormServices.h"
#include "host/InventoryServices.h"
#include "host/ReportServices.h"
#include "host/workflow/reglist/TfRegInfo.h"
#include "host/workflow/dialogs/TfrmControlChg.h"
#include "host/workflow/transmit/ReplyHandling.h"
#include "host/workflow/transmit/THost.h"
#include "host/workflow/reglist/DealTypeRules.h"
#include "host/workflow/dialogs/TInqNewForm.h"
#include "host/workflow/reglist/TRegTypeForm.h"
#include "host/workflow/recovery/TTempTagConversion.h"
#include "platform/Clock.h"
#include "platform/UiServices.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Transaction.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScopedValueRollback>
#include <QStyle>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <numeric>

namespace {

QPointer<TfrmReglist> openReglist;

const char* const Captions[RegListVisibleColumns] = {"Status",    "Control",    "Name",    "Title",
                                                     "Delivery",  "Tag",        "Sticker", "Type",
                                                     "Cust Fees", "MVA Amount", "Past",    "Doc Scan"};

int reglistCompanyType() {
    return ActiveCompany ? int(ActiveCompany->CompType) : 0;
}

} // namespace

// ---- model ----------------------------------------------------------------------------------

TRegListModel::TRegListModel(QObject* parent) : QAbstractTableModel(parent) {}

int TRegListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int TRegListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : RegListVisibleColumns;
}

QVariant TRegListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(rows_.size())) return {};
    const TRegListRow& row = rows_[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return row.columnText(index.column());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(
            Qt::AlignVCenter |
            (index.column() == rcMvaAmount || index.column() == rcPast ? Qt::AlignRight : Qt::AlignLeft));
    case OpenTempTagRole:
        return row.openTempTag;
    default:
        return {};
    }
}

QVariant TRegListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= RegListVisibleColumns) return {};
    if (role == Qt::DisplayRole)
        return section == rcSticker ? stickerCaption_ : QString::fromLatin1(Captions[section]);
    return {};
}

void TRegListModel::tally(const TRegListRow& row, bool add) {
    for (int c = 0; c < RegListVisibleColumns; ++c)
        add ? set_.widths.add(c, row.columnText(c)) : set_.widths.remove(c, row.columnText(c));
}

void TRegListModel::swapRows(TRegListRowSet& set) {
    beginResetModel();
    std::swap(rows_, set.rows);
    std::swap(set_.orderColumn, set.orderColumn);
    std::swap(set_.orderDirection, set.orderDirection);
    std::swap(set_.widths, set.widths);
    endResetModel();
}

TRegListRowSet TRegListModel::emptySet() const {
    TRegListRowSet set;
    set.widths = set_.widths.emptyLike();
    return set;
}

int TRegListModel::widestText(int column, const QFont& font) {
    if (set_.widths.setFont(font))
        for (const TRegListRow& row : rows_)
            tally(row, true);
    return set_.widths.widest(column);
}

void TRegListModel::replaceRowAt(int row, const TRegListRow& value) {
    tally(rows_[std::size_t(row)], false);
    rows_[std::size_t(row)] = value;
    tally(value, true);
    emit dataChanged(index(row, 0), index(row, RegListVisibleColumns - 1));
}

void TRegListModel::removeRowAt(int row) {
    beginRemoveRows({}, row, row);
    tally(rows_[std::size_t(row)], false);
    rows_.erase(rows_.begin() + row);
    endRemoveRows();
}

int TRegListModel::placeOf(const TRegListRow& row, int skip) const {
    const auto before = [&](const TRegListRow& other) {
        return RegListRowBefore(other, row, set_.orderColumn, set_.orderDirection);
    };
    // The rows without `skip` are in order: the place is the count of those before `row`.
    const auto first = rows_.begin();
    const auto end = skip < 0 ? rows_.end() : first + skip;
    const int ahead = int(std::partition_point(first, end, before) - first);
    if (skip < 0 || ahead < skip) return ahead;
    return skip + int(std::partition_point(first + skip + 1, rows_.end(), before) - (first + skip + 1));
}

void TRegListModel::moveRow(int from, int to) {
    if (from == to) return;
    // Qt counts the destination before the move.
    beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
    const auto at = rows_.begin();
    if (to < from)
        std::rotate(at + to, at + from, at + from + 1);
    else
        std::rotate(at + from, at + from + 1, at + to + 1);
    endMoveRows();
}

void TRegListModel::updateRows(std::vector<TRegListRow> changed, const std::vector<qint64>& gone) {
    if (changed.empty() && gone.empty()) return;
    if (changed.size() + gone.size() > ManyChanges) {
        // Many: changed in place, then sorted once.
        QHash<qint64, int> at; // where the named rows stand now
        for (const TRegListRow& row : changed) at.insert(row.order, -1);
        for (qint64 order : gone) at.insert(order, -1);
        for (int r = 0; r < int(rows_.size()); ++r)
            if (auto found = at.find(rows_[std::size_t(r)].order); found != at.end()) *found = r;
        std::vector<char> leaving(rows_.size(), 0);
        for (qint64 order : gone)
            if (const int r = at.value(order, -1); r >= 0) leaving[std::size_t(r)] = 1;
        for (TRegListRow& row : changed) {
            const int r = at.value(row.order, -1);
            if (r >= 0) {
                replaceRowAt(r, row);
            } else {
                beginInsertRows({}, int(rows_.size()), int(rows_.size()));
                tally(row, true);
                rows_.push_back(std::move(row));
                leaving.push_back(0);
                endInsertRows();
            }
        }
        for (int r = int(rows_.size()) - 1; r >= 0; --r)
            if (leaving[std::size_t(r)]) removeRowAt(r);
        sortRows(set_.orderColumn, set_.orderDirection);
        return;
    }
    // Few: each row leaves or moves to its place, one at a time (the rows
    // before and after stay in order, so each place is found by halving).
    for (qint64 order : gone) {
        for (int r = 0; r < int(rows_.size()); ++r)
            if (rows_[std::size_t(r)].order == order) {
                removeRowAt(r);
                break;
            }
    }
    for (TRegListRow& row : changed) {
        int r = -1;
        for (int i = 0; i < int(rows_.size()); ++i)
            if (rows_[std::size_t(i)].order == row.order) {
                r = i;
                break;
            }
        if (r < 0) {
            const int place = placeOf(row, -1);
            beginInsertRows({}, place, place);
            tally(row, true);
            rows_.insert(rows_.begin() + place, std::move(row));
            endInsertRows();
            continue;
        }
        if (rows_[std::size_t(r)] == row) continue;
        const int place = placeOf(row, r);
        moveRow(r, place);
        replaceRowAt(place, row);
    }
}

void TRegListModel::sortRows(int column, int direction) {
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> order(rows_.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        return RegListRowBefore(rows_[std::size_t(a)], rows_[std::size_t(b)], column, direction);
    });
    set_.orderColumn = column;
    set_.orderDirection = direction;
    std::vector<int> newRowOf(rows_.size());
    std::vector<TRegListRow> sorted;
    sorted.reserve(rows_.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        newRowOf[std::size_t(order[i])] = int(i);
        sorted.push_back(std::move(rows_[std::size_t(order[i])]));
    }
    rows_.swap(sorted);
    // The selection and the current row stay on their deals, not on their
    // row numbers.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& i : before)
        after << (i.isValid() ? index(newRowOf[std::size_t(i.row())], i.column()) : QModelIndex());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TRegListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const bool selected = opt.state & QStyle::State_Selected;
    painter->save();
    painter->fillRect(opt.rect, selected ? opt.palette.highlight() : QBrush(Qt::white));
    const bool red = index.data(TRegListModel::OpenTempTagRole).toBool();
    painter->setPen(red ? QColor(Qt::red)
                        : (selected ? opt.palette.highlightedText().color() : QColor(Qt::black)));
    const QRect r = opt.rect.adjusted(2, 0, -2, 0);
    const QString text = opt.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, r.width());
    painter->drawText(r, int(index.data(Qt::TextAlignmentRole).toInt()) | Qt::TextSingleLine, text);
    painter->restore();
}

// ---- window ---------------------------------------------------------------------------------

TfrmReglist::TfrmReglist(QWidget* parent)
    : THoverValForm(parent), RegQuery(QString::fromLatin1(db::Database::CompanyAlias)) {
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
    const auto action = [this](const QString& caption, const QString& shortcut, const QString& hint,
                               void (TfrmReglist::*handler)()) {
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
                         &TfrmReglist::actDealTypeExecute);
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
    filter->addStretch();
    layout->addWidget(pnlRegFilter);
    connect(cbxFilter, &QCheckBox::clicked, this, [this] { filterClicked(); });
    connect(cbxTempTagsOnly, &QCheckBox::clicked, this, [this] { optionBoxClicked(); });
    connect(cbxShowConverted, &QCheckBox::clicked, this, [this] { optionBoxClicked(); });
    for (TDateMaskEdit* box : {deFilterBeginDate, deFilterEndDate}) {
        connect(box, &QLineEdit::textEdited, this, [this] { dateBoxChanged(); });
        ControlEvents::onExit(box, [this, box](QWidget*) { dateBoxLeft(box); });
    }

    pnlReport = new QWidget(this);
    pnlReport->setObjectName(QStringLiteral("pnlReport"));
    layout->addWidget(pnlReport);
    buildReportPanel();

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

    pmRegListMenu = new QMenu(this);
    const auto item = [this](const QString& caption, const QString& shortcut, const QString& hint,
                             void (TfrmReglist::*handler)()) {
        QAction* a = pmRegListMenu->addAction(caption);
        a->setShortcut(QKeySequence(shortcut));
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        a->setStatusTip(hint);
        connect(a, &QAction::triggered, this, handler);
        addAction(a);
        return a;
    };
    itChgRegType = item("&Change registration type...", "F5", "Select between title, renewal, or duplicates",
                        &TfrmReglist::ChangeDealType);
    itSelectAll = item("Select &All", "F3", "Select all records in list", &TfrmReglist::itSelectAllClick);
    itDeselectAll =
        item("&Deselect All", "F4", "Deselect all records in list", &TfrmReglist::itDeselectAllClick);
    itSaveAsRepeat =
        item("&Save As Repeat", "F6", "Save as repeat record", &TfrmReglist::itSaveAsRepeatClick);
    ShowInformationbox =
        item("Show &Information box", "F7", "Display record messages", &TfrmReglist::ShowInformationboxClick);
    itChangeControlNumber = item("Change Control &Number", "F8", "Change record control number",
                                 &TfrmReglist::itChangeControlNumberClick);
    connect(lvRegListGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        UpdatePopup();
        pmRegListMenu->popup(lvRegListGrid->viewport()->mapToGlobal(at));
    });
    qApp->installEventFilter(this);
    updateProviderActions();
}

void TfrmReglist::updateProviderActions() {
    const EntryFormServices& form = entryFormServices();
    const std::pair<QAction*, bool> shown[]{
        {actNew, form.HasNew()}, {actOpen, form.Installed()}, {actTransmit, form.HasTransmit()}};
    for (const auto& [a, on] : shown)
        a->setVisible(on), a->setEnabled(on);
    actDMVFormPrint->setVisible(reportServices().StateFormsInstalled());
    actDMVFormPrint->setEnabled(actDMVFormPrint->isVisible());
    tlbEFormLink->setVisible(actDMVFormPrint->isVisible());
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

void TfrmReglist::refreshSorted() {
    if (cbxFilter->isChecked()) {
        // As the filter's own unticking: the option boxes go too.
        cbxFilter->setChecked(false);
        cbxTempTagsOnly->setChecked(false);
        cbxShowConverted->setChecked(false);
    }
    refreshFullList(sortColumn_, sortDirection_);
}

TfrmReglist::RowContext TfrmReglist::rowContext() const {
    return {RegDataModule->RegTbl.tableName().toLower(), plat::clock().today(), reglistCompanyType(),
            Settings ? Settings->StationType() : 0};
}

std::vector<TRegListRow> TfrmReglist::readDeals(db::Table& t, const std::vector<qint64>* ids) {
    const int type = reglistCompanyType();
    const int stationType = Settings ? Settings->StationType() : 0;
    const QDate today = plat::clock().today();
    std::vector<TRegListRow> rows;
    rows.reserve(ids ? ids->size() : std::size_t(model->rowCount()) + fullRowsAside_.rows.size());
    // The fields once; the walk moves their values along.
    const db::Field& control = t["Control"];
    const db::Field& titleNum = t["TitleNum"];
    const db::Field& notaryDate = t["NotaryDate"];
    const db::Field& plate = t["Plate"];
    const db::Field& sticker = t["Lien1FirstName"];
    const db::Field& plateTagCode = t["PlateTagCode"];
    const db::Field& status = t["TransactionStatus"];
    const db::Field& transType = t["TransType"];
    const db::Field& eft = t["EFTAmount"];
    const db::Field& localTax = t["LocalTax"];
    const db::Field& docScan = t["VehWeightOverride"];
    const db::Field& tradeBody = t["TradeBody"];
    // The walk reads the deals in blocks, so another station's save waits at
    // most one block's read; the deal being listed is the current row while its
    // row is built. These are the fields the row and its helpers read.
    static const QStringList listed = {"Control",      "TitleNum",          "NotaryDate",     "Plate",
                                       "Lien1FirstName", "PlateTagCode",    "TransactionStatus", "TransType",
                                       "EFTAmount",    "LocalTax",          "VehWeightOverride", "TradeBody",
                                       "Own1Type",     "Own1LastName",      "Own1FirstName",  "Own1MiddleName",
                                       "PlateEmissionCode", "EmisTestType"};
    const auto visit = [&] {
        TRegListDeal d;
        d.control = control.asString();
        d.ownerName = RegDataModule->OwnerDisplayName();
        d.titleNum = titleNum.asString();
        d.notaryDate = notaryDate.asString();
        d.plate = plate.asString();
        d.lien1FirstName = sticker.asString();
        d.plateTagCode = plateTagCode.asString();
        d.plateTagCodeText = RegDataModule->PlateTagCodeText(d.plateTagCode.left(2));
        d.transactionStatus = status.asString();
        d.transType = transType.asString();
        d.eftAmount = eft.asString();
        d.localTax = localTax.asString();
        d.vehWeightOverride = docScan.asString();
        d.tradeBody = tradeBody.asString();
        TRegListRow row = TRegListRowBuilder::Build(
            d, TRegDataModule::StatusCaption(d.transactionStatus, QString(), d.plateTagCode, stationType), type, today);
        row.order = t.rowId(); // the deal table is in insertion order: its row ids
        rows.push_back(std::move(row));
        return true;
    };
    if (ids)
        t.walkRows(*ids, listed, visit);
    else
        t.walk(listed, visit);
    return rows;
}

void TfrmReglist::refreshFullList(int column, int direction) {
    if (!RegDataModule) return;
    db::Table& t = RegDataModule->RegTbl;
    if (!t.active()) t.open();
    const RowContext context = rowContext();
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
        std::vector<TRegListRow> rows = readDeals(t, &changed);
        std::vector<qint64> gone;
        std::size_t found = 0;
        for (qint64 id : changed) { // both ascending
            while (found < rows.size() && rows[found].order < id) ++found;
            if (found == rows.size() || rows[found].order != id) gone.push_back(id);
        }
        model->updateRows(std::move(rows), gone);
    } else {
        std::vector<TRegListRow> rows = readDeals(t, nullptr);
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
            if (column >= 0)
                std::sort(rows.begin(), rows.end(), [&](const TRegListRow& a, const TRegListRow& b) {
                    return RegListRowBefore(a, b, column, direction);
                });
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
    db::Query& q = RegQuery;
    const TRegFilterQuery text = RegFilterQuery(storageOf(deFilterBeginDate), storageOf(deFilterEndDate),
                                                cbxTempTagsOnly->isChecked(), cbxShowConverted->isChecked());
    q.close();
    q.clearParams();
    q.setSql(text.lines);
    for (int i = 0; i < text.params.size(); ++i)
        q.setParam(i, text.params[i]);
    const int type = reglistCompanyType();
    const int stationType = Settings ? Settings->StationType() : 0;
    const bool tempTags = cbxTempTagsOnly->isChecked();
    const QDate today = plat::clock().today();
    std::vector<TRegListRow> rows;
    rows.reserve(std::size_t(model->rowCount()) + fullRowsAside_.rows.size()); // the answer's size at most, often
    lvRegListGrid->setUpdatesEnabled(false);
    struct Resume {
        QWidget* w;
        ~Resume() { w->setUpdatesEnabled(true); }
    } resume{lvRegListGrid};
    // Each row is built as the answer is read (the file's read lock is held
    // meanwhile: building a row costs less than reading it).
    q.readRows([&](const db::Query::Row& r) {
        TRegListDeal d;
        d.control = r.text(0);
        d.ownerName = TRegListRowBuilder::FilteredOwnerName(r.text(1), r.text(3), r.text(2), r.isNull(2));
        d.titleNum = r.text(4);
        d.notaryDate = r.text(5);
        d.plateTagCode = r.text(6);
        d.plate = r.text(8);
        d.transactionStatus = r.text(9);
        d.transType = r.text(10);
        d.lien1FirstName = r.text(12);
        d.lease2NameType = r.text(13);
        d.eftAmount = r.text(15);
        d.vehWeightOverride = r.text(16);
        d.localTax = r.text(17);
        d.plateTagCodeText = RegDataModule->PlateTagCodeText(d.plateTagCode.left(2));
        rows.push_back(TRegListRowBuilder::BuildFiltered(
            d,
            TRegDataModule::StatusCaption(d.transactionStatus, QString(), d.plateTagCode, stationType), type, today,
            tempTags));
        rows.back().order = qint64(rows.size()); // the answer's order
        return true;
    });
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
    TRegListRowSet set = rowSetOf(std::move(rows), column, direction);
    showRows(set);
}

void TfrmReglist::showRows(TRegListRowSet& aside) {
    // The deals the clerk had selected stay selected, by control number, in
    // the rebuilt list (and through any re-sort after it: the model moves the
    // selection with its rows).
    QStringList selected;
    for (int r : selectedRows())
        selected << model->rowAt(r).control();
    const QModelIndex current = lvRegListGrid->currentIndex();
    const QString currentControl = current.isValid() ? model->rowAt(current.row()).control() : QString();
    model->swapRows(aside);
    SelectControls(selected);
    for (int r = 0; r < model->rowCount() && !currentControl.isEmpty(); ++r)
        if (model->rowAt(r).control() == currentControl) {
            lvRegListGrid->selectionModel()->setCurrentIndex(model->index(r, 0), QItemSelectionModel::NoUpdate);
            break;
        }
}

// ---- column widths --------------------------------------------------------------------------

namespace {

// Where this station keeps the widths its clerk gave the list's columns: one
// comma-separated value per station code (0: the fitted width).
constexpr const char* WidthSection = "RegListColumns";

QList<int> rememberedWidths() {
    QList<int> widths;
    if (!ConfigIniFile()) return widths;
    const QString text =
        ConfigIniFile()->ReadValue(MakeStationCode(), ivString, QString(), QLatin1String(WidthSection)).toString();
    for (const QString& part : text.split(u',')) widths << part.trimmed().toInt();
    return widths;
}

} // namespace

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
    const QList<int> chosen = rememberedWidths();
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
    if (fitting_ || !ConfigIniFile() || column < 0 || column >= RegListVisibleColumns || width <= 0) return;
    QList<int> widths = rememberedWidths();
    while (widths.size() < RegListVisibleColumns) widths << 0;
    // Wider than its content: the clerk's width; narrower: the fitted one again.
    widths[column] = width > fittedWidths_[std::size_t(column)] ? width : 0;
    QStringList parts;
    for (int w : widths.mid(0, RegListVisibleColumns)) parts << QString::number(w);
    try {
        ConfigIniFile()->WriteValue(MakeStationCode(), parts.join(u','), ivString, QLatin1String(WidthSection));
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
    const QString error = RegFilterDateError(storageOf(deFilterBeginDate), storageOf(deFilterEndDate));
    if (error.isEmpty()) return;
    plat::ui().showMessage(error, plat::MsgIcon::Error);
    box->setFocus();
}

// ---- selection ------------------------------------------------------------------------------

QList<int> TfrmReglist::selectedRows() const {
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
    for (int r : selectedRows()) {
        const TRegListRow& row = model->rowAt(r);
        list.insert(row.control(), row.status().isEmpty() ? QChar() : row.status().at(0));
    }
}

void TfrmReglist::SelectControls(const QStringList& controls) {
    QItemSelectionModel* sel = lvRegListGrid->selectionModel();
    for (const QString& control : controls)
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->rowAt(r).control() == control) {
                sel->select(model->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
                break;
            }
}

bool TfrmReglist::showsDeal(const QString& control) const {
    for (int r = 0; r < model->rowCount(); ++r)
        if (model->rowAt(r).control() == control) return true;
    return false;
}

bool TfrmReglist::locateControl(const QString& control) {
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
    lvRegListGrid->setColumnHidden(rcCustFees, reglistCompanyType() != 3);
    lvRegListGrid->setColumnHidden(rcSticker, !sticker);
}

void TfrmReglist::UpdateStickerColumn() {
    showOptionalColumns();
    FitColumns();
}

void TfrmReglist::UpdateGetDealsButton() {
    actGetDeals->setEnabled(Settings && RegListGetDealsEnabled(Settings->ImportType(), reglistCompanyType()));
}

void TfrmReglist::UpdateChangeTypeButton() {
    const int type = reglistCompanyType();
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
    if (!RegDataModule) return;
    if (!RegDataModule->EditListReady) plat::ui().processEvents();
    if (IsReportMode()) RegDataModule->EditList.clear();
    handedBack_ = RegDataModule->EditList;
    SelectControls(RegDataModule->EditList.keys());
    RegDataModule->EditListReady = false;
}

void TfrmReglist::Deactivated() {
    THoverValForm::Deactivated();
    if (!RegDataModule) return;
    // The deals marked now are the ones handed over: a deal the entry form
    // handed back and the clerk unmarked since is never the entry form's
    // again. One the list does not show (a filter hides it) cannot have
    // been unmarked: it stays the entry form's.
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
    if (IsArchive()) ShowArchive(false);
    btnCurrent->setChecked(true);
    btnVR28->setEnabled(value && reglistCompanyType() == 4);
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
    const QList<int> rows = selectedRows();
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
        ConvertToMetalTag(control);
        // Refused or cancelled: the list stays as it is and nothing opens.
        if (control.isEmpty()) return;
        refreshSorted();
        FitColumns();
        lvRegListGrid->clearSelection();
        SelectControls({control});
    }
    if (locateControl(control)) OpenSelection();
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
    MainWindow().ShowRegEntryForm(1);
    return true;
}

void TfrmReglist::actDeleteExecute() {
    const QList<int> rows = selectedRows();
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
        if (!locateControl(row.control())) {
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
        refreshSorted();
        FitColumns();
        lvRegListGrid->clearSelection();
        SelectControls(imported);
        OpenSelection();
    }
}

void TfrmReglist::actDMVFormPrintExecute() {
    if (!reportServices().StateFormsInstalled()) return;
    // The control numbers are taken first: the list may refresh while a
    // deal's print dialog is open.
    QStringList controls;
    for (int r : selectedRows())
        controls << model->rowAt(r).control();
    int remaining = int(controls.size());
    const StateFormRun run;
    for (const QString& control : controls) {
        reportServices().PrintForms(QStringLiteral("Company.db"), QStringLiteral("Regt.db"), remaining--, control);
        if (run.ended()) break;
    }
}

void TfrmReglist::exitClicked() {
    close();
}

void TfrmReglist::itSelectAllClick() {
    lvRegListGrid->selectAll();
}

void TfrmReglist::itDeselectAllClick() {
    lvRegListGrid->clearSelection();
}

void TfrmReglist::itSaveAsRepeatClick() {
    const QList<int> rows = selectedRows();
    if (!rows.isEmpty() && locateControl(model->rowAt(rows.first()).control())) SaveRepeatData();
}

void TfrmReglist::ShowInformationboxClick() {
    TfRegInfo box(this);
    const QList<int> rows = selectedRows();
    if (!rows.isEmpty()) box.SelectControl(model->rowAt(rows.first()).control());
    box.exec();
}

void TfrmReglist::itChangeControlNumberClick() {
    const QList<int> rows = selectedRows();
    if (rows.isEmpty() ||
        !RegListPopupEnabling(int(rows.size()), !IsReportMode(), model->rowAt(rows.first()).status())
             .changeControl)
        return;
    const TRegListRow row = model->rowAt(rows.first());
    TfrmControlChg dialog(this);
    dialog.OldPlateTagCode = row.plateTagCode();
    dialog.exec();
    const QString number = dialog.NewControlNumber();
    if (number.isEmpty() || !locateControl(row.control())) return;
    db::Table& t = RegDataModule->RegTbl;
    t.edit();
    t["Control"].setAsString(number);
    t.post();
    refreshSorted();
    FitColumns();
}

void TfrmReglist::UpdatePopup() {
    const QList<int> rows = selectedRows();
    const TRegListPopupState s = RegListPopupEnabling(
        int(rows.size()), !IsReportMode(), rows.isEmpty() ? QString() : model->rowAt(rows.first()).status());
    itChgRegType->setEnabled(s.changeType);
    itSaveAsRepeat->setEnabled(s.saveAsRepeat);
    itChangeControlNumber->setEnabled(s.changeControl);
}

// ---- deal type change and temporary-tag conversion ------------------------------------------

void TfrmReglist::actDealTypeExecute() {
    if (Settings && Settings->Role == QLatin1String("YN")) {
        plat::ui().showMessage(QStringLiteral("Temp Tag only stations cannot change deal type"),
                               plat::MsgIcon::Error);
        return;
    }
    ChangeDealType();
}

void TfrmReglist::ChangeDealType() {
    if (selectedRows().isEmpty()) return;
    TRegTypeForm dialog(this);
    dialog.SetSelectedType(CurrentDealType());
    if (dialog.exec() != QDialog::Accepted) return;
    const int number = dialog.SelectedType();
    dialog.close();
    if (ApplyDealType(number)) MoveTempTagDeal(number);
}

int TfrmReglist::CurrentDealType() {
    const QList<int> rows = selectedRows();
    if (rows.isEmpty() || !RegDataModule) return 1;
    const TRegListRow& row = model->rowAt(rows.first());
    // Looked up without moving the table.
    db::Table& t = RegDataModule->RegTbl;
    if (!t.active()) t.open();
    const QVariant values =
        t.lookup(QStringLiteral("Control"), row.control(), QStringLiteral("PlateEmissionCode;EmisTestType;TransType"));
    const QVariantList list = values.toList();
    return CurrentDealTypeOf(list.value(0).toString(), list.value(1).toString(), row.plateTagCode(),
                             list.value(2).toString(), Settings ? Settings->StationType() : 0);
}

bool TfrmReglist::ApplyDealType(int number) {
    const std::optional<TDealTypeCodes> codes = DealTypeCodesOf(number);
    if (!codes || !RegDataModule) return false;
    const QString statusText = TRegDataModule::StatusText(codes->transactionStatus);
    const QString typeText = RegDataModule->PlateTagCodeText(codes->plateTagCode);
    bool completedTempTag = false;
    db::Table& t = RegDataModule->RegTbl;
    for (int r : selectedRows()) {
        const TRegListRow row = model->rowAt(r);
        const QChar status = row.status().isEmpty() ? QChar() : row.status().at(0);
        if (!DealTypeRowQualifies(status, row.plateTagCode())) continue;
        completedTempTag = IsCompletedTempTag(status, row.plateTagCode());
        if (completedTempTag) continue;
        if (!locateControl(row.control())) continue; // e.g. an archived deal of the temporary-tag filter
        WriteDealType(t, number);
        TRegListRow changed = row;
        changed.caption = statusText;
        changed.sub[rcType - 1] = typeText;
        changed.sub[SubStatus] = codes->transactionStatus;
        changed.sub[SubTransType] = codes->transType;
        changed.sub[SubPlateTagCode] = codes->plateTagCode;
        changed.openTempTag = false;
        model->replaceRowAt(r, changed);
    }
    // The selection moves with its deals (the model keeps it by row).
    model->sortRows(sortColumn_, sortDirection_);
    FitColumns();
    return completedTempTag;
}

void TfrmReglist::MoveTempTagDeal(int number) {
    const QModelIndex focused = lvRegListGrid->currentIndex();
    const QList<int> rows = selectedRows();
    const int r = focused.isValid() ? focused.row() : (rows.isEmpty() ? -1 : rows.first());
    if (r < 0 || !RegDataModule) return;
    QString control = model->rowAt(r).control();
    if (!RegDataModule->ChangeTempTagControl(control, QStringLiteral("Regt"), number)) return;
    // The deal under its new number is the one marked, and so the one the
    // entry form receives, alone.
    handedBack_.clear();
    RefreshList();
    model->sortRows(sortColumn_, sortDirection_);
    lvRegListGrid->clearSelection();
    SelectControls({control});
    MainWindow().ShowRegEntryForm(1);
}

void TfrmReglist::ConvertToMetalTag(QString& control) {
    const QList<int> rows = selectedRows();
    if (rows.isEmpty()) return;
    const QString old = model->rowAt(rows.first()).control();
    bool confirmed = true;
    QString offered;
    if (control != old) {
        // Converting: the dialog offers the next free number.
        control.clear();
        if (ActiveCompany && ActiveCompany->UseAutoControl) offered = control = ActiveCompany->TakeControlNumber();
        TInqNewForm dialog(this);
        dialog.setWindowTitle(QStringLiteral("Convert to Metal Tag"));
        dialog.ControlBox->setText(control);
        confirmed = dialog.exec() == QDialog::Accepted;
        control = dialog.ControlNumber();
    }
    // A refused or cancelled conversion opens nothing.
    QString result;
    try {
        result = TTempTagConversion::Run(old, control, confirmed);
    } catch (const db::Error& e) {
        plat::ui().showMessage(e.message(), plat::MsgIcon::Error);
    }
    // An offered number that made no deal goes back to the counter.
    if (!offered.isEmpty() && result != offered && ActiveCompany) ActiveCompany->GiveBackControlNumber(offered);
    control = result;
}

bool TfrmReglist::RecoverDeal(const QString& control) {
    return TTempTagConversion::RecoverDeal(control);
}

// ---- report mode ----------------------------------------------------------------------------

void TfrmReglist::buildReportPanel() {
    auto* box = new QVBoxLayout(pnlReport);
    box->setContentsMargins(0, 0, 0, 0);
    tbReportTypes = new QToolBar(pnlReport);
    tbReportTypes->setObjectName(QStringLiteral("tbReportTypes"));
    tbReportOptions = new QToolBar(pnlReport);
    tbReportOptions->setObjectName(QStringLiteral("tbReportOptions"));
    box->addWidget(tbReportTypes);
    box->addWidget(tbReportOptions);
    auto* types = new QActionGroup(this);
    types->setExclusive(true);
    const auto type = [this, types](const QString& caption, const QString& hint) {
        QAction* a = tbReportTypes->addAction(caption);
        a->setCheckable(true);
        a->setToolTip(hint);
        a->setStatusTip(hint);
        types->addAction(a);
        return a;
    };
    btnPullTicket = type("P&ull Ticket", "Show pull ticket transaction information report");
    btnFullReport = type("&Full Report", "Show full transaction information report");
    btnReceipt = type("Rec&eipt", "Show MVA Receipt");
    btnRenewal = type("&Renewal", "Show VR-1B renewal notice");
    btnRenewal->setVisible(false);
    btnVR9 = type("&Substitute", "Show VR-009 Application");
    btnVR18 = type("Dup&Ttl App", "Show VR-18 Application for Duplicate Title");
    btnVR3 = type("DupCert &Vr3", "Show VR-3 Application for Duplicate Certificate");
    btnVR28 = type("Salvage Vr2&8", "Show VR-28 Application for Salvage Certficate");
    btnRegCard = type("Reg Car&d", "Show Registration Card");
    btnTagReturn = type("Ta&g Return", "Show MVA Tag Return Receipt");
    btnPullTicket->setChecked(true);
    tlbEFormLink = tbReportTypes->addAction(QStringLiteral("D&MV Form"));
    connect(tlbEFormLink, &QAction::triggered, this, &TfrmReglist::ReportDmvForms);

    auto* tables = new QActionGroup(this);
    tables->setExclusive(true);
    const auto option = [this](const QString& caption, const QString& hint) {
        QAction* a = tbReportOptions->addAction(caption);
        a->setToolTip(hint);
        a->setStatusTip(hint);
        return a;
    };
    btnCurrent = option("&Current", "Display transactions from currently active database");
    btnArchive = option("&Archive", "Display archived transactions");
    for (QAction* a : {btnCurrent, btnArchive}) {
        a->setCheckable(true);
        tables->addAction(a);
    }
    btnCurrent->setChecked(true);
    btnDisplay = option("Displa&y", "Display selected reports to the screen");
    btnPrint = option("&Print", "Print selected report");
    btnRptExit = option("E&xit", "Close report list");
    connect(btnCurrent, &QAction::triggered, this, [this] { ShowArchive(false); });
    connect(btnArchive, &QAction::triggered, this, [this] { ShowArchive(true); });
    connect(btnDisplay, &QAction::triggered, this, [this] { ReportOutput(0); });
    connect(btnPrint, &QAction::triggered, this, [this] { ReportOutput(1); });
    connect(btnRptExit, &QAction::triggered, this, &TfrmReglist::ReportExit);
}

QList<QAction*> TfrmReglist::reportTypeButtons() const {
    return {btnPullTicket, btnFullReport, btnReceipt, btnRenewal, btnVR9,
            btnVR18,       btnVR3,        btnVR28,    btnRegCard, btnTagReturn};
}

RegReportType TfrmReglist::PressedReportType() const {
    const QList<QAction*> buttons = reportTypeButtons();
    for (int i = 0; i < buttons.size(); ++i)
        if (buttons[i]->isChecked()) return RegReportType(i);
    return RegReportType::PullTicket;
}

void TfrmReglist::PressReportType(RegReportType type) {
    reportTypeButtons().at(int(type))->setChecked(true);
}

void TfrmReglist::listClicked() {
    const QList<int> rows = selectedRows();
    const QString code = rows.isEmpty() ? QString() : model->rowAt(rows.first()).plateTagCode();
    btnRegCard->setEnabled(code != QLatin1String("X") && code != QLatin1String("XI"));
}

bool TfrmReglist::IsArchive() const {
    return btnArchive && btnArchive->isChecked();
}

void TfrmReglist::ShowArchive(bool archive) {
    (archive ? btnArchive : btnCurrent)->setChecked(true);
    if (!RegDataModule) return;
    db::Table& t = RegDataModule->RegTbl;
    const QString wanted = archive ? QStringLiteral("RegtPurge") : QStringLiteral("Regt");
    if (t.tableName().compare(wanted, Qt::CaseInsensitive) == 0) return;
    t.close();
    t.setTableName(wanted);
    t.open();
    refreshSorted();
    FitColumns();
}

TRegReportQuery TfrmReglist::BuildReportQuery(QStringList& controls) const {
    controls.clear();
    for (int r : selectedRows())
        controls << model->rowAt(r).control();
    return RegReportQuery(controls, IsArchive());
}

void TfrmReglist::ReportOutput(int output) {
    btnDisplay->setEnabled(false);
    btnPrint->setEnabled(false);
    struct Enable {
        TfrmReglist* w;
        ~Enable() {
            w->btnDisplay->setEnabled(true);
            w->btnPrint->setEnabled(true);
        }
    } enable{this};
    QStringList controls;
    const TRegReportQuery query = BuildReportQuery(controls);
    if (controls.isEmpty()) return;
    const RegReportType type = PressedReportType();
    ReportServices& reports = reportServices();
    try {
        if (type == RegReportType::RegCard) {
            if (!ShowRegCard(controls.first())) {
                // The card is asked of the host again through the deal's transmission.
                struct CardRequest {
                    CardRequest() {
                        if (Settings) Settings->RegCardRequest = true;
                    }
                    ~CardRequest() {
                        if (Settings) Settings->RegCardRequest = false;
                    }
                } flag;
                QStringList one{controls.first()};
                THost::Transmit(one);
            }
            return;
        }
        if (type == RegReportType::Renewal && !reports.ChooseRenewalSides(this)) return;
        reports.OpenReportQuery(query.sql, query.params);
        struct Closer {
            ReportServices& r;
            ~Closer() { r.CloseReportQuery(); }
        } closer{reports};
        reports.PrintReport(std::uint8_t(RegReportKindOf(type, reglistCompanyType())), ReportServices::Output(output));
    } catch (const std::exception& e) {
        plat::ui().showMessage(QString::fromLocal8Bit(e.what()), plat::MsgIcon::Error);
    }
}

bool TfrmReglist::ShowRegCard(const QString& control) {
    if (!RegDataModule) return false;
    db::Query cert(RegDataModule->Regt2Tbl.database());
    cert.setSql(QStringLiteral("SELECT CertFile FROM Regt2 WHERE Control = :control"));
    cert.setParam(QStringLiteral("control"), control);
    cert.open();
    const QString certFile = cert.isEmpty() ? QString() : cert["CertFile"].asString().trimmed();
    cert.close();
    const QString path = FetchRegistrationCard(certFile);
    if (path.isEmpty()) return false;
    if (const QString why = ShowCardInViewer(path); !why.isEmpty())
        plat::ui().showMessage(QStringLiteral("The registration card of %1 cannot be shown: %2").arg(control, why),
                               plat::MsgIcon::Error);
    return true;
}

void TfrmReglist::ReportExit() {
    if (MainWindow().OpenChildForms() & (1u << int(ChildKind::RegistrationEntry))) {
        SetReportMode(false);
        return;
    }
    if (IsArchive()) ShowArchive(false);
    close();
}

void TfrmReglist::ReportDmvForms() {
    if (!reportServices().StateFormsInstalled()) return;
    QStringList controls;
    for (int r : selectedRows())
        controls << model->rowAt(r).control();
    int remaining = int(controls.size());
    const QString table = IsArchive() ? QStringLiteral("RegtPurge.db") : QStringLiteral("Regt.db");
    const StateFormRun run;
    for (const QString& control : controls) {
        reportServices().PrintForms(QStringLiteral("Company.db"), table, remaining--, control);
        if (run.ended()) break;
    }
}

// ---- keys and closing -----------------------------------------------------------------------

bool TfrmReglist::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->window() == window() && (widget == this || isAncestorOf(widget))) {
            // The main window's own Alt keys (its commands), not the list's.
            if (PassKeyToMainWindow(this, key))
                return true;
            if (key->modifiers() == Qt::NoModifier && !IsReportMode()) {
                if (key->key() == Qt::Key_Delete && watched == lvRegListGrid) {
                    actDeleteExecute();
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
    if (IsArchive()) ShowArchive(false);
    if (RegDataModule) {
        RegDataModule->EditList.clear();
        RegDataModule->RegTbl.close();
    }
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
