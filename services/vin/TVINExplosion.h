#pragma once

#include "host/VinServices.h"
#include "services/vin/TPolkRecords.h"
#include "services/vin/TPolkVIN.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <stdexcept>

// A look-up table bound to one of the decoder's values: the decoded code is
// searched on the table's current index and the text of a named field
// replaces it. The table restores its own open state after a search.
class TVinLookupSource {
public:
    virtual ~TVinLookupSource() = default;
    // False for a data set that is not a table (the look-up then fails).
    virtual bool IsTable() const = 0;
    // The field's text of the row whose key is `code`; nothing when not found.
    virtual std::optional<QString> FindKey(const QString& code, const QString& field) = 0;
};

// A look-up source that cannot be used.
class EDatabaseError : public std::runtime_error {
public:
    explicit EDatabaseError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// The spelled model name of a make, type, series and model from the files
// "SPELL2ND.2ND" and "SPELL.TAB" of `folder`; empty when either has no line
// for them. A missing "SPELL2ND.2ND" (or a missing "SPELL.TAB" after a
// matching make) raises plat::IoError.
// The weight both decoders give when the decode's weight is not a number.
constexpr std::uint16_t VinWeightUnreadable = 9999;

// The model text of a decode: the spelled name of the model-name files, or,
// for a matched vehicle they do not spell, the decode's description.
QString VinModelText(const QString& spelled, const QString& description, bool noMatch);

QString PolkModelText(const QString& folder, const QString& make, const QString& type, const QString& series,
                      const QString& model);

// The library decoder. Assigning the VIN (SetVIN / DecodeVIN) decodes; the
// results of the last decode stay until the next one.
class TVINExplosion {
public:
    // Raises EDLLLoadError when the decoder library cannot be loaded.
    TVINExplosion();
    explicit TVINExplosion(const QString& dataFolder);
    // Over the program's POLK folder, its data loading on a thread of their
    // own: a decode before they are there waits for them, and raises
    // EDLLLoadError when they cannot be loaded (TPolkVIN::InBackground).
    explicit TVINExplosion(TPolkVIN::InBackground);

    TReturnInfo ReturnInfo() const { return polk_.ReturnInfo; }
    void SetReturnInfo(TReturnInfo value) { polk_.ReturnInfo = value; }
    bool AllowFixup() const { return polk_.AllowFixup; }
    void SetAllowFixup(bool value) { polk_.AllowFixup = value; }

    void SetVIN(const QString& vin) { DecodeVIN(vin); }
    void DecodeVIN(const QString& vin);

    // Look-up sources (not owned; none by default) and their fields.
    TVinLookupSource* BodySource = nullptr;
    TVinLookupSource* FuelSource = nullptr;
    TVinLookupSource* MakeSource = nullptr;
    TVinLookupSource* ModelSource = nullptr;
    TVinLookupSource* VehTypeSource = nullptr;
    QString BodyField, FuelField, MakeField, ModelField, VehTypeField;

    // Results of the last decode.
    QString Body, Fuel, Make, Model, VehType;
    bool BodyFound = false, FuelFound = false, MakeFound = false, ModelFound = false, VehTypeFound = false;
    std::uint16_t Weight = 0; // 9999 when the reply's weight is not a number
    QString VIN;
    QString Year; // two digits
    QString Description;
    bool CheckDigitValid = false;
    bool NoMatch = false;
    // The decode's result code: 0 decoded cleanly, 1 decoded with errors (a
    // wrong check digit), 2 nothing decoded.
    std::uint8_t Status = 0;
    QString ModelText;

    TPolkVIN& Polk() { return polk_; }

private:
    TPolkVIN polk_;
};

// The look-up both decoders make of a decoded code (`property` names the
// source: "BodySource", ...): no source gives the code and False; a source
// that is not a table raises EDatabaseError "<property>.DataSet must
// reference a TTable." ("... a TTable object." on the web road). On the web
// road a search that fails leaves the code and False; on the library road
// its error passes on.
enum class VinRoad { Library, Web };
void VinLookUp(VinRoad road, TVinLookupSource* source, const char* property, const QString& field,
               const QString& code, QString& value, bool& found);
// The decode's weight field as a number; VinWeightUnreadable when it is not one.
std::uint16_t VinDecodedWeight(const QString& field);
// A make or model code without its trailing blanks (both roads).
QString VinWithoutTrailingBlanks(const QString& code);

// Registers the host layer's VIN decode (host/VinServices.h) over `decoder`
// (not owned; it must outlive the registration). Without a decoder, or when
// its data cannot be loaded, only the check digit is tested. The uninstall
// removes the registration.
void InstallVinServices(TVINExplosion* decoder);
void UninstallVinServices();
