#include "entry/model/actions/KeptDealRows.h"

#include "core/data/TRegDataModule.h"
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

bool locateKeptDeal(db::Table& t, const QString& control) {
    if (!t.active()) t.open();
    return !t.isEmpty() && !control.isEmpty() && t.locate(QStringLiteral("Control"), control);
}

} // namespace

KeptDealRows KeptDealRows::Of(TRegDataModule& dm, const QString& control) {
    KeptDealRows kept;
    kept.control = control;
    if (!locateKeptDeal(dm.RegTbl, control)) return kept;
    kept.regt = keptRowOf(dm.RegTbl);
    if (locateKeptDeal(dm.Regt2Tbl, control)) kept.regt2 = keptRowOf(dm.Regt2Tbl);
    return kept;
}

bool KeptDealRows::HostAnswerField(const QString& field) {
    static const QRegularExpression message(QStringLiteral("^Msg([1-9]|10)$"));
    return message.match(field).hasMatch();
}

void KeptDealRows::putBack(TRegDataModule& dm) const {
    db::Table& t = dm.RegTbl;
    db::Table& t2 = dm.Regt2Tbl;
    if (regt.isEmpty()) return;
    if (t2.active() && t2.state() != db::DataSetState::Browse) t2.cancel();
    db::Transaction tx(t.database());
    if (!locateKeptDeal(t, control)) return;
    putBackRow(t, regt);
    if (!regt2.isEmpty() && t2.active() && t2.locate(QStringLiteral("Control"), control))
        putBackRow(t2, regt2);
    tx.commit();
}

void KeptDealRows::putBackRow(db::Table& t, const Row& row) {
    bool editing = false;
    try {
        for (const auto& [name, value] : row) {
            if (HostAnswerField(name) || t[name].value() == value) continue;
            if (!editing) {
                t.edit();
                editing = true;
            }
            t[name].setValue(value);
        }
        if (editing) t.post();
    } catch (...) {
        if (t.state() != db::DataSetState::Browse) t.cancel();
        throw;
    }
}
