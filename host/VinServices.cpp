/*
 * Routes VIN requests to the function objects held in one static VinServices record, which callers
 * fill in through the reference vinServices() returns. Each wrapper tests its function first,
 * because calling an empty std::function throws. The full decode falls back on the plain one.
 */
#include "host/VinServices.h"

VinServices& vinServices() {
    static VinServices services;
    return services;
}

VinDecodeResult DecodeVin(const QString& vin) {
    const VinServices& services = vinServices();
    return services.decode ? services.decode(vin) : VinDecodeResult();
}

bool CheckVinHistoryRules(const QString& body, const QString& vehicleType, const QString& tagType,
                          const QString& modelYear, const QString& weight) {
    const VinServices& services = vinServices();
    return services.historyRules ? services.historyRules(body, vehicleType, tagType, modelYear, weight) : false;
}

VinDecodeResult ExplodeVin(const QString& vin) {
    const VinServices& services = vinServices();
    if (services.explode)
        return services.explode(vin);
    VinDecodeResult result = DecodeVin(vin);
    // The plain decode does not have to set noMatch, so it is derived here: status 1 with decoded
    // set counts as a match, status 2 does not.
    result.noMatch = !result.decoded || result.status == 2;
    return result;
}

std::optional<VinDecodeResult> DecodeVinWithLibrary(const QString& vin) {
    VinDecodeResult result = DecodeVin(vin);
    if (!result.decoded)
        return std::nullopt;
    return result;
}

bool VinDecodeAccepted(const VinDecodeResult& result) {
    if (result.checkDigitValid)
        return true;
    // Codes made only of blanks count as missing, and all three are needed.
    if (!result.make.trimmed().isEmpty() && !result.body.trimmed().isEmpty() && !result.year.trimmed().isEmpty())
        return true;
    // The decoder's clean decode; its no-match (its all-zero description)
    // is no decode at all.
    return result.decoded && result.status == 0;
}

QString VinBoxRefusal(const QString& vin, const QString& reason, const QString& again) {
    // The three-argument arg() replaces all markers in one pass, so a "%2" typed into the VIN box
    // stays as typed.
    return QStringLiteral("The VIN box holds %1, %2. Correct the VIN, or clear the box, and %3 again; nothing was "
                          "sent.")
        .arg(vin.trimmed(), reason, again);
}
