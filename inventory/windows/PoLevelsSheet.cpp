/*
 * Lets the clerk keep the stock levels of each series in three fields above a grid. levelTag_
 * names the series the fields were loaded from, and saving, deleting and the test for edits go by
 * it rather than by the table's position. Leaving a field only checks the figures; saveTypedLevels
 * writes them, reached from OK, Add Item and Exit. After a change, selectLevelRow and loadLevelRow
 * bring table, grid and fields back together.
 */
#include "inventory/windows/PoLevelsSheet.h"

#include "core/forms/controls/TQELToolBar.h"
#include "core/forms/controls/TQELToolBtn.h"
#include "core/forms/validation/TValGroup.h"
#include "inventory/windows/PoWidgets.h"
#include "inventory/stock/TInvDM.h"
#include "inventory/windows/TfrmPoMain.h"
#include "platform/UiServices.h"
#include "platform/db/DataSetModel.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace powidgets;

PoLevelsSheet::PoLevelsSheet(TfrmPoMain& window, TInvDM& dm, QWidget* parent)
    : QWidget(parent), window_(window), dm_(dm), levels_(dm) {
    setObjectName("MaintainLevelsSheet");
    levelsModel_ = std::make_unique<db::DataSetModel>(&dm_.VuroInvPosTbl);
    levelsModel_->setColumns({{"IvDescription", "Inventory Series", 30},
                              {"IvMinLevel", " Minimum Level ", 14},
                              {"IvMaxLevel", " Maximum Level ", 14},
                              {"IvStandardPack", "Standard Pack", 13}});
    levelsModel_->setReadOnly(true);

    auto* bar = new TQELToolBar(this);
    bar->setObjectName("MaintainLevelsToolBar");
    MaintainLevelsExitButton = ToolButton(bar, "MaintainLevelsExitButton", "E&xit");
    gbMaintainLevels = new QGroupBox("Inventory Levels", this);
    gbMaintainLevels->setObjectName("gbMaintainLevels");
    dbedMaintainMinLevel = NumberField(gbMaintainLevels, "dbedMaintainMinLevel");
    dbedMaintainMaxLevel = NumberField(gbMaintainLevels, "dbedMaintainMaxLevel");
    dbedStandardPack = NumberField(gbMaintainLevels, "dbedStandardPack");
    MaintainLevelAddBtn = PushButton(gbMaintainLevels, "MaintainLevelAddBtn", "&Add Item");
    MaintainLevelDeleteBtn = PushButton(gbMaintainLevels, "MaintainLevelDeleteBtn", "De&lete Item");
    MaintainLevelOkBtn = PushButton(gbMaintainLevels, "MaintainLevelOkBtn", "&OK");
    MaintainLevelCancelBtn = PushButton(gbMaintainLevels, "MaintainLevelCancelBtn", "&Cancel");
    auto* g = new QGridLayout(gbMaintainLevels);
    g->addWidget(new QLabel("Minimum Level"), 0, 0);
    g->addWidget(dbedMaintainMinLevel, 0, 1);
    g->addWidget(new QLabel("Maximum Level"), 0, 2);
    g->addWidget(dbedMaintainMaxLevel, 0, 3);
    g->addWidget(new QLabel("Standard Pack"), 0, 4);
    g->addWidget(dbedStandardPack, 0, 5);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {MaintainLevelAddBtn, MaintainLevelDeleteBtn, MaintainLevelOkBtn, MaintainLevelCancelBtn})
        buttons->addWidget(b);
    g->addLayout(buttons, 1, 0, 1, 6);
    dbgMaintainLevels = Grid(this, "dbgMaintainLevels", levelsModel_.get());
    // The view has a selection model to connect to only after Grid has given it levelsModel_. The
    // row comparison in the handler keeps selectRow from moving a table that is already on that
    // row.
    connect(dbgMaintainLevels->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now) {
                SlotGuard::run([this, now] {
                    if (now.isValid() && levelsModel_->currentRow() != now.row())
                        levelsModel_->setCurrentRow(now.row());
                    loadLevelRow();
                });
            });
    auto* v = new QVBoxLayout(this);
    v->addWidget(bar);
    v->addWidget(gbMaintainLevels);
    v->addWidget(dbgMaintainLevels, 1);
    OnClick(MaintainLevelsExitButton, this, [this] { MaintainLevelsExitButtonClick(); });
    OnClick(MaintainLevelAddBtn, this, [this] { MaintainLevelAddBtnClick(); });
    OnClick(MaintainLevelDeleteBtn, this, [this] { MaintainLevelDeleteBtnClick(); });
    OnClick(MaintainLevelOkBtn, this, [this] { MaintainLevelOkBtnClick(); });
    OnClick(MaintainLevelCancelBtn, this, [this] { MaintainLevelCancelBtnClick(); });
}

