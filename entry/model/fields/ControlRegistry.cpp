/*
 * Keeps the list of all controls of the entry form and answers questions about them by id, by name
 * and by page. The rows come from one definition file per page, pulled into a single array by a
 * macro, and are turned once into ControlDef objects with a hash from name to index. A row's
 * position is its FieldId, so the order of the includes and of the rows inside them must agree
 * with that enum. Lookups by name go through find, and parentChain and sheetOf climb from a
 * control to its containers with it. The page functions at the end are fixed switches that do not
 * read the rows.
 */
#include "entry/model/fields/ControlRegistry.h"

#include <QHash>
#include <stdexcept>

namespace {

// A row as the macro writes it: literals and enum values that need no construction at run time.
// The members must keep this order, because the macro fills them by position.
struct RawDef {
    const char* name;
    ControlType type;
    EntryPage page;
    const char* parent;
    const char* items;
};

// PAGE is resolved where a row is expanded, not here, so each include below gets the page defined
// just before it. The name and parent are written without quotes in the definition files and
// turned into strings by the # operator.
#define ENTRY_CONTROL(name, type, parent, items) {#name, ControlType::type, PAGE, #parent, items},
const RawDef kRaw[] = {
#define PAGE EntryPage::Shell
#include "entry/model/fields/controls/ShellPage.def"
#undef PAGE
#define PAGE EntryPage::Owner
#include "entry/model/fields/controls/OwnerPage.def"
#undef PAGE
#define PAGE EntryPage::Lessee
#include "entry/model/fields/controls/LesseePage.def"
#undef PAGE
#define PAGE EntryPage::Vehicle
#include "entry/model/fields/controls/VehiclePage.def"
#undef PAGE
#define PAGE EntryPage::Lien
#include "entry/model/fields/controls/LienPage.def"
#undef PAGE
#define PAGE EntryPage::TagSticker
#include "entry/model/fields/controls/TagStickerPage.def"
#undef PAGE
#define PAGE EntryPage::Duplicate
#include "entry/model/fields/controls/DuplicatePage.def"
#undef PAGE
#define PAGE EntryPage::Renewal
#include "entry/model/fields/controls/RenewalPage.def"
#undef PAGE
#define PAGE EntryPage::AdminFlags
#include "entry/model/fields/controls/AdminFlagsPage.def"
#undef PAGE
#define PAGE EntryPage::SafetyInspection
#include "entry/model/fields/controls/SafetyInspectionPage.def"
#undef PAGE
#define PAGE EntryPage::Beneficiary
#include "entry/model/fields/controls/BeneficiaryPage.def"
#undef PAGE
#define PAGE EntryPage::Documents
#include "entry/model/fields/controls/DocumentsPage.def"
#undef PAGE
#define PAGE EntryPage::AddressChange
#include "entry/model/fields/controls/AddressChangePage.def"
#undef PAGE
};
#undef ENTRY_CONTROL

// Compares the number of rows alone. Two rows swapped against the enum would still compile and
// give each control the other's id, so a new row must go in at the same place as its enumerator.
static_assert(sizeof(kRaw) / sizeof(kRaw[0]) == FieldCount, "FieldId and the registry rows differ");

// The finished list and its index. defs is filled completely before anyone can read it and not
// changed later, which is why pointers into it stay valid.
struct Registry {
    QList<ControlDef> defs;
    QHash<QString, int> byName;

