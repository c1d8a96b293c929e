#include "host/standin/InventoryStateRecords.h"

#include "host/exchange/InvList.h"
#include "host/exchange/TParse.h"
#include "platform/Clock.h"

#include <QJsonArray>
#include <QMap>
#include <algorithm>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// One JSON object per purchase order, keyed by the order number, with date, terminal, dmvPo and
// lines. A line holds tag, ordered and received, plus closed after a receipt with flag F, and
// shipLow, shipHigh and shipCount while a shipment is announced.
const QString kOrders = QStringLiteral("InvOrders");
// A plain number per upper-cased tag code, not JSON. No record, 0 or 1 leaves order quantities
// unrestricted.
const QString kPacks = QStringLiteral("InvPacks");
// Keyed by itemKey as "TAG|SERIAL", holding a status letter and a terminal. Letter O counts as on
// hand.
const QString kItems = QStringLiteral("InvItems");
// Keyed by terminal, a bar and a six-digit sequence, such as "T1|000007", so a prefix selects one
// terminal's waiting transfers and the rest is the paging position.
const QString kTransfers = QStringLiteral("InvTransfers");
const QString kStatus = QStringLiteral("InvStatus");
// Holds the next number to hand out under each counter name; nextNumber reads and advances it.
const QString kCounters = QStringLiteral("InvCounters");
const QString kReconcileFiles = QStringLiteral("InvReconcileFiles");
// Keyed by an eight-digit sequence, so that keys in text order are also in order of recording.
const QString kChanges = QStringLiteral("InvChanges");

// A missing record and one that does not parse as a JSON object both come back as an empty object,
// so callers test isEmpty. Code that must tell a missing record from an empty one asks
// store.record first, as Order does.
QJsonObject readInventoryObject(HostStore& store, const QString& account, const QString& collection,
                       const QString& key) {
    const std::optional<QString> v = store.record(account, collection, key);
    return v ? QJsonDocument::fromJson(v->toUtf8()).object() : QJsonObject();
}

