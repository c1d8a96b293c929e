/*
 * Builds a tabbed dialog for the default field values of one template, loads them from a table and
 * writes each back when its field is left. The constructor only creates widgets; Activate() fills
 * the lists, loads the values, refreshes the boxes that depend on a ZIP code and applies the
 * company type, in that order. SaveControl(), costExit() and zipChanged() write nothing until
 * ValuesLoaded is set. A widget's object name is its key: it finds the widget in byName_ and names
 * the default to read or write.
 */
#include "core/forms/windows/TEditDefaultsForm.h"

#include "core/forms/controls/ControlEvents.h"
#include "core/config/EConvertError.h"
#include "core/forms/controls/SlotGuard.h"
#include "core/data/TCompany.h"
#include "core/forms/controls/TCurrencyEdit.h"
#include "core/forms/controls/TDateMaskEdit.h"
#include "core/data/TDefaultsEditorLogic.h"
#include "core/forms/controls/TMapComboBox.h"
#include "core/config/TQELApplication.h"
#include "core/data/TRegDataModule.h"
#include "core/forms/validation/WidgetControl.h"
#include "platform/CiPath.h"
#include "platform/IoError.h"
#include "platform/UiServices.h"

#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One selector serves all dialogs. As a static inside a function it is built on first use, so it
// can be set before a dialog exists.
TEditDefaultsForm::InsurerSelector& insurerSelector() {
    static TEditDefaultsForm::InsurerSelector selector;
    return selector;
}

// Typed letters become capitals, the cursor stays where it was.
void upperCaseTyping(QLineEdit* edit) {
    // textEdited fires for typing but not for setText(), so the setText() below does not start
    // this handler again and loaded values are not changed to capitals.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        const QString upper = text.toUpper();
        if (upper == text)
            return;
        // setText() moves the cursor to the end, which would disturb typing in the middle of a
        // word.
        const int pos = edit->cursorPosition();
        edit->setText(upper);
        edit->setCursorPosition(pos);
    });
}

// The boxes in which Down opens the list.
const QStringList& dropDownOnDown() {
    // buildPages() installs the event filter on the boxes named here, and eventFilter() looks the
    // name up again when a key arrives, so a name must equal the object name exactly.
    static const QStringList names{"OwnNames",    "OwnCity",     "OwnCounty", "OwnDwellCity",
                                   "OwnMailCity", "OwnSurvivor", "LeaseCity", "Lien1City"};
    return names;
}

} // namespace

TEditDefaultsForm::TEditDefaultsForm(int templateId, const QString& templateName, QWidget* parent)
    : TValForm(parent), TemplateId(templateId), TemplateName(templateName) {
    setObjectName("EditDefaultsForm");
    setWindowTitle("Edit Field Defaults");
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    FieldNotebook = new QTabWidget(this);
    FieldNotebook->setObjectName("FieldNotebook");
    layout->addWidget(FieldNotebook);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    ExitButton = new QPushButton("E&xit", this);
    ExitButton->setObjectName("ExitButton");
    // A push button in a dialog is auto-default, so without this Enter in a field could press Exit
    // and close the dialog.
    ExitButton->setAutoDefault(false);
    buttons->addWidget(ExitButton);
    layout->addLayout(buttons);
    buildPages();
    FieldNotebook->setCurrentIndex(0);
    // accept() ends in done(), which still saves the field that has the focus.
    connect(ExitButton, &QPushButton::clicked, this, [this] { SlotGuard::run([this] { accept(); }); });
}

// The exit and ZIP handlers hold a copy of the alive_ pointer. The child widgets are destroyed
// after this body and after the form's own members, so a late exit or change event must find the
// flag false and leave the form alone.
TEditDefaultsForm::~TEditDefaultsForm() {
    // Closing the window leaves the focused field (saved here, while the
    // form is whole); nothing is handled once the form is being taken down.
    if (isVisible())
        SlotGuard::run([this] { hide(); });
    *alive_ = false;
}