    Registry() {
        defs.reserve(FieldCount);
        for (int i = 0; i < FieldCount; ++i) {
            const RawDef& r = kRaw[i];
            ControlDef d;
            // The id is taken from the position, which makes defs.at(int(id)) in def the reverse
            // of this step.
            d.id = FieldId(i);
            d.name = QString::fromLatin1(r.name);
            d.type = r.type;
            d.page = r.page;
            // The macro makes a parent string for every row, the form included. Clearing it for
            // the form gives parentChain its stopping point: an empty parent means the top was
            // reached.
            d.parent = d.type == ControlType::Form ? QString() : QString::fromLatin1(r.parent);
            const QString items = QString::fromUtf8(r.items);
            // Choices are separated by line feeds: "A\nB" gives two items. Splitting an empty
            // string would give a list with one empty item, so the list is left empty instead.
            if (!items.isEmpty())
                d.items = items.split(QLatin1Char('\n'));
            // Labels, buttons and containers get no validation group. Value controls on pages
            // without one, such as Documents, get an empty name from pageGroup.
            if (ControlRegistry::holdsValue(d.type))
                d.valGroup = ControlRegistry::pageGroup(d.page);
            // Names must be unique over all pages, not just within one. The exception leaves
            // through whichever call first needed the registry, and since the static was not
            // completed, the next call builds it again.
            if (byName.contains(d.name))
                throw std::logic_error("entry control registered twice: " + d.name.toStdString());
            byName.insert(d.name, i);
            defs.append(d);
        }
    }
};

const Registry& registry() {
    static const Registry r;
    return r;
}

} // namespace

const QList<ControlDef>& ControlRegistry::all() {
    return registry().defs;
}

// The id must belong to a row. idOf answers Count for an unknown name, so that result has to be
// checked before it is passed in here.
const ControlDef& ControlRegistry::def(FieldId id) {
    return registry().defs.at(int(id));
}

const ControlDef* ControlRegistry::find(const QString& name) {
    const Registry& r = registry();
    const auto it = r.byName.constFind(name);
    return it == r.byName.cend() ? nullptr : &r.defs.at(*it);
}

FieldId ControlRegistry::idOf(const QString& name) {
    const ControlDef* d = find(name);
    return d ? d->id : FieldId::Count;
}

// Lists the control first and its outermost container last. The result is either the complete
// chain or empty: an unknown name, a parent that is not registered and a loop of parents all give
// an empty list, so callers never work with half a chain.
QStringList ControlRegistry::parentChain(const QString& name) {
    QStringList chain;
    const ControlDef* d = find(name);
    while (d) {
        // A name met a second time means the parents form a loop, which would otherwise keep this
        // running without end.
        if (chain.contains(d->name))
            return {};
        chain << d->name;
        if (d->parent.isEmpty())
            return chain;
        d = find(d->parent);
    }
    return {};
}

// Gives the nearest sheet, the control itself if it is one. find needs no null check here because
// parentChain lists names it has already found.
QString ControlRegistry::sheetOf(const QString& name) {
    for (const QString& n : parentChain(name))
        if (find(n)->type == ControlType::Sheet)
            return n;
    return {};
}

// Decides more than its name tells: the registry gives a validation group to these types, and
// ControlCaption expects a caption for them except for grids. A new control type counts as holding
// no value until it is listed here.
bool ControlRegistry::holdsValue(ControlType type) {
    switch (type) {
    case ControlType::Edit:
    case ControlType::DateEdit:
    case ControlType::CurrencyEdit:
    case ControlType::MapCombo:
    case ControlType::Combo:
    case ControlType::CheckBox:
    case ControlType::RadioGroup:
    case ControlType::Grid:
        return true;
    default:
        return false;
    }
}

// The pages without a validation group are listed by name instead of under a default, so a
// compiler that checks switches can point out a page added later.
QString ControlRegistry::pageGroup(EntryPage page) {
    switch (page) {
    case EntryPage::Owner: return QStringLiteral("OwnerValGroup");
    case EntryPage::Lessee: return QStringLiteral("LesseeValGroup");
    case EntryPage::Vehicle: return QStringLiteral("VehicleValGroup");
    case EntryPage::Lien: return QStringLiteral("LienValGroup");
    case EntryPage::TagSticker: return QStringLiteral("PlateValGroup");
    case EntryPage::Duplicate: return QStringLiteral("DuplicateTitleValGroup");
    case EntryPage::Renewal: return QStringLiteral("RenewValGroup");
    case EntryPage::SafetyInspection: return QStringLiteral("SIValidateGroup");
    case EntryPage::Beneficiary: return QStringLiteral("BeneficiaryValGroup");
    case EntryPage::AddressChange: return QStringLiteral("ACValidateGroup");
    case EntryPage::AdminFlags:
    case EntryPage::Documents:
    case EntryPage::Shell:
        break;
    }
    return {};
}

