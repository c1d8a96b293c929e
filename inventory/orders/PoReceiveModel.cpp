/*
 * Holds the rules for receiving purchase orders in VuroPos: which lines are listed, what may be
 * done with one, whether a typed serial range is acceptable, and what stays after sending. Rows
 * are read afresh by rowid, the handle that ties Line, SaveLine, Transmit and UpdatePosTables
 * together. CheckLine only judges and SaveLine stores without calling it; Transmit hands the order
 * to a callback, and UpdatePosTables reduces or removes a received line.
 */
#include "inventory/orders/PoReceiveModel.h"

#include "core/MainWindowServices.h"
#include "core/forms/validation/TValControlItem.h"
#include "inventory/stock/InvDatabases.h"
#include "inventory/stock/InvShell.h"
#include "inventory/stock/OverlapsExisting.h"
#include "inventory/stock/SerialTemplates.h"
#include "inventory/stock/TInvDM.h"
#include "inventory/orders/TInvPoComm.h"
#include "inventory/orders/WindowDisabledGuard.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"

namespace {

// readLine takes these columns by position, so the order here and the indexes there must change
// together. The coalesce calls make missing numbers 0.
const char* const kLineColumns =
    "rowid, IvPoNumber, IvPoOrderDate, IvTagCode, IvDescription, IvSerialLow, IvSerialHigh, IvStatus, "
    "IvDMVPoNumber, coalesce(IvCount, 0), coalesce(IvPrevReceiptCount, 0), coalesce(IvReceiptCount, 0), "
    "coalesce(IvForceClose, 0), coalesce(IvLineModFlag, 0)";

PoReceiveLine readLine(db::Stmt& st) {
    PoReceiveLine l;
    l.rowId = st.int64(0);
    l.poNumber = st.text(1);
    l.orderDate = st.text(2);
    l.tagCode = st.text(3);
    l.description = st.text(4);
    l.serialLow = st.text(5);
    l.serialHigh = st.text(6);
    l.status = st.text(7);
    l.dmvPoNumber = st.text(8);
    l.count = int(st.int64(9));
    l.prevReceiptCount = int(st.int64(10));
    l.receiptCount = int(st.int64(11));
    l.forceClose = st.int64(12) != 0;
    l.lineModFlag = st.int64(13) != 0;
    return l;
}

// Text that is no number becomes null. In SQL a comparison with null matches no row, so such an
// order simply has no lines.
QVariant poValue(const QString& poNumber) {
    bool ok = false;
    const qlonglong n = poNumber.trimmed().toLongLong(&ok);
    return ok ? QVariant(n) : QVariant();
}

QVariant nullIfEmpty(const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); }

void linesChanged() {
    if (InvHooks().orderLinesChanged) InvHooks().orderLinesChanged();
}

bool allDigits(const QString& s) {
    if (s.isEmpty()) return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

} // namespace

// A line marked for forced close is kept even with both counts 0, since Transmit still counts it
// as something to send.
int PoReceiveModel::DeleteEmptyLines() {
    const int n = invDb().execSql("delete from VuroPos where coalesce(IvReceiptCount, 0) = 0 and "
                                  "coalesce(IvCount, 0) = 0 and coalesce(IvForceClose, 0) = 0");
    if (n) linesChanged();
    return n;
}

// Makes sure the list holds the NoOrder entry: an existing one gets NoOrder as its missing DMV
// number, otherwise one is appended at the end.
QList<PoOrder> PoReceiveModel::Orders() {
    QList<PoOrder> orders = PoViewModel::Orders();
    bool listed = false;
    for (PoOrder& o : orders) {
        if (o.poNumber != QLatin1String(NoOrder)) continue;
        listed = true;
        if (o.dmvPoNumber.isEmpty()) o.dmvPoNumber = QLatin1String(NoOrder);
    }
    if (!listed) orders << PoOrder{QLatin1String(NoOrder), QLatin1String(NoOrder)};
    return orders;
}

bool PoReceiveModel::SyncWanted() {
    // With no line outside 99999999 a sync is wanted at once. Otherwise one ordered line lacking
    // either serial is enough; a line with count 5 and both serials is not.
    if (!invDb().scalar("select 1 from VuroPos where IvPoNumber <> 99999999 limit 1").isValid()) return true;
    return invDb()
        .scalar("select 1 from VuroPos where IvPoNumber <> 99999999 and coalesce(IvCount, 0) > 0 and "
                "(coalesce(IvSerialLow, '') = '' or coalesce(IvSerialHigh, '') = '') limit 1")
        .isValid();
}