void TEditDefaultsForm::setInsurerSelector(InsurerSelector selector) { insurerSelector() = std::move(selector); }

TDefaultsEditorLogic& TEditDefaultsForm::logic() {
    // The logic object is bound to one template and replaced when TemplateId has changed, so a
    // reference from an earlier call must not be kept across such a change.
    if (!logic_ || logic_->templateId() != TemplateId)
        logic_ = std::make_unique<TDefaultsEditorLogic>(RegDataModule->DefaultsTbl, TemplateId);
    return *logic_;
}

QWidget* TEditDefaultsForm::control(const QString& name) const { return byName_.value(name); }

// ---- building -----------------------------------------------------------------

QWidget* TEditDefaultsForm::addPage(const QString& objectName, const QString& caption) {
    // The page has no parent yet; addTab() below gives it to the notebook, which then owns it.
    auto* page = new QWidget;
    page->setObjectName(objectName);
    new QFormLayout(page);
    FieldNotebook->addTab(page, caption);
    return page;
}

void TEditDefaultsForm::addRow(QWidget* page, const QString& label, QWidget* field, QWidget* extra) {
    // The cast holds because addPage() gives each page a QFormLayout; a page made in another way
    // must not be passed here.
    auto* form = static_cast<QFormLayout*>(page->layout());
    if (!extra) {
        form->addRow(label, field);
        return;
    }
    auto* row = new QHBoxLayout;
    row->addWidget(field, 1);
    row->addWidget(extra);
    form->addRow(label, row);
}

void TEditDefaultsForm::registerControl(QWidget* control) {
    // loadValues() walks this list in the order of registration. The object name must be set
    // before this call, since the map takes its key from it and a second control of the same name
    // would replace the first there.
    dataControls_ << control;
    byName_.insert(control->objectName(), control);
    const std::shared_ptr<bool> alive = alive_;
    // The price has an exit handler of its own, because it is checked against the company's limit
    // before it may be saved.
    if (control->objectName() == "Cost")
        ControlEvents::onExit(control, [this, alive](QWidget*) {
            if (*alive)
                costExit();
        });
    else
        ControlEvents::onExit(control, [this, alive](QWidget* sender) {
            if (*alive)
                SaveControl(sender);
        });
}

QLineEdit* TEditDefaultsForm::addEdit(QWidget* page, const QString& name, const QString& label, int maxLength,
                                      bool upper, bool digits) {
    auto* edit = new QLineEdit(page);
    edit->setObjectName(name);
    // Zero means no limit of our own; Qt's default maximum length then applies.
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    if (upper)
        upperCaseTyping(edit);
    // The validator holds back typed characters other than digits and accepts an empty field. It
    // does not test text set by setText(), so a loaded default is shown as it is stored.
    if (digits)
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
    addRow(page, label, edit);
    registerControl(edit);
    return edit;
}

TMapComboBox* TEditDefaultsForm::addMap(QWidget* page, const QString& name, const QString& label,
                                        const QStringList& items) {
    auto* box = new TMapComboBox(page);
    box->setObjectName(name);
    box->addItems(items);
    // A combo selects its first entry as soon as entries are added. Clearing the selection keeps
    // the field blank, so that entry is not taken for a stored default.
    box->setCurrentIndex(-1);
    addRow(page, label, box);
    registerControl(box);
    return box;
}

QComboBox* TEditDefaultsForm::addList(QWidget* page, const QString& name, const QString& label,
                                      const QStringList& items, bool editable) {
    auto* box = new QComboBox(page);
    box->setObjectName(name);
    box->setEditable(editable);
    box->addItems(items);
    box->setCurrentIndex(-1);
    // The edit line exists only in an editable box, so setEditable() has to come before
    // lineEdit(). NoInsert keeps Enter from adding the typed text to the list.
    if (editable) {
        box->setInsertPolicy(QComboBox::NoInsert);
        upperCaseTyping(box->lineEdit());
    }
    addRow(page, label, box);
    registerControl(box);
    return box;
}

