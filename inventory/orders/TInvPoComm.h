#pragma once

#include "host/exchange/HostRow.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>

// What the inventory messenger asks of the purchase-order window, registered
// by it; each unset entry has the stated default.
struct PoCommHooks {
    // Adds reply messages to the window's message list and shows it. Default:
    // an information box with the lines (nothing when unattended).
    std::function<void(const QStringList& lines)> addMessages;
    // Settles the order line `rowId` of VuroPos after the host accepted its
    // receipt. It runs inside the inventory database's transaction that adds
    // the receipt's batch, so its table work must go to that database; both
    // commit together. Default: nothing (the line keeps its receipt).
    std::function<void(qint64 rowId)> updatePosTables;
};
PoCommHooks& PoCommWindow();

// A conversation ended by an exception: its message is what the caller shows
// ("Error Creating PO Comm Record"); the cause is in the error log.
class EPoComm : public std::runtime_error {
public:
    explicit EPoComm(const QString& what) : std::runtime_error(what.toStdString()) {}
};

// Carries every inventory and purchase-order conversation with the host as
// messages of the codec's inventory kind: orders (INVO), open-order refreshes
// (INVQ), receipts (INVR), status changes (INVX/INVU), transfer downloads
// (INVT) and status questions (INVS). Each conversation runs in one host
// session (daily processing holds its own; then the session is left alone)
// and applies the answers to the inventory and purchase-order tables.
//
// The work rows of a conversation are held in memory by this object: the
// company folder is shared by the stations, and a table there would let one
// station empty another's conversation in the middle.
//
// Every value put into an item (tag code, count, serial, PO number, terminal
// id, page key) is checked for "$", "^" and "%" first; a bad one stops the
// conversation with a message naming it. GUI thread only; not re-entrant.
class TInvPoComm {
public:
    enum Kinds : quint8 {
        Order = 0,
        OpenOrders = 1,
        Receipt = 2,
        StatusChange = 3,
        Transfers = 4,
        StatusToMDR = 5
    };

    TInvPoComm();
    ~TInvPoComm();

    quint8 Kind = Order;
    // The purchase-order window's "POs from All Stations" switch: while on, the
    // open-order list request goes out without the terminal id.
    static bool AllStations;

    bool OpenLink();
    void CloseLink();
    // Sends every VuroPosWip row as orders; PoNumber gets the last number the host gave.
    void SendOrder(QString& poNumber);
    void SendReceipt(const QString& poNumber);
    void SendStatusUpdates();
    void ReceiveTransfers();
    void RefreshOpenOrders(const QString& poNumber);
    // INVS: the reply's TransStat and message lines; false when the host
    // session did not open (nothing was asked).
    bool QueryInventoryStatus(QStringList& lines, QString& transStat);
    void OrderStatus(const QString& dmvPoNumber, QString& text);

    // The work rows of the conversation in progress (or the last one).
    QList<host::MemoryRow>& WorkRows() { return rows_; }

    // The item texts of the requests.
    static QString OrderItem(const QString& tagCode, const QString& count, const QString& terminalId);
    static QString ReceiptItem(const QString& flag, const QString& tagCode, const QString& quantity,
                               const QString& low, const QString& high, const QString& terminalId,
                               const QString& status);
    static QString StatusItem(const QString& tagCode, const QString& count, const QString& low,
                              const QString& high, const QString& terminalId, const QString& status);
    static QString TransferItem(const QString& key, const QString& terminalId);
    static QString OpenOrderListRequest(const QString& terminalId);

    static constexpr const char* FailureText = "Error Creating PO Comm Record";
    // The one box of a receipt transmit whose lines the host refused: the
    // order under the number the clerk knows, then each refused line.
    static QString RefusedReceiptText(const QString& orderNumber, const QStringList& lines);
    // One refused line of a receipt reply: tag code, description, serials,
    // quantity, and the host's reason.
    static QString RefusedReceiptLine(const host::MemoryRow& reply);

    // Applies one receipt reply of the host: the accepted line becomes a batch
    // and is settled, in one transaction. Applying the same reply again adds
    // nothing (the line is settled by then). A refused line is told once per
    // SendReceipt with the others refused (unattended: logged line by line).
    void applyReceipt(const host::MemoryRow& reply);

private:
    host::MemoryRow& appendRow();
    // One exchange of a work row: true when the reply replaced the row.
    bool exchange(host::MemoryRow& row);
    void failed(const QString& errorText);
    void refused(const QString& logText, const host::MemoryRow& reply);
    void replyMessages(const host::MemoryRow& reply);
    void guarded(const std::function<void()>& work, bool statusQuestion = false);
    void sendRecords(const std::function<void(host::MemoryRow&, const QString&, const QString&)>& apply);

    void buildOrders();
    void buildReceipts(const QString& poNumber);
    void buildStatusChanges();
    void applyOrder(host::MemoryRow& reply, QString& poNumber);
    void applyOpenOrder(const host::MemoryRow& reply);
    void applyStatusChange(const host::MemoryRow& reply, const QString& tagCode, const QString& serialLow);

    QList<host::MemoryRow> rows_;
    // Status changes: the full tag code and first serial of each row (the
    // wire's UnUsed carries 9 characters).
    QList<QPair<QString, QString>> sent_;
    bool stop_ = false;
    // A receipt transmit in progress gathers its refused lines here.
    bool collectRefusals_ = false;
    QStringList refusedLines_;
};

// The shared messenger, made on first use.
TInvPoComm& PoComm();
