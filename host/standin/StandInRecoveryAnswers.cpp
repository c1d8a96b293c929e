/*
 * Answers the two recovery conversations from the deals in the host store, building each reply in
 * the request's own row and rendering it through TParse. Both check the down switch first and
 * otherwise look up deals under the requesting account. The single recovery lays the deal's last
 * answer over the request, while the list picks control numbers by day and state and cuts them
 * into batches. No position is kept between list calls: the batch number travels in the request
 * and reply, and the list is rebuilt from the store each time.
 */
#include "host/standin/StandInRecoveryAnswers.h"

#include "host/exchange/TParse.h"
#include "host/standin/HostStore.h"
#include "host/standin/StandInDealAnswers.h"
#include "platform/db/Error.h"

#include <algorithm>

namespace {

constexpr const char* RecoverySettingCollection = "Settings";

QString downMode(HostStore& store, const QString& account) {
    // Lower case makes the setting's spelling irrelevant, so "2R" matches the "2r" tested below. A
    // missing record reads as empty, which means the host is up.
    return store.record(account, RecoverySettingCollection, "Down").value_or(QString()).trimmed().toLower();
}

int renderRecovery(const host::MemoryRow& row, QString& reply, quint8 kind) {
    QString text;
    TParse().Build(row, text, kind);
    // Built into a local text first, so an overlong message is never handed out in part: the
    // caller gets the error text and result 2 instead.
    if (text.size() > 4095) {
        reply = QStringLiteral("REPLY TOO LONG");
        return 2;
    }
    reply = text;
    return 1;
}

void clearRecoveryMessages(host::MemoryRow& row) {
    for (int i = 1; i <= 10; ++i)
        if (row.hasField(QStringLiteral("Msg%1").arg(i)))
            row.setFieldText(QStringLiteral("Msg%1").arg(i), QString());
}

// The down switch's answer, or nothing when the host is up.
std::optional<int> downAnswer(HostStore& store, const QString& account, host::MemoryRow& row, QString& reply,
                              quint8 kind) {
    const QString mode = downMode(store, account);
    if (mode == QLatin1String("silence")) {
        reply = QLatin1String(StandInDealAnswers::DownText);
        return 2;
    }
    if (mode == QLatin1String("2") || mode == QLatin1String("2r")) {
        clearRecoveryMessages(row);
        row.setFieldText("TransStat", "2");
        row.setFieldText("Msg1", QLatin1String(StandInDealAnswers::DownText));
        return renderRecovery(row, reply, kind);
    }
    return std::nullopt;
}

// Only "P" and "R" narrow the choice; any other request type, empty included, accepts every deal
// with a recorded state.
bool stateFits(const QString& state, const QString& reqType) {
    const QString s = state.trimmed().toUpper();
    if (s.isEmpty()) return false; // a preliminary request only: no transaction recorded
    const QString t = reqType.trimmed().toUpper();
    if (t == QLatin1String("P")) return s == QLatin1String("P");
    if (t == QLatin1String("R")) return s == QLatin1String("R");
    return true;
}

} // namespace

std::optional<int> StandInRecoveryAnswers::AnswerRecovery(StandInExchange& ex, HostStore& store,
                                                          QString& reply) {
    host::MemoryRow& row = ex.row;
    if (const auto down = downAnswer(store, ex.account, row, reply, hmkTransaction)) return down;
    const QString control = row.value("Control").trimmed();
    const std::optional<HostDealRecord> deal = store.deal(ex.account, control);
    if (!deal || deal->state.trimmed().isEmpty()) {
        clearRecoveryMessages(row);
        row.setFieldText("TransStat", "1");
        row.setFieldText("Msg1", QLatin1String(NotFoundText));
        return renderRecovery(row, reply, hmkTransaction);
    }
    // Starts as a copy of the request, so fields the stored answer does not supply keep the values
    // the station sent.
    host::MemoryRow whole = row;
    try {
        TParse().Parse(whole, deal->lastAnswer, hmkTransaction);
    } catch (const db::Error&) {
        // a record without a readable answer comes back with the request's fields
    }
    // Set after the parse, since the stored answer brings its own values for both. The state
    // recorded as "P" goes out as "0P".
    whole.setFieldText("Control", control);
    whole.setFieldText("TransStat", QStringLiteral("0") + deal->state.trimmed().left(1).toUpper());
    return renderRecovery(whole, reply, hmkTransaction);
}

