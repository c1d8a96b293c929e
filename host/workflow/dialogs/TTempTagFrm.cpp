/*
 * Collects the extra entries for a fee estimate, loads them from a deal's rows and writes the deal
 * row back when the dialog closes or loses activation. Build makes the controls, validation rules,
 * loaders and event links; the first showing fills the lists and then loads. The registration type
 * and the number of lienholders steer the rest: changing them enables, clears and rechecks the
 * boxes that depend on them. The validation group's verdict decides whether OK can be pressed. The
 * flag loaded_ divides setup from use, holding back saving and the rechecks on typing until the
 * rows are in.
 */
#include "host/workflow/dialogs/TTempTagFrm.h"

#include "core/data/DealColumns.h"
#include "core/forms/controls/ControlEvents.h"
#include "core/forms/validation/EntryControl.h"
#include "core/forms/controls/SlotGuard.h"
#include "core/forms/controls/TCurrencyEdit.h"
#include "core/forms/controls/TDateMaskEdit.h"
#include "core/forms/loader/TLoader.h"
#include "core/forms/controls/TMapComboBox.h"
#include "core/config/TQELApplication.h"
#include "core/data/RunDealCursor.h"
#include "core/data/TRegDataModule.h"
#include "core/forms/validation/TValControlItem.h"
#include "core/forms/validation/TValGroup.h"
#include "core/forms/validation/TValMasterGroup.h"
#include "platform/Clock.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace FeeEstimateRules;

namespace {

TMapComboBox* mapBox(QWidget* parent, const QString& name, const QStringList& items) {
    auto* box = new TMapComboBox(parent);
    box->setObjectName(name);
    box->addItems(items);
    // Adding entries to an empty combo box selects the first one; -1 undoes that, so an unanswered
    // question is not taken for an answer.
    box->setCurrentIndex(-1);
    return box;
}

QLineEdit* edit(QWidget* parent, const QString& name, int maxLength = 0) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    // With maxLength 0 the line edit keeps Qt's own length limit.
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

// Fills a jurisdiction box from the tables folder's state codes when the form
// asks for its list.
void buildStateList(TMapComboBox* box) {
    // clear() loses the choice, so its text is kept and looked up in the new list. A text the new
    // list lacks gives -1 from findText, which leaves the box without a choice.
    const QString current = box->currentText();
    box->clear();
    box->addItems(StateCodes(AddBackslash(AppPaths->TblsDir) + QStringLiteral("StateCode.dat")));
    box->setCurrentIndex(current.isEmpty() ? -1 : box->findText(current));
}

} // namespace

TTempTagFrm::TTempTagFrm(TRegDataModule& module, RunDealCursor& deal, QWidget* owner)
    : TValForm(owner), module_(module), deal_(deal) {
    setObjectName(QStringLiteral("TempTagFrm"));
    setWindowTitle(QStringLiteral("Fee Estimation"));
    ValidationJump = false;
    // workValue_ has no box of its own. It starts here, is merged with RepPlateType after loading,
    // takes up the relation in RelationChanged and goes back to RepPlateType before saving.
    workValue_ = InitialWorkValue();
    Build();
}

TTempTagFrm::~TTempTagFrm() = default;

// The order matters: the later steps use the controls, and buildValidation disables btnOk, which
// buildButtons must have made. The events are linked last, so that filling the boxes during
// construction does not set off handlers that need the group.
void TTempTagFrm::Build() {
    auto* top = new QVBoxLayout(this);
    top->addWidget(new QLabel(
        QStringLiteral("Please enter the following additional information for fee estimation:"), this));
    buildControls();
    top->addLayout(layOutRows());
    top->addLayout(buildButtons());
    buildValidation();
    buildLoaders();
    connectEvents();
}