TCurrencyEdit* TEditDefaultsForm::addMoney(QWidget* page, const QString& name, const QString& label) {
    auto* money = new TCurrencyEdit(page);
    money->setObjectName(name);
    addRow(page, label, money);
    registerControl(money);
    return money;
}

void TEditDefaultsForm::buildPages() {
    // Vehicle
    QWidget* p = addPage("VehiclePage", "&Vehicle");
    // Map entries are written as description and code with a bar between them; picking USED makes
    // storageValue() return U, and that is what is saved.
    addMap(p, "VehicleStatus", "Type:", {"NEW|N", "USED|U"});
    addMap(p, "VehicleClass", "Special:",
           {"COURTESY/RENTAL|B", "COURTESY|C", "LEASE END BUYOUT|L", "RENTAL|R", "STANDARD|"});
    addEdit(p, "VehVIN", "VIN:", 17, true)->setToolTip("Enter VIN number in the format xxxxxxxx?xx??????");
    addEdit(p, "VehYear", "Year:", 4, false, true);
    addMap(p, "VehMake", "Make:");
    addMap(p, "VehType", "Class:");
    addMap(p, "VehBody", "Body:");
    TMapComboBox* fuel = addMap(p, "VehFuel", "Fuel:", {"DIESEL|D", "GAS|G"});
    // fillLists() leaves this box out, so its entries are replaced here. The file is read before
    // clear(): if it cannot be opened, tableLines() throws and the entries given above remain.
    fuel->OnBuildList = [](TMapComboBox* box) {
        const QStringList lines = tableLines("VehFuel.dat");
        box->clear();
        box->addItems(lines);
        box->setCurrentIndex(-1);
    };
    addList(p, "VehAxle", "Axles:", {"1", "2", "3", "4", "5", "6", "7", "8", "9"}, false);
    addEdit(p, "SafetyInspCode", "Engine Size:", 5, false, true);
    addEdit(p, "VehGVW", "Rated Weight:", 5, false, true);
    addMap(p, "VehGrossWeight", "GVW:");
    addMap(p, "VehOdomStatus", "Odometer Status:",
           {"ACTUAL MILEAGE|A", "EXCEEDS MECH LIMITS|E", "NOT ACTUAL MILEAGE|N"});
    addMap(p, "ExtraTax", "Use Type:");
    addMoney(p, "Cost", "Sales Price:");
    // Both insurer rows are built alike and differ in the length limit and in the flag that tells
    // SelectInsurer() which field gets the focus afterwards. A length of 0 sets no limit.
    for (const auto& [name, label, length, fromCode] :
         {std::tuple{QString("InsCo"), QString("Insurance Company:"), 0, false},
          std::tuple{QString("InsCode"), QString("MVA Ins Code:"), TDefaultsEditorLogic::InsurerCodeWidth(), true}}) {
        auto* edit = new QLineEdit(p);
        edit->setObjectName(name);
        if (length > 0)
            edit->setMaxLength(length);
        upperCaseTyping(edit);
        // Needed for the double click that opens the insurer selection.
        edit->installEventFilter(this);
        auto* button = new QToolButton(p);
        button->setObjectName(name + "Button");
        button->setText("...");
        // The button takes no focus, so a click on it does not count as leaving the field and does
        // not save a half-typed value first.
        button->setFocusPolicy(Qt::NoFocus);
        // A lambda cannot capture a structured binding before C++20, so the flag is copied into a
        // plain variable.
        const bool code = fromCode;
        connect(button, &QToolButton::clicked, this, [this, code] { SlotGuard::run([&] { SelectInsurer(code); }); });
        addRow(p, label, edit, button);
        registerControl(edit);
    }
    addEdit(p, "InsPolicy", "Policy Nbr:", 0, true);

    // Owner
    p = addPage("OwnerPage", "Owner");
    addList(p, "OwnNames", "Number of Owners:", {"1", "2"}, false);
    addMap(p, "Own1Type", "Owner Type:", {"INDIVIDUAL|I", "COMPANY|C", "LEASE|L", "GOVERNMENT|G"})
        ->setCharCase(TMapComboBox::ecUpperCase);
    addEdit(p, "OwnSupp1", "CustomerID:", 16, true);
    addEdit(p, "Own1LastName", "Last Name/Business:", 45, true);
    addEdit(p, "Own1FirstName", "First Name:", 20, true);
    addEdit(p, "Own1MiddleName", "Middle Name:", 10, true);
    addEdit(p, "OwnAddress1", "Street:", 42, true);
    ZipTargets own;
    own.zip = addEdit(p, "OwnZIP", "ZIP:", 9, false, true);
    own.city = addList(p, "OwnCity", "City:", {}, true);
    own.state = addEdit(p, "OwnState", "State:", 2, true);
    own.county = addMap(p, "OwnCounty", "County:");
    own.county->setCharCase(TMapComboBox::ecUpperCase);

    // CoOwner
    p = addPage("CoOwnerPage", "&CoOwner");
    addEdit(p, "Own2LastName", "CoOwner Last Name:", 45, true);
    addEdit(p, "Own2FirstName", "CoOwner First Name:", 20, true);
    addEdit(p, "Own2MiddleName", "CoOwner Middle:", 10, true);
    addEdit(p, "OwnDwellAddr1", "Street:", 30, true);
    ZipTargets dwell;
    dwell.zip = addEdit(p, "OwnDwellZIP", "ZIP:", 9, false, true);
    dwell.city = addList(p, "OwnDwellCity", "City:", {}, true);
    dwell.state = addEdit(p, "OwnDwellState", "State:", 2, true);
    // Despite its object name this box holds a county: Activate() fills it from County.dat
    // together with OwnCounty, and a ZIP lookup puts the county into it.
    dwell.county = addMap(p, "OwnMailCity", "County:");
    dwell.county->setCharCase(TMapComboBox::ecUpperCase);
    addMap(p, "OwnSurvivor", "Joint Tenants:", {"JOINT TENANTS|J", "TENANTS IN ENTIRETIES|T"})
        ->setCharCase(TMapComboBox::ecUpperCase);

    // Lessee
    p = addPage("LesseePage", "&Lessee");
    addEdit(p, "LeaseName", "Lessee Name:", 30, true);
    addEdit(p, "LeaseAddress", "Lessee Mail Street:", 30, true);
    ZipTargets lease;
    lease.zip = addEdit(p, "LeaseZIP", "Lessee ZIP:", 0, false, true);
    lease.city = addList(p, "LeaseCity", "City:", {}, true);
    lease.state = addEdit(p, "LeaseState", "State:", 2, true);
    // The lessee has no county box. zipChanged() and restoreZips() test for nullptr, so the
    // pointer must be set explicitly.
    lease.county = nullptr;

    // Lienholder
    p = addPage("LienholderPage", "Lien&holder");
    addMap(p, "LienNames", "Number of Lienholders:", {"1|1", "2|2", "NONE|N"});
    addEdit(p, "Lien1LastName", "Lienholder Name:", 45, true);
    addEdit(p, "Lien1Address", "Lienholder Address:", 30, true);
    addEdit(p, "Lien1Code", "Lienholder Code:", 6, true);
    ZipTargets lien;
    lien.zip = addEdit(p, "Lien1ZIP", "Lienholder ZIP:", 5, false, true);
    lien.city = addList(p, "Lien1City", "City:", {}, true);
    lien.state = addEdit(p, "Lien1State", "State:", 2, true);
    lien.county = nullptr;

    // Tag/Sticker
    p = addPage("TagStickerPage", "Tag/Sticker");
    addMap(p, "PlateTagCode", "Type of Registration:", {"NEW ISSUE|N", "TRANSFER|T", "TRANSFER W/RENEWAL|W"});

    // The state is filled from the ZIP code and cannot be typed. A disabled field is never left by
    // the user, so its value is saved by SaveZipDefaults() and not by the exit handler.
    for (QLineEdit* state : {own.state, dwell.state, lease.state, lien.state})
        state->setEnabled(false);
    // Wired only now, because wireZip() copies each set and the copies must already hold all their
    // widgets.
    for (const ZipTargets& t : {own, dwell, lease, lien})
        wireZip(t);
    for (const QString& name : dropDownOnDown())
        if (QWidget* w = control(name))
            w->installEventFilter(this);
    if (QWidget* make = control("VehMake"))
        static_cast<TMapComboBox*>(make)->SetDroppedWidth(320);
}

