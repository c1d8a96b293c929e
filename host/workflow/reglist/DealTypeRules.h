#pragma once

#include <QString>
#include <optional>

namespace db {
class DataSet;
}

// The deal type change of the registration list: what each transaction type
// number (as the "Choose Transaction Type" dialog returns it) writes into a
// deal, which rows it may change, and the type a deal has now.

struct TDealTypeCodes {
    QString plateTagCode, transType, transactionStatus;
};

// The codes of type `number`; nothing for a number without a type.
std::optional<TDealTypeCodes> DealTypeCodesOf(int number);

// The type a deal has now, to preset the dialog (9, 15, 16 and 19 have no
// choice in the dialog).
int CurrentDealTypeOf(const QString& plateEmissionCode, const QString& emisTestType, const QString& plateTagCode,
                      const QString& transType, int stationType);

// A list row whose type may change: status "I", "J", "N" or "O", or a
// temporary tag ("X", "XI") of any status.
bool DealTypeRowQualifies(QChar status, const QString& plateTagCode);
// A completed temporary tag: moved to a new deal instead of changed in place.
bool IsCompletedTempTag(QChar status, const QString& plateTagCode);

// Writes type `number`'s codes into the current row of `deal` (edit and
// post): the three codes, the further fields of the type, the preliminary
// reference cleared, PlateEmissionCode/EmisTestType cleared unless the type
// sets them; the owner's tag cleared when the new type issues one, and a
// substitute tag's current tag when the new type holds none
// (DealColumns). False (nothing written) for a number without a type.
bool WriteDealType(db::DataSet& deal, int number);
