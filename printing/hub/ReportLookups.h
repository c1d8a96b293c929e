#pragma once

#include <QHash>
#include <QString>

// The table look-ups of the transaction log print-outs: a column of the body
// code table by one of its code columns, and the description of an inventory
// batch. Each runs its own bound query (no shared cursor moves); a row that
// is not found gives an empty text; a database failure raises rpt::ReportError
// naming the deal or item the look-up was made for, which ends the run with
// the dispatcher's one message.
class ReportLookups {
public:
    // `resultColumn` of the Body row whose `keyColumn` equals `code`;
    // `forWhat` names the deal in a failure ("control 0000000123").
    static QString BodyValue(const QString& resultColumn, const QString& keyColumn, const QString& code,
                             const QString& forWhat);
    // The vehicle class of a body code: the row found by its QEL code, else by
    // its Polk code, else by its DMV code; empty when none has one.
    static QString VehicleClassOfBody(const QString& bodyCode, const QString& forWhat);

    // The descriptions of inventory batches (IvMaster of the company
    // database), remembered for one run.
    class InventorySeries {
    public:
        // `IvDescription` of the batch `masterId`; empty for an id no batch
        // carries.
        QString description(const QString& masterId, const QString& forWhat);

    private:
        QHash<QString, QString> known_;
    };
};
