#pragma once

#include <QString>
#include <QStringList>

namespace db {
class DataSet;
}

// Brings a deal row into the form the host expects before each send: the
// identity of the sending company, user and program is stamped, the reply
// fields of an earlier send are cleared, and the field groups a transaction of
// the deal's kind must not carry are emptied. The cleared values are written
// to the deal itself, so the deal keeps the cleared state after the send.
//
// The kind is the first two characters of PlateTagCode; which groups go
// depends on it, on the status letter (a deal "in first submission" is
// pending I, J, N, O and either a preliminary request "PRLM" or of kind SI, AF
// or CP) and on the transaction type. The groups and kind rows are data
// (DealPreparationTables) in the order the fields are cleared.

// One edit of the current row of `deal` (normally the company's Regt table):
// DisabledCode and Lien2Chg cleared, Version := program version, TransStat
// cleared, CompanyCode := the active company's host code, Dealer := its DMV
// licence, UserID := the user setting, ClearFieldsForKind, a 60-day or
// in-transit tag's first send without PlateIssueDate issued today,
// PutCapitals, Msg1..Msg10 cleared; posted. The entry form's ReprintingTempTag comes from
// EntryFormServices.
void PrepareDealForSend(db::DataSet& deal);

// The deal's names, customer IDs, streets, cities and tag numbers
// (DealCapitals) in capitals on the current row of `deal`, which must be in
// edit state: also those an earlier version or an import stored in small
// letters go out, and stay, as the host keeps them.
void PutCapitals(db::DataSet& deal);

// The kind-dependent emptying on the current row of `deal`, which must be in
// edit state (not posted here). `reprintingTempTag` is the entry form's flag
// (EntryFormServices::ReprintingTempTag).
void ClearFieldsForKind(db::DataSet& deal, bool reprintingTempTag);

// The rules as data, for tests and readers.
namespace DealPreparationTables {
// The named groups: "owner 1", "lessee", "vehicle and price", "insurance",
// "lien 1", "lien 1 with count", "lien 2", "plate reservation", "transfer set".
QStringList Group(const QString& name);
// The co-owner group for the kind code `kind` given the deal's Own1Type and
// LeaseNameType.
QStringList CoOwnerGroup(const QString& kind, const QString& own1Type, const QString& leaseNameType);
// The fields a kind row clears ("NR", "L", "SR", "SW", "LR", "ST", "SS", "D",
// "X", "XI", "SI" for a deal in first submission; "GT", "GW" always), expanded
// from its groups in clearing order; `specialBody` matters for "L" only, the
// owner type and lease name type for rows naming the co-owner group. Empty
// for a kind without a row.
QStringList KindRow(const QString& kind, bool specialBody, const QString& own1Type = QString(),
                    const QString& leaseNameType = QString());
// True when VehBody/Own2Sex make a special body (deal kind "L").
bool HasSpecialBody(const QString& vehBody, const QString& own2Sex);
} // namespace DealPreparationTables