// Replaces the whole record. To change one field, read the object, modify it and write it back, or
// its other fields are lost.
void writeObject(HostStore& store, const QString& account, const QString& collection, const QString& key,
                 const QJsonObject& o) {
    store.setRecord(account, collection, key,
                    QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
}

// Both parts are trimmed and upper-cased, so "mv" with " a001 " gives "MV|A001" and callers need
// not normalize. ReconcileList splits the key at its first bar, so a tag code must not contain
// one.
QString itemKey(const QString& tagCode, const QString& serial) {
    return tagCode.trimmed().toUpper() + u'|' + serial.trimmed().toUpper();
}

// The next serial: the trailing digits counted up, their width kept.
QString stepSerial(const QString& serial) {
    // Walks back from the end to the first character of the trailing digits: "AB099" splits into
    // "AB" and "099".
    qsizetype start = serial.size();
    while (start > 0 && serial.at(start - 1).isDigit())
        --start;
    const QString digits = serial.mid(start);
    // A serial without trailing digits has no successor; the empty result is the callers' end
    // mark.
    if (digits.isEmpty()) return QString();
    const qlonglong n = digits.toLongLong() + 1;
    const QString next = QString::number(n).rightJustified(digits.size(), u'0');
    // A step that needs one more digit ends the series: "AB099" becomes "AB100", but "AB999" would
    // need four digits and gives an empty string.
    if (next.size() > digits.size()) return QString();
    return serial.left(start) + next;
}

// Returns the current number and stores the one after it. With first 500001, the first call
// returns 500001 and stores 500002, and the next call returns 500002. The read and the write are
// separate steps, so handlers rely on the transaction that Answer opens around them.
int nextNumber(HostStore& store, const QString& account, const QString& name, int first) {
    const std::optional<QString> v = store.record(account, kCounters, name);
    const int n = v ? v->toInt() : first;
    store.setRecord(account, kCounters, name, QString::number(n + 1));
    return n;
}

// The same date form is written by SeedOrder and RecordChange and parsed again by Changes.
QString today() {
    return plat::clock().today().toString("yyyyMMdd");
}

// Empty text and values beyond the range of int fail here. Negative numbers pass, which is why
// callers that need a quantity also test for less than 1.
bool isNumber(const QString& text) {
    bool ok = false;
    text.toInt(&ok);
    return ok;
}

QString renderInventory(const host::MemoryRow& row) {
    QString text;
    TParse().Build(row, text, hmkInventory);
    return text;
}

// The reply row: the request with its list and messages cleared.
host::MemoryRow replyRow(const host::MemoryRow& request) {
    // The copy echoes the request's remaining fields, so a handler sets just what differs. The
    // list is cleared here; handlers that need it read it from the request row.
    host::MemoryRow row = request;
    row.setFieldText("INVUList", QString());
    for (int n = 1; n <= 10; ++n)
        row.setFieldText(QStringLiteral("Msg%1").arg(n), QString());
    // Blanked so that the reply does not send the request's password back.
    row.setFieldText("Password", QString());
    return row;
}

// An order is open while at least one line is. An order without lines, or an empty object for a
// missing order, counts as closed.
bool orderOpen(const QJsonObject& order) {
    for (const QJsonValue& l : order.value("lines").toArray()) {
        const QJsonObject line = l.toObject();
        // With 50 ordered and 30 received the line is open; it stops being so when 20 more arrive
        // or when a receipt marks it closed.
        if (!line.value("closed").toBool() && line.value("ordered").toInt() > line.value("received").toInt())
            return true;
    }
    return false;
}

// The centralized inventory service's name of a status letter.
QString ServiceStatusOf(const QString& letter) {
    // Other letters, O among them, have no name here and give an empty string. The callers log
    // changes for M, D or R.
    if (letter == QLatin1String("M")) return QStringLiteral("Missing");
    if (letter == QLatin1String("D")) return QStringLiteral("Damaged");
    if (letter == QLatin1String("R")) return QStringLiteral("Returned");
    if (letter == QLatin1String("T")) return QStringLiteral("Issued");
    return QString();
}

// Accepts or refuses an order as a whole. The loop checks the items and builds both the echoed
// list and the lines to store; the order is written only after the loop found nothing wrong.
QString answerOrder(const StandInExchange& ex, HostStore& store) {
    const QString list = ex.row.value("INVUList");
    host::MemoryRow reply = replyRow(ex.row);
    QString items;
    bool packRefused = false;
    bool bad = false;
    QJsonArray lines;
    QString terminal;
    for (int k = 1;; ++k) {
        const QString tag = invlist::Item(list, k, invlist::TagCode);
        // The first item without a tag code ends the list, so items after a gap are not read.
        if (tag.isEmpty()) break;
        const QString qty = invlist::Item(list, k, invlist::Quantity);
        // Overwritten by each item, so the stored order carries the terminal of the last one.
        terminal = invlist::Item(list, k, invlist::Terminal);
        const int pack =
            store.record(ex.account, kPacks, tag.toUpper()).value_or(QStringLiteral("0")).toInt();
        QStringList values{QString(), tag, qty};
        // Checked before the pack size, so that the remainder below is taken of a positive number.
        // A bad quantity does not stop the loop; the refusal still echoes the remaining items.
        if (!isNumber(qty) || qty.toInt() < 1)
            bad = true;
        else if (pack > 1 && qty.toInt() % pack != 0) {
            // With packs of 10, a quantity of 25 leaves a remainder of 5 and is refused. The pack
            // size goes into the fifth value of the echoed item, after an empty fourth, so the
            // sender can see what would fit.
            packRefused = true;
            values << QString() << QString::number(pack);
        }
        items += invlist::MakeItem(values);
        lines.append(QJsonObject{{"tag", tag}, {"ordered", qty.toInt()}, {"received", 0}});
    }
    // Returns before nextNumber is called, so a refused order uses up no order number. An empty
    // list is refused as well.
    if (lines.isEmpty() || bad || packRefused) {
        reply.setFieldText("TransStat", "1");
        reply.setFieldText("INVUList", invlist::Header("1") + items);
        // When one item fails on its pack size and another on its quantity, the pack message is
        // the one shown.
        reply.setFieldText("Msg1", packRefused
                                       ? QStringLiteral("ORDER REFUSED: QUANTITY NOT IN STANDARD PACKS")
                                       : QStringLiteral("ORDER REFUSED: SPECIFICATION ERROR"));
        return renderInventory(reply);
    }
    // Two independent counters: po is the key of the stored order, dmvPo a second number kept
    // inside it, by which answerStatus looks an order up.
    const QString po = QString::number(nextNumber(store, ex.account, "PO", 10000001));
    const QString dmvPo = QString::number(nextNumber(store, ex.account, "DMVPO", 500001));
    const QString date = today();
    writeObject(store, ex.account, kOrders, po,
                QJsonObject{{"date", date}, {"terminal", terminal}, {"dmvPo", dmvPo}, {"lines", lines}});
    reply.setFieldText("TransStat", "0");
    reply.setFieldText("INVUList", invlist::Header("0", po, date) + items);
    reply.setFieldText("IvDMVPoNumber", dmvPo);
    return renderInventory(reply);
}

// Works in two ways: without PO1 it lists open orders in the numbered PO fields, with PO1 it
// returns the lines of that one order, open or closed.
QString answerOpenOrders(const StandInExchange& ex, HostStore& store) {
    host::MemoryRow reply = replyRow(ex.row);
    reply.setFieldText("TransStat", "0");
    const QString po = ex.row.value("PO1").trimmed();
    if (po.isEmpty()) {
        // The list of open orders of a terminal (all terminals without one).
        const QString terminal = invlist::Item(ex.row.value("INVUList"), 1, invlist::Terminal).trimmed();
        int n = 0;
        for (const QString& key : store.recordKeys(ex.account, kOrders)) {
            const QJsonObject order = readInventoryObject(store, ex.account, kOrders, key);
            if (!orderOpen(order)) continue;
            // compare returns nonzero for a difference, so this skips the orders of other
            // terminals. An empty terminal switches the filter off.
            if (!terminal.isEmpty() &&
                order.value("terminal").toString().compare(terminal, Qt::CaseInsensitive))
                continue;
            ++n;
            reply.setFieldText(QStringLiteral("PO%1Status").arg(n), "0");
            reply.setFieldText(QStringLiteral("PO%1").arg(n), key);
            reply.setFieldText(QStringLiteral("PO%1Date").arg(n), order.value("date").toString());
            reply.setFieldText(QStringLiteral("PO%1Open").arg(n), "Y");
            // The reply is filled up to PO10; further open orders are left out without a message.
            if (n == 10) break;
        }
        if (n == 0) {
            // No match is still a successful exchange: TransStat stays "0" and PO1Status tells the
            // outcome.
            reply.setFieldText("PO1Status", "4");
            reply.setFieldText("Msg1", "NO OPEN PURCHASE ORDERS FOUND");
        }
        return renderInventory(reply);
    }
    const std::optional<QString> found = store.record(ex.account, kOrders, po);
    if (!found) {
        reply.setFieldText("PO1Status", "1");
        reply.setFieldText("Msg1", QStringLiteral("PURCHASE ORDER %1 NOT FOUND").arg(po));
        return renderInventory(reply);
    }
    const QJsonObject order = QJsonDocument::fromJson(found->toUtf8()).object();
    QString items;
    for (const QJsonValue& l : order.value("lines").toArray()) {
        const QJsonObject line = l.toObject();
        const int ship = line.value("shipCount").toInt();
        // A closed line reports its received count as the ordered one, so nothing appears
        // outstanding: 50 ordered, 30 received and closed is sent as 30 and 30, while the open
        // line is sent as 50 and 30. A ship count of 0 is sent as empty text.
        items += invlist::MakeItem(
            {QString(), line.value("tag").toString(),
             QString::number(line.value("closed").toBool() ? line.value("received").toInt()
                                                           : line.value("ordered").toInt()),
             QString::number(line.value("received").toInt()), ship ? QString::number(ship) : QString(),
             line.value("shipLow").toString(), line.value("shipHigh").toString()});
    }
    reply.setFieldText("PO1Status", "0");
    reply.setFieldText("INVUList", invlist::Header("0", po, order.value("date").toString()) + items);
    reply.setFieldText("IvDMVPoNumber", order.value("dmvPo").toString());
    return renderInventory(reply);
}

// The serials of a received range: up to `count` serials from `low`, as far
// as its trailing digits can be stepped.
QStringList receivedSerials(const QString& low, int count) {
    QStringList serials;
    // Stops at the count or when stepSerial gives up. From "A998" a count of 5 yields just "A998"
    // and "A999", so callers that need the full range compare the size of the result.
    for (QString serial = low.trimmed(); serials.size() < count && !serial.isEmpty(); serial = stepSerial(serial))
        serials << serial;
    return serials;
}

// The refusal of one receipt line: its list with result "1" and the reason.
QString refuseReceipt(const StandInExchange& ex, const QString& po, const QString& reason) {
    const QString list = ex.row.value("INVUList");
    host::MemoryRow reply = replyRow(ex.row);
    // The exchange itself succeeded, so both status fields stay "0"; the refusal stands in the
    // list's header and in Msg1.
    reply.setFieldText("TransStat", "0");
    reply.setFieldText("PO1Status", "0");
    // Swaps the request's header for one with a result and keeps the items as sent. The part to
    // cut is measured by building a header with the same order number, an empty result and no
    // date, so the request's list must begin with a header of that length.
    reply.setFieldText("INVUList", invlist::Header("1", po) + list.mid(invlist::Header(QString(), po).size()));
    reply.setFieldText("Msg1", QStringLiteral("RECEIPT REFUSED: ") + reason);
    return renderInventory(reply);
}

// The counterpart of refuseReceipt: same header swap, with result "0" and the order's date. It
// stores nothing, so the caller updates the records first.
QString acceptReceipt(const StandInExchange& ex, const QString& po, const QString& date) {
    const QString list = ex.row.value("INVUList");
    host::MemoryRow reply = replyRow(ex.row);
    reply.setFieldText("TransStat", "0");
    reply.setFieldText("PO1Status", "0");
    reply.setFieldText("INVUList",
                       invlist::Header("0", po, date) + list.mid(invlist::Header(QString(), po).size()));
    return renderInventory(reply);
}

// Goods received without an order (order 99999999): the range is recorded
// as the dealership's stock unless one of its items is on record already.
QString answerReceiptWithoutOrder(const StandInExchange& ex, HostStore& store, const QString& po) {
    const QString list = ex.row.value("INVUList");
    const QString tag = invlist::Item(list, 1, invlist::TagCode).trimmed();
    const QString qty = invlist::Item(list, 1, invlist::Now).trimmed();
    const QString low = invlist::Item(list, 1, invlist::SerialLow).trimmed();
    // Without an order there is no line to check against, so tag code, quantity and first serial
    // are required here.
    if (tag.isEmpty() || !isNumber(qty) || qty.toInt() < 1 || low.isEmpty())
        return refuseReceipt(ex, po, QStringLiteral("SPECIFICATION ERROR %1 ON ORDER %2").arg(tag, po));
    const QStringList serials = receivedSerials(low, qty.toInt());
    // Fewer serials than the quantity means the number ran out of digits partway through the
    // range.
    if (serials.size() != qty.toInt())
        return refuseReceipt(ex, po, QStringLiteral("SPECIFICATION ERROR %1 ON ORDER %2").arg(tag, po));
    // The whole range is checked before anything is recorded, so one known serial refuses the
    // receipt and leaves the stock unchanged.
    for (const QString& serial : serials)
        if (store.record(ex.account, kItems, itemKey(tag, serial)))
            return refuseReceipt(ex, po, QStringLiteral("%1 %2 ALREADY ON RECORD").arg(tag, serial));
    QString terminal = invlist::Item(list, 1, invlist::Terminal).trimmed();
    InventoryStateRecords::RecordReceived(store, ex.account, tag, low, qty.toInt(), terminal,
                                          invlist::Item(list, 1, invlist::Status));
    return acceptReceipt(ex, po, today());
}

// Books the first item of the list against one order line: adds the quantity, records the serials
// as stock, closes the line on request and drops the announced shipment. Receipts without an order
// branch off first, since they have no order record to read.
QString answerReceipt(const StandInExchange& ex, HostStore& store) {
    const QString list = ex.row.value("INVUList");
    const QString po = invlist::PoNumber(list);
    if (po.trimmed() == QLatin1String(InventoryStateRecords::NoOrder))
        return answerReceiptWithoutOrder(ex, store, po);
    QJsonObject order = readInventoryObject(store, ex.account, kOrders, po);
    const QString tag = invlist::Item(list, 1, invlist::TagCode);
    const QString flag = invlist::Item(list, 1, invlist::Flag);
    const QString qty = invlist::Item(list, 1, invlist::Now);
    QJsonArray lines = order.value("lines").toArray();
    int at = -1;
    // Tag codes are compared without regard to case. If an order has two lines with the same tag,
    // the last one is booked.
    for (int i = 0; i < lines.size(); ++i)
        if (lines.at(i).toObject().value("tag").toString().compare(tag, Qt::CaseInsensitive) == 0) at = i;
    // An unknown order arrives as an empty object. An empty quantity is allowed and counts as 0,
    // so a receipt with flag F can close a line without goods.
    if (order.isEmpty() || at < 0 || (!qty.isEmpty() && !isNumber(qty))) {
        // Named as the dealership knows the order: the state's number.
        const QString named = order.value("dmvPo").toString().isEmpty() ? po : order.value("dmvPo").toString();
        return refuseReceipt(ex, po, QStringLiteral("NO LINE %1 ON ORDER %2").arg(tag, named));
    }
    QJsonObject line = lines.at(at).toObject();
    // Added to earlier receipts: 30 on record and 20 now make 50.
    line["received"] = line.value("received").toInt() + qty.toInt();
    // The received range is now the dealership's stock as the state sees it.
    const QString low = invlist::Item(list, 1, invlist::SerialLow).trimmed();
    QString terminal = invlist::Item(list, 1, invlist::Terminal).trimmed();
    // Items without a terminal of their own fall to the terminal that placed the order.
    if (terminal.isEmpty()) terminal = order.value("terminal").toString();
    // Without a first serial or a positive quantity no items are recorded, though the line's
    // received count and flag are still processed.
    if (!low.isEmpty() && qty.toInt() > 0)
        InventoryStateRecords::RecordReceived(store, ex.account, tag, low, qty.toInt(), terminal,
                                              invlist::Item(list, 1, invlist::Status));
    if (flag == QLatin1String("F")) line["closed"] = true;
    // The announced shipment has been answered by this receipt; left in place, answerOpenOrders
    // would offer the same range again.
    line.remove("shipLow");
    line.remove("shipHigh");
    line.remove("shipCount");
    // QJson values are copies, so the changed line must be put back into the array and the array
    // into the order before the write.
    lines[at] = line;
    order["lines"] = lines;
    writeObject(store, ex.account, kOrders, po, order);
    return acceptReceipt(ex, po, order.value("date").toString());
}

// Changes the status of a serial range, or moves it to a terminal. A first pass finds the range
// and sets a result code without writing; the second pass writes only when the code is still 0, so
// one unfit item leaves the whole range as it was.
QString answerStatusChange(const StandInExchange& ex, HostStore& store) {
    const QString list = ex.row.value("INVUList");
    host::MemoryRow reply = replyRow(ex.row);
    const QString tag = invlist::Item(list, 1, invlist::TagCode);
    const QString countText = invlist::Item(list, 1, invlist::Quantity);
    const QString terminal = invlist::Item(list, 1, invlist::Terminal);
    const QString letter = invlist::Item(list, 1, invlist::Status).trimmed().toUpper();
    // No letter: the items go to the station of the terminal id (assigned or
    // transferred there; no terminal id: back to the dealership's stock).
    const bool moving = letter.isEmpty();
    int code = 0;
    QStringList serials;
    // The empty letter belongs to the accepted set because it stands for a move.
    if (tag.isEmpty() || !isNumber(countText) || countText.toInt() < 1 ||
        !QStringList{"M", "D", "R", "A", ""}.contains(letter)) {
        code = 1;
    } else {
        QString serial = invlist::Item(list, 1, invlist::SerialLow);
        // Stops at the first item that fails, and its code becomes the result for the range.
        for (int i = 0; i < countText.toInt() && code == 0; ++i) {
            if (i > 0) serial = stepSerial(serial);
            // An empty serial means the range ran out of digits; it is treated like an item not on
            // record and gives code 2.
            const QJsonObject item = serial.isEmpty()
                                         ? QJsonObject()
                                         : readInventoryObject(store, ex.account, kItems, itemKey(tag, serial));
            // The order of the tests decides which code is reported. A move is tested before the
            // terminal, because there the terminal is the destination and not the holder. Letter A
            // restores items that are M or D and gives 5 for others. For M, D and R an item with T
            // gives 5, and one that is neither O nor A gives 3, so marking a damaged item as
            // missing gives 3.
            if (item.isEmpty())
                code = 2;
            else if (moving)
                code = item.value("status").toString() == QLatin1String("O") ? 0 : 3;
            else if (!terminal.isEmpty() &&
                     item.value("terminal").toString().compare(terminal, Qt::CaseInsensitive))
                code = 4;
            else if (letter == QLatin1String("A")
                         ? !QStringList{"M", "D"}.contains(item.value("status").toString())
                         : item.value("status").toString() == QLatin1String("T"))
                code = 5;
            else if (letter != QLatin1String("A") && item.value("status").toString() != QLatin1String("O") &&
                     item.value("status").toString() != QLatin1String("A"))
                code = 3;
            serials << serial;
        }
    }
    if (code == 0 && moving) {
        // The status stays O through a move.
        for (const QString& s : serials) {
            QJsonObject item = readInventoryObject(store, ex.account, kItems, itemKey(tag, s));
            if (!terminal.isEmpty()) item["terminal"] = terminal;
            writeObject(store, ex.account, kItems, itemKey(tag, s), item);
        }
        // The station receives them with its next transfer download.
        if (!terminal.isEmpty())
            InventoryStateRecords::SeedTransfer(store, ex.account, terminal, tag, serials.first(), serials.last(),
                                                int(serials.size()));
    } else if (code == 0) {
        for (const QString& s : serials) {
            QJsonObject item = readInventoryObject(store, ex.account, kItems, itemKey(tag, s));
            // A is a request to restore, so the item is stored as O; the other letters are stored
            // as they are.
            item["status"] = letter == QLatin1String("A") ? QStringLiteral("O") : letter;
            writeObject(store, ex.account, kItems, itemKey(tag, s), item);
        }
        // Restored items log no change. The others are logged as one entry for the range, not one
        // per serial.
        if (letter != QLatin1String("A"))
            InventoryStateRecords::RecordChange(store, ex.account,
                                                {plat::clock().today(), ServiceStatusOf(letter), int(serials.size()),
                                                 serials.first(), serials.last(), tag, terminal});
    } else {
        reply.setFieldText("Msg1", InventoryStateRecords::StatusResultText(code));
    }
    // A refused change still has TransStat "0"; the code goes into PO1Status, its text into Msg1
    // and "1" into the list's header.
    reply.setFieldText("TransStat", "0");
    reply.setFieldText("PO1Status", QString::number(code));
    // Here the request's header is taken to be four characters long; the items after it are echoed
    // unchanged.
    reply.setFieldText("INVUList", invlist::Header(code == 0 ? "0" : "1") + list.mid(4));
    return renderInventory(reply);
}

// Serves a terminal's waiting transfers in pages. The request names the last position seen, the
// reply the position to ask with next, and a request with D clears what is waiting. Fetching a
// page removes nothing, so it can be repeated.
QString answerTransfers(const StandInExchange& ex, HostStore& store) {
    const QString list = ex.row.value("INVUList");
    host::MemoryRow reply = replyRow(ex.row);
    const QString key = invlist::Item(list, 1, invlist::Now).trimmed();
    const QString terminal = invlist::Item(list, 1, invlist::Terminal).trimmed().toUpper();
    const QString last = invlist::Item(list, 1, invlist::Status).trimmed();
    // The bar belongs to the prefix so that terminal "T1" does not also match the keys of "T10".
    const QString prefix = terminal + u'|';
    QStringList keys;
    for (const QString& k : store.recordKeys(ex.account, kTransfers))
        if (k.startsWith(prefix)) keys << k;
    reply.setFieldText("TransStat", "0");
    if (last == QLatin1String("D")) {
        // The download is over: what it delivered is no longer waiting.
        for (const QString& k : keys)
            store.removeRecord(ex.account, kTransfers, k);
        reply.setFieldText("INVUList", invlist::Header("0"));
        return renderInventory(reply);
    }
    // An empty key reads as 0, which starts at the beginning because sequences count from 1.
    const int after = key.toInt();
    QList<QJsonObject> page;
    QString nextKey; // empty: nothing waits after this page
    for (const QString& k : keys) {
        const int seq = k.mid(prefix.size()).toInt();
        if (seq <= after) continue;
        // The page is full and another transfer waits. The key is one less than that transfer's
        // sequence, since the next request skips up to and including its key: if 15 is waiting, 14
        // is sent and the next page begins at 15. This relies on the keys arriving in ascending
        // order.
        if (page.size() == InventoryStateRecords::TransferPage) {
            nextKey = QString::number(seq - 1);
            break;
        }
        page << readInventoryObject(store, ex.account, kTransfers, k);
    }
    // Position 5 of the first item carries the next page key.
    QString items =
        page.isEmpty() ? invlist::MakeItem({QString(), QString(), QString(), QString(), nextKey}) : QString();
    // The next page key travels in the first item alone. An empty page still sends one item,
    // without a tag code, to hold that place.
    for (int i = 0; i < page.size(); ++i) {
        const QJsonObject& t = page.at(i);
        items += invlist::MakeItem(
            {QString(), t.value("tag").toString(), QString::number(t.value("count").toInt()), QString(),
             i == 0 ? nextKey : QString(), t.value("low").toString(), t.value("high").toString(), terminal});
    }
    reply.setFieldText("INVUList", invlist::Header("0") + items);
    return renderInventory(reply);
}

// Reports on one order when IvDMVPoNumber is given. Otherwise it answers with the lines set by
// SetStatusLines or, when none were set, with a newly written reconciliation file.
QString answerStatus(const StandInExchange& ex, HostStore& store) {
    host::MemoryRow reply = replyRow(ex.row);
    const QString dmvPo = ex.row.value("IvDMVPoNumber").trimmed();
    if (!dmvPo.isEmpty()) {
        reply.setFieldText("TransStat", "0");
        QString text = QStringLiteral("PO %1 NOT FOUND").arg(dmvPo);
        // Orders are keyed by their own number, so finding one by dmvPo means reading through
        // them; the text prepared above stays if none matches.
        for (const QString& key : store.recordKeys(ex.account, kOrders)) {
            const QJsonObject order = readInventoryObject(store, ex.account, kOrders, key);
            if (order.value("dmvPo").toString() == dmvPo)
                text = QStringLiteral("PO %1 (%2) %3").arg(dmvPo, key, orderOpen(order) ? "OPEN" : "CLOSED");
        }
        reply.setFieldText("Msg1", text);
        return renderInventory(reply);
    }
    // Tests for the record and not its content, so even an empty list given to SetStatusLines
    // turns the generated file off.
    if (!store.record(ex.account, kStatus, "lines")) {
        // No scripted status: the reconciliation list of the items on hand,
        // kept as a remote file the answer names.
        const QString name =
            QStringLiteral("INVREC%1.TXT").arg(nextNumber(store, ex.account, "RECONCILE", 1), 6, 10, QLatin1Char('0'));
        // Stored as text under a new name for each request, INVREC000001.TXT first, so an earlier
        // file remains readable through ReconcileFile. Latin-1 is used in both directions, which
        // keeps the bytes the same.
        store.setRecord(ex.account, kReconcileFiles, name,
                        QString::fromLatin1(InventoryStateRecords::ReconcileList(store, ex.account)));
        reply.setFieldText("TransStat", "0");
        reply.setFieldText("Msg1", QStringLiteral("INVENTORY STATUS %1").arg(today()));
        reply.setFieldText("Msg2", QStringLiteral("FILED=") + name);
        return renderInventory(reply);
    }
    const QJsonObject status = readInventoryObject(store, ex.account, kStatus, "lines");
    reply.setFieldText("TransStat", status.value("transStat").toString("0"));
    const QJsonArray lines = status.value("lines").toArray();
    // The reply has ten message fields; further lines are dropped.
    for (int n = 1; n <= 10 && n <= lines.size(); ++n)
        reply.setFieldText(QStringLiteral("Msg%1").arg(n), lines.at(n - 1).toString());
    return renderInventory(reply);
}

} // namespace

