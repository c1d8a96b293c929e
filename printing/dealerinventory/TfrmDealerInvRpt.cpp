/*
 * Lets the clerk choose an inventory report, fills its form and sends it to the report hub. The
 * constructor builds the controls, loads stations and series from two databases, and creates the
 * five print-outs, which live as long as the dialog. Choosing a report type runs typeChanged,
 * which shows or enables just the filters that type uses. Print and Display both go through Build,
 * which reads the choices, refills the matching form and returns it, or returns null to end the
 * click without output. The two functions at the bottom connect the dialog to the command table.
 */
#include "printing/dealerinventory/TfrmDealerInvRpt.h"

#include "core/CommandTargets.h"
#include "core/config/TGlobal.h"
#include "core/config/TQELApplication.h"
#include "core/data/TCompany.h"
#include "core/forms/controls/SlotGuard.h"
#include "host/InventoryServices.h"
#include "host/exchange/Vorcom32.h"
#include "platform/UiServices.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "printing/hub/TdmReport.h"
#include "printing/dealerinventory/TqrCrossTab.h"
#include "printing/dealerinventory/TqrDlrDetail.h"
#include "printing/dealerinventory/TqrDlrSummary.h"
#include "printing/dealerinventory/TqrInvReconcile.h"
#include "printing/dealerinventory/TqrIvStatus.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace InvRpt = DealerInvReports;

TfrmDealerInvRpt::TfrmDealerInvRpt(TdmReport& hub, QWidget* parent) : QDialog(parent), hub_(hub) {
    setObjectName("frmDealerInvRpt");
    setWindowTitle("Inventory Reporting");
    // Both host calls are held in replaceable function members, so the reconciliation can run with
    // other answers. The company code is read when the fetch happens, not when the dialog opens.
    QueryStatus = [](QStringList& lines, QString& stat) { return inventoryServices().QueryInventoryStatus(lines, stat); };
    FetchFile = [](const QString& name, const QString& path) {
        return VorcomGetRemoteFile(ActiveCompany ? ActiveCompany->QELCode : QString(), name, path);
    };

    auto* typeBox = new QGroupBox(" Type of report ", this);
    auto* tl = new QVBoxLayout(typeBox);
    const char* names[] = {"Master", "Detail", "Status", "Summary", "Reconciliation"};
    for (int i = 0; i < 5; ++i) {
        ReportType[i] = new QRadioButton(names[i], typeBox);
        tl->addWidget(ReportType[i]);
        connect(ReportType[i], &QRadioButton::toggled, this, [this](bool on) {
            // A change of type toggles two buttons, one off and one on; acting on the second alone
            // runs typeChanged once.
            if (on) SlotGuard::run([this] { typeChanged(); });
        });
    }

    pnlInvReports = new QGroupBox(this);
    pnlInvReports->setObjectName("pnlInvReports");
    StatusGroup = new QGroupBox(" Status ", pnlInvReports);
    StatusGroup->setObjectName("StatusGroup");
    auto* sl = new QGridLayout(StatusGroup);
    int n = 0;
    for (auto [box, text] : {std::pair{&cbUnassigned, "Unassigned"}, {&cbAvailable, "Available"},
                             {&cbTransmitted, "Transmitted"}, {&cbMissing, "Missing"}, {&cbDamaged, "Damaged"},
                             {&cbReturned, "Returned"}, {&cbReserved, "Reserved"}, {&cbAssigned, "Assigned"},
                             {&cbPending, "Pending"}}) {
        *box = new QCheckBox(text, StatusGroup);
        (*box)->setChecked(true);
        // Three boxes to a row: the fifth one, n = 4, lands in row 1, column 1.
        sl->addWidget(*box, n / 3, n % 3);
        ++n;
    }
    // With this policy Qt shows the group's own actions as its right-click menu, so the two
    // actions serve both the menu and the keys.
    StatusGroup->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* selectAll = new QAction("Select all", StatusGroup);
    selectAll->setShortcut(Qt::Key_F3);
    auto* clearAll = new QAction("Clear all", StatusGroup);
    clearAll->setShortcut(Qt::Key_F4);
    StatusGroup->addAction(selectAll);
    StatusGroup->addAction(clearAll);
    connect(selectAll, &QAction::triggered, this, [this] { SelectAll(true); });
    connect(clearAll, &QAction::triggered, this, [this] { SelectAll(false); });

    // Builds one filter box and hands its controls back through the reference parameters, so the
    // station and series filters behave alike.
    auto group = [this](const char* title, QRadioButton*& all, QRadioButton*& selected, QListWidget*& grid,
                        const char* gridName) {
        auto* g = new QGroupBox(title, pnlInvReports);
        auto* l = new QVBoxLayout(g);
        all = new QRadioButton("All", g);
        selected = new QRadioButton("Selected", g);
        all->setChecked(true);
        grid = new QListWidget(g);
        grid->setObjectName(gridName);
        grid->setSelectionMode(QAbstractItemView::MultiSelection);
        l->addWidget(all);
        l->addWidget(selected);
        l->addWidget(grid);
        QListWidget* list = grid;
        // Switching to Selected with no row marked marks the current row, so the filter starts
        // with one entry instead of none.
        connect(selected, &QRadioButton::toggled, this, [list](bool on) {
            if (on && list->selectedItems().isEmpty() && list->currentItem()) list->currentItem()->setSelected(true);
        });
        return g;
    };
    DealersGroup = group(" Stations ", rbDealersAll, rbDealersSelected, GridDealer, "GridDealer");
    SeriesGroup = group(" Series ", rbSeriesAll, rbSeriesSelected, GridSeries, "GridSeries");
    {
        db::Stmt st = db::Database::inventory().connection().prepare("select Name from Stations order by Name");
        while (st.step()) GridDealer->addItem(st.text(0));
        db::Stmt se = db::Database::dbBase().connection().prepare(
            "select IvDescription, IvSelectIdCode from IvSelect order by IvDescription");
        while (se.step()) {
            auto* item = new QListWidgetItem(se.text(0), GridSeries);
            // The row keeps the numeric code beside the text because the two filtered reports
            // differ: Master matches series by description, Detail by code.
            item->setData(Qt::UserRole, int(se.int64(1)));
        }
        // NoUpdate makes the first row current without selecting it. That gives the Selected
        // button a row to mark while the list still shows no selection.
        if (GridDealer->count()) GridDealer->setCurrentRow(0, QItemSelectionModel::NoUpdate);
        if (GridSeries->count()) GridSeries->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    }
    auto* pl = new QHBoxLayout(pnlInvReports);
    pl->addWidget(StatusGroup);
    pl->addWidget(DealersGroup);
    pl->addWidget(SeriesGroup);

    RptPrintBtn = new QPushButton("&Print", this);
    RptDisplayBtn = new QPushButton("Displa&y", this);
    RptExitBtn = new QPushButton("E&xit", this);
    RptPrintBtn->setObjectName("RptPrintBtn");
    RptDisplayBtn->setObjectName("RptDisplayBtn");
    RptExitBtn->setObjectName("RptExitBtn");
    auto* bar = new QHBoxLayout;
    bar->addWidget(RptPrintBtn);
    bar->addWidget(RptDisplayBtn);
    bar->addStretch();
    bar->addWidget(RptExitBtn);
    auto* v = new QVBoxLayout(this);
    v->addLayout(bar);
    auto* body = new QHBoxLayout;
    body->addWidget(typeBox);
    body->addWidget(pnlInvReports, 1);
    v->addLayout(body);
    connect(RptPrintBtn, &QPushButton::clicked, this, [this] { SlotGuard::run([this] { btnDisplayClick(true); }); });
    connect(RptDisplayBtn, &QPushButton::clicked, this,
            [this] { SlotGuard::run([this] { btnDisplayClick(false); }); });
    connect(RptExitBtn, &QPushButton::clicked, this, &QDialog::reject);

    master_ = std::make_unique<TqrDlrSummary>(hub_);
    detail_ = std::make_unique<TqrDlrDetail>(hub_);
    status_ = std::make_unique<TqrIvStatus>(hub_);
    summary_ = std::make_unique<TqrCrossTab>(hub_);
    reconcile_ = std::make_unique<TqrInvReconcile>(hub_);
    // The hub receives plain pointers while the dialog keeps ownership. The reconciliation form is
    // not among them and is reached through Build alone.
    hub_.SetExternalPrintout(33, detail_.get());
    hub_.SetExternalPrintout(34, master_.get());
    hub_.SetExternalPrintout(35, summary_.get());
    hub_.SetExternalPrintout(36, status_.get());
    // Checking Master fires the toggled signal and so runs typeChanged for the opening state. This
    // has to follow the creation of the groups and radio buttons, whose pointers typeChanged uses.
    ReportType[0]->setChecked(true);
}

