/*
 * Binds the dialog's widgets to a separate set of rules. Edits and clicks end in UpdateControls,
 * which reads the widgets into a State, lets Update correct it and say what may be enabled, and
 * writes both back; updating_ keeps those writes from starting another round. Construction reads
 * the context, builds the boxes, fills them and only then connects the events. Preload and Done
 * hand the same kind of State to TRegNewDeal after checking that the control number names no
 * earlier deal. The ways out lead through done, which stores the remembered choices and settles
 * the offered control number.
 */
#include "host/workflow/newreg/TRegNewForm.h"

#include "core/config/TGlobal.h"
#include "core/config/TQELIniFile.h"
#include "core/data/TCompany.h"
#include "core/data/TRegDataModule.h"
#include "core/forms/controls/ControlEvents.h"
#include "core/forms/controls/TMapComboBox.h"
#include "host/VinServices.h"
#include "host/workflow/newreg/TRegNewDeal.h"
#include "host/workflow/newreg/TfPreloadError.h"
#include "platform/UiServices.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace RegNew;

namespace {

const char kSection[] = "APPLICATION";

// A key not yet written reads as 0, which stands for 1-Step and for Display in the values this
// dialog stores.
int readRemembered(const char* key) { return ConfigIniFile()->ReadInteger(kSection, key, 0); }
void writeRemembered(const char* key, int value) { ConfigIniFile()->WriteInteger(kSection, key, value); }

// Upper-cases what the clerk types. textEdited is not emitted by setText, so the correction inside
// the handler cannot call itself, and values set by code are left in the case they came in.
QLineEdit* upperEdit(QWidget* parent, int maxLength) {
    auto* e = new QLineEdit(parent);
    e->setMaxLength(maxLength);
    // As wide as the longest value it takes: its length in the widest letter,
    // with the box's frame and margins.
    e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QString(maxLength, QLatin1Char('W'))) + 12);
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& text) {
        const QString upper = text.toUpper();
        if (upper != text) {
            // setText moves the cursor to the end. Without the saved position, typing a letter in
            // the middle of a value would send the next one to its end.
            const int pos = e->cursorPosition();
            e->setText(upper);
            e->setCursorPosition(pos);
        }
    });
    return e;
}

// Items have the form "description|code", as in "COMPANY|C". The box starts without a choice: Qt
// selects the first item added to an empty combo box, hence the explicit index of -1.
TMapComboBox* mapCombo(QWidget* parent, const QStringList& items = {}) {
    auto* c = new TMapComboBox(parent);
    c->setMapList(true);
    c->setAllowClearKey(true);
    c->setExitOnTab(true);
    c->addItems(items);
    c->setCurrentIndex(-1);
    return c;
}

// An empty code means that nothing is chosen. UpdateControls relies on the same meaning in reverse
// and clears a box whose code comes back empty.
QString codeOf(const TMapComboBox* c) {
    return c->currentIndex() < 0 ? QString() : c->CodeOfDescription(c->SelectedDescription());
}

// Writes only a changed value. UpdateControls runs on each keystroke, and an unconditional setText
// would throw the cursor to the end of the box being edited.
void setText(QLineEdit* e, const QString& value) {
    if (e->text() != value) e->setText(value);
}

} // namespace

// The order of the steps matters: the deal types shown depend on ctx_, filling calls
// dealTypeClicked, which touches widgets of several boxes, and the events come last so that
// filling does not set them off.
TRegNewForm::TRegNewForm(QWidget* parent) : TValForm(parent) {
    setWindowTitle(QStringLiteral("New Transaction"));
    ShowPreloadError = [this](const QString& text) {
        TfPreloadError window(text, this);
        window.exec();
    };
    readContext();
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Control Number"), this));
    ControlNumberBox = upperEdit(this, 8);
    top->addWidget(ControlNumberBox);
    top->addStretch();
    layout->addLayout(top);
    auto* body = new QHBoxLayout;
    layout->addLayout(body);
    body->addWidget(buildDealTypeBox());
    body->addLayout(buildOptionBoxes());
    layout->addLayout(buildPreloadBoxes());
    layout->addWidget(buildFastEntryBox());
    layout->addLayout(buildButtons());
    watchInputs();
    fillAtCreation();
    connectEvents();
    UpdateControls();
}

