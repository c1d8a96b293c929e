#pragma once

#include <QDate>
#include <QString>
#include <QVariantList>
#include <array>
#include <functional>

// The value rules of the deal documents (registration certificates, renewal
// notice, pull ticket and MVA receipt): each turns stored deal values into
// the text a document prints. Plain functions over plain values, so every
// rule is tested without a form, a query or a printer.
namespace DealDocumentRules {

// Formats `args` by a printf-like pattern with the directives the documents
// use: "%s", "%d", an optional "-" (left-justified), a minimum width and a
// precision (".n": at most n characters of a text; at least n digits of a
// number, zero-filled). Widths are minimum widths: a longer value is carried
// whole. "%%" is a percent sign. A directive without an argument prints
// nothing.
QString FormatText(const QString& pattern, const QVariantList& args);

// The names and addresses the owner rule reads.
struct OwnerValues {
    QString ownerKind;      // first character of Own1Type
    bool twoOwners = false; // OwnNames is "2"
    QString ownerName;      // first owner, reading order
    QString coOwnerName;    // second owner, reading order
    QString own2LastName;
    QString address, city, state, zip;
    QString leaseName; // LeaseName as stored: the lessees' names joined by "#"
    QString leaseAddress, leaseCity, leaseState, leaseZip;
};
// The four owner lines of a registration certificate (both layouts); the
// lease line names the first lessee, after "C/O " on the 2011 certificate.
std::array<QString, 4> OwnerLines(const OwnerValues& v, bool layout2011);
// The stub's second address line of the 2011 certificate.
QString StubSecondNameLine(const OwnerValues& v);
// "%s %s %s" of city, state and zip.
QString CertCityLine(const QString& city, const QString& state, const QString& zip);

// The sticker number of the 2011 certificate: empty when printing with
// prompts (output 1) a deal that is neither sent (status "Z") nor marked
// by transmission "Y", unless it is a transfer or duplicate ("T", "D")
// without an assigned unsticker on the laser form.
struct Sticker2011Values {
    QString sticker;            // DealColumns::Sticker
    QString transactionStatus;
    QString transmissionType;   // VehTransmissionType
    int outputMode = 0;
    QString plateTagCode;
    QString unsticker;
    bool laserRegCert = true;
};
QString Sticker2011(const Sticker2011Values& v);
// The older card prints the sticker only when the deal has an unsticker.
QString StickerOlderCard(const QString& sticker, const QString& unsticker);

// The gross weight box of the certificates (`emptyAsNA`) and the renewal
// notice: ReportValueRules::StoredWeightText of the deal whose fields
// `field` reads, its vehicle class read only where the rated weight decides.
QString GrossWeightText(const std::function<QString(const QString& name)>& field, bool emptyAsNA);
// Gross combination weight: "00N/A" when empty.
QString CombWeightText(const QString& stored);
// The registration fee (cents) as "%2.2d:%2.2d" of dollars and cents;
// "00:00" for an empty or non-numeric value.
QString RegCertFeeText(const QString& centsText);
// "TEMPORARY" when either emission value is "Y".
QString TemporaryText(const QString& plateEmissionCode, const QString& emisTestType);
// The last two digits of a four-character year; other values as stored.
QString TwoDigitYear(const QString& year);
// The class of a plate type: up to its first blank.
QString ClassOfPlateType(const QString& plateType);
// "A" when the DMV body code (trimmed, capitals) is "AU", else the colour.
QString ExceptText(const QString& dmvBodyCode, const QString& color);

// ---- renewal notice ------------------------------------------------------------------
// By the first character of OwnSurvivor: "J" -> "JT", "T" -> "TBE", else "N/A".
QString OwnershipExceptionCode(const QString& ownSurvivor);
// The machine-read line: "1  0  " and twice the record
// "%-3s%-3s%-7s%-8s%6.6d%4.4s" of class, exception code, plate, title
// number, amount in cents and the expiry's "mmyy" (empty unless the expiry
// is exactly eight characters "yyyymmdd").
QString ScanLine(const QString& plateClass, const QString& exceptionCode, const QString& plate,
                 const QString& titleNum, int amountCents, const QString& multiExpDate);
// "QE", the last four characters of the dealer number, and TradeTitle.
QString TransNumber(const QString& dealer, const QString& tradeTitle);
// A date as "YYMMDD".
QString ShortDate(const QDate& date);
// The two owner lines above the address: with a co-owner the upper line
// is the first owner and the lower the co-owner; with one owner the upper
// line is empty and the lower the owner.
std::array<QString, 2> RenewalOwnerLines(const QString& ownerName, const QString& coOwnerName,
                                         const QString& own2LastName);

// ---- pull ticket ---------------------------------------------------------------------
bool IsTitleOnly(const QString& plateTagCode);
QString PullTicketTitle(const QString& plateTagCode, const QString& companyName);
// The second and third owner lines: the co-owner, or for a lease the
// lessees LeaseName names, one a line.
std::array<QString, 2> PullTicketOwnerLines(const QString& ownerKind, const QString& coOwnerName,
                                            const QString& leaseName);
QString OfflineMark(const QString& plateTagCode, const QString& transactionStatus);
QString SectionHeading(const QString& plateTagCode);
QString TransferTag(const QString& plateTagCode, const QString& tradeMake, const QString& plate);
QString NewTag(const QString& plateTagCode, const QString& plate);
// The full month name of the expiry for new, renewed-by-switch and switch
// deals; nothing for an empty or unreadable expiry.
QString MonthDecal(const QString& plateTagCode, const QString& plateExpDate);
QString TempTagCaption(const QString& plateTagCode);
// RegFee under "Temp Tag" for "X", else "0.00"; and "Reg" the other way round.
QString TempTagAmount(const QString& plateTagCode, const QString& regFeeCents);
QString RegAmount(const QString& plateTagCode, const QString& regFeeCents);

// ---- MVA receipt ---------------------------------------------------------------------
QString ReceiptSticker(const QString& plateTagCode, const QString& unsticker, const QString& sticker);
// Whether the delivery date prints: dealers (type 0) for the listed plate-tag
// codes, title services (type 3) for those codes and the courtesy classes.
bool DeliveryDateHolds(int companyType, const QString& plateTagCode, const QString& vehicleClass);

} // namespace DealDocumentRules
