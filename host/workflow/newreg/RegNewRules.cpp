/*
 * Decides what a clerk can do when starting a new deal: which deal types are offered, which input
 * groups are open, which inquiries are sent ahead and which values the finished deal receives. The
 * functions work on a Context, a State and plain values and reach no tables themselves; lookups
 * and the VIN decoder are passed in as functions. Update is the centre: it corrects the chosen
 * type and empties every box it closes. PreloadRows and FastEntryValues test only whether a field
 * is empty, so they rely on Update having run on the same State. RowOf holds the codes of each
 * type, which DoneValues completes.
 */
#include "host/workflow/newreg/RegNewRules.h"

#include <algorithm>
#include <initializer_list>

namespace RegNew {

namespace {

bool in(int type, std::initializer_list<int> types) {
    return std::find(types.begin(), types.end(), type) != types.end();
}

// `letters` is a set of one-letter company types, not a word.
bool companyIn(const Context& c, const char* letters) {
    return QString::fromLatin1(letters).contains(c.companyType);
}

// The two types share one button; TitleOnlyType says which of them it stands for.
bool isTitleOnly(int type) { return type == dtTitleOnly || type == dtSalvageCertificate; }

// Template types: the deals made from a template.
bool templateType(int type) {
    return type == dtTitleRegistration || isTitleOnly(type) || in(type, {dtTemporaryTitleReg, dtTempTag60, dtInTransit});
}

// These two types preload the owner by an id, where the others use a tag.
bool ownsOwnerId(int type) { return type == dtTempTag60 || type == dtInTransit; }

} // namespace

const QList<int>& ButtonOrder() {
    // Salvage Certificate is not in the list: VisibleTypes puts it in the place of Title Only.
    // Leaving out Title Only would break that replacement.
    static const QList<int> order{dtTitleRegistration, dtDuplicateTitle,  dtTitleOnly,     dtRenewal,
                                  dtSubstituteTag,     dtSubstituteSticker, dtDuplicateRegistration,
                                  dtTagOnly,           dtTemporaryTitleReg, dtMetalTag30,   dtAdminFlags,
                                  dtTagReturn,         dtTempTag60,       dtInTransit,     dtTagTransfer,
                                  dtAddressChange};
    return order;
}

QString CaptionOf(int type) {
    switch (type) {
    case dtTitleRegistration: return QStringLiteral("Title Registration");
    case dtDuplicateTitle: return QStringLiteral("Duplicate Title");
    case dtRenewal: return QStringLiteral("Renewal");
    case dtSubstituteTag: return QStringLiteral("Substitute Tag");
    case dtSubstituteSticker: return QStringLiteral("Substitute Sticker");
    case dtDuplicateRegistration: return QStringLiteral("Duplicate Registration");
    case dtTitleOnly: return QStringLiteral("Title Only");
    case dtSalvageCertificate: return QStringLiteral("Salvage Certificate");
    case dtTempTag60: return QStringLiteral("60 Day Temp Tag");
    case dtInTransit: return QStringLiteral("In-Transit");
    case dtTagOnly: return QStringLiteral("Tag Only");
    case dtTemporaryTitleReg: return QStringLiteral("Temporary Title Reg");
    case dtMetalTag30: return QStringLiteral("30 Day Metal Tag");
    case dtAdminFlags: return QStringLiteral("Admin Flags");
    case dtTagReturn: return QStringLiteral("Tag Return");
    case dtTagTransfer: return QStringLiteral("Tag Transfer");
    case dtAddressChange: return QStringLiteral("Address Change");
    default: return QString();
    }
}

// A station of type 1 keeps the Title Only caption even for company type "S".
bool SalvageCaptioned(const Context& c) { return c.stationType != 1 && c.companyType == QLatin1Char('S'); }

int TitleOnlyType(const Context& c) { return SalvageCaptioned(c) ? dtSalvageCertificate : dtTitleOnly; }

QList<int> VisibleTypes(const Context& c) {
    if (c.role == QLatin1String("YN")) return {dtTempTag60, dtInTransit, dtTagReturn};
    QList<int> types = ButtonOrder();
    // Replaced in place, so the button keeps its position. `types` is a copy, and the shared order
    // stays unchanged.
    types.replace(types.indexOf(dtTitleOnly), TitleOnlyType(c));
    return types;
}

bool TypeEnabled(const Context& c, int type) {
    // Holds for each role that begins with "Y", "YN" included.
    const bool roleY = c.role.startsWith(QLatin1Char('Y'));
    // Stations of type 1 have a table of their own; none of the rules below the block reach them.
    if (c.stationType == 1) {
        switch (type) {
        case dtTagReturn:
        case dtTitleRegistration:
        case dtDuplicateTitle:
        case dtRenewal:
        case dtDuplicateRegistration: return true;
        case dtAddressChange: return c.addressChangeAllowed;
        case dtTagOnly: return c.companyType == QLatin1Char('N');
        // This type and In-Transit exclude each other here: company type "L" gets In-Transit, the
        // others get the 60 day tag if the role allows it.
        case dtTempTag60: return roleY && c.companyType != QLatin1Char('L');
        case dtInTransit: return c.companyType == QLatin1Char('L');
        default: return false;
        }
    }
    const bool salvage = c.companyType == QLatin1Char('S');
    // True for every company type outside R, F, S and B.
    const bool tagOnly = !companyIn(c, "RFSB");
    switch (type) {
    case dtAddressChange: return c.addressChangeAllowed;
    case dtAdminFlags:
    case dtTagReturn:
    case dtDuplicateTitle:
    case dtTitleOnly:
    case dtSalvageCertificate: return true;
    case dtTitleRegistration:
    case dtRenewal:
    case dtSubstituteTag:
    case dtSubstituteSticker:
    case dtDuplicateRegistration: return !salvage;
    case dtTagOnly: return tagOnly;
    // Leaves out R, F, S, B, L and N and still needs a "Y" role: type "D" with role "Y" has it,
    // type "L" never does.
    case dtTempTag60: return tagOnly && !companyIn(c, "LN") && roleY;
    case dtInTransit:
    case dtTemporaryTitleReg:
    case dtMetalTag30: return c.companyType == QLatin1Char('L');
    // Not the same set as Tag Only: type "F" may transfer a tag but not sell one alone.
    case dtTagTransfer: return companyIn(c, "DFLMN");
    default: return false;
    }
}

// Keeps the remembered type if it can still be used, else takes the first usable one in a fixed
// order.
int InitialType(const Context& c, int remembered) {
    if (SalvageCaptioned(c))
        return in(remembered, {dtDuplicateTitle, dtTagReturn}) ? remembered : dtSalvageCertificate;
    // The salvage case has returned above, so a remembered Salvage Certificate becomes Title Only
    // here instead of being lost as not visible.
    if (remembered == dtTitleOnly || remembered == dtSalvageCertificate) remembered = TitleOnlyType(c);
    if (VisibleTypes(c).contains(remembered) && TypeEnabled(c, remembered)) return remembered;
    // Role "YN" starts on 60 Day Temp Tag.
    if (c.role == QLatin1String("YN") && TypeEnabled(c, dtTempTag60)) return dtTempTag60;
    for (int type : {dtTitleRegistration, dtDuplicateTitle, dtTitleOnly, dtRenewal, dtSubstituteTag,
                     dtSubstituteSticker, dtDuplicateRegistration, dtTagOnly, dtTemporaryTitleReg, dtMetalTag30,
                     dtAdminFlags, dtTagReturn, dtTempTag60, dtInTransit, dtAddressChange}) {
        // The list names only Title Only; the type this context really shows is put in before the
        // test.
        const int t = type == dtTitleOnly ? TitleOnlyType(c) : type;
        if (VisibleTypes(c).contains(t) && TypeEnabled(c, t)) return t;
    }
    // With nothing usable the first visible type is returned, although it is not enabled.
    return VisibleTypes(c).value(0, dtTitleRegistration);
}

// A setting of 2 leaves the mode to the clerk, so the last choice counts; any other value is the
// mode itself.
int RememberedMode(const Context& c) { return c.regProcTypeNew == 2 ? c.rememberedProc : c.regProcTypeNew; }

bool TwoStepAfterTypeChange(const Context& c, int type) {
    if (type != dtTitleRegistration && !isTitleOnly(type)) return false;
    return RememberedMode(c) != 0;
}

// Changes `s` as well as returning the enabling. The steps build on each other: first the usable
// types, then the corrected type, then the groups, and last the single boxes, whose contents
// depend on boxes settled before them.
Enabling Update(const Context& c, State& s) {
    Enabling e;
    const QList<int> visible = VisibleTypes(c);
    for (int type : visible)
        e.types[type] = TypeEnabled(c, type);
    // A type that is not visible has no entry and so counts as not usable.
    const auto usable = [&](int type) { return e.types.value(type, false); };

    // A Tag Only that became disabled falls back to Title Only (salvage) or
    // Title Registration.
    if (s.type == dtTagOnly && !usable(dtTagOnly)) {
        const int fallback = c.companyType == QLatin1Char('S') ? TitleOnlyType(c) : int(dtTitleRegistration);
        // If the fallback is not usable either, the type stays as it is and the general search
        // below replaces it.
        if (usable(fallback)) s.type = fallback;
    }
    if (!usable(s.type)) {
        // Remains -1 when no type can be used.
        s.type = -1;
        for (int type : {dtTitleRegistration, dtDuplicateTitle, dtTitleOnly, dtRenewal, dtSubstituteTag,
                         dtSubstituteSticker, dtDuplicateRegistration, dtTagOnly, dtMetalTag30, dtTempTag60,
                         dtInTransit, dtTemporaryTitleReg, dtAdminFlags, dtTagReturn, dtTagTransfer,
                         dtAddressChange}) {
            const int t = type == dtTitleOnly ? TitleOnlyType(c) : type;
            if (usable(t)) {
                s.type = t;
                break;
            }
        }
    }
    // Taken after the corrections; everything below works with the corrected type.
    const int type = s.type;
    e.ownerIdShown = ownsOwnerId(type);
    e.ownerGroupCaption = type == dtTagReturn ? QStringLiteral("Tag Return Preload") : QStringLiteral("Owner Preload");

    if (c.stationType == 1) {
        e.oneStep = false;
        // Stations of type 1 never work in one step; two steps are offered except for the three
        // types named here.
        e.twoStep = !in(type, {dtTempTag60, dtTagReturn, dtInTransit});
        e.processingGroup = true;
    } else {
        e.processingGroup = type == dtTitleRegistration || isTitleOnly(type) ||
                            in(type, {dtTagOnly, dtTemporaryTitleReg, dtMetalTag30, dtTempTag60, dtInTransit});
        const bool choice = c.regProcTypeNew == 2;
        // The boxes open only when the setting leaves the choice to the clerk. Temporary Title Reg
        // can be done in one step only, so it is missing from the next line.
        e.oneStep = choice && (type == dtTitleRegistration || isTitleOnly(type) || type == dtTemporaryTitleReg);
        e.twoStep = choice && (type == dtTitleRegistration || isTitleOnly(type));
    }
    e.fastEntryBox = true;

    // Without a control number everything is switched off, but the type has already been corrected
    // above.
    e.allDisabled = s.control.isEmpty();
    if (e.allDisabled) {
        for (auto it = e.types.begin(); it != e.types.end(); ++it)
            it.value() = false;
        e.oneStep = e.twoStep = e.processingGroup = e.fastEntryBox = false;
        return e; // fields keep their values until a number is given
    }

    e.templateGroup = templateType(type);
    // Fast entry closes the owner and vehicle groups, and the fast group opens only with it.
    // Changing over therefore empties the boxes of the side that closes.
    e.ownerGroup = !s.fastEntry && (templateType(type) ||
                                    in(type, {dtAdminFlags, dtTagReturn, dtTagTransfer, dtRenewal}));
    e.vehicleGroup = !s.fastEntry && (templateType(type) ||
                                      in(type, {dtTagOnly, dtMetalTag30, dtAdminFlags, dtTagTransfer}));
    e.fastGroup = s.fastEntry && in(type, {dtTitleRegistration, dtTagOnly, dtTemporaryTitleReg, dtMetalTag30,
                                            dtTempTag60, dtInTransit});

    // Returns the flag unchanged and empties the value of a closed box, so text typed for one deal
    // type does not reach a deal of another.
    const auto keep = [](bool enabled, QString& value) {
        if (!enabled) value.clear();
        return enabled;
    };
    // Owner id and tag are never open together: choosing In-Transit empties the tag, and the next
    // line but one then empties the tag type too.
    e.preloadOwnerId = keep(e.ownerGroup && ownsOwnerId(type), s.preloadOwnerId);
    e.tag = keep(e.ownerGroup && !ownsOwnerId(type), s.tag);
    // Must follow the tag, whose value may just have been emptied.
    e.tagType = keep(e.tag && !s.tag.isEmpty(), s.tagType);
    // VIN and title shut each other out. If both are filled, the VIN is emptied here because a
    // title exists, and the title then stays open because the VIN is gone. Swapping the two lines
    // would keep the VIN instead.
    e.vin = keep(e.vehicleGroup && s.title.isEmpty(), s.vin);
    e.title = keep(e.vehicleGroup && s.vin.isEmpty() && type != dtAdminFlags, s.title);

    // Read after the clearing, so only values in open boxes count.
    e.preload = !s.fastEntry && (!s.vin.isEmpty() || !s.title.isEmpty() || !s.tag.isEmpty() ||
                                 !s.preloadOwnerId.isEmpty());
    e.inquiryResults = e.preload || type == dtAdminFlags;

    // The results of these calls are not needed, as the whole group shares one flag; they serve to
    // empty the fields.
    for (QString* field : {&s.ownerType, &s.vehicleType, &s.fastVin, &s.ratedWeight, &s.lienholders,
                           &s.registrationType})
        keep(e.fastGroup, *field);
    // Must follow the loop above, which empties the owner type when the group is closed.
    e.fastOwnerId = keep(e.fastGroup && !s.ownerType.isEmpty(), s.ownerId);
    // A co-owner is possible only beside an individual, owner type "I".
    e.fastCoOwnerId = keep(e.fastGroup && s.ownerType == QLatin1String("I"), s.coOwnerId);

    e.done = type != dtAdminFlags;
    return e;
}

// An entry is caption and code joined by "|". The selected value is the code alone: "NR" picks
// "TAG ONLY|NR".
FastEntryLists FastEntryListsOf(int type) {
    FastEntryLists l;
    if (type == dtTagOnly || type == dtMetalTag30) {
        l.registrationTypes = {QStringLiteral("TAG ONLY|NR")};
        l.vehicleTypes = {QStringLiteral("Used|U")};
        l.registrationSelected = QStringLiteral("NR");
        l.vehicleSelected = QStringLiteral("U");
        return l;
    }
    // No vehicle type is selected in advance from here on, and a registration type only for a tag
    // return.
    l.vehicleTypes = {QStringLiteral("NEW|N"), QStringLiteral("USED|U")};
    if (type == dtTagReturn) {
        l.registrationTypes = {QStringLiteral("TAG RETURN|CP")};
        l.registrationSelected = QStringLiteral("CP");
        return l;
    }
    l.registrationTypes = {QStringLiteral("NEW ISSUE|N"), QStringLiteral("TRANSFER|T"),
                           QStringLiteral("RENEWAL TRANSFER|W")};
    return l;
}

// Control number 1001 with a tag and a VIN gives the rows "1001O" and "1001V". Tag and owner id
// share the letter O, VIN and title the letter V; since Update leaves at most one of each pair
// filled, no two rows carry the same text.
QList<PreloadRow> PreloadRows(const State& s) {
    QList<PreloadRow> rows;
    // The letters set here are those TInqTransfer::Transfer reads when the answer comes back.
    // Admin Flags and Tag Return put "A" or "C" on the row whichever box it came from, because
    // their answers fill owner and vehicle at once.
    const auto transfer = [&](PreloadRow& row, const char* other) {
        if (s.type == dtAdminFlags) {
            row.fields.insert(QStringLiteral("TransferOption"), QStringLiteral("A"));
            row.fields.insert(QStringLiteral("ReasonCode"), QStringLiteral("AF"));
        } else if (s.type == dtTagReturn) {
            row.fields.insert(QStringLiteral("TransferOption"), QStringLiteral("C"));
            row.fields.insert(QStringLiteral("ReasonCode"), QStringLiteral("CP"));
        } else {
            row.fields.insert(QStringLiteral("TransferOption"), QLatin1String(other));
            row.fields.insert(QStringLiteral("ReasonCode"), QString());
        }
    };
    if (!s.tag.isEmpty()) {
        PreloadRow row{s.control + QLatin1Char('O'), {}};
        row.fields.insert(QStringLiteral("LicenseReq"), s.tag);
        row.fields.insert(QStringLiteral("Request"), s.tag);
        if (!s.tagType.isEmpty()) row.fields.insert(QStringLiteral("DealerReq"), s.tagType);
        transfer(row, "O");
        // For an answer marked "SR", the owner part of the transfer also takes over the VIN and
        // the previous title date.
        if (s.type == dtRenewal) row.fields.insert(QStringLiteral("QEL7"), QStringLiteral("SR"));
        rows << row;
    }
    if (!s.vin.isEmpty()) {
        PreloadRow row{s.control + QLatin1Char('V'), {}};
        row.fields.insert(QStringLiteral("VINReq"), s.vin);
        row.fields.insert(QStringLiteral("Request"), s.vin);
        transfer(row, "V");
        rows << row;
    }
    if (!s.title.isEmpty()) {
        PreloadRow row{s.control + QLatin1Char('V'), {}};
        row.fields.insert(QStringLiteral("TitleReq"), s.title);
        row.fields.insert(QStringLiteral("Request"), s.title);
        transfer(row, "V");
        // With this mark the transfer lets a vehicle answer fill the owner too and leaves the
        // plate tag code alone.
        if (s.type == dtTagOnly || s.type == dtMetalTag30) row.fields.insert(QStringLiteral("QEL7"), QStringLiteral("NR"));
        rows << row;
    }
    if (!s.preloadOwnerId.isEmpty()) {
        PreloadRow row{s.control + QLatin1Char('O'), {}};
        row.fields.insert(QStringLiteral("NameReq"), s.preloadOwnerId);
        // Set directly and not through `transfer`: the owner id is open only for the two types
        // that use it, and neither has a letter of its own.
        row.fields.insert(QStringLiteral("TransferOption"), QStringLiteral("O"));
        rows << row;
    }
    return rows;
}

DealTypeRow RowOf(int type) {
    DealTypeRow r;
    // These two values hold unless a case below replaces them; an unknown type keeps both and has
    // no plate tag code.
    r.status = QStringLiteral("J");
    r.transType = QStringLiteral("REGT");
    switch (type) {
    // An empty transType is not an omission: it leaves DoneValues to choose by the number of
    // steps.
    case dtTitleRegistration: r.transType.clear(); break;
    case dtDuplicateTitle: r.plateTagCode = QStringLiteral("LR"); break;
    case dtRenewal: r.renewalMaker = true, r.transType = QStringLiteral("RENC"), r.plateTagCode = QStringLiteral("SR"); break;
    case dtSubstituteTag: r.renewalMaker = true, r.transType = QStringLiteral("RENC"), r.plateTagCode = QStringLiteral("ST"); break;
    case dtSubstituteSticker: r.renewalMaker = true, r.transType = QStringLiteral("RENC"), r.plateTagCode = QStringLiteral("SS"); break;
    case dtDuplicateRegistration: r.renewalMaker = true, r.transType = QStringLiteral("RENC"), r.plateTagCode = QStringLiteral("D"); break;
    case dtTitleOnly: r.transType.clear(), r.plateTagCode = QStringLiteral("L"); break;
    case dtSalvageCertificate: r.transType.clear(), r.plateTagCode = QStringLiteral("LG"); break;
    case dtTempTag60: r.plateTagCode = QStringLiteral("X"); break;
    case dtInTransit: r.plateTagCode = QStringLiteral("XI"); break;
    case dtTagOnly: r.plateTagCode = QStringLiteral("NR"); break;
    // Has no plate tag code, like Title Registration; the extra field is what sets the two apart.
    case dtTemporaryTitleReg: r.transType.clear(), r.extra.insert(QStringLiteral("PlateEmissionCode"), QStringLiteral("Y")); break;
    // Shares "NR" with Tag Only and differs from it by the extra field.
    case dtMetalTag30: r.plateTagCode = QStringLiteral("NR"), r.extra.insert(QStringLiteral("EmisTestType"), QStringLiteral("Y")); break;
    case dtAdminFlags: r.noDefaults = true, r.status = QStringLiteral("O"), r.plateTagCode = QStringLiteral("AF"); break;
    case dtTagReturn: r.status = QStringLiteral("O"), r.plateTagCode = QStringLiteral("CP"); break;
    case dtTagTransfer: r.plateTagCode = QStringLiteral("GT"); break;
    case dtAddressChange: r.plateTagCode = QStringLiteral("MA"); break;
    default: break;
    }
    return r;
}

QMap<QString, QString> DoneValues(int type, bool twoStep, bool preloaded, const QString& msgInd,
                                  const QString& keptPlateTagCode) {
    const DealTypeRow r = RowOf(type);
    QMap<QString, QString> v = r.extra;
    v.insert(QStringLiteral("MsgInd"), msgInd);
    // A type with its own transaction type ignores the steps: a renewal is always "RENC". Title
    // Only becomes "PEND" in two steps and "REGT" in one.
    v.insert(QStringLiteral("TransType"),
             !r.transType.isEmpty() ? r.transType : (twoStep ? QStringLiteral("PEND") : QStringLiteral("REGT")));
    v.insert(QStringLiteral("TransactionStatus"), r.status);
    // Only a type without a code of its own keeps the one passed in, such as Title Registration.
    const QString code = r.plateTagCode.isEmpty() ? keptPlateTagCode : r.plateTagCode;
    v.insert(QStringLiteral("PlateTagCode"), code);
    if (type == dtTagReturn) v.insert(QStringLiteral("MultiDate"), preloaded ? QStringLiteral("20") : QStringLiteral("21"));
    // Tests the code that results, so a kept "GW" also marks the vehicle as used.
    if (code == QLatin1String("NR") || code == QLatin1String("GT") || code == QLatin1String("GW"))
        v.insert(QStringLiteral("VehicleStatus"), QStringLiteral("U"));
    return v;
}

// Empty inputs are left out of the map instead of being entered as empty values.
QMap<QString, QString> FastEntryValues(const State& s) {
    QMap<QString, QString> v;
    const auto put = [&](const char* field, const QString& value) {
        if (!value.isEmpty()) v.insert(QLatin1String(field), value);
    };
    put("Own1Type", s.ownerType);
    // Without an owner id, the types "C" and "L" get OwnChg1 "A" in its place; an individual gets
    // neither.
    if (!s.ownerId.isEmpty())
        v.insert(QStringLiteral("OwnSupp1"), s.ownerId);
    else if (s.ownerType == QLatin1String("C") || s.ownerType == QLatin1String("L"))
        v.insert(QStringLiteral("OwnChg1"), QStringLiteral("A"));
    // A co-owner id makes two owners, an owner type alone makes one. With neither, OwnNames is not
    // in the map at all.
    if (!s.coOwnerId.isEmpty()) {
        v.insert(QStringLiteral("OwnNames"), QStringLiteral("2"));
        v.insert(QStringLiteral("OwnSupp2"), s.coOwnerId);
    } else if (!s.ownerType.isEmpty()) {
        v.insert(QStringLiteral("OwnNames"), QStringLiteral("1"));
    }
    put("VehicleStatus", s.vehicleType);
    put("VehVIN", s.fastVin);
    put("VehGVW", s.ratedWeight);
    put("LienNames", s.lienholders);
    put("PlateTagCode", s.registrationType);
    return v;
}

QString ExpandDecodedYear(const QString& twoDigits) {
    bool ok = false;
    const int year = twoDigits.trimmed().toInt(&ok);
    if (!ok || year < 0 || year > 99) return QString();
    // The century turns at 51: "50" is 2050 and "51" is 1951. A text that is no number from 0 to
    // 99 gave an empty year above.
    return QString::number(year < 51 ? 2000 + year : 1900 + year);
}

QMap<QString, QString> DecodeValues(const Decode& d, const QString& ratedWeight, const DecodeLookups& lookups) {
    QMap<QString, QString> v;
    // A failed decode gives an empty map, with no field to write.
    if (d.resultCode != 0) return v;
    // From here on a value that cannot be looked up is entered as empty and not left out, so make,
    // body and year are always in the map of a good decode.
    v.insert(QStringLiteral("VehMake"), lookups.dmvMakeOfPolk ? lookups.dmvMakeOfPolk(d.make.trimmed()) : QString());
    const QString body = d.body.left(2);
    const bool bodyKnown = !body.trimmed().isEmpty() && lookups.bodyKnown && lookups.bodyKnown(body);
    v.insert(QStringLiteral("VehBody"), bodyKnown ? body : QString());
    // The class is looked up by three characters of the body, while the body code itself uses two.
    const QString vehicleClass =
        lookups.bodyVehicleClass ? lookups.bodyVehicleClass(d.body.left(3)).trimmed() : QString();
    // "T" is accepted only at a decoded weight of exactly 7000; a rated weight typed by the clerk
    // plays no part in this test.
    if ((vehicleClass == QLatin1String("A") || vehicleClass == QLatin1String("M") ||
         (vehicleClass == QLatin1String("T") && d.weight == 7000)) &&
        lookups.vehicleClassKnown && lookups.vehicleClassKnown(vehicleClass))
        v.insert(QStringLiteral("VehType"), vehicleClass);
    v.insert(QStringLiteral("VehYear"), ExpandDecodedYear(d.year));
    int weight = d.weight;
    // A typed weight replaces the decoded one. If it is no number it counts as 0, which gives
    // VehGVW "0" and no gross weight.
    if (!ratedWeight.isEmpty()) {
        bool ok = false;
        weight = ratedWeight.trimmed().toInt(&ok);
        if (!ok) weight = 0;
    }
    // At 9999 neither weight field is entered, whether the value was decoded or typed.
    if (weight != 9999) {
        v.insert(QStringLiteral("VehGVW"), QString::number(weight));
        // 3700 gives "3700" and 3701 or more gives "3701".
        if (weight > 0) v.insert(QStringLiteral("VehGrossWeight"), weight > 3700 ? QStringLiteral("3701") : QStringLiteral("3700"));
    }
    return v;
}

// Returns 2 for an empty VIN, 1 for one to be refused and 0 for one that may pass.
int VinTest(const QString& vin, const std::function<std::optional<VinDecodeResult>(const QString&)>& decode) {
    if (vin.isEmpty()) return 2;
    // Comes before the length test, so a short VIN with a "?" is refused as well.
    if (vin.contains(QLatin1Char('?'))) return 1;
    // A VIN under 17 characters is not decoded and passes. So does a longer one when there is no
    // decoder or it gives no result.
    if (vin.size() < 17) return 0;
    const std::optional<VinDecodeResult> d = decode ? decode(vin) : std::nullopt;
    if (!d) return 0;
    return VinDecodeAccepted(*d) ? 0 : 1;
}

QString PreloadVinRefusal(const QString& vin,
                          const std::function<std::optional<VinDecodeResult>(const QString&)>& decode) {
    // Only 1 refuses: an empty or short VIN gives an empty text, which means no objection.
    if (VinTest(vin, decode) != 1) return {};
    // Result 1 has two causes; without a "?" it can only be a decode that was not accepted.
    const QString reason = vin.contains(QLatin1Char('?')) ? QStringLiteral("with a \"?\" for a character not known")
                                                          : QString::fromLatin1(kVinNoMatchReason);
    return VinBoxRefusal(vin, reason, QStringLiteral("press Preload"));
}

bool TagKeyAllowed(QChar c) {
    // Lists what is dropped; every other character is allowed, blanks and control characters
    // included.
    static const QString dropped = QStringLiteral("%();<>@[\\]^_`{|}~");
    return !dropped.contains(c);
}

bool FieldKeyAllowed(QChar c) {
    const ushort u = c.unicode();
    if (u < 128 && ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9'))) return true;
    // Control codes that arrive as characters: backspace (8), Ctrl+C (3), Ctrl+V (22), Ctrl+X (24)
    // and Ctrl+Z (26). Without them the clerk could not correct, copy or paste in these boxes.
    return u == 8 || u == 3 || u == 22 || u == 24 || u == 26;
}

RememberWrites ToRemember(const Remembered& atCreation, const Remembered& now, int type) {
    RememberWrites w;
    // The processing mode is remembered only from a Title Registration; the other two settings are
    // written for each type, once they differ from their values at creation.
    w.transProc = type == dtTitleRegistration && now.transProc != atCreation.transProc;
    w.inqResults = now.inqResults != atCreation.inqResults;
    w.defTemplate = now.defTemplate != atCreation.defTemplate;
    return w;
}

// The two numberings run in opposite directions: 0 becomes 2, 1 stays 1, and any other value
// becomes 0.
int PreloadPrintOf(int inquiryResults) {
    switch (inquiryResults) {
    case 0: return 2;
    case 1: return 1;
    default: return 0;
    }
}

} // namespace RegNew
