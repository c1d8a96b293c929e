#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QMap>
#include <QString>

class HostStore;
struct HostDealRecord;

// Writes the day's posting requests of a company for the "ADP" or "RR"
// dealer system, the way the host library does: from the company's copy of
// the accounting settings and posting templates that the host keeps (tags
// "ADP"/"RR", "DEF", "HDR", "DTL" of the accounting-table collection) and the
// deals the host accepted that day.
//
// The header takes one value per header template field; the detail holds one
// entry per detail template line and qualifying deal (amounts in cents, a
// line whose amounts sum to zero is left out). Detail, commit and error
// requests carry the placeholder "sTransIDs" below their first line; the R&R
// header carries an <Echo> line with the record key, the store, the credit
// and debit totals and the time-stamp placeholders.
//
// Element values: a constant element gives its ConstantText; otherwise
// RecSourceID and RecFieldNo name a deal value (maintained numbering:
//   source 1 = the deal: 1.2 company (host account), 3.2 control number,
//     3.5 deal type (transaction type), 3.10 processing date, 3.13 VIN,
//     3.21 plate transfer ("Y"/"N");
//   source 2 = the fees the host kept of the accepted deal, by the deal
//     field that carries each (FeeField): 5.12 title (Fee3), 5.13
//     registration or temporary tag (RegFee), 5.17 transfer (TransferFee),
//     5.18 lien (LienFee), 5.4 excise tax (LocalTax), 5.25 administrative
//     (Fee2), 5.26 surcharge (Fee4), 5.27 miscellaneous (Fee5), 5.28 fees of
//     no kind (Fee6), 5.29 the amount drawn (EFTAmount)),
// cut to StartPos..EndPos (from 1), and DataConversion "/100" marks a money
// value carried in cents, a date pattern formats a date.
//
// A day whose deals give no line is answered 3 with the reason: no deal was
// processed, or, deal by deal, the fees the template posts that it does not
// carry or the qualifiers it does not meet.
namespace PostingGenerator {

struct Files {
    QString userValidation, header, detail, document, commit, error;
};

// Result 0: the requests are in place; 3 with the reason when the day has
// nothing to post; 1 when there are no templates, a file cannot be written
// or the kept DMS password does not open. The host keeps the password columns sealed:
// `secretKey` opens them (empty: the station's key from the settings).
int Generate(HostStore& store, const QString& companyCode, const QDate& date, const QString& system,
             const Files& files, QString& errorText, const QByteArray& secretKey = QByteArray());

// The value of a deal field by its maintained number ("3.2", "5.12", ...).
QString DealValue(const HostDealRecord& deal, int source, const QString& fieldNo);
// The deal field a fee number of source 2 reads ("5.12" -> "Fee3"); empty
// for a number that names no fee.
QString FeeField(const QString& fieldNo);

} // namespace PostingGenerator
