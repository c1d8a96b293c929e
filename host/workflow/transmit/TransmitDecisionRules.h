#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace db {
class DataSet;
}

// The rules of the transmit decision dialogs, without a screen: what each
// dialog shows and what it writes into the reply row. The dialogs and the
// scripted decisions both use them. `deal` is the deal row (entered values),
// `reply` the reply row (the DMV record).
namespace TransmitDecisionRules {

// "%d.%2.2d" of whole cents.
QString CentsText(qint64 cents);

// The commit dialog's values: plate, sticker and the fee edits by object
// name ("edTotalFee", "edTitleFee", ...); unset fees are "0.00". For a title
// service the MVA discount is shown and added to the total.
struct CommitFees {
    QString plate;
    QString sticker;
    QList<QPair<QString, QString>> fees; // edit name, text
    bool showDiscount = false;
    QString discount;
};
CommitFees CommitFeeView(const db::DataSet& reply, const db::DataSet& deal, int companyType);
// The deal the commit dialog is about, as the clerk knows it: "Deal " and
// its control number, followed by its owner's name ("last, first") when
// `deal` (may be null) stands on it.
QString CommitDealText(const QString& control, const db::DataSet* deal);
// The commit dialog's button ticks: 30 of 100 ms before OK and Cancel enable.
inline constexpr int CommitTicks = 30;
inline constexpr int CommitTickMs = 100;

// The address dialog: the owner label of the reply, and the three memo lines
// of a row.
QString OwnerLabel(const db::DataSet& reply);
QStringList AddressLines(const db::DataSet& row);
// One edit of the reply: DMV address (OwnCheck cleared) or the deal's address
// with OwnCheck "A". Posted.
void ApplyAddressDecision(bool useEntered, const db::DataSet& deal, db::DataSet& reply);

// The name dialog: last, first and middle name of the owner (0) or co-owner
// (1); the reasons "Correction", "Divorce", "Married", "Add Name" (codes A, D,
// M, N; none "#").
QStringList NameLines(const db::DataSet& row, int owner);
QStringList NameReasons();
bool NameExitEnabled(bool useDmv, int reason);
void ApplyNameDecision(int owner, bool useEntered, int reason, const db::DataSet& deal, db::DataSet& reply);

// The admin-flags dialog: its text with the flag count and the fee (cents text,
// 0 when not numeric) as US money.
QString AdminFeesText(const QString& flagCount, const QString& feeCents);
// The default control number: with automatic numbering the company's next
// number, consumed at once whether used or not; else empty.
QString TakeDefaultAdminControl();
// Whether a deal with `control` exists in the company's Regt table.
bool ControlNumberInUse(const QString& control);
inline constexpr const char* ControlInUseText = "Control number %s is already in use";

} // namespace TransmitDecisionRules