// Settings and ActiveCompany may each be null; the fields they would give then keep the defaults
// of the Context.
void TRegNewForm::readContext() {
    if (Settings) {
        ctx_.stationType = Settings->StationType();
        ctx_.role = Settings->Role;
        ctx_.regProcTypeNew = Settings->RegProcType_New();
    }
    // The company type is an index into these nine letters, so it must lie between 0 and 8: 0
    // gives D, 3 gives L and 8 gives N.
    if (ActiveCompany) ctx_.companyType = QStringLiteral("DRFLSVMBN").at(int(ActiveCompany->CompType));
    ctx_.addressChangeAllowed = TGlobal::AddressChangeAllowed();
    ctx_.rememberedProc = readRemembered("NewTransProc");
}

QGroupBox* TRegNewForm::buildDealTypeBox() {
    gbDealType = new QGroupBox(QStringLiteral("Deal Type"), this);
    auto* typeGrid = new QGridLayout(gbDealType);
    auto* typeGroup = new QButtonGroup(this);
    const QList<int> visible = VisibleTypes(ctx_);
    int slot = 0;
    for (int type : visible) {
        // Salvage Certificate and Title Only share one map key, so at most one button stands for
        // both. buttonOf and DealType translate between key and type, while the click handler
        // below captures the real type.
        const int key = type == dtSalvageCertificate ? int(dtTitleOnly) : type;
        auto* b = new QRadioButton(CaptionOf(type), gbDealType);
        typeButtons.insert(key, b);
        typeGroup->addButton(b);
        // Fills columns of eight from top to bottom. slot counts only the visible types, so hidden
        // ones leave no gaps: the tenth button has slot 9 and lands in row 1, column 1.
        typeGrid->addWidget(b, slot % 8, slot / 8);
        ++slot;
        connect(b, &QRadioButton::clicked, this, [this, type] { dealTypeClicked(type); });
    }
    return gbDealType;
}

QVBoxLayout* TRegNewForm::buildOptionBoxes() {
    auto* side = new QVBoxLayout;
    gbProcessing = new QGroupBox(QStringLiteral("Transaction Processing"), this);
    auto* proc = new QVBoxLayout(gbProcessing);
    // Radio buttons of one parent exclude each other in Qt. The two step buttons therefore need
    // gbProcessing as parent, and the three inquiry buttons gbInqResults, to stay independent
    // choices.
    rbOneStep = new QRadioButton(QStringLiteral("1-Step"), gbProcessing);
    rbTwoStep = new QRadioButton(QStringLiteral("2-Step"), gbProcessing);
    cbFastEntry = new QCheckBox(QStringLiteral("Fast Entry"), gbProcessing);
    proc->addWidget(rbOneStep);
    proc->addWidget(rbTwoStep);
    proc->addWidget(cbFastEntry);
    side->addWidget(gbProcessing);
    gbTemplate = new QGroupBox(QStringLiteral("Template"), this);
    auto* tpl = new QVBoxLayout(gbTemplate);
    DefaultsCombo = new QComboBox(gbTemplate);
    tpl->addWidget(DefaultsCombo);
    side->addWidget(gbTemplate);
    gbInqResults = new QGroupBox(QStringLiteral("Inquiry Results"), this);
    auto* inqLayout = new QHBoxLayout(gbInqResults);
    rbDisplay = new QRadioButton(QStringLiteral("Display"), gbInqResults);
    rbPrint = new QRadioButton(QStringLiteral("Print"), gbInqResults);
    rbSkip = new QRadioButton(QStringLiteral("Skip"), gbInqResults);
    for (QRadioButton* b : {rbDisplay, rbPrint, rbSkip})
        inqLayout->addWidget(b);
    side->addWidget(gbInqResults);
    side->addStretch();
    return side;
}