void TEditDefaultsForm::wireZip(const ZipTargets& targets) {
    zips_ << targets;
    const std::shared_ptr<bool> alive = alive_;
    // The set is captured by value: the caller's variable is gone long before the user types a ZIP
    // code.
    ControlEvents::onChange(targets.zip, this, [this, targets, alive](QWidget*) {
        if (*alive)
            zipChanged(targets);
    });
}

// ---- events -------------------------------------------------------------------

void TEditDefaultsForm::Activated() {
    TValForm::Activated();
    // A message box shown during the load can activate the dialog again when it closes. Without
    // this test the load would start a second time inside itself, and a failed load would be tried
    // and reported at each activation.
    if (activating_ || loadFailed_)
        return;
    try {
        Activate();
    } catch (...) {
        // Reported once; the dialog stays open without values and saves nothing.
        loadFailed_ = true;
        SlotGuard::report(std::current_exception());
    }
}

bool TEditDefaultsForm::eventFilter(QObject* watched, QEvent* e) {
    auto* w = qobject_cast<QWidget*>(watched);
    // Returning true keeps the double click from the line edit, which would otherwise select a
    // word as well.
    if (w && e->type() == QEvent::MouseButtonDblClick &&
        (w->objectName() == "InsCo" || w->objectName() == "InsCode")) {
        const bool fromCode = w->objectName() == "InsCode";
        SlotGuard::run([&] { SelectInsurer(fromCode); });
        return true;
    }
    if (w && e->type() == QEvent::KeyPress && dropDownOnDown().contains(w->objectName())) {
        auto* key = static_cast<QKeyEvent*>(e);
        // Plain Down would step to the next entry and change the value; here it opens the list
        // instead. Alt+Down opens the list in Qt anyway and is passed on.
        if (key->key() == Qt::Key_Down && !(key->modifiers() & Qt::AltModifier)) {
            if (auto* box = qobject_cast<QComboBox*>(w)) {
                box->showPopup();
                return true;
            }
        }
    }
    return TValForm::eventFilter(watched, e);
}

