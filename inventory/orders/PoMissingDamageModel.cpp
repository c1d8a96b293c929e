/*
 * Lists the serials of one received line with a status text each and writes the edited list back
 * as one order line per run of equal statuses. Open reads the line and its series and has Cancel
 * build the list; Key and SetStatus change it in memory only, and Ok turns it into table rows.
 * Until Ok the table is untouched, and after Ok the list is empty.
 */
#include "inventory/orders/PoMissingDamageModel.h"

#include "inventory/stock/InvDatabases.h"
#include "inventory/stock/InvShell.h"
#include "inventory/stock/InvStatus.h"
#include "inventory/orders/PoReceiveModel.h"
#include "inventory/stock/SerialTemplates.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"

namespace {

QVariant textOrNull(const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); }

} // namespace

PoMissingDamageModel::PoMissingDamageModel(qint64 rowId, bool central) : rowId_(rowId), central_(central) {}

QStringList PoMissingDamageModel::PickList() const {
    return {inv::StatusText("D"), inv::StatusText("M"), inv::StatusText(central_ ? "U" : "A")};
}

QString PoMissingDamageModel::lineStatusText() const {
    if (status_ == QLatin1String("D") || status_ == QLatin1String("M")) return inv::StatusText(status_);
    return inv::StatusText(central_ ? "U" : "A");
}

// Empty for U and A, which Ok stores as null; only D and M are written as letters.
QString PoMissingDamageModel::letterOf(const QString& text) const {
    if (text == inv::StatusText("D")) return QStringLiteral("D");
    if (text == inv::StatusText("M")) return QStringLiteral("M");
    return QString();
}

bool PoMissingDamageModel::Open() {
    items_.clear();
    const PoReceiveLine l = PoReceiveModel::Line(rowId_);
    // A rowId of 0 means Line found no row. items_ is already empty here, so a failed Open leaves
    // nothing for Ok to write.
    if (!l.rowId || l.serialLow.isEmpty() || l.serialHigh.isEmpty() || l.receiptCount <= 0) return false;
    const PoLineSeries s = PoReceiveModel::Series(l.description);
    if (s.beginTemplate.isEmpty()) return false;
    poNumber_ = l.poNumber;
    orderDate_ = l.orderDate;
    tagCode_ = l.tagCode;
    description_ = l.description;
    dmvPoNumber_ = l.dmvPoNumber;
    serialLow_ = l.serialLow;
    serialHigh_ = l.serialHigh;
    status_ = l.status;
    count_ = l.count;
    receipt_ = l.receiptCount;
    forceClose_ = l.forceClose;
    beginTemplate_ = s.beginTemplate;
    Cancel();
    return !items_.isEmpty();
}

// Rebuilds the list from the fields Open read, without going back to the table, stepping from
// serialLow_ through the template.
void PoMissingDamageModel::Cancel() {
    items_.clear();
    const QString text = lineStatusText();
    QString serial = serialLow_;
    for (int i = 0; i < receipt_; ++i) {
        items_ << Item{serial, text};
        // No step after the last item: a range that ends on the template's last serial would throw
        // for a serial nobody needs.
        if (i + 1 < receipt_) {
            try {
                inv::NextSerial(serial, beginTemplate_, 1);
            } catch (const inv::ESerialStep&) {
                break; // no serial past the template's last
            }
        }
    }
}

bool PoMissingDamageModel::Key(int row, QChar key) {
    const QChar k = key.toUpper();
    QString letter;
    if (k == QLatin1Char('D')) letter = QStringLiteral("D");
    else if (k == QLatin1Char('M')) letter = QStringLiteral("M");
    else if (k == QLatin1Char('U') && central_) letter = QStringLiteral("U");
    else if (k == QLatin1Char('A') && !central_) letter = QStringLiteral("A");
    if (letter.isEmpty()) return false;
    return SetStatus(row, inv::StatusText(letter));
}

bool PoMissingDamageModel::SetStatus(int row, const QString& text) {
    if (row < 0 || row >= items_.size() || !PickList().contains(text) || items_[row].status == text) return false;
    items_[row].status = text;
    return true;
}

int PoMissingDamageModel::Ok() {
    if (items_.isEmpty()) return 0;
    const bool noOrder = poNumber_ == QLatin1String(PoReceiveModel::NoOrder);
    struct Run {
        QString low, high, status;
        int count = 0;
    };
    QList<Run> runs;
    for (const Item& it : items_) {
        // A run opens when the status differs from the previous serial's; an equal status further
        // down starts another run, so D D A D gives three.
        if (runs.isEmpty() || runs.last().status != it.status) runs << Run{it.serial, it.serial, it.status, 0};
        runs.last().high = it.serial;
        ++runs.last().count;
    }
    db::Transaction tx(invDb());
    int remaining = count_;
    for (int i = 0; i < runs.size(); ++i) {
        const Run& r = runs[i];
        const bool last = i + 1 == runs.size();
        const bool single = runs.size() == 1;
        // The ordered count is shared out so that the parts add up to it: count 10 with runs of 2,
        // 3 and 1 gives lines of 2, 3 and 5, the last one carrying what is still to come.
        const int lineCount = single ? count_ : last ? remaining : r.count;
        // A forced close belongs with the open remainder, so it moves to the last run.
        const bool force = (last || single) ? forceClose_ : false;
        const QVariant countValue = noOrder ? QVariant() : QVariant(lineCount);
        // The first run reuses the original row and so keeps its rowid and the columns not named
        // here. IvCount is left alone when there is a single run or the line belongs to NoOrder.
        if (i == 0) {
            invDb().execSql("update VuroPos set IvSerialLow = ?, IvSerialHigh = ?, IvReceiptCount = ?, "
                            "IvStatus = ?, IvForceClose = ?, IvLineModFlag = 1" +
                                QString(noOrder || single ? "" : ", IvCount = ?") + " where rowid = ?",
                            noOrder || single ? QVariantList{r.low, r.high, r.count, textOrNull(letterOf(r.status)),
                                                             force ? 1 : 0, rowId_}
                                              : QVariantList{r.low, r.high, r.count, textOrNull(letterOf(r.status)),
                                                             force ? 1 : 0, lineCount, rowId_});
        } else {
            invDb().execSql("insert into VuroPos (IvPoNumber, IvPoOrderDate, IvTagCode, IvDescription, "
                            "IvDMVPoNumber, IvSerialLow, IvSerialHigh, IvReceiptCount, IvStatus, IvForceClose, "
                            "IvLineModFlag, IvCount) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?)",
                            {poNumber_.toLongLong(), textOrNull(orderDate_), tagCode_, description_,
                             dmvPoNumber_.isEmpty() ? QVariant() : QVariant(dmvPoNumber_.toLongLong()), r.low,
                             r.high, r.count, textOrNull(letterOf(r.status)), force ? 1 : 0, countValue});
        }
        remaining -= lineCount;
    }
    tx.commit();
    // Emptied so that a second Ok returns 0 instead of splitting the line again.
    items_.clear();
    if (InvHooks().orderLinesChanged) InvHooks().orderLinesChanged();
    return int(runs.size());
}
