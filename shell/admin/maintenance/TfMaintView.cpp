/*
 * Shows the rows of one reference table at a time and runs that page's editor on them. ShowPage
 * sets the page and its columns, then Fill reads the rows through MaintView and stores each
 * complete row, hidden columns included, behind the cells shown. SelectedRow hands that stored row
 * to the open and delete handlers, so they never work from the visible text. RunEditor leaves in
 * follow_ the identity of the record to highlight, and the next Fill uses it up. Errors thrown
 * while reading or changing the tables end in a message box. RegisterMaintenanceView ties the view
 * to the main window and keeps the callback run after company changes.
 */
#include "shell/admin/maintenance/TfMaintView.h"

#include "core/MainWindowServices.h"
#include "core/data/TCompany.h"
#include "core/forms/controls/ColumnFit.h"
#include "core/forms/controls/TQELListView.h"
#include "core/forms/controls/TQELToolBar.h"
#include "core/forms/windows/TEditDefaultsForm.h"
#include "core/config/TQELApplication.h"
#include "platform/UiServices.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "shell/admin/maintenance/TfCompMaint.h"
#include "shell/admin/maintenance/TfMaintEditors.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QInputDialog>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// One callback shared by every view, held in a function-local static so that it exists on first
// use. It may be empty, so callers test it before the call.
std::function<void()>& companiesChanged() {
    static std::function<void()> callback;
    return callback;
}
// The role under which a list row keeps its full QStringList. Positions in that list follow the
// page's columns with the hidden ones counted, so they can differ from the cell positions.
constexpr int kRowRole = Qt::UserRole + 1;
TfMaintView::EditorRunner& defaultRunner() {
    static TfMaintView::EditorRunner runner;
    return runner;
}
} // namespace


void TfMaintView::SetDefaultEditorRunner(EditorRunner runner) { defaultRunner() = std::move(runner); }

TfMaintView::TfMaintView(QWidget* owner) : QWidget(owner) {
    setObjectName("TfMaintView");
    setWindowTitle("Maintenance View");
    auto* layout = new QVBoxLayout(this);
    auto* bar = new TQELToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const auto action = [&](const QString& name, const QString& text, const QString& hint) {
        QAction* a = bar->addAction(text);
        a->setObjectName(name);
        a->setToolTip(hint);
        return a;
    };
    tbtnNew = action("tbtnNew", "&New", "Create new item");
    tbSelect = action("tbSelect", "&Select", "Select lienholders from list for use");
    tbExport = action("tbExport", "&Export", "Export preferred lienholders");
    tbImport = action("tbImport", "&Import", "Import preferred lienholders");
    tbOpen = action("tbOpen", "&Open", "Edit selected item");
    tbDelete = action("tbDelete", "&Delete", "Delete selected item");
    tbExit = action("tbExit", "E&xit", "Close list");
    layout->addWidget(bar);
    lvMaint = new TQELListView(this);
    lvMaint->setObjectName("lvMaint");
    lvMaint->setSelectionMode(QAbstractItemView::SingleSelection);
    lvMaint->setHeaderSorting(false); // the view sorts (SortBy)
    layout->addWidget(lvMaint);

    connect(tbtnNew, &QAction::triggered, this, [this] { NewClick(); });
    connect(tbOpen, &QAction::triggered, this, [this] { OpenClick(); });
    connect(tbDelete, &QAction::triggered, this, [this] { DeleteClick(); });
    connect(tbSelect, &QAction::triggered, this, [this] { SelectClick(); });
    connect(tbExport, &QAction::triggered, this, [this] { ExportClick(); });
    connect(tbImport, &QAction::triggered, this, [this] { ImportClick(); });
    // Exit goes through close(), so closeEvent still writes the favourites.
    connect(tbExit, &QAction::triggered, this, [this] { close(); });
    connect(lvMaint->header(), &QHeaderView::sectionClicked, this, [this](int c) { SortBy(c); });
    connect(lvMaint, &QAbstractItemView::doubleClicked, this, [this] { OpenClick(); });
}

TfMaintView::~TfMaintView() = default;

QString TfMaintView::CompanyFolder() const { return ActiveCompany ? ActiveCompany->Folder : QString(); }

// Captions and shares are collected with the same `shown` test in the same order, so share i
// belongs to header i. Both must keep the same filter as the cells built in Fill.
void TfMaintView::SetColumns() {
    const MaintPageSpec spec = MaintPageSpecOf(page_);
    QStringList captions;
    for (const MaintColumn& c : spec.columns)
        if (c.shown) captions << c.caption;
    lvMaint->rows()->clearRows();
    lvMaint->rows()->setHeaderLabels(captions);
    // Each shown column its share of the list, never less than its widest text.
    QList<int> shares;
    for (const MaintColumn& c : spec.columns)
        if (c.shown) shares << c.widthPercent;
    ColumnFit::Keep(lvMaint, shares);
}

