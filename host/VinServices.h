#pragma once

#include <QString>
#include <functional>
#include <optional>

// The host layer's one VIN decoder seam. The decoder sits in the web-service
// layer above, which registers `decode` at start-up over the program's
// decoder (InstallVinServices). The inquiry windows draw their 17-character
// verdict from a decode; the new-registration dialog takes the decoded codes,
// model year and weight for its fast entry and colours its VIN boxes.
//
// Default without a registration: a decode finds nothing (not decoded, check
// digit not right, no make, body or year, status 2), so the inquiry
// windows do not accept a 17-character VIN and the new-registration dialog
// writes no decoded values.
//
// The record is plain data so further decoded values can be added as
// members without touching its users.
struct VinDecodeResult {
    // The decoder library ran. False when no decoder is registered or the
    // library could not be loaded (then only the check digit is tested).
    bool decoded = false;
    // The VIN's check digit (position 9) is right.
    bool checkDigitValid = false;
    // The decoded vehicle's codes; empty when the decoder found none.
    QString make;
    QString body;
    QString year; // two digits
    // The decoded weight; 9999 when the decode has no readable weight.
    int weight = 9999;
    // The decode's status: 0 decoded cleanly, 1 decoded with a wrong check
    // digit, 2 no match.
    int status = 2;
    // Filled by the full decode (ExplodeVin) only: the model text, fuel and
    // vehicle type codes, and whether the decoder found no match at all.
    QString model;
    QString fuel;
    QString vehicleType;
    bool noMatch = true;
};

struct VinServices {
    // Decodes `vin` (17 characters).
    std::function<VinDecodeResult(const QString& vin)> decode;
    // The full decode through the program's active decoder (web or library),
    // with the model, fuel and vehicle type. Unset: `decode`, its status 2
    // or an undecoded result counting as no match.
    std::function<VinDecodeResult(const QString& vin)> explode;
    // The vehicle-history rules of the program's active decoder: body code
    // (empty: the body of the decoder's last decode), vehicle type code,
    // current tag type code, model year and rated weight. The decoder keeps
    // the result for the plate-series lists. Unset: no rule matches.
    std::function<bool(const QString& body, const QString& vehicleType, const QString& tagType,
                       const QString& modelYear, const QString& weight)>
        historyRules;
};

// The registered services (unset members answer with the defaults above).
VinServices& vinServices();

// One decode through the registered service (the default when unset).
VinDecodeResult DecodeVin(const QString& vin);

// One full decode through the registered services (the entry form's VIN check).
VinDecodeResult ExplodeVin(const QString& vin);

// The vehicle-history rules through the registered services (false when
// unset); the decoder's exceptions pass to the caller.
bool CheckVinHistoryRules(const QString& body, const QString& vehicleType, const QString& tagType,
                          const QString& modelYear, const QString& weight);

// One decode through the decoder library: nothing when no library decode is
// available (no registration, or the library could not be loaded).
std::optional<VinDecodeResult> DecodeVinWithLibrary(const QString& vin);

// The 17-character verdict of the inquiry window and the new-registration
// dialog, one reading of a decode for both: the check digit is right, or
// make, body and model year were decoded, or the decoder decoded the VIN
// cleanly (status 0). A VIN the decoder cannot match (status 2) with a wrong
// check digit is refused.
bool VinDecodeAccepted(const VinDecodeResult& result);

// Why a VIN box whose VIN VinDecodeAccepted refuses keeps a request back.
inline constexpr char kVinNoMatchReason[] = "which the VIN decoder cannot match to a vehicle";

// What the clerk is told when the VIN box keeps a request from going out,
// naming the box and its VIN: `reason` says what is wrong with it, `again`
// what to do once it is corrected ("transmit", "press Preload").
QString VinBoxRefusal(const QString& vin, const QString& reason, const QString& again);
