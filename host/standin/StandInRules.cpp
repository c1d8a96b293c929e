/*
 * Keeps the scripted rules as rows of StandInRules and picks the one that answers a request. The
 * hit counts live in the same rows, so counting goes on across calls and processes sharing the
 * state. Rowid order is the order of trying.
 */
#include "host/standin/StandInRules.h"

#include "host/standin/StandInState.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QList>

void StandInRules::add(const StandInRule& r, bool fromFile) {
    state_.db().execSql("INSERT INTO StandInRules (Kind, TransType, Control, Nth, Hits, Action, Payload, Result, "
                        "FromFile) VALUES (?, ?, ?, ?, 0, ?, ?, ?, ?)",
                        {r.kind, r.transType, r.control, r.nth, int(r.action), r.payload, r.result, fromFile ? 1 : 0});
}

void StandInRules::clear() { state_.db().execSql("DELETE FROM StandInRules"); }

void StandInRules::clearFileRules() { state_.db().execSql("DELETE FROM StandInRules WHERE FromFile = 1"); }

std::optional<StandInRule> StandInRules::match(int kind, const QString& transType, const QString& control) {
    db::Query q(state_.db());
    q.setSql("SELECT rowid, Kind, TransType, Control, Nth, Hits, Action, Payload, Result FROM StandInRules "
             "ORDER BY rowid");
    q.open();
    std::optional<StandInRule> chosen;
    QList<qint64> counted;
    for (q.first(); !q.eof(); q.next()) {
        const int rk = q.field(1).isNull() ? -1 : q.field(1).asInteger();
        if (rk >= 0 && rk != kind)
            continue;
        if (!q.field(2).asString().isEmpty() && q.field(2).asString().compare(transType, Qt::CaseInsensitive) != 0)
            continue;
        if (!q.field(3).asString().isEmpty() && q.field(3).asString().compare(control, Qt::CaseInsensitive) != 0)
            continue;
        // Counted even when an earlier rule already answers, so the loop runs on to the last row.
        counted << q.field(0).asLargeInt();
        const int nth = q.field(4).asInteger();
        const int hits = q.field(5).asInteger() + 1;
        // A rule with nth 2 sees hits 1 on its first match and is passed over, answers at 2, and
        // is passed over again from 3.
        if (!chosen && (nth <= 0 || nth == hits)) {
            StandInRule rule;
            rule.kind = rk;
            rule.transType = q.field(2).asString();
            rule.control = q.field(3).asString();
            rule.nth = nth;
            rule.action = StandInRule::Action(q.field(6).asInteger());
            rule.payload = q.field(7).asString();
            rule.result = q.field(8).asInteger();
            chosen = rule;
        }
    }
    q.close();
    // Written after the query is closed, so the table does not change while it is being read.
    for (qint64 id : counted)
        state_.db().execSql("UPDATE StandInRules SET Hits = Hits + 1 WHERE rowid = ?", {id});
    return chosen;
}
