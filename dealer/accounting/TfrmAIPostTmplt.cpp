/*
 * Edits a posting template through boxes generated from the model's bindings, beside a read-only
 * grid of the detail lines. A box writes its value into the model when it changes and again when
 * it is left, where the model's leave rule runs; ShowModel then copies the model back into the
 * boxes. Moving in the grid, Add and Delete go through loadGroups, which lets the model load its
 * groups before they are shown. The model must be open before the widgets are built, and all
 * widgets must exist before the first loadGroups.
 */
#include "dealer/accounting/TfrmAIPostTmplt.h"

#include "core/forms/controls/ColumnFit.h"
#include "core/forms/controls/ControlEvents.h"
#include "core/forms/controls/GridCursor.h"
#include "core/forms/controls/MapItemList.h"
#include "core/forms/controls/SlotGuard.h"
#include "core/forms/controls/TMapComboBox.h"
#include "dealer/accounting/ElementGridProxy.h"
#include "platform/db/DataSetModel.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

using G = PostTmpltModel::Group;

namespace {

// Splits the combo's text at its own delimiter and keeps the code. With nothing selected (index
// -1) the result is a null string, for which isEmpty() holds.
QString codeOf(const TMapComboBox* c)
{
    return c->currentIndex() < 0 ? QString() : MapItemList::codePart(c->currentText(), c->Delimiter());
}

} // namespace

TfrmAIPostTmplt::TfrmAIPostTmplt(TdmdAI& module, PostTmpltModel::System system, const QString& caption,
                                 const QString& addName, const QString& deleteName, QWidget* parent)
    : TValForm(parent), model_(module, system)
{
    setWindowTitle(caption);
    ValidationJump = false;
    // Opened first, because buildGrid takes the detail table and the descriptions from the model,
    // and makeBox the items of the combos.
    model_.Open();
    const bool adp = system == PostTmpltModel::System::Adp;

    buildGrid(adp);
    buildGroups();
    layOut(addName, deleteName);
    connectControls();
    loadGroups();
}

void TfrmAIPostTmplt::buildGrid(bool adp)
{
    // Works on the detail table inside model_ through a pointer, so it must not be used after
    // model_ is gone.
    gridModel_ = std::make_unique<db::DataSetModel>(&model_.detail());
    QList<db::ModelColumn> columns;
    // ADP gets the company in front and a second control number; otherwise the inter-company
    // column takes the latter's place. That makes 1 + 5 + 1 + 1 = 8 columns for ADP and 5 + 1 + 1
    // = 7 without it.
    if (adp) columns << db::ModelColumn{"TargetCo", "Company", 16};
    columns << db::ModelColumn{"AccountNo", "Account", 20} << db::ModelColumn{"Accrual", "Accrual", 12}
            << db::ModelColumn{"Sign1", "Sign", 10} << db::ModelColumn{"Amount1", "Amount", 24}
            << db::ModelColumn{"ControlNo", "Control No.", 16};
    if (adp) columns << db::ModelColumn{"ControlNo2", "Control2", 16};
    else columns << db::ModelColumn{"AllocID", "Inter-Co.", 10};
    columns << db::ModelColumn{"PostDesc", "Description", 24};
    gridModel_->setColumns(columns);
    gridModel_->setReadOnly(true);
    proxy_ = new ElementGridProxy(this);
    proxy_->setSourceModel(gridModel_.get());
    for (int i = 0; i < columns.size(); ++i) proxy_->setDescriber(i, proxy_->elementDescriber());
    proxy_->setDescriptions(model_.Descriptions());

    dbgPostTmpltDetLines = new QTableView(this);
    dbgPostTmpltDetLines->setObjectName("dbgPostTmpltDetLines");
    dbgPostTmpltDetLines->setModel(proxy_);
    dbgPostTmpltDetLines->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgPostTmpltDetLines->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgPostTmpltDetLines->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgPostTmpltDetLines->verticalHeader()->hide();
    ColumnFit::Keep(dbgPostTmpltDetLines);
    dbgPostTmpltDetLines->setMinimumHeight(140);
}

