#pragma once

#include "core/forms/validation/ValTypes.h"
#include "inventory/orders/PoCreateModel.h"
#include "inventory/orders/PoViewModel.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>

// One order line of VuroPos, identified by its row id.
struct PoReceiveLine {
    qint64 rowId = 0;
    QString poNumber;
    QString orderDate; // "yyyymmdd"
    QString tagCode;
    QString description;
    QString serialLow;
    QString serialHigh;
    QString status; // "D", "M" or empty
    QString dmvPoNumber;
    int count = 0; // the quantity still outstanding
    int prevReceiptCount = 0;
    int receiptCount = 0;
    bool forceClose = false;
    bool lineModFlag = false;
};

// The series of a line (the IvSelect row with the line's description).
struct PoLineSeries {
    bool found = false;
    QString tagCode;
    QString beginTemplate;
    QString endTemplate;
};

// The rules of the Receive sheet of the purchase-order window: the order
// list with the order 99999999 for receipts without an order, the offer to
// refresh the open orders from the host, the line controls, the line check
// and the settlement of a line after the host accepted its receipt. Every
// write is one bound statement on the shared order table, addressed by the
// line's row id, so another station's lines are never touched.
class PoReceiveModel {
public:
    static constexpr const char* NoOrder = "99999999";

    // Where the focus is going when the line check runs.
    enum class Target { Other, BegSerial, EndSerial, ClosePoLine, DeleteItem };
    // The field the check sends the focus to.
    enum class Focus { None, BegSerial, EndSerial, ReceiptQuantity };
    struct Check {
        bool passed = true;
        QString message; // an information box
        Focus focus = Focus::None;
    };
    // What the line controls allow for the current line.
    struct Controls {
        QString beginTemplate, endTemplate;
        bool serials = false;     // BegSerial and EndSerial
        bool quantity = false;    // ReceiptQuantity, OK and Cancel
        bool addItem = false;
        bool deleteItem = false;
        bool closeLine = false;   // "Close PO Line"
        bool transmit = false;
    };

    // Deletes the lines that have neither a receipt quantity nor an IvCount.
    static int DeleteEmptyLines();
    // The orders by the state's number, with 99999999 added when not listed.
    static QList<PoOrder> Orders();

    // Whether the open orders need refreshing: no line outside 99999999, or
    // an outstanding line of an order without its first or last serial.
    static bool SyncWanted();
    // The questions before a refresh; true when the refresh is to run.
    // `ask` shows a Yes/No question and answers Yes. With `allStations` the
    // first question is not asked.
    static bool OfferSync(bool allStations, const std::function<bool(const QString&)>& ask);
    // Runs the refresh with the window disabled through `enable`, which is
    // called with true again on every way out.
    static void Synchronize(const std::function<void(const QString&)>& refresh,
                            const std::function<void(bool)>& enable);
    // "POs from All Stations": the messenger's all-stations switch is on only
    // while `work` runs; an exception is logged and swallowed, and the window
    // is enabled again through `enable`.
    static void AllStations(const std::function<void()>& work, const std::function<void(bool)>& enable);

    static QList<PoReceiveLine> Lines(const QString& poNumber);
    static PoReceiveLine Line(qint64 rowId);
    static PoLineSeries Series(const QString& description);
    // The date shown for an order: today for 99999999 whose first line has
    // no date, else the first line's date as "mm/dd/yyyy".
    static QString OrderDateText(const QString& poNumber, const QDate& today);
    // "mm/dd/yyyy" to "yyyymmdd" ("%4.4s%2.2s%2.2s" of characters 7-10, 1-2, 4-5).
    static QString StoredDate(const QString& shownDate);

    static Controls ControlsFor(const QString& poNumber, const PoReceiveLine* line);

    // Add Item: a new line of the order for the series; its row id.
    static qint64 AddLine(const QString& poNumber, const QString& shownDate, const PoSeries& series);
    static void DeleteLine(qint64 rowId);

    // The line check on the values being edited.
    static Check CheckLine(const PoReceiveLine& line, const QString& begSerial, const QString& endSerial,
                           const QString& quantityText, Target target);
    // Writes the edited values of a line and marks it: IvLineModFlag is set
    // when something is received or the line is closed by force. A line that
    // cannot be closed loses IvForceClose; one with nothing received loses
    // its status.
    static void SaveLine(qint64 rowId, const QString& begSerial, const QString& endSerial, int receiptCount,
                         bool forceClose);
    // Leaving the line group: the order's lines without serials, count and
    // receipt go.
    static int DeleteIdleLines(const QString& poNumber);

    // Transmit: the empty lines go, then `send` carries the receipt. The
    // number of lines with a receipt or a forced close that the host
    // accepted (settled by UpdatePosTables) is returned.
    static int Transmit(const QString& poNumber, const std::function<void(const QString&)>& send);
    // What the message list says after an accepted receipt (`order` as the
    // clerk sees it: the state's number).
    static QString ReceiptSentText(const QString& order, int lines);

    // Settles the line after an accepted receipt: a line with items still
    // outstanding (IvReceiptCount below IvCount) that is not closed by force
    // stays with IvCount lowered and IvPrevReceiptCount raised by the
    // receipt and its receipt fields cleared; any other line is deleted.
    static void UpdatePosTables(qint64 rowId);

    // The colour status of BegSerial, EndSerial, ReceiptQuantity and the
    // order combo (the blank test).
    static TValStatus FieldStatus(const QString& text);

    static constexpr const char* SyncText = "Do you want to Synchronize\rPurchase Order items with the Qel Host?";
    static constexpr const char* SyncWarningText =
        "Updated receipt information exists and will be lost\rif not transmitted to the Qel Host.\r\r"
        "Are you sure you want to Synchronize\rPurchase Order items with the Qel Host?";
    static constexpr const char* BegFormatText = "The beginning serial does not match the required format.";
    static constexpr const char* EndFormatText = "The ending serial does not match the required format.";
    static constexpr const char* NumericText = "The batch count must only contain numeric characters.";
    static constexpr const char* AtLeastOneText = "The batch count must be at least 1.";
    static constexpr const char* DuplicateText =
        "Using the beginning serial and ending serial specified, duplicate inventory would be generated.  "
        "Inventory not added.";
};
