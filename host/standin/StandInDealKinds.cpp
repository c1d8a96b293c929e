/*
 * Answers, from one fixed table, which pool items a kind of deal is given, which fees it is
 * charged and whether it gets a registration card. A lookup turns the request's code into a row,
 * and that row then tests a pool or fee name against its bit masks. The table is constant once
 * built, and a code without a row falls back to an entry that grants and charges nothing. Amounts
 * and stock are not held here, only the yes or no for each kind.
 */
#include "host/standin/StandInDealKinds.h"

namespace {

using K = StandInDealKind;

// The enumerators are distinct powers of two, so they combine with | and are tested one by one: 1
// | 2 gives 3, which holds Plate and Sticker but not TempTag (3 & 4 is 0).
constexpr int PlateAndSticker = K::Plate | K::Sticker;
constexpr int TitleWithLien = K::TitleFee | K::LienFee;

// A kind the table does not know: nothing issued, nothing charged.
const StandInDealKind UnknownKind{"", K::NoItems, K::NoFees, false};

} // namespace

// The name must match exactly, case included; an unknown pool name yields false for every kind.
bool StandInDealKind::issues(const QString& pool) const {
    if (pool == QLatin1String("Plate")) return items & Plate;
    if (pool == QLatin1String("Sticker")) return items & Sticker;
    if (pool == QLatin1String("TempTag")) return items & TempTag;
    return false;
}

bool StandInDealKind::charges(const QString& field) const {
    // Two field names share one bit, so a row cannot charge the title fee in one of them and leave
    // it out of the other.
    if (field == QLatin1String("TitleFee") || field == QLatin1String("Fee3")) return fees & TitleFee;
    if (field == QLatin1String("RegFee")) return fees & RegFee;
    if (field == QLatin1String("TransferFee")) return fees & TransferFee;
    if (field == QLatin1String("LienFee")) return fees & LienFee;
    if (field == QLatin1String("Fee4")) return fees & Surcharge;
    if (field == QLatin1String("Fee5")) return fees & MiscFee;
    // Other names, such as "Fee2", are false for every kind, even AF.
    return false;
}

const QList<StandInDealKind>& StandInDealKinds::All() {
    // Built on the first call and kept for the rest of the program, so references to its rows stay
    // valid. Codes must be unique, because the lookup stops at the first match.
    static const QList<StandInDealKind> kinds{
        // code  items             fees                                          card
        {"",   PlateAndSticker, TitleWithLien | K::RegFee,                     true},  // title registration
        {"N",  PlateAndSticker, TitleWithLien | K::RegFee,                     true},  // new issue
        {"NR", PlateAndSticker, K::RegFee,                                     true},  // tag only
        {"T",  K::NoItems,      TitleWithLien | K::TransferFee,                true},  // transfer
        {"W",  K::Sticker,      TitleWithLien | K::TransferFee | K::RegFee,    true},  // renewal transfer
        {"GT", K::NoItems,      K::TransferFee,                                true},  // tag transfer
        {"GW", K::Sticker,      K::TransferFee | K::RegFee,                    true},  // tag transfer renewal
        {"SR", K::Sticker,      K::RegFee,                                     true},  // standard renewal
        {"SW", PlateAndSticker, K::RegFee | K::MiscFee,                        true},  // renewal with replacement
        {"ST", PlateAndSticker, K::MiscFee,                                    true},  // substitute tag
        {"SS", K::Sticker,      K::MiscFee,                                    true},  // substitute sticker
        {"D",  K::NoItems,      K::MiscFee,                                    true},  // duplicate registration
        {"MA", K::NoItems,      K::NoFees,                                     true},  // address change
        {"L",  K::NoItems,      TitleWithLien,                                 false}, // title only
        {"LD", K::NoItems,      TitleWithLien,                                 false}, // title only
        {"LR", K::NoItems,      K::TitleFee,                                   false}, // duplicate title
        {"LG", K::NoItems,      TitleWithLien,                                 false}, // salvage certificates
        {"LL", K::NoItems,      TitleWithLien,                                 false},
        {"LF", K::NoItems,      TitleWithLien,                                 false},
        {"LH", K::NoItems,      TitleWithLien,                                 false},
        {"LV", K::NoItems,      TitleWithLien,                                 false},
        {"LC", K::NoItems,      TitleWithLien,                                 false},
        {"LS", K::NoItems,      TitleWithLien,                                 false},
        {"UN", K::NoItems,      TitleWithLien,                                 false},
        {"CP", K::NoItems,      K::RegFee,                                     false}, // tag return (below)
        {"AF", K::NoItems,      K::NoFees,                                     false}, // admin flags: the amount due only
        {"SI", K::NoItems,      K::Surcharge,                                  false}, // record inspection
        {"X",  K::TempTag,      K::RegFee,                                     false}, // 60-day temporary tag
        {"XI", K::TempTag,      K::RegFee,                                     false}, // in-transit tag
    };
    return kinds;
}

const StandInDealKind& StandInDealKinds::Of(const QString& plateTagCode) {
    // The table's codes are upper case, so " sw " finds "SW", and a code of spaces only becomes
    // empty and finds the title registration row.
    const QString code = plateTagCode.trimmed().toUpper();
    for (const StandInDealKind& kind : All())
        if (code == QLatin1String(kind.code)) return kind;
    // This entry's code is empty too, like the title registration's, so a caller cannot recognise
    // an unknown kind by its code.
    return UnknownKind;
}