void TfrmAIPostTmplt::buildGroups()
{
    gbPostTmpltHeader = new QGroupBox(" Header ", this);
    gbPostTmpltHeader->setObjectName("gbPostTmpltHeader");
    gbPostTmpltDetail = new QGroupBox(" Detail ", this);
    gbPostTmpltDetail->setObjectName("gbPostTmpltDetail");
    gbPostTmpltAddDetailAmts = new QGroupBox(" Additional Amounts ", this);
    gbPostTmpltAddDetailAmts->setObjectName("gbPostTmpltAddDetailAmts");
    auto* headerGrid = new QGridLayout(gbPostTmpltHeader);
    auto* detailGrid = new QGridLayout(gbPostTmpltDetail);
    auto* amountsGrid = new QGridLayout(gbPostTmpltAddDetailAmts);
    int headerCount = 0, detailCount = 0;

    for (const PostTmpltModel::Binding& b : model_.bindings()) {
        QGroupBox* group = b.group == G::Header   ? gbPostTmpltHeader
                           : b.group == G::Detail ? gbPostTmpltDetail
                                                  : gbPostTmpltAddDetailAmts;
        auto* label = new QLabel(b.label, group);
        labels_[b.field] = label;
        QWidget* box = makeBox(b, group);
        label->setBuddy(box);
        if (b.group == G::Header) {
            // Two captioned boxes share a row, so each takes two grid columns. The fourth header
            // box has headerCount 3: row 3 / 2 = 1, label in column 2, box in column 3.
            const int row = headerCount / 2, col = (headerCount % 2) * 2;
            headerGrid->addWidget(label, row, col);
            headerGrid->addWidget(box, row, col + 1);
            ++headerCount;
        } else if (b.group == G::Detail) {
            const int row = detailCount / 2, col = (detailCount % 2) * 2;
            detailGrid->addWidget(label, row, col);
            detailGrid->addWidget(box, row, col + 1);
            ++detailCount;
        } else {
            // One row per additional amount: sign, amount, qualifying field,
            // qualifier and qualifying value.
            const int n = b.field.right(1).toInt();
            // The prefix of the field name picks the column and its last digit the row. A name
            // such as "Amount3" gives column 1 and row 2; a name with none of the four prefixes
            // falls into column 4.
            const int index = b.field.startsWith("Sign")             ? 0
                              : b.field.startsWith("Amount")         ? 1
                              : b.field.startsWith("QualifierField") ? 2
                              : b.field.startsWith("QualifierNot")   ? 3
                                                                     : 4;
            // Row 0 holds the captions, taken from the fields ending in 2, whose boxes follow in
            // row 1 (n - 1). The names must end in 2 or more, or a box would land on the captions.
            // Other labels are hidden but stay in labels_, because EnableFormControls sets the
            // font of each combo's label.
            if (n == 2) amountsGrid->addWidget(label, 0, index);
            else label->hide();
            amountsGrid->addWidget(box, n - 1, index);
        }
    }
}

