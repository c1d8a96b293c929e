/*
 * Builds a two-panel dialog over the store list held in stores_ and turns button clicks into calls
 * on that list. The grid is only a view: a successful add, edit or delete goes to stores_ first,
 * and RefreshGrid then rebuilds the rows from it. StartChange sets mode_ and, for an edit,
 * editedName_; SaveChange reads both to choose the call, and EndChange resets them. While the
 * change panel is open the grid panel is disabled, so the selected store cannot move under an
 * edit.
 */
#include "shell/admin/options/TfrmMultiStoreSetup.h"

#include "core/config/OptionsRegistry.h"
#include "platform/UiServices.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TfrmMultiStoreSetup::TfrmMultiStoreSetup(const QString& companyCode, QWidget* owner)
    : QDialog(owner), stores_(companyCode) {
    setObjectName(QStringLiteral("frmMultiStoreSetup"));
    setWindowTitle(QStringLiteral("Multi Store Setup"));
    auto* layout = new QVBoxLayout(this);

    pnlDataGrid = new QWidget(this);
    pnlDataGrid->setObjectName(QStringLiteral("pnlDataGrid"));
    auto* gridLayout = new QVBoxLayout(pnlDataGrid);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    // SelectedName and StartChange read the cells by these positions, column 0 for the name and
    // column 1 for the ID, so the two must move together with the headers.
    sgDataGrid = new QTableWidget(0, 2, pnlDataGrid);
    sgDataGrid->setObjectName(QStringLiteral("sgDataGrid"));
    sgDataGrid->setHorizontalHeaderLabels({QStringLiteral("Store Name"), QStringLiteral("Store ID")});
    sgDataGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgDataGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells cannot be typed into, so a change has to pass through stores_ and its refusal checks.
    sgDataGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgDataGrid->verticalHeader()->hide();
    sgDataGrid->horizontalHeader()->setStretchLastSection(true);
    sgDataGrid->setColumnWidth(0, 220);
    gridLayout->addWidget(sgDataGrid);
    auto* gridButtons = new QHBoxLayout;
    const auto button = [](const char* name, const char* caption, QWidget* parent) {
        auto* b = new QPushButton(QLatin1String(caption), parent);
        b->setObjectName(QLatin1String(name));
        // A push button in a QDialog is auto-default unless told otherwise, and Enter in a line
        // edit would then also click one. Enter is handled by the returnPressed connections below
        // instead.
        b->setAutoDefault(false);
        return b;
    };
    btnAdd = button("btnAdd", "ADD", pnlDataGrid);
    btnEdit = button("btnEdit", "EDIT", pnlDataGrid);
    btnDelete = button("btnDelete", "DELETE", pnlDataGrid);
    gridButtons->addWidget(btnAdd);
    gridButtons->addWidget(btnEdit);
    gridButtons->addWidget(btnDelete);
    gridLayout->addLayout(gridButtons);
    layout->addWidget(pnlDataGrid);

    pnlChange = new QWidget(this);
    pnlChange->setObjectName(QStringLiteral("pnlChange"));
    auto* changeLayout = new QHBoxLayout(pnlChange);
    changeLayout->setContentsMargins(0, 0, 0, 0);
    changeLayout->addWidget(new QLabel(QStringLiteral("Store Name"), pnlChange));
    edStoreName = new QLineEdit(pnlChange);
    edStoreName->setObjectName(QStringLiteral("edStoreName"));
    changeLayout->addWidget(edStoreName);
    changeLayout->addWidget(new QLabel(QStringLiteral("Store ID"), pnlChange));
    edStoreId = new QLineEdit(pnlChange);
    edStoreId->setObjectName(QStringLiteral("edStoreId"));
    changeLayout->addWidget(edStoreId);
    btnSave = button("btnSave", "Save", pnlChange);
    btnCancel = button("btnCancel", "Cancel", pnlChange);
    changeLayout->addWidget(btnSave);
    changeLayout->addWidget(btnCancel);
    layout->addWidget(pnlChange);
    pnlChange->hide();

    connect(btnAdd, &QPushButton::clicked, this, [this] { StartChange(Mode::Add); });
    connect(btnEdit, &QPushButton::clicked, this, [this] { StartChange(Mode::Edit); });
    connect(btnDelete, &QPushButton::clicked, this, &TfrmMultiStoreSetup::DeleteSelected);
    connect(btnSave, &QPushButton::clicked, this, &TfrmMultiStoreSetup::SaveChange);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmMultiStoreSetup::EndChange);
    connect(edStoreId, &QLineEdit::returnPressed, this, &TfrmMultiStoreSetup::SaveChange);
    // Enter walks through the panel: from the name it moves on to the ID, and from the ID it
    // saves.
    connect(edStoreName, &QLineEdit::returnPressed, edStoreId, qOverload<>(&QWidget::setFocus));
    resize(520, 360);
    // Comes last because RefreshGrid touches the grid and the EDIT and DELETE buttons, which must
    // exist by then.
    RefreshGrid();
}