void TTempTagFrm::buildControls() {
    ceCost = new TCurrencyEdit(this);
    ceCost->setObjectName(QStringLiteral("ceCost"));
    ceCost->setDisplayFormat(QStringLiteral("$,0.00;($,0.00)"));
    ceTradeAmount = new TCurrencyEdit(this);
    ceTradeAmount->setObjectName(QStringLiteral("ceTradeAmount"));
    ceTradeAmount->setDisplayFormat(QStringLiteral("$,0.00;($,0.00)"));
    mcbVehTaxExempt = mapBox(this, "mcbVehTaxExempt", TaxExemptItems());
    mcbLienNames = mapBox(this, "mcbLienNames", LienNameItems());
    mcbPlateTagCode = mapBox(this, "mcbPlateTagCode", PlateTagCodeItems());
    mcbRegistrationPeriod = mapBox(this, "mcbRegistrationPeriod", RegistrationPeriodItems());
    // One list serves both class boxes, so the previous and the new class offer the same choices.
    QStringList plateTypes;
    module_.FillPlateTypes(plateTypes);
    mcbTagStickerPreviousVehicleClass = mapBox(this, "mcbTagStickerPreviousVehicleClass", plateTypes);
    mcbTagStickerNewVehicleClass = mapBox(this, "mcbTagStickerNewVehicleClass", plateTypes);
    deTagStickerCurrentExpirationDate = new TDateMaskEdit(this);
    deTagStickerCurrentExpirationDate->setObjectName(QStringLiteral("deTagStickerCurrentExpirationDate"));
    mcbVehGVW = mapBox(this, "mcbVehGVW", GrossWeightItems());
    edtPlate = edit(this, "edtPlate", 10);
    edtSticker = edit(this, "edtSticker", 20);
    edtVINOriginal = edit(this, "edtVINOriginal", 17);
    edtLien1 = edit(this, "edtLien1", 8);
    edtLien2 = edit(this, "edtLien2", 8);
    cbOwnerTypeAcquisitionType = mapBox(this, "cbOwnerTypeAcquisitionType", AcquisitionTypeItems());
    // Both jurisdiction boxes start empty; buildStateList fills them through OnBuildList when the
    // form loads.
    cbOwnerTypeAcquJudiriction = mapBox(this, "cbOwnerTypeAcquJudiriction", {});
    cbOwnerTypeAcquisitionRelation = mapBox(this, "cbOwnerTypeAcquisitionRelation", RelationItems());
    cbOwnerTypeOwnershipDocType = mapBox(this, "cbOwnerTypeOwnershipDocType", OwnershipDocTypeItems());
    cbOwnerTypeOwnershipDocJurisdiction = mapBox(this, "cbOwnerTypeOwnershipDocJurisdiction", {});
    edtOOSTitleNum = edit(this, "edtOOSTitleNum", 20);
    cbOwnerTypeLienReleasePaperwork = mapBox(this, "cbOwnerTypeLienReleasePaperwork", LienReleaseItems());
    cbOwnerTypeAcquJudiriction->OnBuildList = buildStateList;
    cbOwnerTypeOwnershipDocJurisdiction->OnBuildList = buildStateList;
}

QGridLayout* TTempTagFrm::layOutRows() {
    // Two labelled boxes a row, in the order the clerk fills them.
    const std::pair<const char*, QWidget*> rows[] = {
        {"Sales Price:", ceCost},
        {"Trade-in:", ceTradeAmount},
        {"Tax Exempt:", mcbVehTaxExempt},
        {"Number of Lienholders:", mcbLienNames},
        {"Type of Registration:", mcbPlateTagCode},
        {"Registration Period:", mcbRegistrationPeriod},
        {"Previous Vehicle Class:", mcbTagStickerPreviousVehicleClass},
        {"New Vehicle Class:", mcbTagStickerNewVehicleClass},
        {"Expiration Date:", deTagStickerCurrentExpirationDate},
        {"GVW:", mcbVehGVW},
        {"Plate:", edtPlate},
        {"Sticker:", edtSticker},
        {"Transfer VIN:", edtVINOriginal},
        {"Lien1 Code", edtLien1},
        {"Lien2 Code", edtLien2},
        {"Acquisition Type:", cbOwnerTypeAcquisitionType},
        {"Acquisition Jurisdiction:", cbOwnerTypeAcquJudiriction},
        {"Relation:", cbOwnerTypeAcquisitionRelation},
        {"Ownership Doc Type:", cbOwnerTypeOwnershipDocType},
        {"Ownership Doc Jurisdiction:", cbOwnerTypeOwnershipDocJurisdiction},
        {"Prev MD Title No.:", edtOOSTitleNum},
        {"Do You Have The Lien Release Paperwork?", cbOwnerTypeLienReleasePaperwork},
    };
    auto* grid = new QGridLayout;
    int at = 0;
    for (const auto& [label, control] : rows) {
        auto* l = new QLabel(QString::fromLatin1(label), this);
        l->setBuddy(control);
        // Label and control take two grid columns, and two pairs share a row. The Registration
        // Period pair has index 5, so it lands in row 5 / 2 = 2, columns 2 and 3.
        grid->addWidget(l, at / 2, (at % 2) * 2);
        grid->addWidget(control, at / 2, (at % 2) * 2 + 1);
        ++at;
    }
    return grid;
}