// page_ has to be set before SetColumns and Fill, which both read it. A page without rows opens
// the New editor at once. SortBy comes last and ends in another Fill, so the list finally shown is
// freshly read and ordered by column 0.
void TfMaintView::ShowPage(int page) {
    page_ = page;
    sort_.Reset();
    const bool liens = page == int(MaintPage::Lienholder);
    tbSelect->setEnabled(liens);
    tbExport->setEnabled(liens);
    tbImport->setEnabled(liens);
    SetColumns();
    Fill();
    if (lvMaint->rows()->rowCount() == 0) NewClick();
    SortBy(0);
}

void TfMaintView::Fill() {
    // Must be worked out before clearRows, because SelectedRow reads the list that is about to be
    // emptied. A record left by an editor takes precedence over the highlighted row.
    const QString keep = follow_.isEmpty() ? MaintRowIdentity(page_, SelectedRow()) : follow_;
    // Good for one filling only; otherwise later refills would jump back to the last edited record
    // instead of keeping the clerk's selection.
    follow_.clear();
    TQELListRows& shown = *lvMaint->rows();
    shown.clearRows();
    std::vector<QStringList> rows;
    // A failed read is reported and the method goes on with no rows, which leaves the list empty
    // and disables Open and Delete.
    try {
        rows = MaintView::PageRows(page_, CompanyFolder());
    } catch (const std::exception& e) {
        plat::ui().showMessage(QString::fromUtf8(e.what()), plat::MsgIcon::Error);
    }
    const MaintPageSpec spec = MaintPageSpecOf(page_);
    for (const QStringList& row : rows) {
        QStringList cells;
        // The loop stops at the shorter of row and column list. With columns shown, hidden, shown,
        // a row {A, 7, B} gives the cells {A, B}, while kRowRole keeps all three values.
        for (int i = 0; i < row.size() && i < int(spec.columns.size()); ++i)
            if (spec.columns[std::size_t(i)].shown) cells << row[i];
        shown.setValue(shown.addRow(cells), kRowRole, row);
    }
    tbOpen->setEnabled(!rows.empty());
    tbDelete->setEnabled(!rows.empty());
    // The sort column counts shown columns, as the header does, so it indexes the cells and not
    // the stored row. A negative column means that no sorting applies and the order read is kept.
    if (sort_.Column() >= 0) {
        const int column = sort_.Column();
        shown.sortRows([&](int a, int b) { return sort_.Compare(shown.text(a, column), shown.text(b, column)) < 0; });
    }
    if (keep.isEmpty())
        return;
    // The row is looked for by identity after sorting, since its index may have changed. When it
    // is no longer listed, nothing is selected here.
    for (int i = 0; i < shown.rowCount(); ++i) {
        if (MaintRowIdentity(page_, shown.value(i, kRowRole).toStringList()) == keep) {
            lvMaint->setCurrentRow(i);
            break;
        }
    }
}