// ---- saving ---------------------------------------------------------------------

void TEditDefaultsForm::SaveControl(QWidget* control) {
    if (!control)
        return;
    const QString name = control->objectName();
    QString value;
    if (qobject_cast<TMapComboBox*>(control) || qobject_cast<TCurrencyEdit*>(control) ||
        qobject_cast<TDateMaskEdit*>(control) || qobject_cast<QComboBox*>(control) ||
        qobject_cast<QLineEdit*>(control)) {
        // Takes the stored form and not the shown text: the code of a map box, the cents of a
        // money field.
        value = EntryControl::forWidget(control)->storageValue();
    } else {
        plat::ui().showMessage("Can not default this field (" + TDefaultsEditorLogic::FieldNameOf(name) +
                                   "), sender is an unknown type.  Please contact technical support.",
                               plat::MsgIcon::Error);
        return;
    }
    // Controls that do not hold loaded values yet must not overwrite the stored ones.
    if (!ValuesLoaded)
        return;
    logic().SaveDefault(name, value);
}

void TEditDefaultsForm::costExit() {
    auto* cost = qobject_cast<TCurrencyEdit*>(control("Cost"));
    if (!cost || !ValuesLoaded)
        return;
    QString cents;
    try {
        cents = cost->GetCentsText();
    } catch (const EConvertError&) {
        cents.clear(); // too large to read: over any limit
    }
    // The limit as stored now: another station may have changed it.
    if (ActiveCompany)
        ActiveCompany->Reread();
    const QString maxPrice = ActiveCompany ? ActiveCompany->MaxPrice : QString();
    if (!TDefaultsEditorLogic::PriceAccepted(maxPrice, cents)) {
        plat::ui().showMessage("Sales price exceeds specified company limit.\nChange company master value first.",
                               plat::MsgIcon::Warning);
        // Only the screen is reset. The return below skips SaveDefault(), so the table keeps the
        // price it had before.
        cost->SetValue(0);
        // The focus is on its way to another control while this handler runs, so it is fetched
        // back from the event loop once that move is over. With the field as context object the
        // call is dropped if the field has been destroyed.
        QTimer::singleShot(0, cost, [cost] { cost->setFocus(); });
        return;
    }
    logic().SaveDefault("Cost", cents);
}

