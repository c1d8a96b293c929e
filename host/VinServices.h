#pragma once

#include <QString>
#include <functional>

// What the windows of the host layer need of the VIN decoder, which sits in
// the web-service layer above: one decode of a VIN and the verdict drawn from
// it. The service layer registers `decode` at start-up (over the program's
// decoder); until then a decode finds nothing (check digit not right, no
// make, body or year, no result code), so a 17-character VIN is not
// accepted.
//
// The record is plain data so further decoded values can be added as
// members without touching its users.
struct VinDecodeResult {
    // The VIN's check digit (position 9) is right.
    bool checkDigitValid = false;
    // The decoded vehicle's codes; empty when the decoder found none.
    QString make;
    QString body;
    QString year; // two digits
    // The decoder's result code (its description field; twenty "0" when it
    // matched no vehicle pattern).
    QString resultCode;

    // True when the decoder answered with its all-zero result code.
    bool resultCodeAllZero() const;
};

struct VinServices {
    // Decodes `vin` (17 characters).
    std::function<VinDecodeResult(const QString& vin)> decode;
};

// The registered services (unset members answer with the defaults above).
VinServices& vinServices();

// One decode through the registered service (the default when unset).
VinDecodeResult DecodeVin(const QString& vin);

// The 17-character verdict of the inquiry and registration windows: the check
// digit is right, or make, body and model year were decoded, or the decoder
// answered with its all-zero result code.
bool VinDecodeAccepted(const VinDecodeResult& result);
