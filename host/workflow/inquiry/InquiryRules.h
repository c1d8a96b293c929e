#pragma once

#include "host/ReportServices.h"

#include <QChar>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace db {
class Table;
}

// The rules of the inquiry windows ("Inquiry Data Entry", "Inquiry List"):
// plain functions over the fields' values, so the windows only bind them.

// ---- entry window ------------------------------------------------------------------------------

// The values of the entry window's fields.
struct InqEntryFields {
    QString tag;
    QString plateClass; // the vehicle-class code
    QString vin;
    bool runNmvtis = false;
    bool forceReport = false;
    QString title;
    QString customerId;
    int transferIndex = -1; // index into InqTransferOptions(); -1 none
    QString controlNbr;     // the registration control number (the row's Requestor)
};

// Which fields are enabled.
struct InqEntryEnabling {
    bool tag = true;
    bool plateClass = false;
    bool vin = true;
    bool runNmvtis = false;
    bool forceReport = false;
    bool title = true;
    bool customerId = true;
    bool transfer = true;
    bool controlNbr = false;
};

// The enabling rules: the first non-empty of tag, VIN, title and customer ID
// is the search key (the other three are disabled and emptied); with none,
// all four are enabled. The vehicle class follows the tag, the NMVTIS boxes
// the VIN, the control number the transfer option (not "NONE"); a salvage
// company cannot transfer. Disabled fields are emptied in `fields`.
InqEntryEnabling ApplyInqEntryRules(InqEntryFields& fields, bool salvageCompany);

// Validation states of a field (as the form framework paints them).
enum class InqFieldState { Valid = 0, Invalid = 1, Disabled = 3 };

// The VIN test: disabled is Disabled; 17 characters are decoded
// (VinDecodeAccepted); fewer than 4 are invalid; 4 to 16 are valid.
InqFieldState InqVinState(bool enabled, const QString& vin);

// Why the VIN box keeps the shown inquiry from being sent, naming the box
// (empty when the box is empty or its state is not Invalid): a VIN of 17
// characters the decoder cannot match, or fewer than 4 characters.
QString InqVinRefusal(bool enabled, const QString& vin);

// The verdict of the whole inquiry: every enabled field among tag, VIN (its
// test), title, customer ID, transfer option and control number holds a
// value. True gives the inquiry the ready mark "M".
bool InqEntryReady(const InqEntryFields& fields, const InqEntryEnabling& enabling);

// The transfer options as "description|code", in order.
QStringList InqTransferOptions();
// The code of option `index` ("" for none).
QString InqTransferCode(int index);
// The index of the option with `code` (-1 none).
int InqTransferIndexOf(const QString& code);

// The values written with every save besides the bound fields.
struct InqSaveValues {
    QString batchSeq;   // "M" or empty
    QString stateCode;  // "MD02"
    QString tranType;   // "TINQ"
    QString reasonCode; // "AF" for the admin-flags option
    QString request;    // the first non-empty of tag, VIN and title
    QString qel4;       // "T" / "F"
    QString qel5;
    QString licenseReq; // the tag when its box is enabled
    QString dealerReq;  // the vehicle class when its box is enabled
};
InqSaveValues InqSaveValuesOf(const InqEntryFields& fields, const InqEntryEnabling& enabling, QChar mark);

// "3 of 7" (empty for no items).
QString InqPositionText(int index, int count);

// True for a typed character the inquiry window drops: the punctuation
// codes 33-37, 39-47, 58-64, 91-96 and 123-126 (letters, digits, the blank
// and "&" pass).
bool InqKeyDropped(QChar c);

// ---- transmit ----------------------------------------------------------------------------------

// The transfer check before a transmit, from the last item to the first:
// unmarked items are dropped; a marked inquiry whose transfer option is not
// "N" and whose Requestor names an existing deal is checked against the
// deal's status: I or J asks "Control number exists.  Overwrite existing
// registration record?" (No sets the row's TransferOption to "N"; the item
// stays); any other status shows "Cannot transfer inquiry data to released
// registration record, %s" and drops the item. Returns the references to
// send, in the box's order. `inquiries` and `deals` are opened as needed.
QStringList InqTransferCheck(const QList<QPair<QString, QChar>>& items, db::Table& inquiries, db::Table& deals);

// The answer print query over the archive: Status '0' and one bound
// reference per line.
QString InqAnswerPrintSql(const QStringList& references, QVariantMap& params);
// Prints (output 1) or previews (0) the archived answers of `references`
// through the report services; nothing for an empty list.
void PrintInquiryAnswers(const QStringList& references, ReportServices::Output output);

// ---- list window -------------------------------------------------------------------------------

struct InqListRow {
    QString reference;
    QString type;
    QString value;
    QString transfer;
    QString batchSeq;
    // The text of column `column` (0 reference, 1 type, 2 value, 3 transfer).
    QString column(int column) const;
};

// A list row from the request fields: the first non-empty of VINReq ("VIN"),
// TitleReq ("Title"), LicenseReq ("Tag"), NameReq ("CustomerID"); "?" / "?"
// with none; the transfer option's first letter as a word.
InqListRow InqListRowOf(const QString& reference, const QString& vinReq, const QString& titleReq,
                        const QString& licenseReq, const QString& nameReq, const QString& transferOption,
                        const QString& batchSeq);
// The word of a transfer-option letter ("" for an unknown letter).
QString InqTransferWord(const QString& option);

// The header-click sorting of the list: the first click sorts descending;
// a click on the sorted column reverses it and flips the arrow image; a
// click on another column keeps the direction.
struct InqListSort {
    int column = -1;
    int direction = -1;
    int image = 0;
    void click(int clicked);
    // Case-insensitive comparison of the column's texts times the direction.
    int compare(const InqListRow& a, const InqListRow& b) const;
};
