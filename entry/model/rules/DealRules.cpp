/*
 * Works out what a deal shows and converts between stored row values and what the form displays.
 * DealPageType and DealGroupSet classify the deal first; the page type then feeds ShowDealPages
 * and EnabledGroups, and the group set feeds EnabledGroups. Much of the rest comes in pairs, one
 * function decoding a packed field on load and its partner building it on save, so a change to a
 * letter, separator or width concerns both. No function here keeps state between calls.
 */
#include "entry/model/rules/DealRules.h"

#include "core/data/TRegDataModule.h"
#include "entry/model/rules/CodeSet.h"

namespace DealRules {

namespace {
using CodeSet::in;
bool codeIn(int v, std::initializer_list<int> set) {
    for (int s : set)
        if (v == s)
            return true;
    return false;
}
} // namespace

// The kind is tested before the code, so a renewal with code X gets 4, not the 10 it has
// elsewhere. Codes without a row, such as N or T, give 0.
int DealPageType(TransTypeKind kind, const QString& ptc) {
    if (kind == TransTypeKind::Reni || kind == TransTypeKind::Renc)
        return ptc == QLatin1String("SI") ? 17 : 4;
    static const QList<std::pair<const char*, int>> table{{"LD", 9},  {"L", 8},   {"LR", 3},  {"NR", 12},
                                                          {"CP", 16}, {"AF", 15}, {"X", 10},  {"XI", 11},
                                                          {"GT", 18}, {"GW", 19}, {"SI", 17}, {"MA", 20}};
    for (const auto& [code, type] : table)
        if (ptc == QLatin1String(code))
            return type;
    return 0;
}

bool IsSalvageKind(const QString& ptc) { return in(ptc, {"LG", "LL", "UN", "LC", "LS", "LF", "LH", "LV"}); }

DealPages ShowDealPages(const PageInputs& in_) {
    const int t = in_.pageType;
    // X and XI are tested by code because their page types, 10 and 11, are in none of the lists
    // below; x alone brings in their owner, vehicle and tag pages.
    const bool x = in(in_.plateTagCode, {"X", "XI"});
    const bool salvageCompany = in_.companyType == QLatin1Char('S');
    const bool ownerVehicle = codeIn(t, {0, 8, 9, 12, 16, 18, 19}) || x;
    const bool lien = codeIn(t, {0, 8, 9}) && !x;
    const bool beneficiary = lien && !salvageCompany && in(in_.ownerTypeCode, {"I", "C"})
                             && in_.numberOfOwners == QLatin1String("1");
    const bool tag = (t == 0 && !salvageCompany) || codeIn(t, {12, 16, 18, 19}) || x;
    const bool docs = !in(in_.plateTagCode, {"X", "XI", "MA", "SR"}) && in_.status == QLatin1String("T")
                      && in_.stationType != 1;
    DealPages p;
    // The array's order is the tab order. Example: page type 0, company D, owner type I, one owner
    // and status N give Owner, Vehicle, Lien, TagSticker, Beneficiary.
    const std::pair<EntryPage, bool> order[] = {
        {EntryPage::Owner, ownerVehicle},    {EntryPage::Vehicle, ownerVehicle},
        {EntryPage::Lien, lien},             {EntryPage::TagSticker, tag},
        {EntryPage::Duplicate, t == 3},      {EntryPage::Renewal, t >= 4 && t <= 7},
        {EntryPage::AdminFlags, t == 15},    {EntryPage::SafetyInspection, t == 17},
        {EntryPage::Beneficiary, beneficiary}, {EntryPage::Documents, docs},
        {EntryPage::AddressChange, t == 20}};
    for (const auto& [page, on] : order)
        if (on)
            p.shown.append(page);
    p.tagStickerReturn = tag && t == 16;
    return p;
}

// A caller must test for -1 before calling EnabledGroups, which returns an empty list for it, and
// an empty list reads as every group disabled.
int DealGroupSet(TransTypeKind kind, const QString& ptc) {
    switch (kind) {
    case TransTypeKind::Pend:
    case TransTypeKind::Regt:
        if (ptc == QLatin1String("LR")) return 2;
        if (IsSalvageKind(ptc)) return 4;
        if (ptc == QLatin1String("NR")) return 5;
        if (ptc == QLatin1String("CP")) return 6;
        if (ptc == QLatin1String("L")) return 3;
        if (ptc == QLatin1String("LD")) return 4;
        if (ptc == QLatin1String("X")) return 7;
        if (ptc == QLatin1String("XI")) return 8;
        if (in(ptc, {"GT", "GW"})) return 10;
        if (ptc == QLatin1String("MA")) return 11;
        return 0;
    case TransTypeKind::Reni:
    case TransTypeKind::Renc:
        return ptc == QLatin1String("SI") ? 9 : 1;
    }
    return -1;
}

const QStringList& DealGroupNames() {
    static const QStringList names{"OwnerValGroup",          "VehicleValGroup", "BeneficiaryValGroup",
                                   "LienValGroup",           "PlateValGroup",   "RenewValGroup",
                                   "DuplicateTitleValGroup", "SIValidateGroup", "ACValidateGroup"};
    return names;
}

QStringList EnabledGroups(int g, QChar companyType, int pageType) {
    const bool s = companyType == QLatin1Char('S');
    const QStringList ovb{"OwnerValGroup", "VehicleValGroup", "BeneficiaryValGroup"};
    QStringList out;
    switch (g) {
    case 0:
        out = ovb;
        if (!s) out << "LienValGroup";
        if ((!s && pageType != 8 && pageType != 9) || pageType == 12 || pageType == 16)
            out << "PlateValGroup";
        break;
    case 1: out << "RenewValGroup"; break;
    case 2: out << "DuplicateTitleValGroup"; break;
    case 3: out = ovb; out << "LienValGroup"; break;
    case 4:
        out = ovb;
        if (s) out << "LienValGroup";
        break;
    case 5: case 6: case 7: case 8: case 10:
        out << "OwnerValGroup" << "VehicleValGroup" << "PlateValGroup";
        break;
    case 9: out << "SIValidateGroup"; break;
    case 11: out << "ACValidateGroup"; break;
    default: break;
    }
    return out;
}

StatusMove UpdateDealStatusFromValidity(const QString& s, bool valid, int stationType, bool inCorrection) {
    if (inCorrection) {
        if (s == QLatin1String("Y") || s == QLatin1String("Z"))
            return {valid ? QStringLiteral("Z") : QStringLiteral("Y"), true};
        return {s, true};
    }
    // Must come before the pair rules: at station type 1 a P is held even when the form is valid,
    // where other stations move it to R. An R that turns invalid there still drops to P.
    if (s == QLatin1String("P") && stationType == 1)
        return {s, false};
    auto set = [&](const char* v, const char* inv) -> StatusMove {
        const char* to = valid ? v : inv;
        if (!to)
            return {s, false};
        return {QString::fromLatin1(to), true};
    };
    if (s == QLatin1String("I")) return set("N", nullptr);
    if (s == QLatin1String("J")) return set("O", nullptr);
    if (s == QLatin1String("N")) return set(nullptr, "I");
    if (s == QLatin1String("O")) return set("O", "J");
    if (s == QLatin1String("P")) return set("R", "P");
    if (s == QLatin1String("R")) return set("R", "P");
    return {s, false}; // T, and Y/Z outside correction, and every other letter
}

bool EstimatedFeesEnabled(bool valid, const QString& ptc, const QString& status) {
    return valid && in(ptc, {"X", "XI"}) && status != QLatin1String("T");
}

// For any type but I, the name is in the row's own1Last, and the snapshot's own1Last is read from
// own2Last. With two owners, own2Last therefore fills both of the snapshot's last names.
OwnerNames OwnerNamesFromRow(const OwnerRow& r) {
    OwnerNames n;
    const bool individual = r.own1Type == QLatin1String("I");
    if (individual) {
        n.own1Name = TRegDataModule::JoinNames(r.own1First, r.own1Middle);
        n.own1Last = r.own1Last;
    } else {
        n.own1Name = r.own1Last;
        n.own1Last = r.own2Last;
    }
    if (individual || r.ownNames == QLatin1String("2")) {
        n.own2FirstMiddle = TRegDataModule::JoinNames(r.own2First, r.own2Middle);
        n.own2Last = r.own2Last;
    }
    return n;
}

// Cuts by position and trims nothing, so a padded first name keeps its blanks. Text no longer than
// the first width gives an empty middle name, and anything after the ten middle characters is
// dropped.
std::pair<QString, QString> SplitFirstMiddle(const QString& joined) {
    return {joined.left(TRegDataModule::FirstNameWidth), joined.mid(TRegDataModule::FirstNameWidth, 10)};
}

OwnerRow OwnerNamesToRow(const QString& own1Type, const OwnerNames& n, bool twoOwners) {
    OwnerRow r;
    r.own1Type = own1Type;
    if (own1Type != QLatin1String("I")) {
        r.own1Last = n.own1Name;
        r.own2Last = n.own1Last;
        // Comes after own2Last was set from the snapshot's own1Last, so with two owners the second
        // owner's last name replaces that value; with one owner it stays.
        if (twoOwners) {
            std::tie(r.own2First, r.own2Middle) = SplitFirstMiddle(n.own2FirstMiddle);
            r.own2Last = n.own2Last;
        }
        return r;
    }
    std::tie(r.own1First, r.own1Middle) = SplitFirstMiddle(n.own1Name);
    std::tie(r.own2First, r.own2Middle) = SplitFirstMiddle(n.own2FirstMiddle);
    r.own1Last = n.own1Last;
    r.own2Last = n.own2Last;
    return r;
}

namespace {
QString lienNameTrimmedRight(const QString& text) {
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1).isSpace())
        --n;
    return text.left(n);
}
} // namespace

