#pragma once

#include "host/exchange/StandInControl.h"
#include "host/standin/HostStandIn.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The host stand-in's answers to inventory messages (kind 5, state code
// "MD07"), as the state's side would give them, from a small model it keeps
// in the host store per account (the company's host code):
//
// - orders ("InvOrders", key the PO number): order date, the terminal id that
//   ordered, the state's PO number, and lines of tag code, ordered and
//   received quantities and the serial range shipped and not yet received;
// - standard packs ("InvPacks", key the tag code): an order line not in whole
//   packs refuses the order, the pack in item position 5;
// - items ("InvItems", key tag code + "|" + serial): status letter and owning
//   terminal id; status changes are answered with result codes 0 to 5;
// - transfers waiting per terminal id ("InvTransfers"), paged by key;
// - status lines for INVS ("InvStatus");
// - the changes the centralized inventory service reports ("InvChanges").
//
// INVO places an order; INVQ lists a terminal's open orders (at most ten a
// reply; "4" with Msg1 when there are none) or answers one order's lines;
// INVR records a receipt or a forced close (on order 99999999: goods
// received without an order, refused only for a bad line or an item the
// state has on record already; a refusal names the state's order number); INVX/INVU change items; INVT pages
// transfers (the request with "D" ends the download and clears them); INVS
// answers the status lines, or one order's status; without status lines it
// names a reconciliation file of the items on hand. A receipt makes its range
// items of the receiving terminal, on hand or, when received so, damaged or
// missing. A status change without a letter moves the items to the
// terminal it names (ownership and a transfer waiting for that terminal).
// Scripted rules of the stand-in answer before these.
class InventoryStateRecords {
public:
    // Registers the answers for kind 5 with the stand-in (nullptr: removed).
    static void Install();
    static void Uninstall();
    static std::optional<int> Answer(StandInExchange& exchange, HostStore& store, QString& reply);

    // ---- test and demonstration controls -------------------------------------------
    struct OrderLine {
        QString tagCode;
        int ordered = 0;
        int received = 0;
        QString shipLow, shipHigh; // shipped, not yet received
        int shipCount = 0;
    };
    // An open order as the state has it (replaces one of that number).
    static void SeedOrder(HostStore& store, const QString& account, const QString& poNumber,
                          const QString& terminalId, const QList<OrderLine>& lines,
                          const QDate& date = QDate(2026, 3, 1), const QString& dmvPoNumber = QString());
    static std::optional<QList<OrderLine>> Order(HostStore& store, const QString& account,
                                                 const QString& poNumber);
    // A shipment of a range against an order line.
    static void SeedShipment(HostStore& store, const QString& account, const QString& poNumber,
                             const QString& tagCode, const QString& low, const QString& high, int count);
    static void SetStandardPack(HostStore& store, const QString& account, const QString& tagCode, int pack);
    // Items of a tag code, one per serial, with their status letter ("O" on
    // hand; any status letter of the inventory) and owning terminal id.
    static void SeedItems(HostStore& store, const QString& account, const QString& tagCode,
                          const QStringList& serials, const QString& terminalId,
                          const QString& status = QStringLiteral("O"));
    static QString ItemStatus(HostStore& store, const QString& account, const QString& tagCode,
                              const QString& serial);
    // A received range as a receipt records it: `count` items from `low`
    // (trailing digits stepped) of the terminal, on hand, or damaged or
    // missing when received so ("D", "M"; recorded among the changes too).
    static void RecordReceived(HostStore& store, const QString& account, const QString& tagCode,
                               const QString& low, int count, const QString& terminalId,
                               const QString& receivedStatus = QString());
    // The order number of goods received without an order.
    static constexpr const char* NoOrder = "99999999";
    // A transfer waiting for a terminal id.
    static void SeedTransfer(HostStore& store, const QString& account, const QString& terminalId,
                             const QString& tagCode, const QString& low, const QString& high, int count);
    static int TransfersWaiting(HostStore& store, const QString& account, const QString& terminalId);
    // The lines INVS answers, with its TransStat.
    static void SetStatusLines(HostStore& store, const QString& account, const QStringList& lines,
                               const QString& transStat = QStringLiteral("0"));

    // The reconciliation list: one "series, begin, end" line per range of
    // consecutive items on hand (status "O"), by tag code. An INVS without
    // scripted status lines keeps it as a file and names it "FILED=name" in
    // Msg2; GetRemoteFile of the stand-in serves it (ReconcileFile).
    static QByteArray ReconcileList(HostStore& store, const QString& account);
    static std::optional<QByteArray> ReconcileFile(HostStore& store, const QString& account, const QString& name);

    // The changes the state's centralized inventory service reports, one per
    // accepted change of a range: items marked missing, damaged or returned
    // (INVU) and ranges received damaged or missing (INVR), with the day the
    // host took them. Every station's changes land here, so the nightly
    // synchronisation of the central station learns what the others did.
    using InventoryChange = StandInControl::InventoryChange;
    static void RecordChange(HostStore& store, const QString& account, const InventoryChange& change);
    // The account's changes dated `from` to `to`, in the order they came.
    static QList<InventoryChange> Changes(HostStore& store, const QString& account, const QDate& from,
                                          const QDate& to);

    // Transfers in one page.
    static constexpr int TransferPage = 5;
    // The texts of status-change results 1 to 5.
    static QString StatusResultText(int code);
};