PoLevelsSheet::~PoLevelsSheet() = default;

QString PoLevelsSheet::currentLevelTag() const {
    if (!dm_.VuroInvPosTbl.active() || dm_.VuroInvPosTbl.isEmpty()) return QString();
    return dm_.VuroInvPosTbl["IvTagCode"].asString();
}

// An empty or vanished tag falls back to the first row. The fields are loaded explicitly, because
// selecting the row that is already current raises no signal.
void PoLevelsSheet::selectLevelRow(const QString& tagCode) {
    if (!dm_.VuroInvPosTbl.active()) return;
    if (tagCode.isEmpty() || !dm_.VuroInvPosTbl.locate("IvTagCode", tagCode)) {
        if (!dm_.VuroInvPosTbl.isEmpty()) dm_.VuroInvPosTbl.first();
    }
    const int row = levelsModel_->currentRow();
    if (row >= 0) dbgMaintainLevels->selectRow(row);
    loadLevelRow();
}

// Records the tag first, since the later commands act on levelTag_, and then looks up the figures
// in levels_ by that tag. With no row the fields are blank, not 0.
void PoLevelsSheet::loadLevelRow() {
    levelTag_ = currentLevelTag();
    PoLevelRow r;
    for (const PoLevelRow& row : levels_.Rows())
        if (row.tagCode == levelTag_) r = row;
    const bool has = !levelTag_.isEmpty();
    dbedMaintainMinLevel->setText(has ? QString::number(r.minLevel) : QString());
    dbedMaintainMaxLevel->setText(has ? QString::number(r.maxLevel) : QString());
    dbedStandardPack->setText(has ? QString::number(r.standardPack) : QString());
    updateLevelButtons();
}

void PoLevelsSheet::updateLevelButtons() {
    const bool rows = levels_.HasRows();
    for (QWidget* w : {dbedMaintainMinLevel, dbedMaintainMaxLevel, dbedStandardPack}) w->setEnabled(rows);
    MaintainLevelDeleteBtn->setEnabled(rows);
    MaintainLevelOkBtn->setEnabled(rows);
    MaintainLevelCancelBtn->setEnabled(rows);
    MaintainLevelAddBtn->setEnabled(levels_.CanAddItem());
    if (window_.Checking) window_.MaintainValGroup->Validate();
}

// Compares numbers, not text, with the stored row: retyping 5 as 05 is no edit, while a cleared
// field reads as 0 and is an edit unless 0 is stored. With no series loaded, or its row gone,
// nothing counts as edited.
bool PoLevelsSheet::levelsEdited() const {
    if (levelTag_.isEmpty()) return false;
    for (const PoLevelRow& row : levels_.Rows())
        if (row.tagCode == levelTag_)
            return dbedMaintainMinLevel->text().toInt() != row.minLevel ||
                   dbedMaintainMaxLevel->text().toInt() != row.maxLevel ||
                   dbedStandardPack->text().toInt() != row.standardPack;
    return false;
}

void PoLevelsSheet::Open() {
    // Runs before the first row is chosen, so that the choice does not fall on a row the clean-up
    // removes.
    levels_.CleanUp();
    window_.ShowSheet(this);
    selectLevelRow(QString());
    dbgMaintainLevels->setFocus();
}

bool PoLevelsSheet::FieldExit(QWidget* control, QWidget* next) {
    if (control == dbedMaintainMinLevel) minLevelExit(next);
    else if (control == dbedMaintainMaxLevel || control == dbedStandardPack) maxLevelExit(next);
    else return false;
    return true;
}

