#pragma once

#include <QList>
#include <QString>
#include <cstdint>
#include <functional>

// One order of the order lines (VuroPos): the host's PO number (the code)
// and the state's PO number (shown).
struct PoOrder {
    QString poNumber;
    QString dmvPoNumber;
};

// The rules of the View sheet of the purchase-order window and of the order
// print-out: the list of orders, an order's date, the selection of its lines
// for the print-out (kind 19 through ReportServices) and the status question.
// Every value is bound.
class PoViewModel {
public:
    static constexpr std::uint8_t PurchaseOrderKind = 19;

    // The orders, by the state's PO number.
    static QList<PoOrder> Orders();
    // The combo item "%s|%s": the state's number shown, the host's the code.
    static QString ItemText(const PoOrder& order);
    // Whether any order line exists (the View button).
    static bool HasLines();
    // The order date of the order's first line as "mm/dd/yyyy" (empty when
    // there is no line or no readable date).
    static QString OrderDate(const QString& poNumber);
    // The state's PO number of the order's first line.
    static QString DmvPoNumber(const QString& poNumber);

    // Selects the order's lines in the shared report query; false when the
    // order has no line (nothing selected).
    static bool SelectForPrint(const QString& poNumber);
    // Selects the order and, when it has lines, prints kind 19 with `output`
    // (0 preview, 1 print with the operator prompts); the query is closed
    // afterwards. False when nothing was printed.
    static bool PrintOrder(const QString& poNumber, std::uint8_t output);

    // "Status of order number N is TEXT", asking `orderStatus`.
    static QString StatusText(const QString& dmvPoNumber,
                              const std::function<void(const QString&, QString&)>& orderStatus);
};
