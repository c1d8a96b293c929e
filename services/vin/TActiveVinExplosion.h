#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

class TCacheValues;
class TQelPolkVIN;
class TQelVINExplosion;
class TVINExplosion;

// The VIN-decoding facade: decodes through the web decoder while the VIN web
// service works, and for good (until the next log-on) through the library
// decoder once the service is ineffective or a call fails. Also evaluates
// the history rules ("HistoryRules.txt" of the TBLS folder).
class TActiveVinExplosion {
public:
    static constexpr char WarmUpVIN[] = "12345678901234567";

    // Neither decoder is owned. The web decoder's requests use `cache`
    // (the credential cache, CacheValues(), when null). Loads the rule file.
    // The warm-up VIN is decoded on the web decoder to choose the road at the
    // facade's first use (a decode, a getter), not here: the facade is made
    // at the log-on, and the web decoder's answer (the stand-in's, from the
    // VIN database) may have to wait for the database still being read.
    TActiveVinExplosion(TVINExplosion* vinDecoder, TQelVINExplosion* qelVinDecoder, TCacheValues* cache = nullptr);
    ~TActiveVinExplosion();
    TActiveVinExplosion(const TActiveVinExplosion&) = delete;
    TActiveVinExplosion& operator=(const TActiveVinExplosion&) = delete;

    // Decodes the trimmed VIN on the selected decoder; its exceptions pass.
    void DecodeVIN(const QString& vin);

    // The last decode of the decoder selected now.
    void GetBody(QString& text) const;
    void GetFuel(QString& text) const;
    void GetMake(QString& text) const;
    void GetModel(QString& text) const;
    void GetModelYear(QString& text) const; // web: as the service gives it; library: two digits
    void GetVehicleType(QString& text) const;
    std::uint16_t GetWeight() const;
    bool CheckDigitValid() const;
    bool NoMatch() const;

    // Whether a vehicle qualifies for a historic tag by the first rule line
    // that fits; the result is also kept in HistoryRulesResult().
    // Arguments in the order the entry form passes them: body code, vehicle
    // type code, current tag type code, model year, rated weight.
    bool CheckHistoryRules(const QString& body, const QString& vehicleType, const QString& currentTagType,
                           const QString& modelYear, const QString& weight);
    bool HistoryRulesResult() const { return historyRulesResult_; }
    const QStringList& HistoryRules() const { return historyRules_; }

    // The class a rule names: P; T (O for bodies ST, MH and TR); M ("*" for
    // body AT); "*" for every other type.
    static QString VehicleClassForRules(const QString& vehicleType, const QString& body);

    bool UseQelDecoder() const { return UsesWeb(); }

    // Fetches a web result for the sender (the web decoder's request event).
    void OnGetVinInfo(TQelPolkVIN& sender);

private:
    TVINExplosion* vinDecoder_;
    TQelVINExplosion* qelVinDecoder_;
    TCacheValues* cache_;
    // The road, chosen by the warm-up at the first use.
    bool UsesWeb() const;
    mutable bool roadChosen_ = false;
    mutable bool useQelDecoder_ = false;
    bool historyRulesResult_ = false;
    QStringList historyRules_;
};

// The facade the main window makes after each successful log-on; null
// before the first one.
extern TActiveVinExplosion* ActiveVinExplosion;

// Registers the full decode of the VIN seam (VinServices::explode) over the
// facade above; with no facade made yet it falls back to the plain decode.
void InstallActiveVinServices();