// The body runs before the members are destroyed, so the hub lets go of the four forms before they
// are deleted.
TfrmDealerInvRpt::~TfrmDealerInvRpt() {
    for (int kind = 33; kind <= 36; ++kind) hub_.SetExternalPrintout(kind, nullptr);
}

TfrmDealerInvRpt::Type TfrmDealerInvRpt::CurrentType() const {
    // The button index is cast straight to the enum, so the order of the captions in the
    // constructor and the order of Type must stay the same.
    for (int i = 0; i < 5; ++i)
        if (ReportType[i]->isChecked()) return Type(i);
    return Master;
}

void TfrmDealerInvRpt::SelectAll(bool on) {
    for (QCheckBox* b : {cbUnassigned, cbAvailable, cbTransmitted, cbMissing, cbDamaged, cbReturned, cbReserved,
                         cbAssigned, cbPending})
        b->setChecked(on);
}

void TfrmDealerInvRpt::typeChanged() {
    const Type t = CurrentType();
    pnlInvReports->setVisible(t != Reconciliation);
    StatusGroup->setVisible(t == Detail);
    const bool stations = t == Master, series = t == Master || t == Detail;
    DealersGroup->setEnabled(stations);
    SeriesGroup->setEnabled(series);
    // A filter that the new type does not use goes back to All, so an old choice cannot linger
    // behind a disabled group. Going from Master to Detail, for example, resets the stations but
    // keeps the series choice.
    if (!stations) rbDealersAll->setChecked(true);
    if (!series) rbSeriesAll->setChecked(true);
}