QString LienNameShown(const QString& name, const QString& code, bool privateLien) {
    const QString stored = lienNameTrimmedRight(name);
    return privateLien && !stored.isEmpty() ? stored + QStringLiteral(" (") + code + u')' : stored;
}

QString LienNameStored(const QString& text, const QStringList& items) {
    // A list item's code follows the last " (", so a name with its own parentheses survives: the
    // item "BANK (EAST) (12)" stores "BANK (EAST)". The same text without a matching item is cut
    // at its first "(" and stores "BANK".
    if (items.contains(text) && text.endsWith(u')')) {
        const qsizetype open = text.lastIndexOf(QStringLiteral(" ("));
        if (open > 0)
            return lienNameTrimmedRight(text.left(open));
    }
    const qsizetype p = text.indexOf(u'(');
    return lienNameTrimmedRight(p < 0 ? text : text.left(p));
}

std::pair<QString, QString> ColorsFromField(const QString& v) {
    if (v.size() == 6)
        return {v.left(3), v.right(3)};
    return {v, QString()};
}

QString ColorsToField(const QString& primary, const QString& secondary, bool secondarySelected) {
    return secondarySelected ? primary + secondary : primary;
}

int CourtesyDeliveryIndex(const QString& w) {
    if (w.size() < 3)
        return -1;
    if (w.at(2) == u'Y') return 0;
    if (w.at(2) == u'N') return 1;
    return -1;
}