// The labels of the tag, tag type, customer ID and title rows are kept as members because
// dealTypeClicked hides them together with their boxes. The VIN row stays visible for all deal
// types, so its label is not kept.
QHBoxLayout* TRegNewForm::buildPreloadBoxes() {
    auto* preloads = new QHBoxLayout;
    gbOwner = new QGroupBox(QStringLiteral("Owner Preload"), this);
    auto* owner = new QFormLayout(gbOwner);
    lbTag = new QLabel(QStringLiteral("Tag:"), gbOwner);
    edPlateBox = upperEdit(gbOwner, 10);
    owner->addRow(lbTag, edPlateBox);
    lbTagType = new QLabel(QStringLiteral("Tag Type:"), gbOwner);
    mcbPlateTypeCombo = mapCombo(gbOwner);
    owner->addRow(lbTagType, mcbPlateTypeCombo);
    lbOwnerId = new QLabel(QStringLiteral("Owner CustomerID:"), gbOwner);
    edPreloadOwnerSoundex = upperEdit(gbOwner, 13);
    owner->addRow(lbOwnerId, edPreloadOwnerSoundex);
    preloads->addWidget(gbOwner);
    gbVehicle = new QGroupBox(QStringLiteral("Vehicle Preload"), this);
    auto* vehicle = new QFormLayout(gbVehicle);
    edVehVIN = upperEdit(gbVehicle, 17);
    vehicle->addRow(new QLabel(QStringLiteral("VIN:"), gbVehicle), edVehVIN);
    lbTitle = new QLabel(QStringLiteral("Maryland Title #:"), gbVehicle);
    edVehTitleNo = upperEdit(gbVehicle, 8);
    vehicle->addRow(lbTitle, edVehTitleNo);
    preloads->addWidget(gbVehicle);
    return preloads;
}

QGroupBox* TRegNewForm::buildFastEntryBox() {
    gbFast = new QGroupBox(QStringLiteral("Fast Entry"), this);
    auto* fast = new QGridLayout(gbFast);
    mcbOwnerType = mapCombo(gbFast, {QStringLiteral("COMPANY|C"), QStringLiteral("INDIVIDUAL|I"),
                                     QStringLiteral("LEASE|L")});
    edOwnerId = upperEdit(gbFast, 13);
    edCoOwnerId = upperEdit(gbFast, 13);
    // Vehicle type and registration type start without items; their lists depend on the deal type
    // and are loaded by fastEntryClicked.
    mcbVehicleType = mapCombo(gbFast);
    edFastVin = upperEdit(gbFast, 17);
    edRatedWeight = upperEdit(gbFast, 5);
    mcbLienholders = mapCombo(gbFast, {QStringLiteral("1|1"), QStringLiteral("2|2"), QStringLiteral("NONE|N")});
    mcbRegType = mapCombo(gbFast);
    const QList<QPair<const char*, QWidget*>> fastRows{
        {"Owner Type:", mcbOwnerType},     {"Owner CustomerID:", edOwnerId}, {"Co-Owner CustomerID:", edCoOwnerId},
        {"Vehicle Type:", mcbVehicleType}, {"VIN:", edFastVin},            {"Rated Weight:", edRatedWeight},
        {"Lienholders:", mcbLienholders},  {"Type of Registration:", mcbRegType}};
    for (int i = 0; i < fastRows.size(); ++i) {
        // Two label and box pairs share a grid row. Entry 3, the vehicle type, goes to row 1 with
        // its label in column 2 and its box in column 3.
        fast->addWidget(new QLabel(QLatin1String(fastRows[i].first), gbFast), i / 2, (i % 2) * 2);
        fast->addWidget(fastRows[i].second, i / 2, (i % 2) * 2 + 1);
    }
    return gbFast;
}

QHBoxLayout* TRegNewForm::buildButtons() {
    auto* buttons = new QHBoxLayout;
    btnPreload = new QPushButton(QStringLiteral("&Preload"), this);
    btnDone = new QPushButton(QStringLiteral("&Done"), this);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    buttons->addWidget(btnPreload);
    buttons->addStretch();
    buttons->addWidget(btnDone);
    buttons->addWidget(btnCancel);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in an edit box
    // would then press one of them.
    for (QPushButton* b : {btnPreload, btnDone, btnCancel})
        b->setAutoDefault(false);
    return buttons;
}