QHBoxLayout* TTempTagFrm::buildButtons() {
    auto* buttons = new QHBoxLayout;
    btnOk = new QPushButton(QStringLiteral("&Ok"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // With neither button as default or auto-default, QDialog has no button to press when the
    // clerk hits Enter in a box.
    btnOk->setAutoDefault(false);
    btnCancel->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    return buttons;
}

void TTempTagFrm::buildValidation() {
    // Validation: OK follows the group.
    master_ = new TValMasterGroup(this);
    group_ = new TValGroup(this);
    master_->ValGroups().Add(group_);
    group_->OnValChange = [this](QObject*, bool valid) { btnOk->setEnabled(valid); };
    // OK stays off until the group reports its first verdict, which comes with the validation on
    // showing.
    btnOk->setEnabled(false);
    validate(ceCost, Field::SalesPrice);
    validate(mcbPlateTagCode, Field::RegType);
    validate(mcbVehGVW, Field::GrossWeight);
    validate(edtPlate, Field::Plate);
    validate(edtSticker, Field::Sticker);
    validate(deTagStickerCurrentExpirationDate, Field::ExpirationDate);
    validate(mcbRegistrationPeriod, Field::RegistrationPeriod);
    validate(mcbTagStickerNewVehicleClass, Field::NewClass);
    validate(mcbTagStickerPreviousVehicleClass, Field::PreviousClass);
    validate(edtVINOriginal, Field::TransferVin);
    // The lambdas below hold their own copy of the folder, so a later change of AppPaths->DataDir
    // does not reach them.
    const QString dataDir = AppPaths->DataDir;
    for (int which : {1, 2}) {
        QLineEdit* box = which == 1 ? edtLien1 : edtLien2;
        TValControlItem* item = group_->Controls().Add(box);
        // Lien codes have a rule of their own: the code must exist in the data folder, but only
        // while the chosen number of lienholders calls for this box. That number is read at each
        // check, so LienNamesChanged has to recheck both boxes.
        item->OnValidate = [this, which, dataDir](TValControlItem*, EntryControl* target, TValStatus& status) {
            if (!LienCodeChecked(which, EntryControl::forWidget(mcbLienNames)->storageValue()))
                status = vsOptional;
            else
                status = LienCodeExists(dataDir, target->text()) ? vsValid : vsInvalid;
        };
    }
}

void TTempTagFrm::buildLoaders() {
    // The loaders: the deal row, and the vehicle classes of its second row.
    loader_ = new TLoader(this);
    loader_->setDataSet(&deal_.Deal());
    // Go by these pairs, not by the column names: the transfer VIN is kept in Lien2FirstName, the
    // acquisition type in Lien1Id, and the ownership document's type and jurisdiction in
    // Lien1MiddleName and Lien2MiddleName. The relation and the acquisition jurisdiction are left
    // out because they need converting, which the hooks below do.
    const std::pair<QWidget*, const char*> dealFields[] = {
        {mcbVehTaxExempt, "ExemptNumber"},
        {mcbLienNames, "LienNames"},
        {mcbPlateTagCode, "PlateTagCode"},
        {mcbRegistrationPeriod, "RegMonths"},
        {deTagStickerCurrentExpirationDate, "PlateExpDate"},
        {mcbVehGVW, "VehGrossWeight"},
        {edtPlate, "Plate"},
        {edtSticker, DealColumns::Sticker},
        {edtVINOriginal, "Lien2FirstName"},
        {edtLien1, "Lien1Code"},
        {edtLien2, "Lien2Code"},
        {cbOwnerTypeAcquisitionType, "Lien1Id"},
        {cbOwnerTypeOwnershipDocType, "Lien1MiddleName"},
        {cbOwnerTypeOwnershipDocJurisdiction, "Lien2MiddleName"},
        {edtOOSTitleNum, "OutOfStateTitle"},
        {cbOwnerTypeLienReleasePaperwork, "LienCheck"},
    };
    for (const auto& [control, field] : dealFields)
        loader_->Add(control, field);
    // Checking stays false until OnAfterLoad has also set the relation and the jurisdiction, so
    // the whole load falls within that span.
    loader_->OnBeforeLoad = [this](TLoader*) { Checking = false; };
    loader_->OnAfterLoad = [this](TLoader* loader) {
        // workValue_ must take in the loaded value first, because the relation shown next is read
        // out of it.
        workValue_ = WorkValueAfterLoad(workValue_, loader->row()->fieldText("RepPlateType"));
        cbOwnerTypeAcquisitionRelation->SelectCode(RelationOf(workValue_));
        // Only the jurisdiction part of TradeBody is shown. The list must be filled by now:
        // findText gives -1 for a name it does not find, and the box would stay without a choice.
        cbOwnerTypeAcquJudiriction->setCurrentIndex(
            cbOwnerTypeAcquJudiriction->findText(JurisdictionOfTradeBody(loader->row()->fieldText("TradeBody"))));
        Checking = true;
    };
    loader_->OnBeforeSave = [this](TLoader* loader) {
        LoaderRow* row = loader->row();
        // These two fields are written by hand, outside the loader's pairs, so the row is first
        // put into editing unless it already is.
        if (!row->isEditing())
            row->edit();
        // TradeBody is built anew at each save from the current day and the chosen jurisdiction,
        // so its date is the day of the save, not of the load.
        row->setFieldText("TradeBody",
                          TradeBodyOf(plat::clock().today(), cbOwnerTypeAcquJudiriction->currentText()));
        row->setFieldText("RepPlateType", workValue_);
    };
    // The classes come from another data set than the deal row, so they need a loader of their
    // own.
    classLoader_ = new TLoader(this);
    classLoader_->setDataSet(&deal_.Detail());
    classLoader_->Add(mcbTagStickerPreviousVehicleClass, "OldPlateType");
    classLoader_->Add(mcbTagStickerNewVehicleClass, "PlateType");
}

void TTempTagFrm::connectEvents() {
    // The transfer VIN is kept in upper case.
    connect(edtVINOriginal, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (text == text.toUpper())
            return;
        // setText puts the cursor at the end, so its place is restored; otherwise a letter typed
        // in the middle would throw the clerk to the end of the VIN. textEdited does not fire for
        // setText, so this handler does not call itself.
        const int pos = edtVINOriginal->cursorPosition();
        edtVINOriginal->setText(text.toUpper());
        edtVINOriginal->setCursorPosition(pos);
    });
    connect(mcbPlateTagCode, &TMapComboBox::changed, this, [this] { SlotGuard::run([this] { PlateTagCodeChanged(); }); });
    // The same method runs on a change and again on leaving the box, so it must bear running twice
    // for one choice.
    ControlEvents::onExit(mcbPlateTagCode, [this](QWidget*) { PlateTagCodeChanged(); });
    connect(mcbLienNames, &TMapComboBox::changed, this, [this] { SlotGuard::run([this] { LienNamesChanged(); }); });
    connect(cbOwnerTypeAcquisitionRelation, &TMapComboBox::changed, this,
            [this] { SlotGuard::run([this] { RelationChanged(); }); });
    // Typing re-checks the typed field at once, so OK follows the clerk.
    for (QLineEdit* e : {edtPlate, edtSticker, edtVINOriginal, edtLien1, edtLien2})
        connect(e, &QLineEdit::textChanged, this, [this, e] {
            // While the loader fills the boxes, single rechecks are skipped; the validation on
            // showing covers them together.
            if (loaded_)
                RecheckControl(e);
        });
    connect(ceCost, &QLineEdit::textChanged, this, [this] {
        if (loaded_)
            RecheckControl(ceCost);
    });
    connect(deTagStickerCurrentExpirationDate, &QLineEdit::textChanged, this, [this] {
        if (loaded_)
            RecheckControl(deTagStickerCurrentExpirationDate);
    });
    for (TMapComboBox* box : {mcbVehGVW, mcbRegistrationPeriod, mcbTagStickerNewVehicleClass,
                              mcbTagStickerPreviousVehicleClass})
        connect(box, &TMapComboBox::changed, this, [this, box] { RecheckControl(box); });
}

// Registers a control whose check is a blank test that depends on the registration type. The type
// is read when the check runs, not here, so one rule serves whatever type is chosen later. Where
// the test does not apply to the field, the control counts as optional and a blank does not hold
// up OK.
TValControlItem* TTempTagFrm::validate(QWidget* control, Field field) {
    TValControlItem* item = group_->Controls().Add(control);
    item->OnValidate = [this, field](TValControlItem*, EntryControl* target, TValStatus& status) {
        const RegType type = RegTypeOfCode(EntryControl::forWidget(mcbPlateTagCode)->storageValue());
        status = BlankTestApplies(field, type) ? TValControlItem::BlankStatus(target) : vsOptional;
    };
    return item;
}

void TTempTagFrm::LoadDeal() {
    loader_->Load();
    // A deal without a second row leaves the class boxes as they are.
    if (deal_.Detail().active() && !deal_.Detail().isEmpty()) {
        classLoader_->OnBeforeLoad = [this](TLoader*) { Checking = false; };
        classLoader_->OnAfterLoad = [this](TLoader*) { Checking = true; };
        classLoader_->Load();
    }
    // Set last: from here on typing rechecks its box and SaveDeal is allowed to write.
    loaded_ = true;
}

void TTempTagFrm::showEvent(QShowEvent* event) {
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Together with loaded_ this makes the load happen once, so showing the form again
    // does not overwrite what was typed.
    if (!event->spontaneous() && !loaded_) {
        FormLoaded(); // the jurisdiction lists are built before the loader selects in them
        LoadDeal();
    }
    TValForm::showEvent(event); // validates the group, which sets OK
}

void TTempTagFrm::Recheck(std::initializer_list<QWidget*> controls) {
    for (QWidget* control : controls)
        RecheckControl(control);
}

// Applies the registration type in three steps: set which boxes are enabled, reset those that are
// disabled, then recheck. Rechecking must come last so that the verdicts rest on the final
// contents.
void TTempTagFrm::PlateTagCodeChanged() {
    const RegType type = RegTypeOfCode(EntryControl::forWidget(mcbPlateTagCode)->storageValue());
    // A type without an entry in EnablingFor leaves the boxes enabled or disabled as they were.
    if (const auto enabling = EnablingFor(type)) {
        mcbRegistrationPeriod->setEnabled(enabling->period);
        deTagStickerCurrentExpirationDate->setEnabled(enabling->expirationDate);
        mcbTagStickerPreviousVehicleClass->setEnabled(enabling->previousClass);
        if (enabling->clearTransferVin)
            edtVINOriginal->clear();
        edtVINOriginal->setEnabled(enabling->transferVin);
    }
    // Asks the box itself rather than the enabling rule, so a box disabled earlier is reset here
    // as well. A disabled box thus keeps no value from the former type: the period and the
    // previous class are cleared, and the date becomes today.
    if (!mcbRegistrationPeriod->isEnabled())
        mcbRegistrationPeriod->ClearSelection();
    if (!deTagStickerCurrentExpirationDate->isEnabled())
        deTagStickerCurrentExpirationDate->SetDate(plat::clock().today());
    if (!mcbTagStickerPreviousVehicleClass->isEnabled())
        mcbTagStickerPreviousVehicleClass->ClearSelection();
    // The sticker and the new class were not touched above, but their blank test depends on the
    // type too, so their old verdict may no longer hold.
    Recheck({mcbRegistrationPeriod, deTagStickerCurrentExpirationDate, mcbTagStickerPreviousVehicleClass,
             mcbTagStickerNewVehicleClass, edtVINOriginal, edtSticker, mcbPlateTagCode});
}

void TTempTagFrm::LienNamesChanged() {
    const QString code = EntryControl::forWidget(mcbLienNames)->storageValue();
    const LienEnabling enabling = LienEnablingFor(code);
    // Both codes are cleared on any change of the number, even if their boxes stay enabled. Code
    // that sets the number and fires this event must therefore do so before it fills in the codes.
    edtLien1->clear();
    edtLien2->clear();
    edtLien1->setEnabled(enabling.lien1);
    edtLien2->setEnabled(enabling.lien2);
    Recheck({mcbLienNames, edtLien1, edtLien2});
}

void TTempTagFrm::RelationChanged() {
    // The relation is only merged into workValue_ here; it reaches the row when OnBeforeSave
    // writes RepPlateType.
    workValue_ = WithRelation(workValue_, EntryControl::forWidget(cbOwnerTypeAcquisitionRelation)->storageValue());
    RecheckControl(cbOwnerTypeAcquisitionRelation);
}

void TTempTagFrm::SaveDeal() {
    // Before the load the boxes do not yet hold the deal's values, and saving them would overwrite
    // the row with blanks.
    if (!loaded_)
        return;
    loader_->Save();
}

void TTempTagFrm::Deactivated() {
    // A form that is already hidden is not saved again here, since done has saved it on closing.
    if (isVisible())
        SlotGuard::run([this] { SaveDeal(); });
    TValForm::Deactivated();
}

// QDialog's accept and reject both end in done, so Cancel writes the entries back too. The save
// comes before the base class closes the dialog.
void TTempTagFrm::done(int result) {
    // Closing saves as deactivating does, whichever button closed the dialog.
    SlotGuard::run([this] { SaveDeal(); });
    TValForm::done(result);
}
