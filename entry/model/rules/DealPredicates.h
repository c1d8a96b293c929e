#pragma once

#include <QDate>
#include <QString>
#include <optional>

struct DealSnapshot;

// The pure deal predicates the screen rules and the page handlers share:
// the deal-type number, the inventory scenario, the vehicle class groups
// and the layout tests. Nothing here touches a control.
namespace DealPredicates {

// DealKind numbers by PlateTagCode.
enum Kind : quint8 {
    KindN = 0, KindT = 1, KindNR = 3, KindCP = 4, KindW = 5, KindLD = 8, KindSR = 9, KindSW = 10,
    KindST = 11, KindSS = 12, KindD = 13, KindLR = 14, KindL = 15, KindX = 16, KindXI = 17, KindLS = 18,
    KindLG = 19, KindLL = 20, KindUN = 21, KindLC = 22, KindLF = 23, KindLH = 24, KindGT = 25, KindGW = 26,
    // A deal whose type is empty or outside the table: no rule of a kind applies to it.
    KindNone = 255
};

// The deal-type number of a PlateTagCode; nothing for a code outside the table.
std::optional<quint8> dealKindOf(const QString& plateTagCode);
// SetDealKind: the snapshot's DealKind taken afresh from its PlateTagCode; a
// code outside the table (an empty one included) gives KindNone, never the
// kind of the deal shown before. Returns whether the code was known.
bool SetDealKind(DealSnapshot& snapshot);

// The host, not the dealer's inventory, assigns plate and sticker: Own1Sex
// "1", or a plate issue date ("yyyymmdd") before 2020-06-16 on a deal in
// status N, O or R without the host's preliminary reference.
bool InventoryFromHost(const QString& own1Sex, const QString& plateIssueDate, const QString& status,
                       const QString& lienA1MiddleName);

// The deal's inventory scenario: which items of the dealer's stock the deal
// takes and on which page they show. The numbers are the ones the deal's
// held-items key starts with; the deal type each stands for is at its right.
enum class Scenario : quint8 {
    NewIssue = 0,               // N, and every deal not named below
    Transfer = 1,               // T
    RenewalTransfer = 2,        // W
    TitleOnlyExempt = 3,        // LD (title only, exempt code D)
    TitleOnly = 4,              // L
    StandardRenewal = 5,        // a renewal by its TransType RENI or RENC
    RenewalWithReplacement = 6, // SW (renewal with a new plate)
    DuplicateTitle = 7,         // LR
    DuplicateRegistration = 8,  // D
    SubstituteSticker = 9,      // SS
    SubstituteTag = 10,         // ST
    TagOnly = 11,               // NR
    TagReturn = 12,             // CP
    RegistrationCorrection = 13, // the correction copy of a deal (TransType PNDR)
    RenewalCorrection = 14,     // the correction copy of a renewal (TransType PNDS)
    AdminFlags = 15,            // AF
    TemporaryTag = 16,          // X (60-day temporary tag)
    InTransitTag = 17,          // XI
    PartsOnlySalvage = 18,      // UN (parts-only salvage certificate)
    TagTransfer = 19,           // GT
    TagTransferRenewal = 20,    // GW
};

// The deal's inventory scenario, decided in the documented order.
Scenario InventoryScenario(const QString& transType, const QString& plateTagCode);

// The class code a sub-tag class stands for (ABP -> ABY ...); other codes stay.
QString SubTagClassCode(const QString& code);
// The class group (0 to 30) of a class code; on sub-tag deals (ST) the code
// is mapped first. Every unlisted code, the empty one included, is 22.
int ClassGroupOfCode(const QString& code, const QString& plateTagCode);

// Named class groups the rules test.
enum ClassGroup : int { GroupE = 4, GroupK = 6, GroupEPD = 7, GroupT = 8, GroupG = 12, GroupGF = 13,
                        GroupD = 17, GroupOther = 22, GroupOR = 23 };

// Whether a transferred plate of class `previous` may stay on a vehicle of
// class `vehicleClass` (same letter, a V or DAV plate, an H plate of the
// vehicle's letter), a move into or out of GGA excepted.
bool SameClassFamily(const QString& vehicleClass, const QString& previous);

// Special-use codes of courtesy vehicles (B courtesy/rental, C courtesy).
bool IsCourtesyClass(const QString& code);

inline bool IsTagReturnDeal(const QString& ptc) { return ptc == QLatin1String("CP"); }
inline bool IsDupRegCardDeal(const QString& ptc) { return ptc == QLatin1String("D"); }
inline bool IsAddressChangeDeal(const QString& ptc) { return ptc == QLatin1String("MA"); }
inline bool IsTagOnlyDeal(const QString& ptc) { return ptc == QLatin1String("NR"); }
inline bool IsSafetyInspectionDeal(const QString& ptc) { return ptc == QLatin1String("SI"); }
inline bool IsTitleOnlyLayout(Scenario scenario) {
    return scenario == Scenario::TitleOnlyExempt || scenario == Scenario::TitleOnly;
}
// Title-only layout at a dealer (D), title service (L) or out-of-state (N) company.
bool IsTitleOnlyForDealer(Scenario scenario, QChar companyType);
inline bool IsRegistrationLayout(Scenario scenario) {
    return scenario == Scenario::NewIssue || scenario == Scenario::Transfer || scenario == Scenario::RenewalTransfer
           || scenario == Scenario::TagOnly;
}
inline bool IsGlTrailer(int classGroup, const QString& bodyCode) { return classGroup == GroupG && bodyCode == QLatin1String("GL"); }
inline bool IsGtTrailer(int classGroup, const QString& bodyCode) { return classGroup == GroupG && bodyCode == QLatin1String("GT"); }
inline bool NotHostIssuedNewDeal(bool inventoryFromHost, quint8 dealKind) { return !(inventoryFromHost && dealKind == KindN); }

// Owner type "I" whose 18th birthday is still to come. The date of birth
// counts only when its edit is enabled and filled; otherwise today is used
// (age 0).
bool isMinor(const QString& ownerTypeCode, const QDate& dateOfBirth, bool dateOfBirthEnabled, const QDate& today);

} // namespace DealPredicates