bool PoReceiveModel::OfferSync(bool allStations, const std::function<bool(const QString&)>& ask) {
    if (!SyncWanted()) return false;
    if (!allStations && !ask(QLatin1String(SyncText))) return false;
    // Asked for all stations too; allStations skips only the first question.
    if (InvDM && InvDM->HasUnsentReceipts() && !ask(QLatin1String(SyncWarningText))) return false;
    return true;
}

void PoReceiveModel::Synchronize(const std::function<void(const QString&)>& refresh,
                                 const std::function<void(bool)>& enable) {
    const WindowDisabled guard(enable);
    refresh(QString());
    linesChanged();
}

void PoReceiveModel::AllStations(const std::function<void()>& work, const std::function<void(bool)>& enable) {
    // TInvPoComm::AllStations is shared state, so a destructor resets it on every way out. It is
    // already false when a catch block logs the error, because unwinding comes first.
    struct Switch {
        Switch() { TInvPoComm::AllStations = true; }
        ~Switch() { TInvPoComm::AllStations = false; }
    };
    const WindowDisabled guard(enable);
    try {
        const Switch on;
        work();
    } catch (const std::exception& e) {
        MainWindow().LogError(QStringLiteral("POs from All Stations: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        MainWindow().LogError(QStringLiteral("POs from All Stations: an unknown error"));
    }
}

QList<PoReceiveLine> PoReceiveModel::Lines(const QString& poNumber) {
    QList<PoReceiveLine> out;
    db::Stmt st = invDb().connection().prepare(QStringLiteral("select %1 from VuroPos where IvPoNumber = ? "
                                                              "order by rowid")
                                                   .arg(QLatin1String(kLineColumns)));
    st.bindAll({poValue(poNumber)});
    while (st.step())
        out << readLine(st);
    return out;
}

PoReceiveLine PoReceiveModel::Line(qint64 rowId) {
    db::Stmt st = invDb().connection().prepare(
        QStringLiteral("select %1 from VuroPos where rowid = ?").arg(QLatin1String(kLineColumns)));
    st.bindAll({rowId});
    if (st.step()) return readLine(st);
    return {};
}

PoLineSeries PoReceiveModel::Series(const QString& description) {
    PoLineSeries s;
    if (description.isEmpty()) return s;
    // Should a description occur twice, the lowest IvSelectIdCode wins. A series can be found and
    // still have no begin template; ControlsFor then allows a quantity but no serials.
    db::Stmt st = baseDb().connection().prepare(
        "select IvTagCode, IvbeginTemplate, IvEndTemplate from IvSelect where IvDescription = ? "
        "order by IvSelectIdCode limit 1");
    st.bindAll({description});
    if (st.step()) {
        s.found = true;
        s.tagCode = st.text(0);
        s.beginTemplate = st.text(1);
        s.endTemplate = st.text(2);
    }
    return s;
}

// The first line's date stands for the whole order. A stored date that does not parse gives an
// empty text; today is used only for NoOrder with nothing stored.
QString PoReceiveModel::OrderDateText(const QString& poNumber, const QDate& today) {
    const QList<PoReceiveLine> lines = Lines(poNumber);
    const QString stored = lines.isEmpty() ? QString() : lines.first().orderDate.trimmed();
    if (poNumber == QLatin1String(NoOrder) && stored.isEmpty()) return today.toString(QStringLiteral("MM/dd/yyyy"));
    const QDate d = QDate::fromString(stored, QStringLiteral("yyyyMMdd"));
    return d.isValid() ? d.toString(QStringLiteral("MM/dd/yyyy")) : QString();
}

// The reverse of OrderDateText, by position alone: the text is not checked, and an empty one gives
// an empty result, which AddLine stores as null.
QString PoReceiveModel::StoredDate(const QString& shownDate) {
    // "%4.4s%2.2s%2.2s" of characters 7-10, 1-2 and 4-5.
    return shownDate.mid(6, 4) + shownDate.mid(0, 2) + shownDate.mid(3, 2);
}

PoReceiveModel::Controls PoReceiveModel::ControlsFor(const QString& poNumber, const PoReceiveLine* line) {
    Controls c;
    const bool noOrder = poNumber == QLatin1String(NoOrder);
    c.addItem = !poNumber.isEmpty();
    if (line && line->rowId) {
        const PoLineSeries s = Series(line->description);
        c.beginTemplate = s.beginTemplate;
        c.endTemplate = s.endTemplate;
        c.serials = s.found && !s.beginTemplate.isEmpty();
        c.quantity = s.found;
        // Outside NoOrder a line with an ordered count cannot be deleted. With count 10 and
        // receipt 4 a line of a known series can be closed instead; at receipt 10 nothing is left
        // to close.
        c.deleteItem = noOrder || line->count == 0;
        c.closeLine = s.found && !noOrder && line->receiptCount < line->count;
    }
    // Read from the table, not from line, so typed values count only once SaveLine has stored
    // them.
    c.transmit = !poNumber.isEmpty() &&
                 invDb()
                     .scalar("select 1 from VuroPos where IvPoNumber = ? and (coalesce(IvReceiptCount, 0) > 0 or "
                             "coalesce(IvForceClose, 0) = 1) limit 1",
                             {poValue(poNumber)})
                     .isValid();
    return c;
}

qint64 PoReceiveModel::AddLine(const QString& poNumber, const QString& shownDate, const PoSeries& series) {
    db::Transaction tx(invDb());
    // No counts or serials are set, so until a receipt is saved the line is one that
    // DeleteEmptyLines and DeleteIdleLines remove.
    invDb().execSql("insert into VuroPos (IvPoNumber, IvPoOrderDate, IvTagCode, IvDescription, IvForceClose, "
                    "IvLineModFlag) values (?, ?, ?, ?, 0, 0)",
                    {poValue(poNumber), nullIfEmpty(StoredDate(shownDate)), series.tagCode, series.description});
    // Has to follow the insert on the same connection: last_insert_rowid() reports the latest
    // insert there.
    const qint64 id = invDb().scalar("select last_insert_rowid()").toLongLong();
    tx.commit();
    linesChanged();
    return id;
}

void PoReceiveModel::DeleteLine(qint64 rowId) {
    if (invDb().execSql("delete from VuroPos where rowid = ?", {rowId})) linesChanged();
}

PoReceiveModel::Check PoReceiveModel::CheckLine(const PoReceiveLine& line, const QString& begSerial,
                                                const QString& endSerial, const QString& quantityText,
                                                Target target) {
    Check r;
    const auto fail = [&r](const char* text, Focus focus) {
        r.passed = false;
        r.message = QLatin1String(text);
        r.focus = focus;
        return r;
    };
    const QString qtyText = quantityText.trimmed();
    // A leading minus counts as numeric, so -3 gets the at-least-one message, not the numeric one.
    const bool numeric = qtyText.isEmpty() || allDigits(qtyText) ||
                         (qtyText.startsWith(QLatin1Char('-')) && allDigits(qtyText.mid(1)));
    const qlonglong quantity = qtyText.isEmpty() ? 0 : qtyText.toLongLong();
    if (begSerial.isEmpty() && endSerial.isEmpty() && numeric && quantity == 0) return r;
    const PoLineSeries series = Series(line.description);
    if (!series.found || series.beginTemplate.isEmpty()) return r;
    if (!inv::ValidateSerial(begSerial, series.beginTemplate, series.endTemplate))
        return fail(BegFormatText, Focus::BegSerial);
    if (!inv::ValidateSerial(endSerial, series.beginTemplate, series.endTemplate))
        return fail(EndFormatText, Focus::EndSerial);
    // The upper bound also keeps the cast to int below in range. For the four targets listed the
    // bad quantity is let through without a message; a quantity below 1 gets no such exception.
    if (!numeric || quantity > 999999) {
        if (target == Target::BegSerial || target == Target::EndSerial || target == Target::ClosePoLine ||
            target == Target::DeleteItem)
            return r;
        return fail(NumericText, Focus::ReceiptQuantity);
    }
    // A range needs at least one item: stepping from the first serial a
    // negative number of times has no meaning.
    if (quantity < 1) return fail(AtLeastOneText, Focus::ReceiptQuantity);
    QString expected;
    try {
        // The first serial is itself one item, so a quantity of 5 steps 4 times, and a quantity of
        // 1 must end on the serial it began with.
        expected = inv::IncrementSerial(begSerial, inv::ResolveTemplate(begSerial, series.beginTemplate).left(20),
                                        int(quantity - 1));
    } catch (const inv::ESerialStep& e) {
        r.passed = false;
        r.message = QString::fromStdString(e.what());
        r.focus = Focus::EndSerial;
        return r;
    }
    if (expected != endSerial) {
        r.passed = false;
        r.message = QStringLiteral("The ending serial number should be %1 using a batch count of %2.")
                        .arg(expected)
                        .arg(quantity);
        r.focus = Focus::EndSerial;
        return r;
    }
    const QString tag = series.tagCode.isEmpty() ? line.tagCode : series.tagCode;
    if (inv::OverlapsExisting(tag, begSerial, endSerial)) return fail(DuplicateText, Focus::BegSerial);
    // Other lines of the same order and tag code may already claim serials. The line's own row is
    // excluded, or a saved range would clash with itself on the next check.
    db::Stmt st = invDb().connection().prepare(
        "select IvSerialLow, IvSerialHigh from VuroPos where IvPoNumber = ? and IvTagCode = ? and rowid <> ? and "
        "coalesce(IvSerialLow, '') <> '' and coalesce(IvSerialHigh, '') <> ''");
    st.bindAll({poValue(line.poNumber), line.tagCode, line.rowId});
    while (st.step())
        if (inv::RangesOverlap(begSerial, endSerial, st.text(0), st.text(1)))
            return fail(DuplicateText, Focus::BegSerial);
    return r;
}

void PoReceiveModel::SaveLine(qint64 rowId, const QString& begSerial, const QString& endSerial, int receiptCount,
                              bool forceClose) {
    const PoReceiveLine line = Line(rowId);
    if (!line.rowId) return;
    const PoLineSeries s = Series(line.description);
    // The row is read again for its current count, and forceClose is honoured only while something
    // is open: with count 10, receipt 4 keeps it and receipt 10 stores 0.
    const bool closable = s.found && line.poNumber != QLatin1String(NoOrder) && receiptCount < line.count;
    const bool force = forceClose && closable;
    // A receipt of 0 clears IvStatus, so a damaged or missing mark does not outlive the items it
    // was set for.
    invDb().execSql("update VuroPos set IvSerialLow = ?, IvSerialHigh = ?, IvReceiptCount = ?, IvForceClose = ?, "
                    "IvLineModFlag = ?, IvStatus = case when ? > 0 then IvStatus else null end where rowid = ?",
                    {nullIfEmpty(begSerial), nullIfEmpty(endSerial), receiptCount, force ? 1 : 0,
                     (receiptCount > 0 || force) ? 1 : 0, receiptCount, rowId});
    linesChanged();
}

// Unlike DeleteEmptyLines this covers one order only, and a line with either serial filled in
// stays.
int PoReceiveModel::DeleteIdleLines(const QString& poNumber) {
    const int n = invDb().execSql(
        "delete from VuroPos where IvPoNumber = ? and coalesce(IvSerialLow, '') = '' and "
        "coalesce(IvSerialHigh, '') = '' and coalesce(IvCount, 0) < 1 and coalesce(IvReceiptCount, 0) < 1 and "
        "coalesce(IvForceClose, 0) = 0",
        {poValue(poNumber)});
    if (n) linesChanged();
    return n;
}

int PoReceiveModel::Transmit(const QString& poNumber, const std::function<void(const QString&)>& send) {
    DeleteEmptyLines();
    // Noted before send, because a line deleted or reset by then could not be recognised
    // afterwards as one that was sent.
    QList<qint64> sent;
    for (const PoReceiveLine& l : Lines(poNumber))
        if (l.receiptCount > 0 || l.forceClose) sent << l.rowId;
    send(poNumber);
    int settled = 0;
    for (qint64 rowId : sent) {
        const PoReceiveLine l = Line(rowId);
        // Settled means the row is gone or holds neither receipt nor forced close, the two states
        // UpdatePosTables leaves. A line that still has either is not counted.
        settled += !l.rowId || (l.receiptCount == 0 && !l.forceClose) ? 1 : 0;
    }
    return settled;
}

QString PoReceiveModel::ReceiptSentText(const QString& order, int lines) {
    return lines == 1 ? QStringLiteral("Receipt of purchase order %1 sent to the Qel Host: 1 line accepted.").arg(order)
                      : QStringLiteral("Receipt of purchase order %1 sent to the Qel Host: %2 lines accepted.")
                            .arg(order)
                            .arg(lines);
}

void PoReceiveModel::UpdatePosTables(qint64 rowId) {
    db::Transaction tx(invDb());
    const PoReceiveLine l = Line(rowId);
    if (!l.rowId) return;
    // Count 10 with receipt 4 becomes count 6, previous receipts 4, receipt 0, ready for the next
    // delivery on the same rowid. A following receipt of 6 is no longer short, so the line is
    // deleted; a forced close deletes it whatever is missing.
    if (!l.forceClose && l.receiptCount < l.count) {
        invDb().execSql("update VuroPos set IvCount = ?, IvPrevReceiptCount = ?, IvReceiptCount = 0, "
                        "IvSerialLow = null, IvSerialHigh = null, IvLineModFlag = 0, IvStatus = null "
                        "where rowid = ?",
                        {l.count - l.receiptCount, l.prevReceiptCount + l.receiptCount, rowId});
    } else {
        invDb().execSql("delete from VuroPos where rowid = ?", {rowId});
    }
    tx.commit();
    linesChanged();
}

TValStatus PoReceiveModel::FieldStatus(const QString& text) { return TValControlItem::BlankTextStatus(text); }