void TEditDefaultsForm::done(int r) {
    // The field that has the focus is left now: keep its value.
    QWidget* focused = focusWidget();
    // The focus can sit in an inner part of a registered control, such as the edit line of a
    // combo, so the search climbs to the nearest registered one. Starting from the Exit button it
    // ends at the form and nothing is saved here.
    while (focused && focused != this && !dataControls_.contains(focused))
        focused = focused->parentWidget();
    if (focused && dataControls_.contains(focused) && focused->isEnabled()) {
        SlotGuard::run([&] {
            // The same split as in registerControl(), so that closing the dialog does not get
            // round the price limit.
            if (focused->objectName() == "Cost")
                costExit();
            else
                SaveControl(focused);
        });
    }
    // The base class ends the dialog, so it comes after the value has been read and saved.
    TValForm::done(r);
}

// ---- activation -------------------------------------------------------------------

QStringList TEditDefaultsForm::tableLines(const QString& fileName) {
    const QString path = plat::ciPath(AddBackslash(AppPaths->TblsDir) + fileName);
    QFile file(path);
    // During activation this ends the load: if County.dat cannot be opened, Activate() stops
    // before loadValues(), ValuesLoaded stays false and nothing is saved.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw plat::IoError("Cannot open file \"" + path + "\". " + file.errorString());
    QStringList lines;
    while (!file.atEnd()) {
        // Latin-1 maps every byte to one character, so no line can fail to decode.
        QString line = QString::fromLatin1(file.readLine());
        // Removes whatever is left of the line ending; a last line without one is taken as it is.
        // Blank lines are dropped, so they do not become empty entries.
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        if (!line.isEmpty())
            lines << line;
    }
    return lines;
}

void TEditDefaultsForm::fillLists() {
    // Refilling a box drops its selection, so this has to run before loadValues().
    const auto fill = [this](const QString& name, const QStringList& items) {
        auto* box = qobject_cast<QComboBox*>(control(name));
        if (!box)
            return;
        box->clear();
        box->addItems(items);
        box->setCurrentIndex(-1);
    };
    QStringList list;
    RegDataModule->ListBodies(list);
    fill("VehBody", list);
    RegDataModule->ListBodyUseTypes(list, QString());
    fill("ExtraTax", list);
    RegDataModule->ListMakes(list, true);
    fill("VehMake", list);
    RegDataModule->ListVehicleClasses(list);
    fill("VehType", list);
    TRegDataModule::ListGrossWeights(list, QString(), QString(), 3, 80, true);
    fill("VehGrossWeight", list);
}