QString ControlRegistry::sheetName(EntryPage page) {
    switch (page) {
    case EntryPage::Owner: return QStringLiteral("OwnerSheet");
    case EntryPage::Lessee: return QStringLiteral("LesseeSheet");
    case EntryPage::Vehicle: return QStringLiteral("VehicleSheet");
    case EntryPage::Lien: return QStringLiteral("LienSheet");
    case EntryPage::TagSticker: return QStringLiteral("TagStickerSheet");
    case EntryPage::Duplicate: return QStringLiteral("DuplicateTitleSheet");
    case EntryPage::Renewal: return QStringLiteral("RenewSheet");
    case EntryPage::AdminFlags: return QStringLiteral("shtAdminFees");
    case EntryPage::SafetyInspection: return QStringLiteral("SafetyInspectionSheet");
    case EntryPage::Beneficiary: return QStringLiteral("BeneficiarySheet");
    case EntryPage::Documents: return QStringLiteral("DocumentsSheet");
    case EntryPage::AddressChange: return QStringLiteral("tsAddCh");
    case EntryPage::Shell:
        break;
    }
    return {};
}

QString ControlRegistry::pageCaption(EntryPage page) {
    switch (page) {
    case EntryPage::Owner: return QStringLiteral("Owner");
    case EntryPage::Lessee: return QStringLiteral("Lessee");
    case EntryPage::Vehicle: return QStringLiteral("Vehicle");
    case EntryPage::Lien: return QStringLiteral("Lien");
    case EntryPage::TagSticker: return QStringLiteral("Tag/Sticker");
    case EntryPage::Duplicate: return QStringLiteral("Duplicate");
    case EntryPage::Renewal: return QStringLiteral("Renewal/Sub");
    case EntryPage::AdminFlags: return QStringLiteral("Admin Flags");
    case EntryPage::SafetyInspection: return QStringLiteral("Safety Inspection");
    case EntryPage::Beneficiary: return QStringLiteral("Beneficiary");
    case EntryPage::Documents: return QStringLiteral("Documents");
    case EntryPage::AddressChange: return QStringLiteral("Address Change");
    case EntryPage::Shell: break;
    }
    return {};
}

// The letter after "&" is the page's Alt key: O, S, V, L and K. They must differ, since
// pageOfAltKey takes the first match. The remaining pages use the plain caption, which has no mark
// and so no key.
QString ControlRegistry::pageTabText(EntryPage page) {
    switch (page) {
    case EntryPage::Owner: return QStringLiteral("&Owner");
    case EntryPage::Lessee: return QStringLiteral("Le&ssee");
    case EntryPage::Vehicle: return QStringLiteral("&Vehicle");
    case EntryPage::Lien: return QStringLiteral("&Lien");
    case EntryPage::TagSticker: return QStringLiteral("Tag/Stic&ker");
    default: return pageCaption(page);
    }
}

// Reads the key from the tab text itself, so the text and the shortcut cannot drift apart. For 'k'
// the letter becomes 'K'; in "Tag/Stic&ker" the mark is at index 8 and the letter at 9 matches,
// giving TagSticker. Shell is left out of the list because it stands for "no page has this key".
EntryPage ControlRegistry::pageOfAltKey(QChar letter) {
    const QChar wanted = letter.toUpper();
    for (EntryPage page : {EntryPage::Owner, EntryPage::Lessee, EntryPage::Vehicle, EntryPage::Lien,
                           EntryPage::TagSticker, EntryPage::Duplicate, EntryPage::Renewal, EntryPage::AdminFlags,
                           EntryPage::SafetyInspection, EntryPage::Beneficiary, EntryPage::Documents,
                           EntryPage::AddressChange}) {
        const QString text = pageTabText(page);
        const int mark = text.indexOf(u'&');
        // The length test covers a mark at the very end of a text, where there is no letter to
        // read. Both sides are upper case, so Shift and Caps Lock make no difference.
        if (mark >= 0 && mark + 1 < text.size() && text.at(mark + 1).toUpper() == wanted)
            return page;
    }
    return EntryPage::Shell;
}