void TRegNewForm::watchInputs() {
    // The inputs that UpdateControls switches off one by one when the rules disable everything.
    // The control number, the deal types and the three push buttons are left out because they are
    // handled separately there.
    groupInputs_ = {rbOneStep, rbTwoStep, cbFastEntry, DefaultsCombo, rbDisplay, rbPrint, rbSkip,
                    edPlateBox, mcbPlateTypeCombo, edPreloadOwnerSoundex, edVehVIN, edVehTitleNo,
                    mcbOwnerType, edOwnerId, edCoOwnerId, mcbVehicleType, edFastVin, edRatedWeight,
                    mcbLienholders, mcbRegType};
    for (QLineEdit* e : {ControlNumberBox, edPlateBox, edPreloadOwnerSoundex, edVehVIN, edVehTitleNo, edOwnerId,
                         edCoOwnerId, edFastVin, edRatedWeight})
        e->installEventFilter(this);
    DefaultsCombo->installEventFilter(this);
    const QList<std::pair<QLineEdit*, const char*>> named{
        {ControlNumberBox, "ControlNumberBox"}, {edPlateBox, "edPlateBox"},   {edPreloadOwnerSoundex, "edPreloadOwnerSoundex"},
        {edVehVIN, "edVehVIN"},                 {edVehTitleNo, "edVehTitleNo"}, {edOwnerId, "edOwnerId"},
        {edCoOwnerId, "edCoOwnerId"},           {edFastVin, "edFastVin"},     {edRatedWeight, "edRatedWeight"}};
    for (const auto& [box, name] : named)
        box->setObjectName(QLatin1String(name));
}

// Sets the opening values before any change event is connected. atCreation_ keeps the choices as
// they were read, for done to compare with the final ones.
void TRegNewForm::fillAtCreation() {
    // ---- creation ----
    if (ActiveCompany && ActiveCompany->UseAutoControl) {
        // The number is kept in full although the box shows at most eight characters. done
        // compares the box with those eight but gives the full number back to the counter.
        offeredNumber_ = ActiveCompany->TakeControlNumber();
        ControlNumberBox->setText(offeredNumber_.left(8));
    }
    atCreation_.regType = readRemembered("NewRegType");
    atCreation_.transProc = RememberedMode(ctx_);
    atCreation_.inqResults = readRemembered("NewInqResults");
    atCreation_.defTemplate = readRemembered("NewDefTemplate");

    const int initial = InitialType(ctx_, atCreation_.regType);
    // setChecked does not emit clicked, so the click handling is called explicitly below to set
    // titles, visible rows and the processing mode for this type.
    if (QRadioButton* b = buttonOf(initial)) b->setChecked(true);
    cbFastEntry->setChecked(false);
    dealTypeClicked(initial);
    (atCreation_.inqResults == 1 ? rbPrint : atCreation_.inqResults == 2 ? rbSkip : rbDisplay)->setChecked(true);
    if (RegDataModule) {
        QStringList names;
        QList<int> ids;
        RegDataModule->ListTemplates(names, ids);
        DefaultsCombo->addItems(names);
        // The selection follows the data module's current template, not the remembered index. A
        // name that is not in the list gives -1, which leaves the box without a choice.
        DefaultsCombo->setCurrentIndex(names.indexOf(RegDataModule->CurrentTemplateName()));
        QStringList categories;
        RegDataModule->FillPlateCategories(categories);
        mcbPlateTypeCombo->addItems(categories);
        mcbPlateTypeCombo->setCurrentIndex(-1);
    }
}

void TRegNewForm::connectEvents() {
    connect(ControlNumberBox, &QLineEdit::textChanged, this, [this] { UpdateControls(); });
    ControlEvents::onEnter(ControlNumberBox, [this](QWidget*) { UpdateControls(); });
    ControlEvents::onExit(ControlNumberBox, [this](QWidget*) { controlNumberExit(); });
    connect(cbFastEntry, &QCheckBox::clicked, this, [this] { fastEntryClicked(); });
    for (QRadioButton* b : {rbOneStep, rbTwoStep, rbDisplay, rbPrint, rbSkip})
        connect(b, &QRadioButton::clicked, this, [this] { UpdateControls(); });
    for (QLineEdit* e : {edPlateBox, edPreloadOwnerSoundex, edVehVIN, edVehTitleNo, edOwnerId, edCoOwnerId,
                         edFastVin, edRatedWeight})
        connect(e, &QLineEdit::textChanged, this, [this] { UpdateControls(); });
    // currentIndexChanged also fires when code changes the index. Only updating_ keeps the
    // clearing done in UpdateControls from running the rules again.
    for (TMapComboBox* c : {mcbPlateTypeCombo, mcbOwnerType, mcbVehicleType, mcbLienholders, mcbRegType})
        connect(c, &QComboBox::currentIndexChanged, this, [this] { UpdateControls(); });
    // activated is emitted for the clerk's own choice and not for setCurrentIndex, so filling the
    // box leaves the data module's current template alone.
    connect(DefaultsCombo, &QComboBox::activated, this, [this] {
        if (RegDataModule) RegDataModule->LocateTemplate(DefaultsCombo->currentText());
    });
    connect(btnPreload, &QPushButton::clicked, this, [this] { preloadClick(); });
    connect(btnDone, &QPushButton::clicked, this, [this] { doneClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(2); });
}