// The sort state is updated first because both the indicator and Fill read it. The indicator is
// set by hand, as the list's own header sorting is switched off.
void TfMaintView::SortBy(int column) {
    sort_.Click(column);
    lvMaint->header()->setSortIndicatorShown(true);
    lvMaint->header()->setSortIndicator(column, sort_.Direction() > 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
    Fill();
}

// A current row that is not highlighted counts as no selection. Callers recognise that case by the
// empty list.
QStringList TfMaintView::SelectedRow() const {
    const int row = lvMaint->currentRow();
    if (row < 0 || !lvMaint->isRowSelected(row)) return {};
    return lvMaint->rows()->value(row, kRowRole).toStringList();
}

// The view's own runner comes first, then the shared default, then the modal dialogs. Only the
// dialogs set follow_; after a runner the next Fill keeps the row highlighted before.
void TfMaintView::RunEditor(int page, const QStringList& row, bool isNew) {
    // One editor at a time: a page opened again (or New) while an editor is
    // up leaves that editor in front instead of stacking a second one on it.
    if (editorOpen_)
        return;
    editorOpen_ = true;
    // The destructor clears the flag on every way out, the early returns and an exception
    // included. A flag left set would keep this view from ever opening an editor again.
    struct EditorOpenReset {
        bool& flag;
        ~EditorOpenReset() { flag = false; }
    } reset{editorOpen_};
    if (runner_) {
        runner_(page, row, isNew);
        return;
    }
    if (defaultRunner()) {
        defaultRunner()(page, row, isNew);
        return;
    }
    switch (MaintPage(page)) {
    case MaintPage::Company: {
        // The list row carries the company's code in its first value, but the dialog wants the
        // CompanyId, so it is looked up. A new company starts with 0.
        const int id = isNew ? 0
                             : db::Database::atPath(AppPaths->DataDir)
                                   .scalar("SELECT CompanyId FROM Company WHERE QELCode = ?", {row.value(0)})
                                   .toInt();
        TfCompMaint editor(id, isNew, this);
        editor.exec();
        // The code is read back through the editor's CompanyId instead of being taken from `row`,
        // so the highlight still finds the company if its code was changed, and also works for a
        // new one.
        follow_ = db::Database::atPath(AppPaths->DataDir)
                      .scalar("SELECT QELCode FROM Company WHERE CompanyId = ?", {editor.CompanyId()})
                      .toString();
        break;
    }
    case MaintPage::Owner:
    case MaintPage::Lienholder:
    case MaintPage::Insurance: {
        const qint64 key = RunRecordEditor(MaintPage(page), row, isNew, this);
        // Key 0 means a new record left unsaved; follow_ then stays empty and the earlier
        // highlight is kept.
        follow_ = key > 0 ? QString::number(key) : QString();
        break;
    }
    // A template row is {name, id}; the id is both what the editor opens and what the next Fill
    // follows.
    case MaintPage::DefaultTemplates: {
        TEditDefaultsForm editor(row.value(1).toInt(), row.value(0), this);
        editor.exec();
        follow_ = row.value(1);
        break;
    }
    }
}

// When no company is loaded (CompanyId 0) but some exist now, as after the first one is added, one
// is loaded before the callback runs, so that the main window does not refresh around an empty
// company.
void TfMaintView::AfterCompanyEdit() {
    if (ActiveCompany && ActiveCompany->CompanyId == 0 && ActiveCompany->Count() > 0) ActiveCompany->Load(1);
    if (companiesChanged()) companiesChanged()();
}

// A template is created from its name first and then opened as an existing row, hence isNew is
// false. The other pages pass an empty row and leave the creating to their editor.
void TfMaintView::NewClick() {
    if (page_ == int(MaintPage::DefaultTemplates)) {
        const QString name = nameAsker_ ? nameAsker_()
                                        : QInputDialog::getText(this, "New Default", "Template Name:");
        if (name.trimmed().isEmpty()) return;
        int id = 0;
        try {
            id = MaintView::AddTemplate(CompanyFolder(), name);
        } catch (const std::exception& e) {
            plat::ui().showMessage(QString::fromUtf8(e.what()), plat::MsgIcon::Error);
            return;
        }
        // Needed before the search below, which can only highlight the new template once it is
        // listed.
        Fill();
        // Matches the start of the shown name against the trimmed, upper-case input, so " Lease "
        // looks for LEASE. This only moves the highlight; the editor is given the id AddTemplate
        // returned.
        for (int i = 0; i < lvMaint->rows()->rowCount(); ++i)
            if (lvMaint->rows()->text(i, 0).startsWith(name.trimmed().toUpper())) {
                lvMaint->setCurrentRow(i);
                break;
            }
        RunEditor(page_, {name.trimmed().toUpper(), QString::number(id)}, false);
        Fill();
        return;
    }
    RunEditor(page_, {}, true);
    Fill();
    if (page_ == int(MaintPage::Company)) AfterCompanyEdit();
}

void TfMaintView::OpenClick() {
    const QStringList row = SelectedRow();
    if (row.isEmpty()) {
        plat::ui().showMessage("No record is selected", plat::MsgIcon::Warning);
        return;
    }
    RunEditor(page_, row, false);
    Fill();
    // Runs whether or not the editor changed something, because RunEditor returns no result.
    if (page_ == int(MaintPage::Company)) AfterCompanyEdit();
}

void TfMaintView::DeleteClick() {
    const QStringList row = SelectedRow();
    if (row.isEmpty()) {
        plat::ui().showMessage("No record is selected", plat::MsgIcon::Warning);
        return;
    }
    try {
        switch (MaintPage(page_)) {
        case MaintPage::Company: {
            db::Table t(db::Database::atPath(AppPaths->DataDir), "Company");
            t.open();
            // DeleteCompany works on the table's current row, so it may be called only after
            // locate has found the code.
            if (t.locate("QELCode", row.value(0)) && ActiveCompany) ActiveCompany->DeleteCompany(t);
            t.close();
            Fill();
            if (companiesChanged()) companiesChanged()();
            return;
        }
        case MaintPage::DefaultTemplates: {
            const int id = row.value(1).toInt();
            if (id == 1) {
                plat::ui().showMessage("The standard default template cannot be deleted.", plat::MsgIcon::Warning);
                return;
            }
            if (plat::ui().ask("Delete Template?", plat::MsgIcon::Confirmation, plat::BtnOk | plat::BtnCancel,
                               plat::BtnOk) != plat::BtnOk)
                return;
            // Caught here and not by the outer handler, so that the message names the template and
            // the list is still refilled after a failure.
            try {
                MaintView::DeleteTemplate(CompanyFolder(), id);
            } catch (const std::exception& e) {
                plat::ui().showMessage("There was an error deleting this template.\r" + QString::fromUtf8(e.what()) +
                                           ".",
                                       plat::MsgIcon::Error);
            }
            Fill();
            return;
        }
        default:
            if (plat::ui().ask("Delete selected record?", plat::MsgIcon::Confirmation, plat::BtnOk | plat::BtnCancel,
                               plat::BtnOk) != plat::BtnOk)
                return;
            // A refused deletion comes back as an outcome with its own text, not as an exception.
            // The list is refilled either way.
            if (const MaintView::DeleteOutcome outcome = MaintView::DeleteListedRow(page_, row);
                outcome != MaintView::DeleteOutcome::Deleted)
                plat::ui().showMessage(MaintView::DeleteRefusalText(outcome), plat::MsgIcon::Warning);
            Fill();
            return;
        }
    } catch (const std::exception& e) {
        plat::ui().showMessage(QString::fromUtf8(e.what()), plat::MsgIcon::Error);
    }
}

// The selection dialog can switch lienholders between private and not private, which changes what
// this page lists.
void TfMaintView::SelectClick() {
    RunLienSelection(this);
    Fill();
}

void TfMaintView::ExportClick() {
    const QString file = fileAsker_ ? fileAsker_(true)
                                    : QFileDialog::getSaveFileName(this, "Save favorite liens", "Liens.data");
    if (file.isEmpty()) return;
    plat::ui().setBusy(true);
    // Busy is switched off on both paths before the message is shown, so the box never waits
    // behind a busy state.
    try {
        const bool ok = MaintView::ExportFavouriteLiens(file);
        plat::ui().setBusy(false);
        plat::ui().showMessage(ok ? "Favorite liens exported sucessfully in below file.\n" + file
                                  : "Could not save the file.\n" + file);
    } catch (const std::exception& e) {
        plat::ui().setBusy(false);
        plat::ui().showMessage(QString::fromUtf8(e.what()));
    }
}

void TfMaintView::ImportClick() {
    const QString file = fileAsker_ ? fileAsker_(false)
                                    : QFileDialog::getOpenFileName(this, "Select the favorite liens file", "Liens.data");
    if (file.isEmpty()) return;
    QStringList lines;
    // The file is read before the busy state begins, so a file that cannot be read ends here with
    // nothing imported.
    if (!MaintView::ReadExchangeFile(file, lines)) {
        plat::ui().showMessage("Could not load the file.\n" + file);
        return;
    }
    plat::ui().setBusy(true);
    try {
        const QStringList missing = MaintView::ImportFavouriteLiens(lines);
        plat::ui().setBusy(false);
        Fill();
        plat::ui().showMessage(MaintView::ImportResultText(missing));
    } catch (const std::exception& e) {
        plat::ui().setBusy(false);
        plat::ui().showMessage(QString::fromUtf8(e.what()));
    }
}

// Favourites are written only for the page shown at the moment of closing. An exception is
// reported but does not stop the window from closing.
void TfMaintView::closeEvent(QCloseEvent* e) {
    const auto log = [](const QString& text) { MainWindow().LogError(text); };
    try {
        if (page_ == int(MaintPage::Lienholder)) MaintView::WriteLienFavourites(log);
        if (page_ == int(MaintPage::Insurance)) MaintView::WriteInsurerFavourites(log);
    } catch (const std::exception& ex) {
        plat::ui().showMessage(QString::fromUtf8(ex.what()), plat::MsgIcon::Error);
    }
    QWidget::closeEvent(e);
}

void RegisterMaintenanceView(std::function<void()> onCompaniesChanged) {
    // Must be taken before the move below, after which the parameter's content is unspecified.
    const bool remove = !onCompaniesChanged;
    companiesChanged() = std::move(onCompaniesChanged);
    if (remove) {
        RegisterChildWindow(ChildKind::MaintenanceView, {});
        return;
    }
    ChildWindowClass c;
    c.create = [](QWidget*) -> QWidget* { return new TfMaintView(nullptr); };
    c.maximized = true;
    // A widget that is not this view yields -1, the same value page_ has before the first
    // ShowPage.
    c.currentPage = [](QWidget* w) {
        auto* view = qobject_cast<TfMaintView*>(w);
        return view ? view->Page() : -1;
    };
    c.showPage = [](QWidget* w, int page) {
        if (auto* view = qobject_cast<TfMaintView*>(w)) view->ShowPage(page);
    };
    RegisterChildWindow(ChildKind::MaintenanceView, c);
}