// The check works on a copy of the text, and the field is set again only if that copy was changed.
// A move to Delete Item is passed on to the check, as the row is then about to go.
void PoLevelsSheet::minLevelExit(QWidget* next) {
    QString minText = dbedMaintainMinLevel->text();
    const PoLevelsModel::Check c =
        PoLevelsModel::MinimumExit(minText, dbedMaintainMaxLevel->text(), next == MaintainLevelDeleteBtn);
    if (minText != dbedMaintainMinLevel->text()) dbedMaintainMinLevel->setText(minText);
    if (!c.message.isEmpty()) plat::ui().showMessage(c.message, plat::MsgIcon::Error);
    if (c.focus == PoLevelsModel::Focus::Maximum) window_.RedirectFocus(dbedMaintainMaxLevel);
}

// The counterpart of minLevelExit for the maximum and the standard pack: here the check may send
// focus back to the minimum.
void PoLevelsSheet::maxLevelExit(QWidget* next) {
    QString maxText = dbedMaintainMaxLevel->text();
    const PoLevelsModel::Check c =
        PoLevelsModel::MaximumExit(dbedMaintainMinLevel->text(), maxText, next == MaintainLevelDeleteBtn);
    if (maxText != dbedMaintainMaxLevel->text()) dbedMaintainMaxLevel->setText(maxText);
    if (!c.message.isEmpty()) plat::ui().showMessage(c.message, plat::MsgIcon::Error);
    if (c.focus == PoLevelsModel::Focus::Minimum) window_.RedirectFocus(dbedMaintainMinLevel);
}

void PoLevelsSheet::MaintainLevelAddBtnClick() {
    if (levelsEdited()) MaintainLevelOkBtnClick();
    const PoSeries chosen = window_.PickSeries(levels_.AddableSeries());
    // An empty tag code means that no series was picked, so no row is added.
    if (chosen.tagCode.isEmpty()) return;
    levels_.AddSeries(chosen);
    selectLevelRow(chosen.tagCode);
    dbedMaintainMinLevel->setFocus();
    dbedMaintainMinLevel->selectAll();
}

// Uses the maximum's check for the pair, with the Delete Item flag off because these figures are
// to be kept. Any message means refusal, and then nothing is written.
bool PoLevelsSheet::saveTypedLevels() {
    QString minText = dbedMaintainMinLevel->text(), maxText = dbedMaintainMaxLevel->text();
    const PoLevelsModel::Check c = PoLevelsModel::MaximumExit(minText, maxText, false);
    if (!c.message.isEmpty()) {
        plat::ui().showMessage(c.message, plat::MsgIcon::Error);
        dbedMaintainMinLevel->setFocus();
        return false;
    }
    // A blank standard pack is stored as 1, whereas a blank minimum or maximum that passes the
    // check becomes 0 through toInt.
    const int pack = dbedStandardPack->text().trimmed().isEmpty() ? 1 : dbedStandardPack->text().toInt();
    levels_.Save(levelTag_, minText.toInt(), maxText.toInt(), pack);
    return true;
}

void PoLevelsSheet::MaintainLevelOkBtnClick() {
    if (levelTag_.isEmpty()) return;
    if (!saveTypedLevels()) return;
    // Finds the saved row again by its tag, so that the next step counts from it wherever the save
    // left the table. With 4 rows, OK on row 2 goes to row 3; on row 3, the last, focus goes to
    // Add Item.
    selectLevelRow(levelTag_);
    const int row = levelsModel_->currentRow();
    if (row >= 0 && row + 1 < dm_.VuroInvPosTbl.recordCount()) {
        levelsModel_->setCurrentRow(row + 1);
        dbgMaintainLevels->selectRow(row + 1);
        loadLevelRow();
        dbedMaintainMinLevel->setFocus();
    } else {
        MaintainLevelAddBtn->setFocus();
    }
}

// Leaving a field writes nothing, so reloading the stored figures undoes the typing.
void PoLevelsSheet::MaintainLevelCancelBtnClick() { loadLevelRow(); }

void PoLevelsSheet::MaintainLevelDeleteBtnClick() {
    if (levelTag_.isEmpty()) return;
    levels_.DeleteRow(levelTag_);
    selectLevelRow(QString());
}

void PoLevelsSheet::MaintainLevelsExitButtonClick() {
    // Edited figures that fail the check keep the sheet open, so they are not dropped unnoticed.
    // Without edits no check is made and the sheet closes.
    if (levelsEdited() && !saveTypedLevels()) return;
    levels_.CleanUp();
    window_.ShowSheet(nullptr);
}
