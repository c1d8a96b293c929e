#pragma once

#include "platform/db/Error.h"

#include <QList>
#include <QString>

namespace db {
class DataSet;
class Table;
} // namespace db

// No repeat data is stored for the categories asked for.
class ENoRepeatData : public db::Error {
public:
    using db::Error::Error;
};

// The fixed initial values of new deals and inquiries.
class TRegRecord {
public:
    // A new deal row in `table` (deal record layout) with its Regt2 row, in one
    // transaction; the current template's defaults unless noDefaults.
    static void NewRegistration(db::Table& table, const QString& control, bool noDefaults);
    static void NewRenewal(db::Table& table, const QString& control);
    static void NewInquiry(db::Table& table, const QString& reference, const QString& requestor);
};

// Writes one template's defaults into the current row of dataSet (which must be
// in edit or insert state). Without overwrite, fields holding a value stay.
void ApplyDefaults(db::DataSet& dataSet, bool useTemplate1, bool overwrite);
// Copies the saved repeat values of the categories into the deal row `deal`
// stands on (in edit or insert state).
void ApplyRepeatData(db::DataSet& deal, const QList<int>& categories);
// Saves the values of categories 1 to 6 of the deal row `deal` stands on as
// repeat data.
void SaveRepeatData(const db::DataSet& deal);