// Gives null when the type has no button here, for instance a type that is not visible in this
// context or -1 for none.
QRadioButton* TRegNewForm::buttonOf(int type) const {
    return typeButtons.value(type == dtSalvageCertificate ? int(dtTitleOnly) : type, nullptr);
}

// The shared Title Only key is turned back into the type that applies in this context, so callers
// never have to know about the sharing.
int TRegNewForm::DealType() const {
    for (auto it = typeButtons.begin(); it != typeButtons.end(); ++it)
        if (it.value()->isChecked()) return it.key() == dtTitleOnly ? TitleOnlyType(ctx_) : it.key();
    return -1;
}

// These codes are the ones stored under NewInqResults: 1 Print, 2 Skip, and 0 Display, which also
// covers the case of no button being checked.
int TRegNewForm::inquiryResults() const { return rbPrint->isChecked() ? 1 : rbSkip->isChecked() ? 2 : 0; }

// Takes one snapshot of the inputs. The rules and TRegNewDeal work on this copy, so later changes
// in the widgets do not reach an operation already started with it.
RegNew::State TRegNewForm::readState() const {
    State s;
    s.control = ControlNumberBox->text().left(8);
    s.type = DealType();
    s.twoStep = rbTwoStep->isChecked();
    s.fastEntry = cbFastEntry->isChecked();
    s.tag = edPlateBox->text();
    s.tagType = codeOf(mcbPlateTypeCombo);
    s.preloadOwnerId = edPreloadOwnerSoundex->text();
    s.vin = edVehVIN->text();
    s.title = edVehTitleNo->text();
    s.ownerType = codeOf(mcbOwnerType);
    s.ownerId = edOwnerId->text();
    s.coOwnerId = edCoOwnerId->text();
    s.vehicleType = codeOf(mcbVehicleType);
    s.fastVin = edFastVin->text();
    s.ratedWeight = edRatedWeight->text();
    s.lienholders = codeOf(mcbLienholders);
    s.registrationType = codeOf(mcbRegType);
    return s;
}

// Writing to the widgets below fires their change signals, which lead back here; updating_ stops
// that second entry. The flag has to be cleared on both ways out, or the dialog would stop
// reacting to input.
void TRegNewForm::UpdateControls() {
    if (updating_) return;
    updating_ = true;
    State s = readState();
    const int before = s.type;
    // Update may also change s, for example pick another deal type or empty a field. The type read
    // before the call is kept so that a replacement can be noticed.
    const Enabling e = Update(ctx_, s);
    for (auto it = typeButtons.begin(); it != typeButtons.end(); ++it) {
        const int type = it.key() == dtTitleOnly ? TitleOnlyType(ctx_) : it.key();
        // A type that the rules do not list counts as disabled.
        it.value()->setEnabled(e.types.value(type, false));
    }
    if (s.type != before && !e.allDisabled) {
        // The replacement is chosen without running its click.
        if (QRadioButton* b = buttonOf(s.type)) b->setChecked(true);
    }
    rbOneStep->setEnabled(e.oneStep);
    rbTwoStep->setEnabled(e.twoStep);
    cbFastEntry->setEnabled(e.fastEntryBox);
    btnDone->setEnabled(!s.control.isEmpty() && e.done);
    // Overrides the enabling just set above and writes no values back. Each input switched off
    // here gets its own setEnabled further down in a normal pass, so the dialog recovers as soon
    // as the rules allow it.
    if (e.allDisabled) {
        for (QWidget* w : groupInputs_)
            w->setEnabled(false);
        btnPreload->setEnabled(false);
        updating_ = false;
        return;
    }
    gbProcessing->setEnabled(e.processingGroup);
    gbTemplate->setEnabled(e.templateGroup);
    DefaultsCombo->setEnabled(e.templateGroup);
    gbOwner->setEnabled(e.ownerGroup);
    gbVehicle->setEnabled(e.vehicleGroup);
    gbFast->setEnabled(e.fastGroup);

    setText(edPreloadOwnerSoundex, s.preloadOwnerId);
    edPreloadOwnerSoundex->setEnabled(e.preloadOwnerId);
    setText(edPlateBox, s.tag);
    edPlateBox->setEnabled(e.tag);
    // A map box takes back only a cleared choice. A code that is not empty is taken to be the one
    // already selected, so a rule that picked a different code would not show here.
    if (s.tagType.isEmpty()) mcbPlateTypeCombo->setCurrentIndex(-1);
    mcbPlateTypeCombo->setEnabled(e.tagType);
    setText(edVehVIN, s.vin);
    edVehVIN->setEnabled(e.vin);
    setText(edVehTitleNo, s.title);
    edVehTitleNo->setEnabled(e.title);
    btnPreload->setEnabled(e.preload);
    for (QRadioButton* b : {rbDisplay, rbPrint, rbSkip})
        b->setEnabled(e.inquiryResults);
    gbInqResults->setEnabled(e.inquiryResults);

    // The pointers lead into the local s after the rules have run, so the loop sees the corrected
    // codes.
    const std::pair<TMapComboBox*, const QString*> combos[] = {{mcbOwnerType, &s.ownerType},
                                                               {mcbVehicleType, &s.vehicleType},
                                                               {mcbLienholders, &s.lienholders},
                                                               {mcbRegType, &s.registrationType}};
    for (const auto& [combo, value] : combos) {
        if (value->isEmpty()) combo->setCurrentIndex(-1);
        combo->setEnabled(e.fastGroup);
    }
    for (QLineEdit* box : {edFastVin, edRatedWeight})
        box->setEnabled(e.fastGroup);
    setText(edFastVin, s.fastVin);
    setText(edRatedWeight, s.ratedWeight);
    setText(edOwnerId, s.ownerId);
    edOwnerId->setEnabled(e.fastOwnerId);
    setText(edCoOwnerId, s.coOwnerId);
    edCoOwnerId->setEnabled(e.fastCoOwnerId);
    // Comes after the texts and the enabling, because the colour depends on both.
    colourVin(edVehVIN);
    colourVin(edFastVin);
    updating_ = false;
}