std::optional<int> StandInRecoveryAnswers::AnswerList(StandInExchange& ex, HostStore& store, QString& reply) {
    host::MemoryRow& row = ex.row;
    if (const auto down = downAnswer(store, ex.account, row, reply, hmkRecoveryList)) return down;
    clearRecoveryMessages(row);
    row.setFieldText("ControlBlob", QString());
    const QDate from = QDate::fromString(row.value("FromDate").trimmed(), QStringLiteral("yyyyMMdd"));
    const QDate to = QDate::fromString(row.value("ToDate").trimmed(), QStringLiteral("yyyyMMdd"));
    if (!from.isValid() || !to.isValid() || from > to) {
        row.setFieldText("TransStat", "1");
        row.setFieldText("Msg1", QStringLiteral("INVALID DATE RANGE"));
        // In the reply this field carries the number of the next batch, so the one asked for must
        // not be echoed here.
        row.setFieldText("RegCertFee", QString());
        return renderRecovery(row, reply, hmkRecoveryList);
    }
    QStringList controls;
    for (const HostDealRecord& d : store.deals(ex.account)) {
        const QDate day = d.date.toLocalTime().date();
        // Both end days are included, and the day is that of the local clock.
        if (day < from || day > to || !stateFits(d.state, row.value("ReqTransType"))) continue;
        controls << d.control;
    }
    // A missing setting gives 255. Text that is no number reads as 0 and is raised to 1, so the
    // size is never 0 and each batch moves forward.
    const int size = std::clamp(
        store.record(ex.account, RecoverySettingCollection, QLatin1String(BatchSizeKey)).value_or("255").toInt(), 1,
        255);
    bool ok = false;
    int batch = row.value("RegCertFee").trimmed().toInt(&ok);
    // An empty, unreadable or non-positive batch number asks for the first batch.
    if (!ok || batch < 1) batch = 1;
    if (controls.isEmpty()) {
        row.setFieldText("TransStat", "3");
        row.setFieldText("RegCertFee", QString());
        row.setFieldText("ControlBlob", QStringLiteral("*"));
        return renderRecovery(row, reply, hmkRecoveryList);
    }
    // With 600 controls and size 255, batch 2 starts at 255 and ends before 510, so status "4"
    // names batch 3. That one starts at 510, carries the last 90 and gets "0". A batch beyond the
    // end sends just "*" with "0".
    const qsizetype start = qsizetype(batch - 1) * size;
    QString blob;
    for (qsizetype i = start; i < std::min<qsizetype>(start + size, controls.size()); ++i)
        blob += controls.at(i).leftJustified(8, u' ', true);
    blob += u'*';
    const bool more = start + size < controls.size();
    row.setFieldText("TransStat", more ? "4" : "0");
    row.setFieldText("RegCertFee", more ? QString::number(batch + 1) : QString());
    row.setFieldText("ControlBlob", blob);
    return renderRecovery(row, reply, hmkRecoveryList);
}

void StandInRecoveryAnswers::Install() {
    HostStandIn::setDefaultAnswerer(hmkRecoveryList, &StandInRecoveryAnswers::AnswerList);
}

void StandInRecoveryAnswers::Uninstall() {
    HostStandIn::setDefaultAnswerer(hmkRecoveryList, nullptr);
}

void StandInRecoveryAnswers::SetBatchSize(HostStore& store, const QString& account, int size) {
    // Stored as given; the limits of 1 and 255 are applied when AnswerList reads it.
    store.setRecord(account, RecoverySettingCollection, QLatin1String(BatchSizeKey), QString::number(size));
}