// Texts for the codes set by answerStatusChange. Code 0 and unknown codes give an empty string.
QString InventoryStateRecords::StatusResultText(int code) {
    switch (code) {
    case 1:
        return QStringLiteral("SPECIFICATION ERROR");
    case 2:
        return QStringLiteral("ITEM NOT FOUND");
    case 3:
        return QStringLiteral("NOT IN ONHAND STATUS");
    case 4:
        return QStringLiteral("INVALID OWNERSHIP");
    case 5:
        return QStringLiteral("NOT CURRENTLY AVAILABLE");
    default:
        return QString();
    }
}

std::optional<int> InventoryStateRecords::Answer(StandInExchange& ex, HostStore& store, QString& reply) {
    const QString type = ex.row.value("TransType").trimmed().toUpper();
    // Handled types return 1 with the reply filled in. An unknown type returns no value and leaves
    // the reply untouched.
    std::optional<int> result = 1;
    // Keeps the reads and writes of one request together, among them the counters, the order and
    // its items.
    store.transaction([&] {
        if (type == QLatin1String("INVO"))
            reply = answerOrder(ex, store);
        else if (type == QLatin1String("INVQ"))
            reply = answerOpenOrders(ex, store);
        else if (type == QLatin1String("INVR"))
            reply = answerReceipt(ex, store);
        else if (type == QLatin1String("INVX") || type == QLatin1String("INVU"))
            reply = answerStatusChange(ex, store);
        else if (type == QLatin1String("INVT"))
            reply = answerTransfers(ex, store);
        else if (type == QLatin1String("INVS"))
            reply = answerStatus(ex, store);
        else
            result = std::nullopt;
    });
    return result;
}

