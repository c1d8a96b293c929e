#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

// The values the temporary tags and in-transit tags (report kinds 27-30)
// compute from a deal row: colour and make names from the run's tables, the
// motorcycle's combined vehicle text, the co-owner's values of a lease, and
// the table of the four tag variants. Plain functions over plain values.
namespace TempTagRules {

// ---- run tables ------------------------------------------------------------------------
// The colour table: the lines of "VehColor.txt" ("name|code") in `tblsDir`,
// the file name matched case-insensitively. A missing or unreadable file
// raises rpt::ReportError naming the file.
QStringList LoadColorTable(const QString& tblsDir);
// The colour name whose code equals `code` exactly; empty when none. Lines
// without "|" are skipped.
QString ColorName(const QStringList& colors, const QString& code);
// The full name of the make whose code equals `code` in a make list with
// codes ("FULL NAME (CODE)|CODE"): the text before "(", trimmed; empty when
// no item matches.
QString MakeFullName(const QStringList& makes, const QString& code);

// ---- printed values ----------------------------------------------------------------------
// Automobile "Color 1:": the name of the first three characters of the
// colours column, else those characters.
QString AutoColor1(const QStringList& colors, const QString& lease2Character);
// Automobile "Color 2:": with exactly six characters the name of characters
// 4-6, else those characters; nothing for any other length.
QString AutoColor2(const QStringList& colors, const QString& lease2Character);
// Motorcycle "Color:": the name of the whole column, else the column as stored.
QString McColor(const QStringList& colors, const QString& lease2Character);
// Motorcycle "Make:": the full name, else the code as stored.
QString McMake(const QStringList& makes, const QString& vehMake);

// The longest vehicle text of the motorcycle forms and of the automobile forms.
constexpr int McTextLength = 21;
constexpr int AutoTextLength = 22;
// Trims `text` and keeps at most its first `n` characters, then cuts it
// before the first character after its first letter that is neither a
// letter A-Z/a-z nor (with `withBlanks`) a blank; the result trimmed. Text
// before the first letter stays.
QString CutToLetters(const QString& text, bool withBlanks, int n);
// The combined vehicle text of the motorcycle tags: make, DMV body code and
// the first word of the colour name, cut to `n` characters at a word, then
// the year ("HARLEY   2007").
QString CombinedVehicleText(const QString& makeFullName, const QString& bodyDmvCode, const QString& colorName,
                            const QString& year, int n = McTextLength);

// The owner's, the co-owner's and the purchaser's values: a lease prints its
// first lessee on the one co-owner line. A deal of one owner who is no
// individual keeps the continuation of the owner's name in the second
// owner's last name: it is printed after the owner's name, never as a
// co-owner, and a deal of one owner prints no co-owner at all.
struct OwnerColumns {
    bool lease = false;      // Own1Type "L"
    bool individual = false; // Own1Type "I"
    bool twoOwners = false;  // OwnNames "2"
    QString ownerName;       // last name first, from the first owner's columns
    QString own2LastName;
    QString leaseName; // LeaseName as stored
    QString lease1Id, ownSupp2;
    QString leaseAddress, leaseCity, leaseState, leaseZip;
    QString ownAddress, ownCity, ownState, ownZip;
    QString coOwnerName; // last name first, from the second owner's columns
};
QString Owner(const OwnerColumns& c);
QString CoOwner(const OwnerColumns& c);
QString CoOwnerCustomerId(const OwnerColumns& c);
QString PurchaserAddress(const OwnerColumns& c);

// ---- the four tag variants --------------------------------------------------------------
struct TypeSizes {
    int tagNumber, stateLetters, expiration, vehicleLine;
};
struct TagVariant {
    std::uint8_t kind;
    const char* formName;
    bool motorcycle;
    bool sixtyDay;            // dealer box, "SOLD BY: " tag line, delivery date
    const char* fixedTagLine; // in-transit tag line; nullptr: "SOLD BY: " + dealer name
    const char* certificateTitle;
    const char* validityLine;
    const char* customerIdCaption;
    QStringList certificationLines;
    TypeSizes sizes;
};
// The variant of kind 27, 28, 29 or 30; nullptr for other kinds.
const TagVariant* VariantOf(std::uint8_t kind);
// The tag line of a variant over the active company's name.
QString TagLine(const TagVariant& v, const QString& dealerName);

// Kind 31: the make as the card prints it (first four characters).
QString CardMake(const QString& vehMake);

} // namespace TempTagRules