QWidget* TfrmAIPostTmplt::makeBox(const PostTmpltModel::Binding& b, QGroupBox* group)
{
    // The amount list is kept in ckbAmount1 and not in combos_, so the loops over combos_ pass it
    // by, and ticks() and fillAmounts() serve it instead. Both use it without a null check, so the
    // bindings have to contain an AmountList entry.
    if (b.source == PostTmpltModel::Source::AmountList) {
        ckbAmount1 = new QListWidget(group);
        ckbAmount1->setObjectName("ckbAmount1");
        ckbAmount1->setToolTip(b.hint);
        ckbAmount1->setMaximumHeight(90);
        ControlEvents::onExit(ckbAmount1, [this](QWidget*) {
            model_.LeaveAmounts(ticks());
            refreshGrid();
            ShowModel();
        });
        connect(ckbAmount1, &QListWidget::itemChanged, this, [this](QListWidgetItem*) {
            SlotGuard::run([this] {
                // Ticks set while ShowModel fills the list come from the model and must not be
                // written back to it.
                if (showing_) return;
                model_.setValue("Amount1", PostTmpltModel::JoinTicks(ticks()));
                EnableFormControls();
            });
        });
        return ckbAmount1;
    }
    auto* c = new TMapComboBox(group);
    c->setObjectName(PostTmpltModel::BoxName(b.field));
    c->setToolTip(b.hint);
    c->addItems(model_.items(b.field));
    c->SetDroppedWidth(model_.droppedWidth(b.field));
    c->setCurrentIndex(-1);
    combos_[b.field] = c;
    // Copied by value, since the handlers below run long after the reference b has gone out of
    // scope.
    const QString field = b.field;
    connect(c, &TMapComboBox::changed, this, [this, c, field] {
        SlotGuard::run([this, c, field] {
            model_.setValue(field, codeOf(c));
            EnableFormControls();
        });
    });
    // The value is stored again before Leave, so that the rule works on what the box shows now.
    // The rule may touch other fields too, hence the refresh of the grid and of the whole form.
    ControlEvents::onExit(c, [this, c, field](QWidget*) {
        model_.setValue(field, codeOf(c));
        model_.Leave(field);
        refreshGrid();
        ShowModel();
    });
    return c;
}

void TfrmAIPostTmplt::layOut(const QString& addName, const QString& deleteName)
{
    btnAdd = new QPushButton("Add", this);
    btnAdd->setObjectName(addName);
    btnDelete = new QPushButton("Delete", this);
    btnDelete->setObjectName(deleteName);
    btnOK = new QPushButton("OK", this);
    btnOK->setObjectName("btnOK");
    // Push buttons in a QDialog are auto-default, so Enter pressed in a box would otherwise click
    // one of them.
    for (QPushButton* p : {btnAdd, btnDelete, btnOK}) p->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnAdd);
    buttons->addWidget(btnDelete);
    buttons->addStretch();
    buttons->addWidget(btnOK);

    auto* main = new QVBoxLayout(this);
    main->addWidget(gbPostTmpltHeader);
    main->addWidget(dbgPostTmpltDetLines, 1);
    main->addWidget(gbPostTmpltDetail);
    main->addWidget(gbPostTmpltAddDetailAmts);
    main->addLayout(buttons);
    resize(1000, 820);
}

void TfrmAIPostTmplt::connectControls()
{
    cursor_ = new GridCursor(dbgPostTmpltDetLines, gridModel_.get(), [this](int row) {
        SlotGuard::run([this, row] {
            // A new line that was never modified is given up when another row is chosen. This must
            // happen before setCurrentRow, while the new line is still the current one.
            if (model_.detail().state() == db::DataSetState::Insert && !model_.detail().modified())
                model_.detail().cancel();
            gridModel_->setCurrentRow(row);
            loadGroups();
        });
    });
    // Focus reaching the button already runs the required-field check; whether a line is added is
    // decided by the result of Add() in the click handler.
    ControlEvents::onEnter(btnAdd, [this](QWidget*) { model_.ValidReqFields(); });
    connect(btnAdd, &QPushButton::clicked, this, [this] {
        SlotGuard::run([this] {
            if (!model_.Add()) return;
            loadGroups();
            // value() returns a null pointer for a field that has no combo, so the focus then
            // stays where it is.
            if (auto* c = combos_.value("AccountNo")) c->setFocus();
        });
    });
    connect(btnDelete, &QPushButton::clicked, this, [this] {
        SlotGuard::run([this] {
            model_.Delete();
            loadGroups();
        });
    });
    connect(btnOK, &QPushButton::clicked, this, [this] { SlotGuard::run([this] { accept(); }); });
}

TfrmAIPostTmplt::~TfrmAIPostTmplt()
{
    model_.Close();
    // Released while model_, whose table it points to, still exists.
    gridModel_.reset();
}