// Requests of kind hmkInventory reach Answer only while this registration stands; Uninstall
// replaces it with a null answerer.
void InventoryStateRecords::Install() {
    HostStandIn::setDefaultAnswerer(hmkInventory, &InventoryStateRecords::Answer);
}

void InventoryStateRecords::Uninstall() {
    HostStandIn::setDefaultAnswerer(hmkInventory, nullptr);
}

// ---- controls -----------------------------------------------------------------------------------

void InventoryStateRecords::SeedOrder(HostStore& store, const QString& account, const QString& poNumber,
                                      const QString& terminalId, const QList<OrderLine>& lines,
                                      const QDate& date, const QString& dmvPoNumber) {
    QJsonArray a;
    for (const OrderLine& l : lines) {
        QJsonObject o{{"tag", l.tagCode}, {"ordered", l.ordered}, {"received", l.received}};
        // Shipment fields are stored just for a positive count. Readers get empty text and 0 for
        // missing ones, so a line without them reads as having no shipment.
        if (l.shipCount > 0) {
            o["shipLow"] = l.shipLow;
            o["shipHigh"] = l.shipHigh;
            o["shipCount"] = l.shipCount;
        }
        a.append(o);
    }
    writeObject(store, account, kOrders, poNumber,
                QJsonObject{{"date", date.toString("yyyyMMdd")},
                            {"terminal", terminalId},
                            {"dmvPo", dmvPoNumber},
                            {"lines", a}});
}

