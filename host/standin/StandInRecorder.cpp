#include "host/standin/StandInRecorder.h"

#include "host/exchange/TParse.h"
#include "host/standin/HostStandIn.h"
#include "host/standin/HostStore.h"
#include "host/standin/StandInState.h"
#include "platform/Clock.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QStringList>
#include <algorithm>
#include <utility>

namespace {

// The message with the value of header field 5 (the password) masked.
QString maskPassword(const QString& message) {
    // The header ends at the first "^" or "%", whichever comes sooner; -1 means the mark is
    // absent, and with neither the whole message counts as header. In "a$b$c$d$pw$e^rest" only
    // "pw" is replaced.
    const qsizetype caret = message.indexOf(u'^');
    const qsizetype pct = message.indexOf(u'%');
    qsizetype end = caret < 0 ? pct : (pct < 0 ? caret : std::min(caret, pct));
    if (end < 0)
        end = message.size();
    QStringList values = message.left(end).split(u'$');
    // An empty password stays empty, so the record still shows that none was sent.
    if (values.size() >= 5 && !values[4].isEmpty())
        values[4] = QStringLiteral("********");
    return values.join(u'$') + message.mid(end);
}

const QStringList& dealFeeFields() {
    static const QStringList fields{"Fee3", "RegFee", "TransferFee", "LienFee",  "Fee2",
                                    "Fee4", "Fee5",   "Fee6",        "LocalTax", "EFTAmount"};
    return fields;
}

} // namespace

host::MemoryRow StandInRecorder::RowForKind(int kind) {
    static const QStringList memos{"Section9", "ControlBlob", "INVUList"};
    host::MemoryRow row;
    // The row takes its fields from the same table TParse uses for the kind, so a parse into it
    // finds each field by name.
    for (const THostField& f : TParse::FieldTable(quint8(kind)))
        row.addField(f.name, memos.contains(f.name, Qt::CaseInsensitive));
    return row;
}

void StandInRecorder::recordExchange(const RecordedExchange& e) {
    const QString masked = maskPassword(e.request);
    state_.db().execSql(
        "INSERT INTO StandInRequests (At, Kind, TransType, Control, HostCode, MessageType, Request, Reply, "
        "Result) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {plat::clock().now().toSecsSinceEpoch(), e.kind, e.transType, e.control, e.hostCode, e.messageType, masked,
         maskPassword(e.reply), e.result});
    state_.log(QStringLiteral("Sent %1 %2 kind %3: %4").arg(e.messageType, e.hostCode).arg(e.kind).arg(masked));
    state_.log(QStringLiteral("Received result %1: %2").arg(e.result).arg(maskPassword(e.reply)));
}

QList<StandInRequest> StandInRecorder::requests() {
    QList<StandInRequest> out;
    db::Query q(state_.db());
    // Ordered by rowid, so the list runs in the order of recording. The columns are read by
    // position below: a change to this list must be carried through the field numbers.
    q.setSql("SELECT rowid, At, Kind, TransType, Control, HostCode, MessageType, Request, Reply, Result "
             "FROM StandInRequests ORDER BY rowid");
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        StandInRequest r;
        r.id = q.field(0).asLargeInt();
        r.at = QDateTime::fromSecsSinceEpoch(q.field(1).asLargeInt());
        r.kind = q.field(2).asInteger();
        r.transType = q.field(3).asString();
        r.control = q.field(4).asString();
        r.hostCode = q.field(5).asString();
        r.messageType = q.field(6).asString();
        r.request = q.field(7).asString();
        r.reply = q.field(8).asString();
        r.result = q.field(9).asInteger();
        out.append(r);
    }
    q.close();
    return out;
}

void StandInRecorder::clearRequests() { state_.db().execSql("DELETE FROM StandInRequests"); }

void StandInRecorder::KeepDealFees(HostDealRecord& deal, const host::MemoryRow& answer) {
    // Cleared first, so a fee of an earlier answer does not outlive an answer that no longer
    // carries it.
    deal.fees.clear();
    for (const QString& field : dealFeeFields()) {
        const QString value = answer.value(field).trimmed();
        if (value.isEmpty())
            continue;
        // The deal holds whole cents; a value already written as money stays.
        bool whole = false;
        const qint64 cents = value.toLongLong(&whole);
        // The sign is written apart because the division drops it below one unit: -5 gives "-"
        // with 0 and 05, so "-0.05". 13500 gives "135.00", while "12.50" is no whole number and is
        // kept as it stands.
        deal.fees.insert(field, whole ? QStringLiteral("%1%2.%3")
                                            .arg(cents < 0 ? QStringLiteral("-") : QString())
                                            .arg(qAbs(cents) / 100)
                                            .arg(qAbs(cents) % 100, 2, 10, QChar('0'))
                                      : value);
    }
}

void StandInRecorder::recordDeal(const StandInExchange& ex, const QString& reply) {
    const QString transType = ex.row.value("TransType").trimmed().toUpper();
    const QString control = ex.row.value("Control").trimmed();
    // The account and control number together are the deal's key, so without either there is
    // nothing to file it under.
    if (control.isEmpty() || ex.account.isEmpty() || transType == "RCVR" || transType == "DOCU")
        return;
    host::MemoryRow accepted = RowForKind(hmkTransaction);
    try {
        // A parse error is not fatal here: the TransStat found in the row afterwards decides
        // whether the deal is kept.
        TParse().Parse(accepted, reply, hmkTransaction);
    } catch (const db::Error&) {
    }
    const QString status = accepted.value("TransStat").trimmed();
    if (!status.startsWith(u'0'))
        return; // not accepted: the host keeps nothing
    HostDealRecord d;
    // Starting from the known deal keeps its reference and inventory numbers when this answer
    // leaves them blank. State, fees, request and answer are replaced each time.
    if (const auto known = store_.deal(ex.account, control))
        d = *known;
    d.account = ex.account;
    d.control = control;
    // "0P" gives state "P". A bare "0" gives an empty state, which the recovery answers treat as
    // no recorded transaction.
    d.state = status.mid(1, 1);
    d.transType = transType;
    if (!accepted.value("QELRef").isEmpty())
        d.reference = accepted.value("QELRef");
    KeepDealFees(d, accepted);
    // The deal's sticker number is its Lien1FirstName.
    for (const auto& [field, item] : {std::pair{"Plate", "Plate"}, std::pair{"Lien1FirstName", "Sticker"},
                                      std::pair{"RepPlate", "RepPlate"}, std::pair{"RepDecal", "RepDecal"}})
        if (!accepted.value(field).trimmed().isEmpty())
            d.inventory.insert(item, accepted.value(field).trimmed());
    d.lastRequest = ex.request;
    d.lastAnswer = reply;
    // Kept in UTC; the recovery list turns it into the local day before comparing dates.
    d.date = plat::clock().now().toUTC();
    store_.putDeal(d);
}