// Keeps only the first two stored characters and writes the answer third: ABN with index 0 gives
// ABY, A with index 1 gives ZZN. An index of -1 leaves two characters, which CourtesyDeliveryIndex
// reads back as -1.
QString WarrantyStored(const QString& stored, int index) {
    const QString head = stored.size() < 2 ? QStringLiteral("ZZ") : stored.left(2);
    return head + (index == 0 ? QStringLiteral("Y") : index == 1 ? QStringLiteral("N") : QString());
}

// The first two slashes divide the value, and missing parts stay empty: JR/SON/19900101 gives all
// three, JR alone only the suffix. The type is not stored as such but inferred from which of the
// two name values is filled.
Beneficiary BeneficiaryFromRow(const QString& mid, const QString& t1, const QString& t2) {
    Beneficiary b;
    if (!mid.isEmpty()) {
        b.decoded = true;
        const int a = mid.indexOf(u'/');
        b.suffix = a < 0 ? mid : mid.left(a);
        const QString rest = a < 0 ? QString() : mid.mid(a + 1);
        const int c = rest.indexOf(u'/');
        b.relation = c < 0 ? rest : rest.left(c);
        b.dob = c < 0 ? QString() : rest.mid(c + 1);
    }
    if (!t1.isEmpty()) {
        b.type = QStringLiteral("I");
        b.first = t1;
        b.last = t2;
    } else if (!t2.isEmpty()) {
        b.type = QStringLiteral("C");
        b.first = t2; // a company's name is shown in the first-name edit
    }
    return b;
}

BeneficiaryRow BeneficiaryToRow(const QString& type, const QString& firstBox, const QString& lastBox,
                                const QString& suffix, const QString& relation, const QString& dob) {
    BeneficiaryRow r;
    // Both slashes are written even when all three parts are empty, so the stored value is then
    // "//" and reads back with decoded true.
    r.ownA2MiddleName = suffix + u'/' + relation + u'/' + dob;
    if (type == QLatin1String("I")) {
        r.timeAddress1 = firstBox;
        r.timeAddress2 = lastBox;
    } else if (type == QLatin1String("C")) {
        r.timeAddress2 = firstBox;
    }
    return r;
}

std::pair<QString, QString> SplitTradeBody(const QString& v) {
    const int p = v.indexOf(u'/');
    if (p < 0)
        return {v, QString()};
    return {v.left(p), v.mid(p + 1)};
}

QString JoinTradeBody(const QString& date, const QString& jurisdiction) { return date + u'/' + jurisdiction; }

std::pair<QString, QString> SplitInsAgentNo(const QString& v) {
    const int p = v.indexOf(u'|');
    if (p < 0)
        return {v, QString()};
    return {v.left(p), v.mid(p + 1)};
}