std::optional<QList<InventoryStateRecords::OrderLine>>
InventoryStateRecords::Order(HostStore& store, const QString& account, const QString& poNumber) {
    // Checked separately so that an unknown order gives no value, while an order without lines
    // gives an empty list.
    if (!store.record(account, kOrders, poNumber)) return std::nullopt;
    QList<OrderLine> lines;
    for (const QJsonValue& v : readInventoryObject(store, account, kOrders, poNumber).value("lines").toArray()) {
        const QJsonObject o = v.toObject();
        lines << OrderLine{o.value("tag").toString(),      o.value("ordered").toInt(),
                           o.value("received").toInt(),    o.value("shipLow").toString(),
                           o.value("shipHigh").toString(), o.value("shipCount").toInt()};
    }
    return lines;
}

void InventoryStateRecords::SeedShipment(HostStore& store, const QString& account, const QString& poNumber,
                                         const QString& tagCode, const QString& low, const QString& high,
                                         int count) {
    QJsonObject order = readInventoryObject(store, account, kOrders, poNumber);
    QJsonArray lines = order.value("lines").toArray();
    for (int i = 0; i < lines.size(); ++i) {
        QJsonObject l = lines.at(i).toObject();
        // Announces the range on each line with this tag code; the next receipt for the line
        // removes it again.
        if (l.value("tag").toString().compare(tagCode, Qt::CaseInsensitive) == 0) {
            l["shipLow"] = low;
            l["shipHigh"] = high;
            l["shipCount"] = count;
            lines[i] = l;
        }
    }
    order["lines"] = lines;
    writeObject(store, account, kOrders, poNumber, order);
}