void TfrmAIPostTmplt::showEvent(QShowEvent* event)
{
    TValForm::showEvent(event);
    // Only the first showing moves to the first line and sets the focus; hiding the form and
    // showing it again keeps the user's place.
    if (shown_) return;
    shown_ = true;
    model_.detail().first();
    loadGroups();
    if (model_.detail().isEmpty()) {
        if (auto* c = combos_.value("SourceCo")) c->setFocus();
    } else {
        dbgPostTmpltDetLines->setFocus();
    }
}

void TfrmAIPostTmplt::done(int result)
{
    // QDialog sends both accept() and reject() through here, so a refusal by CloseQuery keeps the
    // form open for OK and for Escape alike.
    if (!model_.CloseQuery()) return;
    TValForm::done(result);
}

// Reads back what fillAmounts put in: the text is the description, Qt::UserRole the sequence
// number. Unticked entries are included, with their flag false.
QList<PostTmpltModel::AmountItem> TfrmAIPostTmplt::ticks() const
{
    QList<PostTmpltModel::AmountItem> list;
    for (int i = 0; i < ckbAmount1->count(); ++i) {
        const QListWidgetItem* item = ckbAmount1->item(i);
        list << PostTmpltModel::AmountItem{item->text(), item->data(Qt::UserRole).toString(),
                                           item->checkState() == Qt::Checked};
    }
    return list;
}

void TfrmAIPostTmplt::fillAmounts()
{
    // Without the block, setting the check states could reach the itemChanged handler while the
    // list is only partly filled.
    const QSignalBlocker block(ckbAmount1);
    ckbAmount1->clear();
    for (const PostTmpltModel::AmountItem& a : model_.amountItems()) {
        auto* item = new QListWidgetItem(a.description, ckbAmount1);
        item->setData(Qt::UserRole, a.seqNo);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(a.ticked ? Qt::Checked : Qt::Unchecked);
    }
}

void TfrmAIPostTmplt::loadGroups()
{
    model_.LoadGroups();
    ShowModel();
}

void TfrmAIPostTmplt::refreshGrid()
{
    proxy_->setDescriptions(model_.Descriptions());
}

void TfrmAIPostTmplt::EnableFormControls()
{
    const auto states = model_.EnableFormControls();
    for (auto it = combos_.begin(); it != combos_.end(); ++it) {
        const PostTmpltModel::BoxState st = states.value(it.key());
        TMapComboBox* c = it.value();
        c->setEnabled(st.enabled);
        // Required is tested first: yellow when required, the window colour when merely enabled,
        // the button face when neither.
        PaintBox(c, st.required ? QColor(Qt::yellow) : st.enabled ? windowColor() : btnFaceColor());
        QFont f = labels_[it.key()]->font();
        f.setBold(st.required);
        labels_[it.key()]->setFont(f);
    }
    // A box the rules emptied (the P.O. number outside CDJ) shows empty.
    for (auto it = combos_.begin(); it != combos_.end(); ++it)
        if (model_.value(it.key()).isEmpty() && it.value()->currentIndex() >= 0) {
            // Blocked so that emptying the box does not come back as a user change, which would
            // call this method again.
            const QSignalBlocker block(it.value());
            it.value()->ClearSelection();
        }
}

// Copies the model into the boxes with signals blocked, so showing a value never counts as
// entering one. It needs cursor_, which connectControls creates, and therefore cannot be called
// earlier in the constructor.
void TfrmAIPostTmplt::ShowModel()
{
    showing_ = true;
    for (auto it = combos_.begin(); it != combos_.end(); ++it) {
        const QSignalBlocker block(it.value());
        const QString v = model_.value(it.key());
        if (v.isEmpty()) it.value()->ClearSelection();
        else it.value()->SelectCode(v);
    }
    fillAmounts();
    // Comes after the boxes are filled, since it also clears those whose model value the rules
    // have emptied.
    EnableFormControls();
    cursor_->Show();
    dbgPostTmpltDetLines->viewport()->update();
    showing_ = false;
}