// Colours by the test result: 0 valid, 1 invalid, 2 optional. A disabled box is not tested and
// counts as 3; isEnabled is also false when only the surrounding group is disabled. A colour that
// is not set leaves the background as it was.
void TRegNewForm::colourVin(QLineEdit* box) {
    const int state = box->isEnabled() ? VinTest(box->text(), DecodeVinWithLibrary) : 3;
    box->setProperty("ValState", state);
    QPalette p = box->palette();
    const QColor colour = state == 0 ? ColorValid : state == 1 ? ColorInvalid : state == 2 ? ColorOptional : ColorDisabled;
    if (colour.isValid()) p.setColor(QPalette::Base, colour);
    box->setPalette(p);
}

// Arranges the dialog for a deal type: titles, visible rows, processing mode, and Fast Entry
// switched off. The previous value of updating_ is restored rather than set to false, so a call
// made during an update does not lift the outer guard.
void TRegNewForm::dealTypeClicked(int type) {
    const bool wasUpdating = updating_;
    updating_ = true;
    gbOwner->setTitle(type == dtTagReturn ? QStringLiteral("Tag Return Preload") : QStringLiteral("Owner Preload"));
    gbVehicle->setTitle(QStringLiteral("Vehicle Preload"));
    cbFastEntry->setChecked(false);
    // These two types identify the owner by customer ID. They show that row and hide the tag, tag
    // type and title rows; for other types it is the reverse.
    const bool ownerId = type == dtTempTag60 || type == dtInTransit;
    for (QWidget* w : {static_cast<QWidget*>(lbOwnerId), static_cast<QWidget*>(edPreloadOwnerSoundex)})
        w->setVisible(ownerId);
    for (QWidget* w : {static_cast<QWidget*>(lbTag), static_cast<QWidget*>(edPlateBox),
                       static_cast<QWidget*>(lbTagType), static_cast<QWidget*>(mcbPlateTypeCombo),
                       static_cast<QWidget*>(lbTitle), static_cast<QWidget*>(edVehTitleNo)})
        w->setVisible(!ownerId);
    (TwoStepAfterTypeChange(ctx_, type) ? rbTwoStep : rbOneStep)->setChecked(true);
    updating_ = wasUpdating;
    UpdateControls();
}

