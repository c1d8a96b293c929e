#pragma once

#include "entry/model/fields/ControlRegistry.h"
#include "entry/model/fields/VehicleServices.h"

#include <QObject>
#include <QString>

class EntryHooks;
class FieldModel;
class VinEntry;

// The two trade-in vehicles of the vehicle page: their key rules and the
// title inquiry a changed trade-in VIN sends, which offers the Maryland
// title on record for the clerk to take over.
class TradeIns : public QObject {
    Q_OBJECT
public:
    TradeIns(FieldModel& model, EntryHooks& hooks, VinEntry& vin, QObject* parent = nullptr);

    // Registers the exits of both trade-in VIN fields.
    void install();

    // AlphaNumericOnlyKeyPress: letters, digits, Backspace, Ctrl+C, Ctrl+V,
    // Ctrl+X and Ctrl+Z pass.
    static bool AlphaNumericKey(QChar key);
    // edtTradeTitleKeyPress: digits, E, M, P, T in either case and the same
    // control keys pass.
    static bool TradeTitleKey(QChar key);

    // Leaving a trade-in VIN: a changed, non-blank VIN is inquired.
    void tradeVinExit(FieldId edit);
    // The confirmation text of a title found for a trade-in VIN.
    static QString OfferText(const TradeTitleAnswer& answer);
    // Inquires the title of the VIN in `edit`; on the clerk's OK the title
    // and its check box are filled. True when they were.
    bool tradeVINInquiry(FieldId edit);

    int inquiriesSent() const { return sent_; }

private:
    FieldModel& model_;
    EntryHooks& hooks_;
    VinEntry& vin_;
    int sent_ = 0;
};