void TEditDefaultsForm::loadValues() {
    // Setting a ZIP field fires its change handler, which would start a lookup and overwrite
    // fields of the same address; zipChanged() returns at once while this flag is set.
    loading_ = true;
    // The earlier state is kept and put back, not simply switched on, so a form that had checking
    // off stays that way. The catch block does the same before it passes the error on.
    const bool wasChecking = Checking;
    Checking = false;
    try {
        for (QWidget* w : dataControls_) {
            const QString value = logic().LoadDefault(w->objectName());
            EntryControl::forWidget(w)->setDisplayValue(value);
        }
    } catch (...) {
        loading_ = false;
        Checking = wasChecking;
        throw;
    }
    loading_ = false;
    Checking = wasChecking;
}

void TEditDefaultsForm::restoreZips() {
    // Lets zipChanged() rebuild the city lists without writing to the table: opening the dialog
    // must not change stored defaults.
    RestoringZips = true;
    try {
        for (const ZipTargets& t : zips_) {
            // City and county are read first because zipChanged() may clear or replace both.
            const QString city = t.city->currentText();
            const QString county = t.county ? EntryControl::forWidget(t.county)->storageValue() : QString();
            zipChanged(t);
            // If the lookup offered several cities, the stored one is selected again in place of
            // the suggested one; if it is no longer among them, index -1 leaves the box blank.
            // Without a list the stored text is simply put back.
            if (t.city->count() > 0) {
                t.city->setCurrentIndex(t.city->findText(city, Qt::MatchExactly | Qt::MatchCaseSensitive));
            } else if (!city.isEmpty()) {
                t.city->setEditText(city);
            }
            // Only the owner's county is put back; the co-owner's stays as zipChanged() left it.
            if (t.zip->objectName() == "OwnZIP" && t.county)
                t.county->SelectCode(county);
        }
    } catch (...) {
        RestoringZips = false;
        throw;
    }
    RestoringZips = false;
}

void TEditDefaultsForm::fillInsuranceCode() {
    auto* insCo = qobject_cast<QLineEdit*>(control("InsCo"));
    auto* insCode = qobject_cast<QLineEdit*>(control("InsCode"));
    // Runs only for a company without a code, so a code already stored is never replaced.
    if (!insCo || !insCode || insCo->text().isEmpty() || !insCode->text().isEmpty())
        return;
    TNameAddressRec rec;
    rec.Name = insCo->text().left(45);
    RegDataModule->LookupNameAddress(NameAddressKind::InsurerByName, rec);
    // An empty Id means the lookup found no such insurer.
    if (rec.Id.isEmpty())
        return;
    // setText() is not an exit from the field, so the code must be saved explicitly.
    insCode->setText(rec.Id);
    SaveControl(insCode);
}

void TEditDefaultsForm::applyCompanyType() {
    const bool salvage = ActiveCompany && TDefaultsEditorLogic::IsSalvage(ActiveCompany->CompType);
    // The state is set in both directions, so controls and pages come back if the company is no
    // longer a salvage company at the next activation.
    for (const QString& name : TDefaultsEditorLogic::SalvageDisabledControls())
        if (auto* w = findChild<QWidget*>(name))
            w->setEnabled(!salvage);
    // Pages are not registered in byName_, so they are searched for among the form's children.
    for (const QString& page : TDefaultsEditorLogic::SalvageHiddenPages())
        if (auto* w = findChild<QWidget*>(page))
            FieldNotebook->setTabVisible(FieldNotebook->indexOf(w), !salvage);
    if (!salvage)
        return;
    // This is a plain list and not a map box, so its entry is chosen by text; the loop below
    // selects codes in map boxes only.
    qobject_cast<QComboBox*>(control("OwnNames"))->setCurrentIndex(
        qobject_cast<QComboBox*>(control("OwnNames"))->findText("1"));
    for (const auto& [name, value] : TDefaultsEditorLogic::SalvageDefaults()) {
        if (auto* map = qobject_cast<TMapComboBox*>(control(name)))
            map->SelectCode(value);
        // The value is read back from the control, so what is saved is what the box now holds.
        SaveControl(control(name));
    }
}

