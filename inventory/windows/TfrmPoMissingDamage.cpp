/*
 * Shows the serials of one received line in a table and lets the user give each a status, by pick
 * list or by typing a letter. The model holds the data and decides which statuses are valid; the
 * delegate and the key filter pass input to it and copy its answer back into the cells. The
 * constructor opens the model and fills the table, and Run() shows the dialog only if that opening
 * succeeded.
 */
#include "inventory/windows/TfrmPoMissingDamage.h"

#include "core/config/TGlobal.h"
#include "core/forms/controls/ColumnFit.h"
#include "core/forms/controls/SlotGuard.h"
#include "platform/UiServices.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The Status column's pick list.
class StatusDelegate : public QStyledItemDelegate {
public:
    StatusDelegate(TfrmPoMissingDamage* dialog) : QStyledItemDelegate(dialog), dialog_(dialog) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* box = new QComboBox(parent);
        box->addItems(dialog_->Model().PickList());
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        // On a combo box that can't be edited, setCurrentText() selects the matching entry; a
        // status that isn't in the pick list leaves the first entry selected.
        static_cast<QComboBox*>(editor)->setCurrentText(index.data().toString());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        const QString text = static_cast<QComboBox*>(editor)->currentText();
        // The cell receives the status held by the model, not the combo text, so a choice the
        // model turned down doesn't appear in the table.
        if (dialog_->Model().SetStatus(index.row(), text) || index.data().toString() != text)
            model->setData(index, dialog_->Model().Items().value(index.row()).status);
    }

private:
    TfrmPoMissingDamage* dialog_;
};

} // namespace

TfrmPoMissingDamage::TfrmPoMissingDamage(qint64 rowId, bool central, QWidget* parent)
    : QDialog(parent), model_(rowId, central) {
    setObjectName("frmPoMissingDamage");
    setWindowTitle("Missing / Damaged");
    dbtxtInventorySeries = new QLabel(this);
    dbtxtInventorySeries->setObjectName("dbtxtInventorySeries");
    dbgMissDamage = new QTableWidget(this);
    dbgMissDamage->setObjectName("dbgMissDamage");
    dbgMissDamage->setColumnCount(2);
    dbgMissDamage->setHorizontalHeaderLabels({"Serial", "Status"});
    dbgMissDamage->verticalHeader()->hide();
    ColumnFit::Keep(dbgMissDamage);
    dbgMissDamage->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgMissDamage->setSelectionMode(QAbstractItemView::SingleSelection);
    // Typing is deliberately no edit trigger: printable keys go to eventFilter() instead of
    // opening the pick list.
    dbgMissDamage->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked);
    // The view doesn't take ownership of a delegate; the dialog does, as its parent.
    dbgMissDamage->setItemDelegateForColumn(1, new StatusDelegate(this));
    dbgMissDamage->installEventFilter(this);
    MissingDamageOkBtn = new QPushButton("&OK", this);
    MissingDamageOkBtn->setObjectName("MissingDamageOkBtn");
    MissingDamageCancelBtn = new QPushButton("&Cancel", this);
    MissingDamageCancelBtn->setObjectName("MissingDamageCancelBtn");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(MissingDamageOkBtn);
    buttons->addWidget(MissingDamageCancelBtn);
    auto* v = new QVBoxLayout(this);
    v->addWidget(dbtxtInventorySeries);
    v->addWidget(dbgMissDamage, 1);
    v->addLayout(buttons);
    resize(360, 420);
    connect(MissingDamageOkBtn, &QPushButton::clicked, this,
            [this] { SlotGuard::run([this] { MissingDamageOkBtnClick(); }); });
    connect(MissingDamageCancelBtn, &QPushButton::clicked, this,
            [this] { SlotGuard::run([this] { MissingDamageCancelBtnClick(); }); });

    // Has to come before the description and the rows are read from the model. The result is kept
    // for Run() and for the OK button.
    opened_ = model_.Open();
    dbtxtInventorySeries->setText(model_.Description());
    fill();
}

void TfrmPoMissingDamage::fill() {
    const auto& items = model_.Items();
    // Can be called again: setItem() deletes the item it replaces, so a refill leaks nothing.
    dbgMissDamage->setRowCount(int(items.size()));
    for (int i = 0; i < items.size(); ++i) {
        auto* serial = new QTableWidgetItem(items[i].serial);
        // Only the status column can be edited.
        serial->setFlags(serial->flags() & ~Qt::ItemIsEditable);
        dbgMissDamage->setItem(i, 0, serial);
        dbgMissDamage->setItem(i, 1, new QTableWidgetItem(items[i].status));
    }
    // Gives the first typed letter a row to act on.
    if (!items.isEmpty()) dbgMissDamage->setCurrentCell(0, 1);
}

bool TfrmPoMissingDamage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == dbgMissDamage && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Arrow and function keys carry no text, and Enter or Tab give control characters, so
        // these keep their usual effect in the table. A key such as "m" is printable and goes to
        // the model.
        if (!text.isEmpty() && text[0].isPrint()) {
            // Letters set the status of the focused row; every typed key is swallowed.
            const int row = dbgMissDamage->currentRow();
            if (model_.Key(row, text[0])) dbgMissDamage->item(row, 1)->setText(model_.Items()[row].status);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmPoMissingDamage::MissingDamageOkBtnClick() {
    // The model is asked to store only if it was opened; the dialog closes in both cases.
    if (opened_) model_.Ok();
    accept();
}

void TfrmPoMissingDamage::MissingDamageCancelBtnClick() {
    // The dialog stays open, and the table is rebuilt from the model's state after its Cancel().
    model_.Cancel();
    fill();
}

void TfrmPoMissingDamage::Run(qint64 rowId, QWidget* parent) {
    // Station type 2 counts as central; without Settings the flag is false.
    TfrmPoMissingDamage dialog(rowId, Settings && Settings->StationType() == 2, parent);
    if (dialog.Opened())
        dialog.exec();
    else
        plat::ui().showMessage(QLatin1String(NothingToMarkText), plat::MsgIcon::Information);
}
