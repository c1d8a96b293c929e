#pragma once

#include "services/vin/TPolkRecords.h"
#include "services/vin/TVINExplosion.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

// The cached web decode result: 24 values numbered 1 to 24 (index 0 to 23).
class TQelVINInfo {
public:
    static constexpr int Count = 24;
    TQelVINInfo() : values_(Count) {}

    QString Value(int number) const { return values_.value(number - 1); }
    void SetValue(int number, const QString& text) { values_[number - 1] = text; }
    void Clear() { values_ = QStringList(Count); }

    QString VehicleType() const { return Value(1); }
    QString Make() const { return Value(2); }
    QString ModelYear() const { return Value(3); }
    QString VIN() const { return Value(4); }
    QString Description() const { return Value(5); }
    QString Fuel() const { return Value(8); }
    QString Series() const { return Value(9); }
    QString Model() const { return Value(10); }
    QString Weight() const { return Value(12); }
    QString Body() const { return Value(13); }
    QString ReplyMessage() const { return Value(21); }
    QString ReplyStatus() const { return Value(23); }

private:
    QStringList values_;
};

// The web counterpart of TPolkVIN: no library call of its own; it keeps the
// last result and asks its owner's event for a new one.
class TQelPolkVIN {
public:
    explicit TQelPolkVIN(bool ownerIsQelExplosion = false);

    TReturnInfo ReturnInfo = TReturnInfo::riAlways; // no effect on the web road
    bool AllowFixup = false;                        // no effect on the web road
    QString VehType, VehMake, VehYear, VehVIN;      // only VehVIN is used
    bool ForceVinRefresh = false;
    bool ShowXML = false;
    bool LogEvent = false;
    std::function<void(TQelPolkVIN& sender)> OnGetVinInfo;

    // Program folder + "POLK/": the folder of the model-name files.
    QString CurrentPath() const;

    // The cached result, first fetched anew through OnGetVinInfo when the
    // trimmed VehVIN differs from the cached VIN or ForceVinRefresh is set.
    const TQelVINInfo& GetVinInfo();

    // Stores a reply: `reply` holds the 24 values in the result's order
    // (value 4 the request's VIN). Missing values read as empty.
    void FillVinInfo(bool ok, const QStringList& reply);
    // Forgets the cached result (an empty VIN).
    void ClearVinInfo() { info_.Clear(); }

    const TQelVINInfo& VinInfo() const { return info_; }

private:
    TQelVINInfo info_;
    bool ownerIsQelExplosion_;
};

// The web decoder: the published interface of TVINExplosion over the VIN
// web service's answers.
class TQelVINExplosion {
public:
    TQelVINExplosion();

    TReturnInfo ReturnInfo() const { return polk_.ReturnInfo; }
    void SetReturnInfo(TReturnInfo value) { polk_.ReturnInfo = value; }
    bool AllowFixup() const { return polk_.AllowFixup; }
    void SetAllowFixup(bool value) { polk_.AllowFixup = value; }
    void SetOnGetVinInfo(std::function<void(TQelPolkVIN&)> handler) { polk_.OnGetVinInfo = std::move(handler); }

    void SetVIN(const QString& vin) { DecodeVIN(vin); }
    // Raises plat::IoError when the model-name files are missing.
    void DecodeVIN(const QString& vin);

    TVinLookupSource* BodySource = nullptr;
    TVinLookupSource* FuelSource = nullptr;
    TVinLookupSource* MakeSource = nullptr;
    TVinLookupSource* ModelSource = nullptr;
    TVinLookupSource* VehTypeSource = nullptr;
    QString BodyField, FuelField, MakeField, ModelField, VehTypeField;

    QString Body, Fuel, Make, Model, VehType;
    bool BodyFound = false, FuelFound = false, MakeFound = false, ModelFound = false, VehTypeFound = false;
    std::uint16_t Weight = 0; // VinWeightUnreadable when the service's weight is not a number
    QString VIN;
    QString ModelYear; // as the service gives it (four digits)
    QString ModelText;
    QString Description;
    bool CheckDigitValid = false;
    bool NoMatch = false;

    TQelPolkVIN& Polk() { return polk_; }

private:
    TQelPolkVIN polk_;
};