// Reloads both type lists for the current deal type on ticking and on unticking. Earlier choices
// in them are dropped and replaced by the preset code, if the deal type has one.
void TRegNewForm::fastEntryClicked() {
    const FastEntryLists lists = FastEntryListsOf(DealType());
    // Clearing and filling the boxes changes their index several times. The guard reduces this to
    // the one update at the end, which sees the finished lists.
    updating_ = true;
    for (const auto& [combo, items, selected] :
         {std::tuple{mcbRegType, lists.registrationTypes, lists.registrationSelected},
          std::tuple{mcbVehicleType, lists.vehicleTypes, lists.vehicleSelected}}) {
        combo->clear();
        combo->addItems(items);
        combo->setCurrentIndex(-1);
        if (!selected.isEmpty()) combo->SelectCode(selected);
    }
    updating_ = false;
    UpdateControls();
}

// Leaving the box empty brings the focus back to it, except when the focus went to Cancel, which
// must stay reachable without a number. A filled box is checked for an existing deal at once.
void TRegNewForm::controlNumberExit() {
    const QString control = ControlNumberBox->text().left(8);
    if (control.isEmpty()) {
        if (QApplication::focusWidget() != btnCancel) ControlNumberBox->setFocus();
        return;
    }
    openExistingDeal(control);
}

// On true the dialog has already ended with 5, so callers must return without further work. An
// empty number and the deal made by this dialog's own preload give false before the table is
// asked.
bool TRegNewForm::openExistingDeal(const QString& control) {
    if (control.isEmpty() || control == madeByPreload_ || !TRegNewDeal::DealExists(control)) return false;
    plat::ui().showMessage(QString::fromLatin1(TRegNewDeal::ExistingDealText).arg(control),
                           plat::MsgIcon::Information);
    done(5);
    return true;
}

// Ends the dialog only if both the preload and the completion of the deal succeed. Otherwise it
// stays open, so the clerk can correct the input, try again or finish with Done.
void TRegNewForm::preloadClick() {
    if (!btnPreload->isEnabled()) return;
    // The VIN is tested before anything is stored or sent.
    if (const QString refused = PreloadVinRefusal(edVehVIN->text(), DecodeVinWithLibrary); !refused.isEmpty()) {
        plat::ui().showMessage(refused, plat::MsgIcon::Warning);
        edVehVIN->setFocus();
        return;
    }
    // Stored first because the Preload call below reads the print setting back from Settings.
    Settings->SetPreloadPrint(std::uint8_t(PreloadPrintOf(inquiryResults())));
    const State s = readState();
    // The preload carries the state's answers into the deal of this number:
    // never into a deal that was there before.
    if (openExistingDeal(s.control)) return;
    // Stays set while the dialog is open after a failed preload; doneClick passes it on as
    // PreloadFailed. A later successful preload clears it.
    preloadTried_ = true;
    // Only a deal that appears between the two lookups counts as made here. If a first preload
    // makes the deal but fails, a second click finds it existing, and madeByPreload_ still holds
    // its number from the first round.
    const bool existed = TRegNewDeal::DealExists(s.control);
    const TRegNewDeal::PreloadOutcome outcome = TRegNewDeal::Preload(s, Settings->PreloadPrint());
    if (!existed && TRegNewDeal::DealExists(s.control)) madeByPreload_ = s.control;
    // Messages are shown before success is looked at, so a preload that succeeded overall can
    // still report single inquiries. With the default window, each text waits for the clerk to
    // close it.
    for (const QString& text : outcome.errors)
        if (ShowPreloadError) ShowPreloadError(text);
    if (!outcome.success) return;
    preloadTried_ = false;
    // Completes the deal with the answers read before the preload. The last argument tells whether
    // the deal of this number is the dialog's own, the one case in which it may already exist.
    if (!TRegNewDeal::Done(s, true, false, madeByPreload_ == s.control)) {
        openExistingDeal(s.control);
        return;
    }
    done(1);
}

void TRegNewForm::doneClick() {
    if (!btnDone->isEnabled()) return;
    const State s = readState();
    if (openExistingDeal(s.control)) return;
    // Fast Entry counts only when the box is ticked and its group is enabled, since the tick alone
    // does not show that the rules allow it for this deal.
    if (!TRegNewDeal::Done(s, false, gbFast->isEnabled() && cbFastEntry->isChecked(), madeByPreload_ == s.control)) {
        // Another station made a deal of this number meanwhile.
        openExistingDeal(s.control);
        return;
    }
    PreloadFailed = preloadTried_;
    done(1);
}

