/*
 * Copies a deal's stored rows into memory and later writes back the fields that have changed
 * since, apart from the host's message lines. Of takes the copy before the work that may alter the
 * deal; putBack finds the deal again and compares it with the copy.
 */
#include "entry/model/actions/KeptDealRows.h"

#include "core/data/RunDealCursor.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"

#include <QRegularExpression>

namespace {

KeptDealRows::Row keptRowOf(const db::Table& t) {
    KeptDealRows::Row row;
    for (const QString& name : t.fieldNames())
        row.append({name, t[name].value()});
    return row;
}

} // namespace

KeptDealRows KeptDealRows::Of(const QString& control) {
    KeptDealRows kept;
    kept.control = control;
    RunDealCursor deal;
    if (!deal.Find(control)) return kept;
    kept.regt = keptRowOf(deal.Deal());
    if (!deal.Detail().isEmpty()) kept.regt2 = keptRowOf(deal.Detail());
    return kept;
}

bool KeptDealRows::HostAnswerField(const QString& field) {
    static const QRegularExpression message(QStringLiteral("^Msg([1-9]|10)$"));
    return message.match(field).hasMatch();
}

void KeptDealRows::putBack() const {
    // An empty copy means the deal was not found when the copy was taken, so there is nothing to
    // restore.
    if (regt.isEmpty()) return;
    RunDealCursor deal;
    db::Transaction tx(db::Database::dbCompany());
    if (!deal.Find(control)) return;
    putBackRow(deal.Deal(), regt);
    if (!regt2.isEmpty() && deal.Detail().locate(QStringLiteral("Control"), control))
        putBackRow(deal.Detail(), regt2);
    tx.commit();
}

void KeptDealRows::putBackRow(db::Table& t, const Row& row) {
    bool editing = false;
    try {
        for (const auto& [name, value] : row) {
            if (HostAnswerField(name) || t[name].value() == value) continue;
            // Edit mode starts at the first difference, so a row that already matches is not
            // posted.
            if (!editing) {
                t.edit();
                editing = true;
            }
            t[name].setValue(value);
        }
        if (editing) t.post();
    } catch (...) {
        // Ends the open edit before the exception goes on.
        if (t.state() != db::DataSetState::Browse) t.cancel();
        throw;
    }
}
