#pragma once

#include "core/forms/validation/ValTypes.h"
#include "entry/model/fields/ControlRegistry.h"
#include "entry/model/fields/VehicleServices.h"
#include "entry/model/rules/DealFields.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class DealPageHooks;
class EntryControl;
class EntryHooks;
class FieldModel;
class TRegDataModule;
struct DealSnapshot;

// The VIN fields of the entry form: typing with "?" placeholders, the VIN
// check of the vehicle, renewal, safety-inspection and trade-in VIN fields,
// and the fill of the vehicle page from the decoder and the host's VIN
// inquiry.
//
// Every check of a 17-character VIN decodes it (its validity follows the
// decode). The host inquiry and the fill run once per distinct VIN while the
// field keeps the focus: a re-check of the same VIN, a character deleted and
// typed again, or a check raised by the fill itself decodes without filling.
class VinEntry : public QObject {
    Q_OBJECT
public:
    struct Context : DealFields {
        DealPageHooks* pageHooks = nullptr; // may be null
        TRegDataModule* dataModule = nullptr; // may be null: make codes stay as decoded
        // Re-applies the screen state and re-checks the given controls.
        std::function<void(const QList<FieldId>&)> refreshAndRecheck;
        // The class group of the selected class. Default: 0.
        std::function<int()> classGroup;
    };

    explicit VinEntry(Context context, QObject* parent = nullptr);

    // Registers the enter handlers and the validators of the VIN fields.
    void install();

    // VINEnter: the selection a VIN field takes when entered (the first "?",
    // else the whole text), and VinAtEntry.
    struct Selection {
        int start = 0;
        int length = 0;
    };
    static Selection EnterSelection(const QString& text);
    void VINEnter(FieldId id);
    QString vinAtEntry() const { return vinAtEntry_; }
    void clearVinAtEntry() { vinAtEntry_.clear(); }

    // VINKeyPress: a key typed at `caret` over a "?" replaces it; the next
    // "?" is then selected, or the caret moves to the end. Not consumed
    // otherwise (the key is typed as usual).
    struct KeyResult {
        bool consumed = false;
        QString text;
        Selection selection;
    };
    static KeyResult VINKeyPress(const QString& text, int caret, QChar key);

    // VehVINValidate for the field `id`.
    TValStatus VehVINValidate(FieldId id);
    static bool VinDecodeAccepted(const VinDecodeValues& decode);
    const VinDecodeValues& lastDecode() const { return decode_; }

    void FillVehicleFromDecode();
    // The class a body's vehicle class in the body table selects: A and M
    // themselves, T only with a gross weight of exactly 7000, else none.
    static QString ClassFromBody(const QString& bodyVehClass, const QString& gvwText);
    // The host VIN inquiry of the vehicle's VIN; fills mileage, fuel and
    // colours from an accepted answer and gives its use-type code.
    QString HostVinInquiry();

    // How many fills ran (diagnostics and tests).
    int fillCount() const { return fills_; }

private:
    QString dmvMake(const QString& polkMake) const;
    void showMake(FieldId combo, const QString& code);
    void renewalFill();
    void safetyInspectionFill();
    void recheck(const QList<FieldId>& ids);
    bool confirmChange();

    Context c_;
    VinDecodeValues decode_;
    QString vinAtEntry_;
    // The field and VIN of the last fill while that field has the focus.
    FieldId filledField_ = FieldId::Count;
    QString filledVin_;
    bool filling_ = false;
    int fills_ = 0;
};