void TEditDefaultsForm::Activate() {
    if (activating_ || !RegDataModule)
        return;
    activating_ = true;
    ValuesLoaded = false; // until this load has finished
    try {
        fillLists();
        setWindowTitle("Edit Field Defaults - [" + TemplateName + "]");
        const QStringList counties = tableLines("County.dat");
        for (const QString& name : {QString("OwnCounty"), QString("OwnMailCity")}) {
            auto* box = qobject_cast<QComboBox*>(control(name));
            box->clear();
            box->addItems(counties);
            box->setCurrentIndex(-1);
        }
        // Comes after the lists, because filling a box again would wipe the value just loaded.
        loadValues();
        // The three calls below depend on this flag: without it zipChanged() would return at once
        // and SaveControl() would save nothing. The company type is applied last so that its fixed
        // values win over the loaded ones.
        ValuesLoaded = true;
        restoreZips();
        fillInsuranceCode();
        applyCompanyType();
    } catch (...) {
        activating_ = false;
        throw;
    }
    activating_ = false;
}

// ---- ZIP codes and insurers -------------------------------------------------------------

void TEditDefaultsForm::zipChanged(const ZipTargets& t) {
    if (!ValuesLoaded || loading_)
        return;
    // The lookup is handed over as a function, so the logic class decides whether the table is
    // searched at all.
    const auto outcome = TDefaultsEditorLogic::EvaluateZip(
        t.zip->text(), t.city->currentText(),
        [](const QString& zip, QStringList& cities, QString& county, QString& state) {
            return RegDataModule->ZipLookup(zip, cities, county, state);
        });
    switch (outcome.action) {
    case TDefaultsEditorLogic::ZipOutcome::LookedUp:
        t.city->clear();
        // The list is filled only when there is a real choice of cities; otherwise the box gets
        // just the text below.
        if (outcome.found && !outcome.simpleCity) {
            t.city->addItems(outcome.cities);
            t.city->setCurrentIndex(t.city->findText(outcome.cityText, Qt::MatchExactly | Qt::MatchCaseSensitive));
        }
        // Follows the selection because a city missing from the list gives index -1, which empties
        // the edit line.
        t.city->setEditText(outcome.cityText);
        t.state->setText(outcome.state);
        if (t.county)
            t.county->SelectCode(outcome.county);
        break;
    case TDefaultsEditorLogic::ZipOutcome::Cleared:
        t.city->clear();
        t.city->setEditText(QString());
        t.state->clear();
        if (t.county)
            t.county->ClearSelection();
        break;
    case TDefaultsEditorLogic::ZipOutcome::Unchanged:
        break;
    }
    // City, state and county were set by code and fire no exit event, so their defaults are saved
    // here. An address without a county box passes an empty name.
    if (!RestoringZips)
        logic().SaveZipDefaults(outcome, t.city->objectName(), t.state->objectName(),
                                t.county ? t.county->objectName() : QString());
}

void TEditDefaultsForm::SelectInsurer(bool fromCode) {
    auto* insCo = qobject_cast<QLineEdit*>(control("InsCo"));
    auto* insCode = qobject_cast<QLineEdit*>(control("InsCode"));
    if (!insCo || !insCode || !insCo->isEnabled())
        return;
    QString code, name;
    // With no selector set, or when it returns false, both fields keep their values and only the
    // focus moves.
    if (insurerSelector() && insurerSelector()(this, insCode->text(), code, name)) {
        insCode->setText(code);
        insCo->setText(name);
        // Kept at once: the dialog becomes active again after the selection
        // and reloads every value from the table.
        SaveControl(insCode);
        SaveControl(insCo);
    }
    (fromCode ? insCode : insCo)->setFocus();
}
