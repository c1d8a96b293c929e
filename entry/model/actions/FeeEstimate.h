#pragma once

#include "core/data/RunDealCursor.h"
#include "entry/model/actions/KeptDealRows.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

class DealSession;
namespace db {
class Table;
}
class RegEntryController;

// What the clerk confirmed in the fee-estimation dialog: the codes of its
// boxes, the amounts in cents as text, the expiration date.
struct FeeEstimateValues {
    QString plateTagCode;     // type of registration: N, T, W
    QString cost;             // sales price, cents
    QString tradeAmount;      // trade-in, cents
    QString exemptNumber;     // "", INSUR, LESSEE, RENTAL, XFR, STATE, SURSPO
    QString lienNames;        // 1, 2 or N
    QString grossWeight;      // 3700, 3701, 0 or the weight
    QString transferVin;
    QString lienCheck;        // Y or N
    QString ownershipDocType;
    QString ownershipDocJurisdiction;
    QString previousTitle;    // the previous Maryland title number
    QString acquisitionType;
    QString plate;
    QString regMonths;        // 12, 24, 36 or empty
    QString sticker;
    QString newClass;
    QString previousClass;
    QDate expirationDate;
    QString lien1Code;
    QString lien2Code;
};

// The entry form's "Estimate Fees" without widgets: the shown deal is saved,
// the clerk's values and the fixed values a fee estimate needs are written
// into it, it goes to the host as a preliminary request marked as a fee
// estimate (the host shows the fees and never commits), and afterwards the
// deal gets back every field it held before the estimate: an estimate asks
// "what would this cost", it changes no plate, sticker, expiration, transfer
// VIN, price or lienholder of the deal. Only the host's answer stays: its
// message lines with the fee breakdown. The deal is reloaded and its host
// message lines shown.
//
// Whatever happens (Cancel, a failed write, a failed host run) the window's
// buttons, toolbars, navigation pane and host-busy flag come back. A failed
// write is logged and shown once ("The fee estimate could not be made: "
// and the reason); a failed host run is logged (the host shows its own
// errors).
//
// The dialog, the host run and the window's bars go through Port; each
// member has a stated default. All of it runs on the GUI thread.
class FeeEstimate {
public:
    struct Port {
        // Runs the dialog over the deal `deal` stands on (the estimate's own
        // cursor, never the windows'), with the sales price and trade-in
        // (cents) filled in; nullopt on Cancel. Default: nullopt (cancelled).
        std::function<std::optional<FeeEstimateValues>(RunDealCursor& deal, const QString& cost,
                                                       const QString& tradeAmount)>
            askValues;
        // Sends the control numbers in one host run. Default: false, nothing sent.
        std::function<bool(QStringList& controls)> transmit;
        // The Transmit button, the entry toolbar and the sheet toolbar.
        // Default: nothing.
        std::function<void(bool enabled)> setBarsEnabled;
    };

    FeeEstimate(DealSession& session, RegEntryController& controller);

    Port port;

    // The whole operation.
    void btnEstimatedFeesClick();

    // `date` moved forward by `months` calendar months, the day kept where
    // the month has it, else the month's last day.
    static QDate PlateExpDateOf(const QDate& date, int months);
    // The amount every lienholder of an estimate is given (cents).
    static QString LienAmount() { return QStringLiteral("2500000"); }

private:
    void writeValues(const FeeEstimateValues& v);
    void writeLienholder(int which, const QString& code);
    void markAndSend(const KeptDealRows& kept);
    void reload(const KeptDealRows& kept);
    void setWindowEnabled(bool enabled);
    bool locate(const QString& control);

    DealSession& session_;
    RegEntryController& controller_;
    // The estimate's own cursor on the deal: the dialog, the writes and the
    // send's preparation find the deal here by its key.
    RunDealCursor deal_;
};