void InventoryStateRecords::SetStandardPack(HostStore& store, const QString& account, const QString& tagCode,
                                            int pack) {
    // Normalized because answerOrder looks the pack size up by the upper-cased tag code.
    store.setRecord(account, kPacks, tagCode.trimmed().toUpper(), QString::number(pack));
}

void InventoryStateRecords::SeedItems(HostStore& store, const QString& account, const QString& tagCode,
                                      const QStringList& serials, const QString& terminalId,
                                      const QString& status) {
    // Seeds the serials in one transaction. Unlike RecordReceived it does not look for an existing
    // record first, so it also resets items already there.
    store.transaction([&] {
        for (const QString& s : serials)
            writeObject(store, account, kItems, itemKey(tagCode, s),
                        QJsonObject{{"status", status}, {"terminal", terminalId}});
    });
}

void InventoryStateRecords::RecordReceived(HostStore& store, const QString& account, const QString& tagCode,
                                           const QString& low, int count, const QString& terminalId,
                                           const QString& receivedStatus) {
    // A range received damaged or missing is recorded so, the rest is on
    // hand; the state reports the damaged and missing ones among its
    // inventory changes. An item on record already keeps its record.
    const QString received = receivedStatus.trimmed().toUpper();
    // A received status other than D or M, including an empty one, is recorded as on hand.
    const QString itemStatus =
        received == QLatin1String("D") || received == QLatin1String("M") ? received : QStringLiteral("O");
    QString last;
    for (const QString& serial : receivedSerials(low, count)) {
        if (!store.record(account, kItems, itemKey(tagCode, serial)))
            writeObject(store, account, kItems, itemKey(tagCode, serial),
                        QJsonObject{{"status", itemStatus}, {"terminal", terminalId}});
        // Advances over items already on record too, so the logged range reaches the last serial
        // of the receipt.
        last = serial;
    }
    if (itemStatus != QLatin1String("O") && !last.isEmpty())
        RecordChange(store, account,
                     {plat::clock().today(), ServiceStatusOf(itemStatus), count, low.trimmed(), last, tagCode,
                      terminalId});
}