// With All chosen the list stays empty, which MasterRows takes as no restriction. The texts can
// serve as keys because the list was filled with the station names themselves.
QStringList TfrmDealerInvRpt::selectedStations() const {
    QStringList out;
    if (rbDealersSelected->isChecked())
        for (QListWidgetItem* i : GridDealer->selectedItems()) out << i->text();
    return out;
}

QStringList TfrmDealerInvRpt::selectedSeries() const {
    QStringList out;
    if (rbSeriesSelected->isChecked())
        for (QListWidgetItem* i : GridSeries->selectedItems()) out << i->text();
    return out;
}

// With ten series listed, three selected give three codes, all ten give an empty list, and none
// gives the single code -1. The last case is needed because DetailLines reads an empty list as
// every series.
QList<int> TfrmDealerInvRpt::selectedSeriesIds() const {
    QList<int> out;
    // Every series selected: no restriction at all.
    if (rbSeriesSelected->isChecked() && GridSeries->selectedItems().size() < GridSeries->count()) {
        for (QListWidgetItem* i : GridSeries->selectedItems()) out << i->data(Qt::UserRole).toInt();
        if (out.isEmpty()) out << -1; // nothing selected: nothing matches
    }
    return out;
}

// The forms are reused from click to click, so each case clears the old rows before filling;
// otherwise a second run would add to the first. The returned pointer still belongs to the dialog
// and must not be deleted by the caller.
TDealerInvPrintout* TfrmDealerInvRpt::Build() {
    switch (CurrentType()) {
    case Master: {
        master_->ClearRows();
        InvRpt::FillMaster(master_->Rows(), InvRpt::MasterRows(selectedStations(), selectedSeries()));
        return master_->Rows().isEmpty() ? nullptr : master_.get();
    }
    case Detail: {
        InvRpt::StatusChoice c;
        c.unassigned = cbUnassigned->isChecked();
        c.assigned = cbAssigned->isChecked();
        c.available = cbAvailable->isChecked();
        c.pending = cbPending->isChecked();
        c.transmitted = cbTransmitted->isChecked();
        c.missing = cbMissing->isChecked();
        c.damaged = cbDamaged->isChecked();
        c.returned = cbReturned->isChecked();
        c.reserved = cbReserved->isChecked();
        detail_->ClearRows();
        InvRpt::FillDetail(detail_->Rows(), InvRpt::DetailLines(selectedSeriesIds(), InvRpt::ChosenLetters(c)));
        return detail_->Rows().isEmpty() ? nullptr : detail_.get();
    }
    case Status:
        status_->ClearRows();
        // Status and Summary start from the same counts and take no filter from the dialog; they
        // differ in the form and in how the rows are filled.
        InvRpt::FillStatus(status_->Rows(), InvRpt::StatusCounts());
        return status_->Rows().isEmpty() ? nullptr : status_.get();
    case Summary:
        summary_->ClearRows();
        InvRpt::FillSummary(summary_->Rows(), InvRpt::StatusCounts());
        return summary_->Rows().isEmpty() ? nullptr : summary_.get();
    case Reconciliation: {
        const QString folder = AppPaths ? QDir(AppPaths->DataRoot).filePath("RegCertificates") : QString();
        const InvRpt::ReconcileResult r = InvRpt::Reconcile(QueryStatus, FetchFile, folder);
        // A message means there is nothing to print, so it is shown and the form keeps its earlier
        // rows. With no message the form is returned without the empty test that the other reports
        // make.
        if (!r.message.isEmpty()) {
            plat::ui().showMessage(r.message, plat::MsgIcon::Information);
            return nullptr;
        }
        reconcile_->ClearRows();
        InvRpt::FillReconcile(reconcile_->Rows(), r.rows);
        return reconcile_.get();
    }
    }
    return nullptr;
}

void TfrmDealerInvRpt::btnDisplayClick(bool print) {
    // The choices and the data are read anew on each click, so Print after Display queries again
    // and may differ from the preview if the tables changed in between.
    TDealerInvPrintout* form = Build();
    if (!form) return;
    // Every report of the dialog goes out on slot 1, the reports printer, as
    // any other print-out of this station does: its printer and bin, "PDF
    // file", or the station's answer where it has no printer.
    hub_.PrintPages(form->prepare(), 0, print ? 1 : 0);
}

void RegisterInventoryReportsCommand() {
    CommandTarget target;
    target.run = [](QWidget* mainWindow) {
        // The hub is looked up when the command runs, so registering does not require it to exist
        // yet. The dialog is modal and lives on the stack, so its forms leave the hub as soon as
        // it closes.
        if (!dmReport) return;
        TfrmDealerInvRpt dialog(*dmReport, mainWindow);
        dialog.exec();
    };
    RegisterCommandTarget(command_target::InventoryReports, target);
}

// Registering an empty target under the same command replaces the one that opens the dialog.
void UnregisterInventoryReportsCommand() { RegisterCommandTarget(command_target::InventoryReports, {}); }
