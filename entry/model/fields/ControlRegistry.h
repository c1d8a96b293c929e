#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The pages of the deal entry form, in tab order, and the window frame
// around them (toolbars, control-number panel, message area).
enum class EntryPage {
    Shell,
    Owner,
    Lessee,
    Vehicle,
    Lien,
    TagSticker,
    Duplicate,
    Renewal,
    AdminFlags,
    SafetyInspection,
    Beneficiary,
    Documents,
    AddressChange,
};

// What a registered name stands for. The value-holding kinds are the ones
// a loader or a validation group can bind.
enum class ControlType {
    Form,
    PageControl,
    Sheet,
    Panel,
    GroupBox,
    Label,
    Button,
    Action,
    Menu,
    MenuItem,
    Edit,
    DateEdit,
    CurrencyEdit,
    MapCombo,
    Combo,
    CheckBox,
    RadioGroup,
    Grid,
    ListBox,
    Other,
};

// Every control of the entry form, one enumerator per registered name, made
// from the page definition files (controls/<Page>Page.def) in page order.
enum class FieldId : int {
#define ENTRY_CONTROL(name, type, parent, items) name,
#include "entry/model/fields/controls/ShellPage.def"
#include "entry/model/fields/controls/OwnerPage.def"
#include "entry/model/fields/controls/LesseePage.def"
#include "entry/model/fields/controls/VehiclePage.def"
#include "entry/model/fields/controls/LienPage.def"
#include "entry/model/fields/controls/TagStickerPage.def"
#include "entry/model/fields/controls/DuplicatePage.def"
#include "entry/model/fields/controls/RenewalPage.def"
#include "entry/model/fields/controls/AdminFlagsPage.def"
#include "entry/model/fields/controls/SafetyInspectionPage.def"
#include "entry/model/fields/controls/BeneficiaryPage.def"
#include "entry/model/fields/controls/DocumentsPage.def"
#include "entry/model/fields/controls/AddressChangePage.def"
#undef ENTRY_CONTROL
    Count
};

constexpr int FieldCount = int(FieldId::Count);

// One registered control: its name (the widget's objectName), type, page,
// parent container, validation group and fixed item list.
struct ControlDef {
    FieldId id;
    QString name;
    ControlType type;
    EntryPage page;
    QString parent;     // empty only for the form itself
    QStringList items;  // "Description|CODE" items; empty when built at run time
    QString valGroup;   // the page's validation group for a value control; empty otherwise
};

// The control registry of the entry form: the data of the page definition
// files, checked once when first used (unique names, known parents).
class ControlRegistry {
public:
    static const QList<ControlDef>& all();
    static const ControlDef& def(FieldId id);
    // The registered control of that name; nullptr when none.
    static const ControlDef* find(const QString& name);
    static FieldId idOf(const QString& name); // FieldId::Count when unknown
    static QString nameOf(FieldId id) { return def(id).name; }

    // The chain of parents of a control up to the form (the control itself
    // first); empty when a parent is not registered or the chain loops.
    static QStringList parentChain(const QString& name);
    // The sheet a control lies on (empty for the window frame).
    static QString sheetOf(const QString& name);

    static bool holdsValue(ControlType type);
    // The validation group of a page's value controls ("" for none).
    static QString pageGroup(EntryPage page);
    static QString sheetName(EntryPage page);
    // The caption of a page's tab ("Tag/Sticker"); empty for the frame.
    static QString pageCaption(EntryPage page);
    // The tab's text with the mark of its Alt key ("Tag/Stic&ker"); the
    // caption itself for a tab without one.
    static QString pageTabText(EntryPage page);
    // The page whose tab carries `letter` as its Alt key; Shell for none.
    static EntryPage pageOfAltKey(QChar letter);
};