// An item not on record gives an empty string.
QString InventoryStateRecords::ItemStatus(HostStore& store, const QString& account, const QString& tagCode,
                                          const QString& serial) {
    return readInventoryObject(store, account, kItems, itemKey(tagCode, serial)).value("status").toString();
}

void InventoryStateRecords::SeedTransfer(HostStore& store, const QString& account, const QString& terminalId,
                                         const QString& tagCode, const QString& low, const QString& high,
                                         int count) {
    // One sequence serves the whole account, so a terminal's numbers may have gaps;
    // answerTransfers compares them and does not count on them being consecutive.
    const int seq = nextNumber(store, account, "TRANSFER", 1);
    writeObject(store, account, kTransfers,
                terminalId.trimmed().toUpper() + u'|' + QString::number(seq).rightJustified(6, u'0'),
                QJsonObject{{"tag", tagCode}, {"low", low}, {"high", high}, {"count", count}});
}

int InventoryStateRecords::TransfersWaiting(HostStore& store, const QString& account,
                                            const QString& terminalId) {
    int n = 0;
    for (const QString& k : store.recordKeys(account, kTransfers))
        n += k.startsWith(terminalId.trimmed().toUpper() + u'|') ? 1 : 0;
    return n;
}

void InventoryStateRecords::SetStatusLines(HostStore& store, const QString& account, const QStringList& lines,
                                           const QString& transStat) {
    writeObject(store, account, kStatus, "lines",
                QJsonObject{{"transStat", transStat}, {"lines", QJsonArray::fromStringList(lines)}});
}

