#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

namespace db {
class DataSet;
class Table;
} // namespace db

// The transfer of an accepted inquiry answer into the deal it names: the
// state's record of an owner, a vehicle, a renewal, an admin-flags case or a
// tag return fills the deal's fields so the clerk does not type them again.
//
// The deal is the row of `Regt` whose `Control` is the answer's `Requestor`;
// it is made (new registration with the template's defaults, or a renewal
// for option "W") when it does not exist. Which field groups are applied is
// chosen by the answer's `TransferOption` letter:
//   O owner; V vehicle (then owner when `QEL7` is "NR"); A vehicle, owner,
//   admin flags; W renewal; C vehicle, owner, tag return; any other letter
//   none (the deal is still found or made).
// The answer's `Power` is the vehicle's fuel code; it never goes into the
// deal's `VehRecallInd` (the CAL LEV box), which is the dealer's own
// declaration about the sale: the deal keeps its value, a new deal its
// default.
//
// The deal is changed in one edit of the transfer table and posted at the
// end, together with its `Regt2` updates, in one transaction, so another
// station never sees half a transfer. The vehicle-class inquiry (a host
// exchange of its own session) runs before that transaction, never inside it
// and never inside another session. Database errors are not caught: they
// reach the caller.
//
// GUI thread only (it uses the host session).
class TInqTransfer {
public:
    // Carries the answer in the current row of `answer` (inquiry layout) into
    // its deal. Does nothing for an empty option or "N". The answer's cursor
    // stays on its row.
    static void Transfer(db::DataSet& answer);

    // The vehicle-class inquiry: asks the host for the enhanced body and the
    // vehicle class of `vin`. First attempt with `bodyCode`; a second one
    // with an empty body code only when the first brought no body back. Each
    // attempt makes one temporary row in `Inquiry.db` (under `reference` and
    // `requestor`), exchanges it in a session of its own and deletes the row
    // again in every case (also when the session fails or a post throws);
    // no other row of `Inquiry.db` is touched. `enhancedBody` and
    // `vehicleClass` come back empty when nothing was learnt.
    static void VehicleClassInquiry(const QString& vin, const QString& reference, const QString& requestor,
                                    const QString& bodyCode, QString& enhancedBody, QString& vehicleClass);

    // ---- text rules (each works on the first 60 characters of its line) ----
    // The characters after the last blank; the whole line when it has none.
    static QString LastWord(const QString& line);
    // The line without its last word (it keeps the blank before that word).
    static QString Head(const QString& line);
    // "CITY, ST ZIP": the city before the comma, the two characters after
    // ", " and nine characters from the fifth position after the comma.
    // False (nothing set) when the line has no comma.
    static bool SplitCityLine(const QString& line, QString& city, QString& state, QString& zip);

    // The words of a name head: its first 45 characters cut at each blank,
    // at most five; a piece after the last blank is not a word.
    static QStringList NameWords(const QString& head);
    // Splits a name head into first, middle and last name. The last name is
    // the word that begins with `marker` (looking from the end), else the
    // final word, followed by the words after it from the end backwards. The
    // first name is at most 20 characters; its overflow (up to 10) becomes
    // the middle name, which is left alone (`middleSet` false) otherwise. A
    // head without words gives empty first and last names.
    struct NameParts {
        QString first;
        QString middle;
        QString last;
        bool middleSet = false;
    };
    static NameParts SplitName(const QString& head, QChar marker);

    // The gross weight the deal keeps for the answer's `Weight`: cut at its
    // first "/", then "+3700" is "3701", "-3700" is "3700", any other text
    // unchanged.
    static QString GrossWeight(const QString& weight);
    // "12.50" -> "1250": the fee with its first "." removed.
    static QString FeeWithoutPoint(const QString& fee);
    // The answer's `CurrentFee` holds the vehicle's use-type code ("PRIVATE")
    // in a record answer and the registration fee ("135.00") in a tag-return
    // answer: an amount (digits with at most one ".") is a fee and goes to the
    // deal's `RegFee` only; any other text is a use type and goes to
    // `ExtraTax` only. Either way the other field keeps its value.
    static bool IsFeeAmount(const QString& currentFee);
};