// An out-of-country owner counts only with a country filled in. With neither owner counting, old
// is returned unchanged; with both, countries A and B give A|B.
QString JoinInsAgentNo(bool own1Oc, const QString& c1, bool own2Oc, const QString& c2, const QString& old) {
    QString v = old;
    if (own1Oc && !c1.isEmpty())
        v = c1;
    if (own2Oc && !c2.isEmpty())
        v = v + u'|' + c2;
    return v;
}

AddressBoxes AddressBoxesFromRow(const QString& own1Type, const QString& ownCheck, const QString& ownChg1) {
    AddressBoxes b;
    if (own1Type == QLatin1String("I") && !ownCheck.isEmpty()) {
        b.ownerA = ownCheck.startsWith(u'B');
    } else if (!(own1Type == QLatin1String("L") && !ownCheck.isEmpty())) {
        const QChar c = ownChg1.isEmpty() ? QChar() : ownChg1.at(0);
        // A sets the owner box, L the lessee box and B both, matching the letters
        // AddressCodesToRow writes to ownChg1. An empty ownChg1 leaves a null character that
        // matches none of them.
        b.ownerA = c == u'A' || c == u'B';
        b.lesseeA = c == u'B' || c == u'L';
    }
    if (own1Type == QLatin1String("L") && ownCheck == QLatin1String("C"))
        b.lesseeA = true;
    return b;
}

AddressCodes AddressCodesToRow(const QString& ownerType, const AddressBoxes& b, bool tempTagAddrChange,
                               const QString& lesseeType, const QString& numberOfLessees) {
    AddressCodes c;
    if (ownerType == QLatin1String("I")) {
        if (b.ownerA || tempTagAddrChange)
            c.ownCheck = QStringLiteral("A");
    } else if (ownerType == QLatin1String("C")) {
        if (b.ownerA)
            c.ownChg1 = QStringLiteral("A");
    } else {
        const bool singleIndividual = b.lesseeA && lesseeType == QLatin1String("I")
                                      && numberOfLessees == QLatin1String("1");
        if (singleIndividual)
            c.ownCheck = QStringLiteral("C");
        const QString owner = b.ownerA ? QStringLiteral("A") : QString();
        if (b.lesseeA && !singleIndividual)
            c.ownChg1 = b.ownerA ? QStringLiteral("B") : QStringLiteral("L");
        else
            c.ownChg1 = owner;
    }
    return c;
}

bool UpdateAddressChecked(const QString& ownCheck) { return in(ownCheck, {"D", "E", "F"}); }

QString MailActionFromOwnCheck(const QString& ownCheck) {
    if (in(ownCheck, {"F", "H"})) return QStringLiteral("U");
    if (in(ownCheck, {"E", "G"})) return QStringLiteral("D");
    return QStringLiteral("N");
}

// One letter holds both the address box and the action. With the box ticked it is F for U, E for D
// and D for the rest; without it, H for U and G for D. UpdateAddressChecked and
// MailActionFromOwnCheck read these letters back, so the three must stay in step.
QString OwnCheckAfterMailAction(const QString& ownCheck, bool tempTagAddrChange, bool updateAddress,
                                const QString& action, const QString& mailingStreet) {
    QString v = tempTagAddrChange ? ownCheck : QString();
    if (updateAddress) {
        // U with a blank mailing street ends as D, which reads back as action N with the box still
        // ticked.
        if (action == QLatin1String("U") && !mailingStreet.trimmed().isEmpty())
            v = QStringLiteral("F");
        else if (action == QLatin1String("D"))
            v = QStringLiteral("E");
        else
            v = QStringLiteral("D");
    } else if (action == QLatin1String("U")) {
        v = QStringLiteral("H");
    } else if (action == QLatin1String("D")) {
        v = QStringLiteral("G");
    }
    return v;
}

QString PlateTagCodeAfterSave(const QString& stored, QChar companyType, const QString& snapshotCode,
                              const QString& salvageBoxCode, const QString& exemptCode) {
    if (in(snapshotCode, {"X", "XI"}))
        return stored;
    if (companyType == QLatin1Char('S'))
        // An empty salvage box keeps the stored type rather than blanking the deal's key field.
        return snapshotCode == QLatin1String("CP") || salvageBoxCode.isEmpty() ? stored : salvageBoxCode;
    // Works both ways: a stored L with exempt code D becomes LD, and a stored LD with any other
    // exempt code becomes L.
    if (companyType == QLatin1Char('F') && in(stored, {"LD", "L"}))
        return exemptCode == QLatin1String("D") ? QStringLiteral("LD") : QStringLiteral("L");
    return stored;
}

QString Own2TypeAfterSave(const QString& ownNames, const QString& own1Type) {
    return ownNames == QLatin1String("2") && in(own1Type, {"I", "C"}) ? QStringLiteral("I") : QString();
}

} // namespace DealRules