QByteArray InventoryStateRecords::ReconcileList(HostStore& store, const QString& account) {
    // Items on hand by tag code, serials in order; a range runs while the
    // next serial is the step of the previous one.
    QMap<QString, QStringList> serials;
    for (const QString& key : store.recordKeys(account, kItems)) {
        if (readInventoryObject(store, account, kItems, key).value("status").toString() != QLatin1String("O")) continue;
        const qsizetype bar = key.indexOf(u'|');
        serials[key.left(bar)] << key.mid(bar + 1);
    }
    QByteArray out;
    for (auto it = serials.begin(); it != serials.end(); ++it) {
        QStringList list = it.value();
        // Shorter serials come first, then text order, so "A9" precedes "A10" as it does when
        // counting; plain text order would put "A10" first and break up ranges.
        std::sort(list.begin(), list.end(), [](const QString& a, const QString& b) {
            return a.size() != b.size() ? a.size() < b.size() : a < b;
        });
        // Writes one line per unbroken range. "A001", "A002" and "A005" give "A001, A002" and
        // "A005, A005", each after its tag code. A range also ends where the width grows, since
        // stepSerial does not go from "A9" to "A10".
        for (qsizetype i = 0; i < list.size();) {
            qsizetype j = i;
            while (j + 1 < list.size() && stepSerial(list.at(j)) == list.at(j + 1)) ++j;
            out += QStringLiteral("%1, %2, %3\r\n").arg(it.key(), list.at(i), list.at(j)).toLatin1();
            i = j + 1;
        }
    }
    return out;
}

std::optional<QByteArray> InventoryStateRecords::ReconcileFile(HostStore& store, const QString& account,
                                                               const QString& name) {
    // The name is upper-cased to match the form in which answerStatus stores it, so a request in
    // lower case finds the file.
    const std::optional<QString> v =
        store.record(account.trimmed().toUpper(), kReconcileFiles, name.trimmed().toUpper());
    if (!v) return std::nullopt;
    return v->toLatin1();
}

void InventoryStateRecords::RecordChange(HostStore& store, const QString& account, const InventoryChange& change) {
    const int seq = nextNumber(store, account, "CHANGE", 1);
    writeObject(store, account, kChanges, QString::number(seq).rightJustified(8, u'0'),
                QJsonObject{{"date", change.date.toString("yyyyMMdd")},
                            {"status", change.status},
                            {"count", change.count},
                            {"low", change.serialBegin},
                            {"high", change.serialEnd},
                            {"tag", change.inventoryType},
                            {"terminal", change.terminal}});
}

QList<InventoryStateRecords::InventoryChange>
InventoryStateRecords::Changes(HostStore& store, const QString& account, const QDate& from, const QDate& to) {
    QList<InventoryChange> changes;
    for (const QString& key : store.recordKeys(account, kChanges)) {
        const QJsonObject o = readInventoryObject(store, account, kChanges, key);
        const QDate date = QDate::fromString(o.value("date").toString(), "yyyyMMdd");
        // Both ends of the period are included. An entry whose date does not parse is skipped.
        if (!date.isValid() || date < from || date > to) continue;
        changes << InventoryChange{date,
                                   o.value("status").toString(),
                                   o.value("count").toInt(),
                                   o.value("low").toString(),
                                   o.value("high").toString(),
                                   o.value("tag").toString(),
                                   o.value("terminal").toString()};
    }
    return changes;
}
