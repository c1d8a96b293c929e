/*
 * Holds the inventory conversations with the host: it turns rows of the local order, receipt and
 * status tables into request rows, exchanges them one at a time and writes the answers back to the
 * tables. A conversation runs inside guarded, which resets stop_ and deals with exceptions; within
 * it OpenLink must come first, because it empties rows_ and sent_. Kind has to be set before
 * appendRow, which derives the transaction type from it. exchange overwrites a request with its
 * reply, and after an interactive failure it closes the link and sets stop_, which ends the loops.
 */
#include "inventory/orders/TInvPoComm.h"

#include "core/MainWindowServices.h"
#include "core/config/TGlobal.h"
#include "core/data/TableDefs.h"
#include "host/exchange/HostSession.h"
#include "host/exchange/HostShell.h"
#include "host/exchange/InvList.h"
#include "inventory/stock/InvDatabases.h"
#include "inventory/stock/SerialTemplates.h"
#include "inventory/stock/TInvDM.h"
#include "platform/OffThread.h"
#include "platform/UiServices.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"

#include <memory>
#include <utility>

namespace {

constexpr quint8 kInventoryKind = 5;
// The most items one INVO row carries: 45 work lines go out as three rows of 20, 20 and 5 items.
constexpr int kOrderItems = 20;

using Row = QVariantMap;

// Reads the whole result into memory, so a caller can insert into or delete from the same table
// while it walks the rows. Column names are stored in lower case to let text() find them however
// the SQL spells them.
QList<Row> select(db::Database& d, const QString& sql, const QVariantList& params = {}) {
    db::Stmt st = d.connection().prepare(sql);
    st.bindAll(params);
    QList<Row> rows;
    while (st.step()) {
        Row r;
        for (int i = 0; i < st.columnCount(); ++i)
            r.insert(st.columnName(i).toLower(), st.isNull(i) ? QVariant() : QVariant(st.text(i)));
        rows << r;
    }
    return rows;
}

// A null column, a column that was not selected and an empty string all come back as "", so
// callers test for null with isEmpty().
QString text(const Row& r, const char* name) {
    return r.value(QString::fromLatin1(name).toLower()).toString();
}

// A whole number of a reply; anything else ends the conversation.
int wholeNumber(const QString& value, const char* what) {
    // Surrounding blanks are accepted, so " 12 " gives 12, but an empty field throws. The
    // exception travels up to guarded, and a transaction open on the way is left uncommitted.
    bool ok = false;
    const int n = value.trimmed().toInt(&ok);
    if (!ok)
        throw std::runtime_error(QStringLiteral("The host sent \"%1\" as %2, which is not a whole number.")
                                     .arg(value, QLatin1String(what))
                                     .toStdString());
    return n;
}

// The lenient counterpart of wholeNumber, for fields where blank means nothing: "" and "abc" both
// give 0.
int numberOrZero(const QString& value) {
    bool ok = false;
    const int n = value.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// Refuses a value an item cannot carry.
QString checked(const QString& value, const char* name) {
    // The exception type matters: guarded shows the text of an EPoComm to the user, while other
    // exceptions are logged and replaced by a general text.
    if (invlist::HasMarker(value))
        throw EPoComm(
            QStringLiteral("The %1 \"%2\" contains \"$\", \"^\" or \"%\", which an inventory message "
                           "cannot carry. Correct it and send again.")
                .arg(QLatin1String(name), value));
    return value;
}

// The series are kept in the base database and the order lines in the inventory database, so the
// description is looked up by tag code for each line. An unknown tag code gives an empty
// description.
QString seriesDescription(const QString& tagCode) {
    return baseDb()
        .scalar("select IvDescription from IvSelect where IvTagCode = ? order by IvSelectIdCode", {tagCode})
        .toString();
}

// Stops at the first blank message: with Msg1 and Msg3 filled and Msg2 blank, just Msg1 is
// returned.
QStringList messagesOf(const host::MemoryRow& reply) {
    QStringList lines;
    for (int n = 1; n <= 10; ++n) {
        const QString m = reply.value(QStringLiteral("Msg%1").arg(n));
        if (m.trimmed().isEmpty()) break;
        lines << m;
    }
    return lines;
}

void logError(const QString& text) {
    MainWindow().LogError(text);
}

// A value check failed: the conversation stops with the message shown (or logged).
class EValue : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace

// While this is on, RefreshOpenOrders sends its list request without the terminal id.
bool TInvPoComm::AllStations = false;

// The window's callbacks, one set for the whole program. They can be empty, so test a hook before
// calling it.
PoCommHooks& PoCommWindow() {
    static PoCommHooks hooks;
    return hooks;
}

TInvPoComm& PoComm() {
    static TInvPoComm comm;
    return comm;
}

TInvPoComm::TInvPoComm() = default;
TInvPoComm::~TInvPoComm() = default;

// Tag code AB, count 5 and terminal T1 give "$AB$5$$$$$T1$$". The number of "$" signs fixes the
// position of each value, so empty fields must keep theirs.
QString TInvPoComm::OrderItem(const QString& tagCode, const QString& count, const QString& terminalId) {
    return QStringLiteral("$%1$%2$$$$$%3$$")
        .arg(checked(tagCode, "tag code"), checked(count, "count"), checked(terminalId, "terminal id"));
}

// With flag F, tag AB, quantity 5, serials 100 to 104, terminal T1 and status D the item is
// "F$AB$$$5$100$104$T1$D$". The quantity follows two empty fields, whereas an order item has its
// count directly after the tag code.
QString TInvPoComm::ReceiptItem(const QString& flag, const QString& tagCode, const QString& quantity,
                                const QString& low, const QString& high, const QString& terminalId,
                                const QString& status) {
    return QStringLiteral("%1$%2$$$%3$%4$%5$%6$%7$")
        .arg(flag, checked(tagCode, "tag code"), checked(quantity, "count"), checked(low, "serial"),
             checked(high, "serial"), checked(terminalId, "terminal id"), checked(status, "status"));
}

// The status is the one value not passed through checked, because buildStatusChanges supplies just
// M, D, R, A or an empty string.
QString TInvPoComm::StatusItem(const QString& tagCode, const QString& count, const QString& low,
                               const QString& high, const QString& terminalId, const QString& status) {
    return QStringLiteral("$%1$%2$$$%3$%4$%5$%6$")
        .arg(checked(tagCode, "tag code"), checked(count, "count"), checked(low, "serial"),
             checked(high, "serial"), checked(terminalId, "terminal id"), status);
}

// Key "0" at terminal T1 gives "$$$$0$$$T1$$". An empty key gives "$$$$$$$T1$D$", the last request
// that ReceiveTransfers makes.
QString TInvPoComm::TransferItem(const QString& key, const QString& terminalId) {
    return QStringLiteral("$$$$%1$$$%2$%3$")
        .arg(checked(key, "page key"), checked(terminalId, "terminal id"),
             key.isEmpty() ? QStringLiteral("D") : QString());
}

// This is the complete list value: unlike the other items it goes out without invlist::Header in
// front.
QString TInvPoComm::OpenOrderListRequest(const QString& terminalId) {
    return QStringLiteral("$$$$$$$$$$$%1$").arg(checked(terminalId, "terminal id"));
}

// ---- link and work rows -----------------------------------------------------------------------

bool TInvPoComm::OpenLink() {
    // Cleared before the unattended return as well, so rows of the previous conversation are not
    // sent again.
    rows_.clear();
    sent_.clear();
    // In unattended mode this class neither opens nor closes the link; CloseLink makes the same
    // test.
    if (IsUnattended()) return true;
    return HostOpen(ActiveCompanyHostCode(), 0) == 0;
}

void TInvPoComm::CloseLink() {
    if (!IsUnattended()) HostClose();
}

// The reference points into rows_, and a further append may move the rows. Finish filling a row
// before adding the next one.
host::MemoryRow& TInvPoComm::appendRow() {
    // The field names come from the table definition and are collected once, at the first call.
    static const QStringList names = [] {
        QStringList n;
        for (const auto& f : TableDefs::Definition(TableDefs::tiInvPoComm).fields)
            n << f.name;
        return n;
    }();
    host::MemoryRow row(names, {QStringLiteral("INVUList")});
    row.setFieldText("CompanyCode", ActiveCompanyHostCode());
    row.setFieldText("Version", Settings ? Settings->ProgramVersion() : QString());
    row.setFieldText("StateCode", "MD07");
    static const char* const types[] = {"INVO", "INVQ", "INVR", "INVX", "INVT", "INVU"};
    // Kind is the index into this table, so the order of the names must agree with the values of
    // Kind. A value of 6 or more falls back to INVO.
    row.setFieldText("TransType", types[Kind < 6 ? Kind : 0]);
    row.setFieldText("UserID", Settings ? Settings->UserID() : QString());
    rows_ << row;
    return rows_.last();
}

// On success the row holds the host's answer and the request is gone; callers read the reply from
// the row they passed. On failure the two modes differ: interactively the link is closed and stop_
// ends the conversation, while unattended the error is logged and the caller's loop can go on with
// its next row.
bool TInvPoComm::exchange(host::MemoryRow& row) {
    QString errorText;
    host::MemoryRow reply(row.fieldNames(), {QStringLiteral("INVUList")});
    const quint8 result = HostSendRcv(errorText, row, reply, kInventoryKind, kInventoryKind);
    if (result == 1) {
        row = reply;
        return true;
    }
    failed(errorText);
    if (!IsUnattended()) {
        CloseLink();
        stop_ = true;
    }
    return false;
}

void TInvPoComm::failed(const QString& errorText) {
    // A failure without text is passed over in silence, in both modes.
    if (errorText.isEmpty()) return;
    if (IsUnattended())
        logError(errorText);
    else
        plat::ui().showMessage(errorText, plat::MsgIcon::Information);
}

// The two modes say different things: the log gets the fixed text from the caller, the user sees
// the host's own Msg1.
void TInvPoComm::refused(const QString& logText, const host::MemoryRow& reply) {
    if (IsUnattended())
        logError(logText);
    else
        plat::ui().showMessage(reply.value("Msg1"), plat::MsgIcon::Error);
}

// Unattended, these messages are dropped without a log entry. Otherwise the window's list takes
// them, or a box when no hook is set.
void TInvPoComm::replyMessages(const host::MemoryRow& reply) {
    if (IsUnattended()) return;
    const QStringList lines = messagesOf(reply);
    if (lines.isEmpty()) return;
    if (PoCommWindow().addMessages)
        PoCommWindow().addMessages(lines);
    else
        plat::ui().showMessage(lines.join(u'\n'), plat::MsgIcon::Information);
}

void TInvPoComm::guarded(const std::function<void()>& work, bool statusQuestion) {
    // A failure in the previous conversation may have left this set, which would keep the loops of
    // the new one from starting.
    stop_ = false;
    try {
        work();
    } catch (const EPoComm& e) {
        // A value an item cannot carry: said as it is, nothing more sent.
        CloseLink();
        // Nothing is thrown on from here, so the caller returns normally after a refused value and
        // must judge by its results.
        failed(QString::fromUtf8(e.what()));
    } catch (const std::exception& e) {
        const QString cause = QString::fromUtf8(e.what());
        logError(QStringLiteral("Inventory message: %1").arg(cause));
        CloseLink();
        // The true cause is in the log. Callers get the general FailureText, except for the status
        // questions, which pass the cause on.
        throw std::runtime_error(statusQuestion ? e.what() : FailureText);
    }
}

// Exchanges the rows in order and hands each answered one to apply, together with the tag code and
// serial it was sent for. sent_ is filled just for status changes; for orders and receipts both
// strings are empty.
void TInvPoComm::sendRecords(
    const std::function<void(host::MemoryRow&, const QString&, const QString&)>& apply) {
    for (int i = 0; i < rows_.size() && !stop_; ++i) {
        const QString tag = i < sent_.size() ? sent_.at(i).first : QString();
        const QString serial = i < sent_.size() ? sent_.at(i).second : QString();
        if (exchange(rows_[i])) apply(rows_[i], tag, serial);
        // Pump: the records go to the host one after another on the window
        // thread; between two of them, each applied and committed, the
        // window shows the host's messages so far.
        plat::pumpEventsHoldingInput();
    }
    // When stop_ is set, exchange has already closed the link.
    if (!stop_) CloseLink();
}

// ---- INVO ---------------------------------------------------------------------------------------

void TInvPoComm::buildOrders() {
    const QString terminal = InvDM ? InvDM->TerminalId() : QString();
    const QList<Row> wip = select(invDb(), "select IvTagCode, IvCount from VuroPosWip order by rowid");
    int items = 0;
    host::MemoryRow* row = nullptr;
    for (const Row& w : wip) {
        // A row is opened when an item needs it, not when the previous one fills up. So an empty
        // work table sends nothing, and exactly 20 lines make one row with no empty second one.
        if (!row) {
            row = &appendRow();
            row->setFieldText("INVUList", invlist::Header());
        }
        row->setFieldText("INVUList", row->fieldText("INVUList") +
                                          OrderItem(text(w, "IvTagCode"), text(w, "IvCount"), terminal));
        if (++items == kOrderItems) {
            items = 0;
            row = nullptr;
        }
    }
}

void TInvPoComm::SendOrder(QString& poNumber) {
    // Cleared first, so the number stays empty when no reply is accepted.
    poNumber.clear();
    guarded([&] {
        Kind = Order;
        if (!OpenLink()) {
            CloseLink();
            return;
        }
        buildOrders();
        sendRecords(
            [&](host::MemoryRow& reply, const QString&, const QString&) { applyOrder(reply, poNumber); });
    });
}

// Handles three outcomes. With TransStat 0 and result 0 the ordered lines move from VuroPosWip to
// VuroPos; with TransStat 0 and another result the refusal is reported and the work lines stay;
// with any other TransStat the standard packs may be corrected and the host's messages are shown.
void TInvPoComm::applyOrder(host::MemoryRow& reply, QString& poNumber) {
    const QString list = reply.value("INVUList");
    if (reply.value("TransStat").trimmed() == QLatin1String("0")) {
        const QString po = invlist::PoNumber(list);
        if (invlist::Result(list) != QLatin1String("0")) {
            refused(po + " error encounted from host, VuroPosWip file not updated.", reply);
            return;
        }
        poNumber = po;
        const QString date = invlist::OrderDate(list);
        // Insert and delete of the lines commit together, so a line is not lost or doubled between
        // the tables when a later item throws.
        db::Transaction tx(invDb());
        // Items count from 1, and the first one without a tag code marks the end of the list.
        for (int k = 1;; ++k) {
            const QString tag = invlist::Item(list, k, invlist::TagCode);
            if (tag.isEmpty()) break;
            const QList<Row> wip =
                select(invDb(),
                       "select rowid as r, IvDescription from VuroPosWip where IvTagCode = ? limit 1", {tag});
            // A tag code no longer in the work table is skipped, so a reply applied twice does not
            // add its lines twice.
            if (wip.isEmpty()) continue;
            invDb().execSql(
                "insert into VuroPos (IvPoNumber, IvPoOrderDate, IvTagCode, IvDescription, IvCount, "
                "IvForceClose, IvDMVPoNumber) values (?, ?, ?, ?, ?, 0, ?)",
                {po.toLongLong(), date, tag, text(wip.first(), "IvDescription"),
                 wholeNumber(invlist::Item(list, k, invlist::Quantity), "a quantity"),
                 reply.value("IvDMVPoNumber").isEmpty()
                     ? QVariant()
                     : QVariant(reply.value("IvDMVPoNumber").toLongLong())});
            // Deleting by row id takes one work line per item: two items with the same tag code
            // use up two separate work lines.
            invDb().execSql("delete from VuroPosWip where rowid = ?", {text(wip.first(), "r").toLongLong()});
        }
        tx.commit();
        return;
    }
    if (invlist::Result(list) != QLatin1String("0")) {
        for (int k = 1;; ++k) {
            const QString tag = invlist::Item(list, k, invlist::TagCode);
            if (tag.isEmpty()) break;
            const QString pack = invlist::Item(list, k, invlist::Now);
            // Here the Now field is read as the standard pack. The coalesce makes a null pack
            // count as different from the new value, and rows that already hold it are not
            // written.
            if (!pack.isEmpty())
                invDb().execSql("update VuroInvPos set IvStandardPack = ? where IvTagCode = ? and "
                                "coalesce(IvStandardPack, -1) <> ?",
                                {wholeNumber(pack, "a standard pack"), tag, pack.toInt()});
        }
    }
    replyMessages(reply);
}

// ---- INVQ ---------------------------------------------------------------------------------------

void TInvPoComm::RefreshOpenOrders(const QString& poNumber) {
    // Works in two steps when no order is given: one request brings up to ten order numbers, then
    // each order is asked for by itself. With poNumber given, the first step is left out.
    guarded([&] {
        Kind = OpenOrders;
        if (!OpenLink()) {
            CloseLink();
            return;
        }
        QStringList orders;
        if (!poNumber.isEmpty()) {
            // Checked before the delete, so a number that cannot be sent leaves the order's lines
            // in place.
            checked(poNumber, "PO number");
            // Lines with a null IvCount do not satisfy the condition and survive the refresh;
            // buildReceipts sends such lines with flag U.
            invDb().execSql("delete from VuroPos where IvPoNumber = ? and IvCount >= 1",
                            {poNumber.toLongLong()});
            orders << poNumber;
        } else {
            // Order 99999999 stands for receipts without an order, so its lines are kept.
            invDb().execSql("delete from VuroPos where IvPoNumber <> 99999999 and IvCount >= 1");
            host::MemoryRow& req = appendRow();
            if (!AllStations)
                req.setFieldText("INVUList", OpenOrderListRequest(InvDM ? InvDM->TerminalId() : QString()));
            if (!exchange(req)) return; // interactive: closed by the failure; unattended: nothing to refresh
            if (req.value("PO1Status").trimmed() == QLatin1String("4")) failed(req.value("Msg1"));
            for (int n = 1; n <= 10; ++n) {
                const QString po = req.value(QStringLiteral("PO%1").arg(n)).trimmed();
                if (po.isEmpty()) break;
                orders << po;
            }
        }
        if (!orders.isEmpty()) {
            // Removes the list request, which would otherwise be sent again with the orders. The
            // reference req is no longer valid after this; the numbers needed were copied into
            // orders.
            rows_.clear();
            for (const QString& po : orders)
                appendRow().setFieldText("PO1", checked(po, "PO number"));
            for (int i = 0; i < rows_.size() && !stop_; ++i) {
                if (exchange(rows_[i])) applyOpenOrder(rows_[i]);
            }
        }
        if (!stop_) CloseLink();
    });
}

// Stores what is still outstanding on one order. With 10 ordered and 4 received earlier, the line
// gets IvCount 6 and IvPrevReceiptCount 4.
void TInvPoComm::applyOpenOrder(const host::MemoryRow& reply) {
    if (reply.value("PO1Status").trimmed() != QLatin1String("0")) {
        replyMessages(reply);
        return;
    }
    const QString list = reply.value("INVUList");
    const QString po = invlist::PoNumber(list);
    if (invlist::Result(list) != QLatin1String("0")) {
        refused(po + " error encounted from host, VuroPosWip file not updated.", reply);
        return;
    }
    const QString date = invlist::OrderDate(list);
    db::Transaction tx(invDb());
    for (int k = 1;; ++k) {
        const QString tag = invlist::Item(list, k, invlist::TagCode);
        if (tag.isEmpty()) break;
        const int ordered = numberOrZero(invlist::Item(list, k, invlist::Quantity));
        const int earlier = numberOrZero(invlist::Item(list, k, invlist::Earlier));
        const int now = numberOrZero(invlist::Item(list, k, invlist::Now));
        // A line received in full, such as 10 ordered and 10 received earlier, is not stored.
        if (ordered - earlier <= 0) continue;
        const QString low = invlist::Item(list, k, invlist::SerialLow);
        const QString high = invlist::Item(list, k, invlist::SerialHigh);
        invDb().execSql(
            "insert into VuroPos (IvPoNumber, IvPoOrderDate, IvTagCode, IvDescription, IvDMVPoNumber, "
            "IvCount, "
            "IvPrevReceiptCount, IvReceiptCount, IvSerialLow, IvSerialHigh, IvForceClose) "
            "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)",
            {po.toLongLong(), date, tag, seriesDescription(tag),
             reply.value("IvDMVPoNumber").isEmpty() ? QVariant()
                                                    : QVariant(reply.value("IvDMVPoNumber").toLongLong()),
             ordered - earlier, earlier ? QVariant(earlier) : QVariant(), now ? QVariant(now) : QVariant(),
             low.isEmpty() ? QVariant() : QVariant(low), high.isEmpty() ? QVariant() : QVariant(high)});
    }
    tx.commit();
}

// ---- INVR ---------------------------------------------------------------------------------------

void TInvPoComm::buildReceipts(const QString& poNumber) {
    // Each line gets a row of its own, unlike an order, because the host's answer is applied line
    // by line in applyReceipt.
    const QString terminal = InvDM ? InvDM->TerminalId() : QString();
    const QList<Row> lines =
        select(invDb(),
               "select IvPoNumber, IvTagCode, IvCount, IvReceiptCount, IvForceClose, "
               "IvSerialLow, IvSerialHigh, IvStatus, IvDMVPoNumber from VuroPos where "
               "IvPoNumber = ? and (IvReceiptCount > 0 or IvForceClose = 1) order by rowid",
               {poNumber.toLongLong()});
    for (const Row& l : lines) {
        host::MemoryRow& row = appendRow();
        // A forced close takes precedence: a line with IvForceClose 1 and no count goes out as F,
        // not U.
        const QString flag = text(l, "IvForceClose") == QLatin1String("1") ? QStringLiteral("F")
                             : text(l, "IvCount").isEmpty()                ? QStringLiteral("U")
                                                                           : QString();
        // A line closed by force with nothing received is sent with an empty quantity instead of
        // 0.
        const QString qty =
            text(l, "IvReceiptCount") == QLatin1String("0") ? QString() : text(l, "IvReceiptCount");
        row.setFieldText("INVUList", invlist::Header(QString(), checked(text(l, "IvPoNumber"), "PO number")) +
                                         ReceiptItem(flag, text(l, "IvTagCode"), qty, text(l, "IvSerialLow"),
                                                     text(l, "IvSerialHigh"), terminal, text(l, "IvStatus")));
        row.setFieldText("IvDMVPoNumber", text(l, "IvDMVPoNumber"));
    }
}

void TInvPoComm::SendReceipt(const QString& poNumber) {
    refusedLines_.clear();
    // While this is set, applyReceipt gathers refusals in refusedLines_ instead of opening a box
    // for each; report switches it off again on both ways out.
    collectRefusals_ = true;
    // The order number the clerk knows (the state's, shown in the order box),
    // read before the transmit: the accepted lines are settled away as their
    // answers come, and the lines the clerk added carry no state number.
    const QList<Row> order = select(invDb(),
                                    "select IvDMVPoNumber from VuroPos where IvPoNumber = ? and "
                                    "IvDMVPoNumber is not null limit 1",
                                    {poNumber.toLongLong()});
    const QString clerkNumber = order.isEmpty() ? poNumber : text(order.first(), "IvDMVPoNumber");
    // Every refused line of this transmit in one box, under that number; also
    // when the conversation ends in an exception after some lines were answered.
    const auto report = [&] {
        collectRefusals_ = false;
        if (refusedLines_.isEmpty())
            return;
        // Takes the lines and empties the member before the box opens, so the list is clear while
        // the message is on screen.
        const QStringList lines = std::exchange(refusedLines_, {});
        plat::ui().showMessage(RefusedReceiptText(clerkNumber, lines), plat::MsgIcon::Error);
    };
    try {
        guarded([&] {
            Kind = Receipt;
            if (!OpenLink()) {
                CloseLink();
                return;
            }
            checked(poNumber, "PO number");
            buildReceipts(poNumber);
            sendRecords([&](host::MemoryRow& reply, const QString&, const QString&) { applyReceipt(reply); });
        });
    } catch (...) {
        // The refusals collected so far are shown first, then the caller receives the exception.
        report();
        throw;
    }
    report();
}

// The values are filled in by a single arg call, so a "%1" inside a host message is left as it is
// and not replaced. The wording follows the count, for example "1 line", "It stays" and "delete
// it" against "2 lines", "They stay" and "delete them".
QString TInvPoComm::RefusedReceiptText(const QString& orderNumber, const QStringList& lines) {
    return QStringLiteral("The host refused %1 of the receipt of order %2. %3 on the order: correct or delete "
                          "%4, then transmit again.\n\n%5")
        .arg(lines.size() == 1 ? QStringLiteral("1 line") : QStringLiteral("%1 lines").arg(lines.size()),
             orderNumber, lines.size() == 1 ? QStringLiteral("It stays") : QStringLiteral("They stay"),
             lines.size() == 1 ? QStringLiteral("it") : QStringLiteral("them"), lines.join(u'\n'));
}

// Built from the item in the reply, not from the stored line. Tag AB, description Decal, serials
// 100 to 104, quantity 5, flag F and Msg1 "Bad serial" give "AB Decal 100-104, 5 received, line
// closed: Bad serial".
QString TInvPoComm::RefusedReceiptLine(const host::MemoryRow& reply) {
    const QString list = reply.value("INVUList");
    const QString tag = invlist::Item(list, 1, invlist::TagCode);
    const QString low = invlist::Item(list, 1, invlist::SerialLow);
    const QString high = invlist::Item(list, 1, invlist::SerialHigh);
    const QString quantity = invlist::Item(list, 1, invlist::Now);
    QString line = QStringLiteral("%1 %2").arg(tag, seriesDescription(tag)).trimmed();
    if (!low.isEmpty())
        line += QStringLiteral(" %1-%2").arg(low, high);
    if (!quantity.isEmpty())
        line += QStringLiteral(", %1 received").arg(quantity);
    if (invlist::Item(list, 1, invlist::Flag) == QLatin1String("F"))
        line += QStringLiteral(", line closed");
    const QString reason = reply.value("Msg1").trimmed();
    return reason.isEmpty() ? line : line + QStringLiteral(": ") + reason;
}

void TInvPoComm::applyReceipt(const host::MemoryRow& reply) {
    const QString status = reply.value("PO1Status").trimmed();
    // TransStat must be 0 and PO1Status 0 or 3 for the receipt to be applied; otherwise the host's
    // messages are shown and the line keeps its receipt for another transmit.
    if (reply.value("TransStat").trimmed() != QLatin1String("0") ||
        (status != QLatin1String("0") && status != QLatin1String("3"))) {
        replyMessages(reply);
        return;
    }
    const QString list = reply.value("INVUList");
    if (invlist::Result(list) == QLatin1String("1")) {
        if (collectRefusals_ && !IsUnattended())
            refusedLines_ << RefusedReceiptLine(reply);
        else
            refused(invlist::PoNumber(list) + " error encounted from host, VuroPos file not updated.", reply);
        return;
    }
    // The batch and the settlement of its line commit together, and the line
    // is read inside that transaction: a repeat of this reply, or another
    // station applying it at the same moment (it waits for the write lock),
    // finds the line settled and adds nothing; a program stopped half-way
    // leaves neither.
    db::Transaction tx(invDb());
    // The line of this order with the reply's tag code and first serial (an
    // order number the reply does not carry matches every order).
    bool poOk = false;
    const qlonglong po = invlist::PoNumber(list).trimmed().toLongLong(&poOk);
    // A line without serials may hold null where the reply has an empty field; the coalesce on
    // both sides makes them match.
    const QList<Row> lines =
        select(invDb(),
               "select IvDescription, IvReceiptCount, IvForceClose, IvSerialLow, IvSerialHigh, "
               "IvStatus, rowid from VuroPos where IvTagCode = ? and coalesce(IvSerialLow, '') = coalesce(?, '') "
               "and (? is null or IvPoNumber = ?) order by rowid limit 1",
               {invlist::Item(list, 1, invlist::TagCode), invlist::Item(list, 1, invlist::SerialLow),
                poOk ? QVariant(po) : QVariant(), poOk ? QVariant(po) : QVariant()});
    if (lines.isEmpty()) return;
    const Row& l = lines.first();
    const int received = text(l, "IvReceiptCount").toInt();
    // With neither a receipt nor a forced close there is nothing to settle, and returning here
    // leaves the transaction without a commit.
    if (received <= 0 && text(l, "IvForceClose") != QLatin1String("1")) return;
    const QList<Row> series =
        select(baseDb(),
               "select IvTagCode, IvbeginTemplate from IvSelect where IvDescription = ? "
               "order by IvSelectIdCode limit 1",
               {text(l, "IvDescription")});
    // A batch is added just for a series with a begin template and a receipt other than 0. Other
    // lines, such as a forced close with nothing received, go straight to the settlement.
    if (!series.isEmpty() && !text(series.first(), "IvbeginTemplate").isEmpty() && received != 0 && InvDM)
        InvDM->AddBatch(text(l, "IvSerialLow"), text(l, "IvSerialHigh"), received,
                        text(series.first(), "IvTagCode"), text(l, "IvStatus"));
    if (PoCommWindow().updatePosTables) PoCommWindow().updatePosTables(text(l, "rowid").toLongLong());
    tx.commit();
}

// ---- INVX / INVU ----------------------------------------------------------------------------------

void TInvPoComm::buildStatusChanges() {
    const QList<Row> list = select(invDb(), "select IvTagCode, IvCount, IvSerialLow, IvSerialHigh, IvStatus, "
                                            "StationID from VuroInvxlist order by rowid");
    const QList<Row> stations =
        select(invDb(), "select IvStationIDCode, IvTerminalID from Stations order by IvStationIDCode");
    // Makes one request per listed line. The status letter sent is M, D, R or A; a line with any
    // other status goes out with an empty letter.
    for (const Row& l : list) {
        const QString stat = text(l, "IvStatus").trimmed().toUpper();
        QString letter;
        Kind = StatusChange;
        if (stat == "M" || stat == "D" || stat == "R") {
            // appendRow reads Kind, so it is changed for this one row and put back directly after
            // the append.
            Kind = StatusToMDR;
            letter = stat;
        } else if (stat == "A") {
            letter = stat;
        }
        host::MemoryRow& row = appendRow();
        Kind = StatusChange;
        const QString tagCode = text(l, "IvTagCode");
        const QString low = text(l, "IvSerialLow");
        row.setFieldText("TitleNum", tagCode);
        row.setFieldText("UnUsed", low.left(9));
        // Must be added in step with rows_, since sendRecords pairs the two by index. The reply
        // overwrites the row, so this is what applyStatusChange uses to find the list line again.
        sent_ << qMakePair(tagCode, low);

        // A line without a station counts as station 1. When the station is not in the table, the
        // terminal of the first station is used.
        QString stationId = text(l, "StationID").trimmed();
        if (stationId.isEmpty()) stationId = QStringLiteral("1");
        QString terminal = stations.isEmpty() ? QString() : text(stations.first(), "IvTerminalID");
        for (const Row& s : stations)
            if (text(s, "IvStationIDCode") == stationId) terminal = text(s, "IvTerminalID");
        QString batchTag = tagCode;
        // When the inventory holds the first serial, the item carries the tag code of the batch it
        // belongs to, while TitleNum keeps the tag code of the list line. An IvPoliceID of U
        // blanks the terminal id.
        if (InvDM) {
            const int detail = InvDM->DetailIdBySerial(low, tagCode);
            if (detail > 0) {
                const QList<Row> d =
                    select(invDb(),
                           "select d.IvPoliceID, m.IvTagCode from IvDetail d join IvMaster m on "
                           "m.MasterIdCode = d.IvMasterID where d.DetailIdCode = ?",
                           {detail});
                if (!d.isEmpty()) {
                    if (text(d.first(), "IvPoliceID") == QLatin1String("U")) terminal.clear();
                    batchTag = text(d.first(), "IvTagCode");
                }
            }
        }
        row.setFieldText("INVUList",
                         invlist::Header() + StatusItem(batchTag, text(l, "IvCount"), low,
                                                        text(l, "IvSerialHigh"), terminal, letter));
    }
}

void TInvPoComm::SendStatusUpdates() {
    guarded([&] {
        Kind = StatusChange;
        if (!OpenLink()) {
            CloseLink();
            return;
        }
        buildStatusChanges();
        sendRecords([&](host::MemoryRow& reply, const QString& tag, const QString& serial) {
            applyStatusChange(reply, tag, serial);
        });
        // Reached also after a failed exchange, because replies applied before it have already
        // changed the inventory.
        if (InvDM) InvDM->RefreshWindow();
    });
}

// Carries a confirmed change through to the single serials and then records the answer on the list
// line. Both happen in one transaction, so counters, details and list agree. tagCode and serialLow
// are the values sent, not those of the reply.
void TInvPoComm::applyStatusChange(const host::MemoryRow& reply, const QString& tagCode,
                                   const QString& serialLow) {
    const QString list = reply.value("INVUList");
    QString lastStat;
    db::Transaction tx(invDb());
    if (invlist::Result(list) == QLatin1String("0")) {
        const QString itemTag = invlist::Item(list, 1, invlist::TagCode);
        const int count = wholeNumber(invlist::Item(list, 1, invlist::Quantity), "a count");
        // Serials step by the series' end template; a series with only a
        // begin template ("######" and the like) steps by that one.
        QString endTemplate = InvDM ? InvDM->EndTemplateOfTagCode(itemTag) : QString();
        if (endTemplate.isEmpty())
            endTemplate = baseDb()
                              .scalar("select IvbeginTemplate from IvSelect where IvTagCode = ? order by "
                                      "IvSelectIdCode",
                                      {itemTag})
                              .toString();
        QString serial = invlist::Item(list, 1, invlist::SerialLow);
        for (int i = 0; i < count; ++i) {
            // The first pass takes the low serial itself: a count of 3 means that serial and two
            // steps beyond it.
            if (i > 0) inv::NextSerial(serial, endTemplate, 1);
            const int detail = InvDM ? InvDM->DetailIdBySerial(serial, itemTag) : 0;
            const QList<Row> d =
                detail > 0
                    ? select(invDb(),
                             "select IvStat, IvPoliceID, IvMasterID from IvDetail where DetailIdCode = ?",
                             {detail})
                    : QList<Row>();
            if (d.isEmpty()) {
                logError(
                    QStringLiteral("Inventory status change: the host confirmed serial %1 of %2, which the "
                                   "inventory does not hold; skipped.")
                        .arg(serial, itemTag));
                continue;
            }
            const QString oldStat = text(d.first(), "IvStat");
            const QString police = text(d.first(), "IvPoliceID");
            // Status N marks a serial still waiting for the host. Skipping the rest keeps a
            // repeated reply from moving the counters twice; the status found is still remembered
            // for the list line.
            if (oldStat != QLatin1String("N")) {
                logError(
                    QStringLiteral("Inventory status change: serial %1 of %2 no longer waits for the host "
                                   "(status %3); left as it is.")
                        .arg(serial, itemTag, oldStat));
                lastStat = oldStat;
                continue;
            }
            // InvDM cannot be null here, since a detail row is found just when it exists. The
            // counters are moved with the old status, and the update then makes the value of
            // IvPoliceID the new status and clears that column.
            InvDM->MoveCounters(text(d.first(), "IvMasterID").toInt(), oldStat, police, police, QString());
            invDb().execSql("update IvDetail set IvStat = ?, IvOrigStat = null, OrigStationID = null, "
                            "IvPoliceID = null, IvClerk = ?, IvModDate = ? where DetailIdCode = ?",
                            {police, TInvDM::Clerk(), TInvDM::Today(), detail});
            lastStat = police;
        }
    }
    const QString status = reply.value("PO1Status");
    // The parameters are bound by position, so each one must be added in the same order as its "?"
    // in sets, with the two search values last.
    QVariantList params{status};
    QString sets = QStringLiteral("IvReturn = ?");
    if (status.trimmed() != QLatin1String("0")) {
        const QStringList lines = messagesOf(reply);
        // All ten message columns are written, with null for the unused ones, so no text of an
        // earlier answer remains.
        for (int n = 1; n <= 10; ++n) {
            sets += QStringLiteral(", Msg%1 = ?").arg(n);
            params << (n <= lines.size() ? QVariant(lines.at(n - 1)) : QVariant());
        }
    } else {
        sets += QStringLiteral(", IvStatus = ?");
        // The status of the last serial handled stands for the whole line; null when no serial was
        // found.
        params << (lastStat.isEmpty() ? QVariant() : QVariant(lastStat));
    }
    params << tagCode << serialLow;
    invDb().execSql("update VuroInvxlist set " + sets +
                        " where rowid = (select rowid from VuroInvxlist where IvTagCode = ? and "
                        "coalesce(IvSerialLow, '') = coalesce(?, '') "
                        "order by rowid limit 1)",
                    params);
    tx.commit();
}

// ---- INVT ---------------------------------------------------------------------------------------

void TInvPoComm::ReceiveTransfers() {
    // Fetches the transfer list page by page, each request carrying the key from the previous
    // reply. With replies giving the keys 17 and then an empty one, the requests go out with "0",
    // "17" and the empty key, and the loop ends after the third.
    guarded([&] {
        Kind = Transfers;
        if (!OpenLink()) {
            CloseLink();
            return;
        }
        const QString terminal = InvDM ? InvDM->TerminalId() : QString();
        QString key = QStringLiteral("0");
        for (;;) {
            // Must be noted before the exchange, because key is overwritten with the reply's key
            // further down.
            const bool lastPage = key.isEmpty();
            rows_.clear();
            host::MemoryRow& row = appendRow();
            row.setFieldText("INVUList", invlist::Header() + TransferItem(key, terminal));
            // The old list is emptied with the first request, so that later pages add to the new
            // one.
            if (key == QLatin1String("0")) invDb().execSql("delete from VuroInvxlist");
            if (!exchange(row)) break;
            const QString list = row.value("INVUList");
            const QString result = invlist::Result(list);
            // Result 9 is accepted like 0 and its items are stored.
            if (result != QLatin1String("0") && result != QLatin1String("9")) {
                refused(QStringLiteral("Transfer error encounted from host, VuroInvxList file not updated."),
                        row);
                break;
            }
            key = invlist::Item(list, 1, invlist::Now);
            db::Transaction tx(invDb());
            for (int k = 1;; ++k) {
                const QString tag = invlist::Item(list, k, invlist::TagCode);
                if (tag.isEmpty()) break;
                const int qty = wholeNumber(invlist::Item(list, k, invlist::Quantity), "a quantity");
                if (qty <= 0) continue;
                invDb().execSql("insert into VuroInvxlist (IvTagCode, IvDescription, IvCount, IvSerialLow, "
                                "IvSerialHigh) values (?, ?, ?, ?, ?)",
                                {tag, seriesDescription(tag), qty, invlist::Item(list, k, invlist::SerialLow),
                                 invlist::Item(list, k, invlist::SerialHigh)});
            }
            // Each page is committed by itself, so a failure on a later page keeps the pages
            // already received.
            tx.commit();
            if (lastPage) break;
        }
        rows_.clear();
        if (!stop_) CloseLink();
    });
}

// ---- INVS ---------------------------------------------------------------------------------------

bool TInvPoComm::QueryInventoryStatus(QStringList& lines, QString& transStat) {
    transStat.clear();
    bool opened = false;
    guarded(
        [&] {
            if (!OpenLink()) {
                CloseLink();
                return;
            }
            opened = true;
            host::MemoryRow& row = appendRow();
            // Replaces the type that appendRow took from Kind, as INVS has no place in that table.
            row.setFieldText("TransType", "INVS");
            if (exchange(row)) {
                transStat = row.value("TransStat");
                for (int n = 1; n <= 10; ++n) {
                    const QString m = row.value(QStringLiteral("Msg%1").arg(n));
                    // Blank messages are skipped here and the later ones kept, unlike messagesOf,
                    // which stops at the first blank.
                    if (!m.trimmed().isEmpty()) lines << m;
                }
            }
            CloseLink();
        },
        true);
    return opened;
}

// The answer is the host's Msg1. The text stays empty when the exchange fails or the number cannot
// be sent, and the reason is reported on the way.
void TInvPoComm::OrderStatus(const QString& dmvPoNumber, QString& text) {
    text.clear();
    guarded(
        [&] {
            OpenLink();
            host::MemoryRow& row = appendRow();
            row.setFieldText("TransType", "INVS");
            row.setFieldText("IvDMVPoNumber", checked(dmvPoNumber, "PO number"));
            if (exchange(row)) text = row.value("Msg1");
            CloseLink();
        },
        true);
}