void TRegNewForm::done(int result) {
    if (result == QDialog::Rejected) result = 2; // Escape and the frame's close cancel
    // Stands before the writes, so a refused close changes neither the remembered values nor the
    // counter.
    if (result != 2 && ControlNumberBox->text().isEmpty()) return;
    const int type = DealType();
    // With no type chosen, the value read at the start is written back, so -1 never reaches the
    // settings.
    writeRemembered("NewRegType", type < 0 ? atCreation_.regType : type);
    Remembered now;
    now.transProc = rbTwoStep->isChecked() ? 1 : 0;
    now.inqResults = inquiryResults();
    now.defTemplate = DefaultsCombo->currentIndex();
    Remembered created = atCreation_;
    // The mode at creation is brought to the same 0 or 1 as the current one. Otherwise the
    // comparison in ToRemember could see a change where the clerk made none.
    created.transProc = RememberedMode(ctx_) != 0 ? 1 : 0;
    const RememberWrites w = ToRemember(created, now, type);
    if (w.transProc) writeRemembered("NewTransProc", now.transProc);
    if (w.inqResults) writeRemembered("NewInqResults", now.inqResults);
    // An index of -1 means no template is chosen and is not stored; the earlier remembered index
    // then stays.
    if (w.defTemplate && now.defTemplate >= 0) writeRemembered("NewDefTemplate", now.defTemplate);
    // The offered number goes back only while the box still holds it and no
    // other number was taken from the counter meanwhile; a changed or emptied
    // box leaves the counter advanced (the typed text may name a deal).
    if (result == 2 && ActiveCompany && ActiveCompany->UseAutoControl && !offeredNumber_.isEmpty() &&
        ControlNumberBox->text() == offeredNumber_.left(8))
        ActiveCompany->GiveBackControlNumber(offeredNumber_);
    // Cleared once settled, so a second call of done cannot give the same number back again.
    offeredNumber_.clear();
    TValForm::done(result);
}

// Applies the deal type once more when the window first becomes active. Later activations must
// skip this, because dealTypeClicked unticks Fast Entry and resets the processing mode and would
// undo the clerk's choices.
void TRegNewForm::Activated() {
    TValForm::Activated();
    if (!firstActivation_) return;
    firstActivation_ = false;
    const int type = DealType();
    if (type >= 0) dealTypeClicked(type);
}

bool TRegNewForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The plain template box: Down drops the list, Backspace and Delete
        // clear the choice (the map boxes do the same themselves).
        if (watched == DefaultsCombo && key->modifiers() == Qt::NoModifier) {
            if (key->key() == Qt::Key_Down) {
                DefaultsCombo->showPopup();
                return true;
            }
            if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete) {
                DefaultsCombo->setCurrentIndex(-1);
                return true;
            }
        }
        const QString text = key->text();
        if (!text.isEmpty() && qobject_cast<QLineEdit*>(watched)) {
            const QChar c = text.at(0);
            // The tag box has its own set of permitted keys; the other edit boxes share one.
            const bool allowed = watched == edPlateBox ? TagKeyAllowed(c) : FieldKeyAllowed(c);
            // Keys without a character (Tab, arrows, Enter, Delete) pass.
            const bool character = c.unicode() >= 32 || c.unicode() == 8 || c.unicode() == 3 ||
                                   c.unicode() == 22 || c.unicode() == 24 || c.unicode() == 26 ||
                                   (c.unicode() < 32 && c.unicode() != 9 && c.unicode() != 13 &&
                                    c.unicode() != 27 && c.unicode() != 10);
            // Returning true swallows the key before the box sees it. Codes 9, 10, 13 and 27 never
            // get here, so Tab, Enter and Escape keep working, while control codes such as 8 for
            // Backspace or 22 for Ctrl+V need the permission of the key rules.
            if (character && !allowed) return true;
        }
    }
    return TValForm::eventFilter(watched, event);
}

// The form lives on the stack, so its boxes can still be read after exec returns. The control
// number is filled in for a cancelled dialog too; callers have to look at the result first.
NewRegistrationResult RunNewRegistration(QWidget* parent) {
    TRegNewForm form(parent);
    NewRegistrationResult r;
    r.result = form.exec();
    r.control = form.ControlNumberBox->text().left(8);
    r.preloadFailed = r.result == 1 && form.PreloadFailed;
    return r;
}

