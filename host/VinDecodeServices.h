#pragma once

#include <QString>
#include <optional>

// What the new-registration dialog needs of the VIN decoder: the decoded make
// and body codes, the two-digit model year, the weight and the decode's
// result code, for its fast entry and its VIN boxes. The decoder lives in the
// web-service layer above the host layer, which registers an implementation
// over TVINExplosion at start-up (setVinDecodeServices).
//
// Default without a registration: no decoder (Decode answers nothing), so
// the fast entry writes no decoded values and a 17-character VIN counts as
// valid in the VIN boxes.
struct FastEntryVinDecode {
    QString make;       // the decoder's make code
    QString body;       // the decoder's body code (2)
    QString year;       // two digits
    int weight = 9999;  // 9999: the decode has no weight
    int resultCode = 2; // 0 the VIN decoded cleanly, 1 decoded with a wrong check digit, 2 no match
    bool checkDigitValid = false;
};

class VinDecodeServices {
public:
    virtual ~VinDecodeServices() = default;
    // Decodes one VIN; nothing when no decoder is available.
    virtual std::optional<FastEntryVinDecode> Decode(const QString& vin) {
        (void)vin;
        return std::nullopt;
    }
};

// The registered decoder (never null: the default without one).
VinDecodeServices& vinDecodeServices();
// Registers `services` (not owned); nullptr restores the default.
void setVinDecodeServices(VinDecodeServices* services);
