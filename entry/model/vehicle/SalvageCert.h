#pragma once

#include "core/forms/validation/ValTypes.h"
#include "entry/model/fields/ControlRegistry.h"
#include "entry/model/rules/DealFields.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class DealPageHooks;
class EntryHooks;
class FieldModel;
struct DealSnapshot;

// The salvage type of a salvage company's deal and the salvage certificate
// it issues from stock: "NOT REBUILDABLE" (UN) takes a certificate, any
// other type gives it back.
class SalvageCert : public QObject {
    Q_OBJECT
public:
    struct Context : DealFields {
        DealPageHooks* pageHooks = nullptr;
        QChar companyType = QLatin1Char('D');
        // A field of the deal row (Regt) of a control number.
        std::function<QString(const QString& control, const QString& field)> dealField;
        // Empties TitleNum and TradeTitle on the deal row of a control number.
        std::function<void(const QString& control)> clearDealCertificate;
    };
    explicit SalvageCert(Context context, QObject* parent = nullptr)
        : QObject(parent), c_(std::move(context)) {}

    // Registers the handlers, the validator and the deal-loading hook.
    void install();

    bool inventoryHeld() const;
    void releaseDealInventory();
    void mcbVehSalvageTypeChange();
    void mcbVehSalvageTypeExit();
    // Reserves a certificate from the first salvage series in stock; nothing
    // when none is.
    void IssueSalvageCertInventory();
    void edtSalvageCertNumExit();
    TValStatus SalvageCertValidate() const;

private:
    QString status() const;
    Context c_;
};
