#pragma once

#include "entry/model/fields/ControlRegistry.h"
#include "entry/model/rules/DealSnapshot.h"

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

// The pure rules of deal loading and saving: which pages and validation
// groups a deal shows, how its status letter follows the form's validity,
// and every value the load derives from the deal row or the save derives
// back. Nothing here touches a control or a table.
namespace DealRules {

// ---- classification --------------------------------------------------------
// The deal page type: renewals 17 for SI, else 4; otherwise by PlateTagCode
// (LD 9, L 8, LR 3, NR 12, CP 16, AF 15, X 10, XI 11, GT 18, GW 19, SI 17,
// MA 20, any other 0).
int DealPageType(TransTypeKind kind, const QString& plateTagCode);

// The pages a deal shows (a hidden page is also disabled).
struct DealPages {
    QList<EntryPage> shown;       // in tab order
    bool tagStickerReturn = false; // the "Tag Return" group (CP only)
    bool contains(EntryPage p) const { return shown.contains(p); }
};
struct PageInputs {
    int pageType = 0;
    QString plateTagCode;
    QChar companyType = 'D';
    QString ownerTypeCode;   // mcbOwnType's code
    QString numberOfOwners;  // mcbNumOfOwners's code
    QString status;          // the snapshot's letter
    int stationType = 0;
};
DealPages ShowDealPages(const PageInputs& in);

// The group set of EnableDealGroups; -1 leaves the groups as they are
// (only for a kind outside the four).
int DealGroupSet(TransTypeKind kind, const QString& plateTagCode);
// The groups a set enables; every other of the nine is disabled.
QStringList EnabledGroups(int groupSet, QChar companyType, int pageType);
// The nine groups EnableDealGroups switches.
const QStringList& DealGroupNames();
// True for the salvage deal kinds (LG, LL, UN, LC, LS, LF, LH, LV).
bool IsSalvageKind(const QString& plateTagCode);

// ---- status letter -----------------------------------------------------------
struct StatusMove {
    QString status;
    bool changed = false; // a row that sets a letter, and every row in correction
};
StatusMove UpdateDealStatusFromValidity(const QString& status, bool valid, int stationType, bool inCorrection);
// The "Estimate Fees" button: the status group valid, an X or XI deal, not T.
bool EstimatedFeesEnabled(bool valid, const QString& plateTagCode, const QString& status);

// ---- owner names --------------------------------------------------------------
struct OwnerRow {
    QString own1Type, ownNames;
    QString own1First, own1Middle, own1Last;
    QString own2First, own2Middle, own2Last;
};
struct OwnerNames {
    QString own1Name, own1Last, own2FirstMiddle, own2Last;
};
// The snapshot's names from the row. Owner 2's names are filled for an
// individual or for two owners; otherwise they are emptied.
OwnerNames OwnerNamesFromRow(const OwnerRow& row);
// The row's names from the snapshot: `twoOwners` is mcbNumOfOwners showing
// "2". Own2ID is left to the caller (it comes from a date box).
OwnerRow OwnerNamesToRow(const QString& own1Type, const OwnerNames& names, bool twoOwners);
// Characters 1 to 20 and 21 to 30 of a joined first and middle name.
std::pair<QString, QString> SplitFirstMiddle(const QString& joined);

// ---- item events ---------------------------------------------------------------
// Lienholder names: name (code) for a private lienholder, else the name
// (blanks a stored name ends in dropped, so the box shows its list item).
QString LienNameShown(const QString& name, const QString& code, bool privateLien);
// What a lienholder name box stores: the lienholder's name. A box text that
// is one of the box's items ("name (code)") stores the name before its code,
// any other text the text before its first "("; never the blank that
// separated the code.
QString LienNameStored(const QString& boxText, const QStringList& items = {});
// Colours: a 6-character value holds two codes.
std::pair<QString, QString> ColorsFromField(const QString& value);
QString ColorsToField(const QString& primary, const QString& secondary, bool secondarySelected);
// Courtesy delivery: the radio index of Warranty's third character ("Y" 0,
// "N" 1, else -1), and the stored value from the old one and the index.
int CourtesyDeliveryIndex(const QString& warranty);
QString WarrantyStored(const QString& stored, int index);

// ---- beneficiary ------------------------------------------------------------
struct Beneficiary {
    QString type;     // "I", "C" or empty
    QString first, last;
    QString suffix, relation, dob; // dob "yyyymmdd"
    bool decoded = false; // OwnA2MiddleName was not empty
};
// From OwnA2MiddleName ("suffix/relation/date"), Own1TimeAddress1 and 2.
Beneficiary BeneficiaryFromRow(const QString& ownA2MiddleName, const QString& timeAddress1,
                               const QString& timeAddress2);
struct BeneficiaryRow {
    QString ownA2MiddleName, timeAddress1, timeAddress2;
};
BeneficiaryRow BeneficiaryToRow(const QString& type, const QString& firstBox, const QString& lastBox,
                                const QString& suffix, const QString& relation, const QString& dob);

// ---- acquisition and licence countries --------------------------------------------
// TradeBody: date "/" jurisdiction.
std::pair<QString, QString> SplitTradeBody(const QString& tradeBody);
QString JoinTradeBody(const QString& date, const QString& jurisdiction);
// InsAgentNo on X and XI deals: "C1", "C1|C2" or "|C2".
std::pair<QString, QString> SplitInsAgentNo(const QString& value);
QString JoinInsAgentNo(bool own1OutOfCountry, const QString& country1, bool own2OutOfCountry,
                       const QString& country2, const QString& old);

// ---- address-change codes ---------------------------------------------------------
struct AddressBoxes {
    bool ownerA = false;
    bool lesseeA = false;
};
AddressBoxes AddressBoxesFromRow(const QString& own1Type, const QString& ownCheck, const QString& ownChg1);
struct AddressCodes {
    QString ownCheck, ownChg1;
};
AddressCodes AddressCodesToRow(const QString& ownerType, const AddressBoxes& boxes, bool tempTagAddrChange,
                               const QString& lesseeType, const QString& numberOfLessees);
// The "Update Address" box and the mailing action code from OwnCheck.
bool UpdateAddressChecked(const QString& ownCheck);
QString MailActionFromOwnCheck(const QString& ownCheck);
// OwnCheck after the mailing action (steps 15 and 16 of the before-save).
QString OwnCheckAfterMailAction(const QString& ownCheck, bool tempTagAddrChange, bool updateAddress,
                                const QString& action, const QString& mailingStreet);

// ---- after-save ------------------------------------------------------------------
// The stored PlateTagCode after the title loader's save, by company type.
QString PlateTagCodeAfterSave(const QString& stored, QChar companyType, const QString& snapshotCode,
                              const QString& salvageBoxCode, const QString& exemptCode);
QString Own2TypeAfterSave(const QString& ownNames, const QString& own1Type);

} // namespace DealRules