void TfrmMultiStoreSetup::RefreshGrid() {
    const QList<MultiStoreSetup::Store> stores = stores_.Stores();
    // Going from three stores to two drops the third row here; the rows that remain get new items,
    // and the table deletes the ones they replace.
    sgDataGrid->setRowCount(int(stores.size()));
    for (int row = 0; row < stores.size(); ++row) {
        sgDataGrid->setItem(row, 0, new QTableWidgetItem(stores[row].name));
        sgDataGrid->setItem(row, 1, new QTableWidgetItem(stores[row].id));
    }
    if (!stores.isEmpty())
        sgDataGrid->selectRow(0);
    // EDIT and DELETE need a store row.
    btnEdit->setEnabled(!stores.isEmpty());
    btnDelete->setEnabled(!stores.isEmpty());
}

QString TfrmMultiStoreSetup::SelectedName() const {
    const int row = sgDataGrid->currentRow();
    const QTableWidgetItem* item = row >= 0 ? sgDataGrid->item(row, 0) : nullptr;
    return item ? item->text() : QString();
}

// An edit without a selected store returns before anything changes, so the mode stays None and the
// panel stays hidden. An add fills in nothing and relies on EndChange having emptied both fields.
void TfrmMultiStoreSetup::StartChange(Mode mode) {
    if (mode == Mode::Edit) {
        editedName_ = SelectedName();
        if (editedName_.isEmpty())
            return;
        edStoreName->setText(editedName_);
        edStoreId->setText(sgDataGrid->item(sgDataGrid->currentRow(), 1)->text());
    }
    mode_ = mode;
    pnlChange->show();
    pnlDataGrid->setEnabled(false);
    edStoreName->setFocus();
}

void TfrmMultiStoreSetup::SaveChange() {
    if (mode_ == Mode::None)
        return;
    // The edit is keyed by the name as it was when the panel opened, since the field may hold a
    // new one by now: renaming North to South passes North, South and the ID.
    const MultiStoreSetup::Refusal refusal = mode_ == Mode::Add
                                                 ? stores_.Add(edStoreName->text(), edStoreId->text())
                                                 : stores_.Edit(editedName_, edStoreName->text(), edStoreId->text());
    // A refused change keeps the panel, the mode and the typed text, and puts the cursor in the
    // field at fault so that the user can correct it and save again.
    if (refusal.refused()) {
        plat::ui().showMessage(refusal.message);
        if (refusal.field == MultiStoreSetup::Field::Id)
            edStoreId->setFocus();
        else
            edStoreName->setFocus();
        return;
    }
    RefreshGrid();
    EndChange();
}

void TfrmMultiStoreSetup::EndChange() {
    mode_ = Mode::None;
    editedName_.clear();
    edStoreName->clear();
    edStoreId->clear();
    pnlChange->hide();
    // Must come before the focus call, because a disabled widget cannot take the focus.
    pnlDataGrid->setEnabled(true);
    sgDataGrid->setFocus();
}

void TfrmMultiStoreSetup::DeleteSelected() {
    const QString name = SelectedName();
    if (name.isEmpty())
        return;
    stores_.Delete(name);
    editedName_.clear();
    RefreshGrid();
}

void TfrmMultiStoreSetup::Register() {
    // The dialog lives on the stack for one call and exec blocks until it is closed, so each
    // opening starts with a freshly loaded grid.
    OptionsRegistry().multiStoreSetup = [](QWidget* owner, const QString& companyCode) {
        TfrmMultiStoreSetup dialog(companyCode, owner);
        dialog.exec();
    };
}

void TfrmMultiStoreSetup::Unregister() { OptionsRegistry().multiStoreSetup = {}; }
