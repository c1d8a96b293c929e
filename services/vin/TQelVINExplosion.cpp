/*
 * Decodes a VIN from the web service's 24 values. DecodeVIN() sets the VIN on the inner
 * TQelPolkVIN, whose GetVinInfo() calls the owner's handler if the cached result does not fit; the
 * handler answers through FillVinInfo() or ClearVinInfo() before it returns. The values are then
 * translated into the public fields.
 */
#include "services/vin/TQelVINExplosion.h"

#include "core/config/TQELApplication.h"
#include "services/vin/VinCheckDigit.h"

// ---- TQelPolkVIN ------------------------------------------------------------------

TQelPolkVIN::TQelPolkVIN(bool ownerIsQelExplosion) : ownerIsQelExplosion_(ownerIsQelExplosion) {}

QString TQelPolkVIN::CurrentPath() const { return AppPaths ? AppPaths->PolkDir : QString(); }

const TQelVINInfo& TQelPolkVIN::GetVinInfo() {
    // Without a handler the cached result is returned, even for another VIN.
    if (OnGetVinInfo && (VehVIN.trimmed() != info_.VIN() || ForceVinRefresh))
        OnGetVinInfo(*this);
    return info_;
}

void TQelPolkVIN::FillVinInfo(bool ok, const QStringList& reply) {
    const bool complete = reply.size() >= TQelVINInfo::Count;
    if (ok && complete) {
        for (int n = 1; n <= TQelVINInfo::Count; ++n)
            info_.SetValue(n, reply.at(n - 1).trimmed());
        // The twenty zeros make DecodeVIN() report NoMatch for an answer without a description.
        if (info_.Description().isEmpty() && ownerIsQelExplosion_)
            info_.SetValue(5, QLatin1String(PolkNoMatchDescription));
        return;
    }
    // A failed request (or a reply that could not be stored).
    const QString message = complete ? reply.at(20) : QString();
    // A short reply must not be indexed, so its texts count as empty.
    const QString value22 = complete ? reply.at(21) : QString();
    const QString value24 = complete ? reply.at(23) : QString();
    info_.Clear();
    // Keeping the requested VIN marks the failure as this VIN's answer: it is not requested again
    // until the VIN changes or a refresh is forced.
    info_.SetValue(4, VehVIN.trimmed());
    info_.SetValue(5, QStringLiteral("Unable to collect VIN information"));
    info_.SetValue(21, message);
    info_.SetValue(22, value22);
    info_.SetValue(23, QStringLiteral("ERROR"));
    info_.SetValue(24, value24);
}

// ---- TQelVINExplosion -------------------------------------------------------------

TQelVINExplosion::TQelVINExplosion() : polk_(true) {}

void TQelVINExplosion::DecodeVIN(const QString& vin) {
    polk_.VehVIN = vin;
    const TQelVINInfo info = polk_.GetVinInfo();

    Description = info.Description();
    // Computed here from the VIN, so it holds even after a failed request.
    CheckDigitValid = VinCheckDigitValid(info.VIN());
    // A failed request has its own description and is therefore not a no-match.
    NoMatch = Description == QLatin1String(PolkNoMatchDescription);

    VinLookUp(VinRoad::Web, BodySource, "BodySource", BodyField, info.Body(), Body, BodyFound);
    VinLookUp(VinRoad::Web, FuelSource, "FuelSource", FuelField, info.Fuel(), Fuel, FuelFound);
    VinLookUp(VinRoad::Web, MakeSource, "MakeSource", MakeField, VinWithoutTrailingBlanks(info.Make()), Make, MakeFound);
    VinLookUp(VinRoad::Web, ModelSource, "ModelSource", ModelField, VinWithoutTrailingBlanks(info.Model()), Model, ModelFound);

    ModelText = VinModelText(
        PolkModelText(polk_.CurrentPath(), info.Make(), info.VehicleType(), info.Series(), info.Model()), Description,
        NoMatch);

    // One value for an unreadable weight on both roads.
    Weight = VinDecodedWeight(info.Weight());

    VinLookUp(VinRoad::Web, VehTypeSource, "VehTypeSource", VehTypeField, info.VehicleType(), VehType, VehTypeFound);

    VIN = info.VIN();
    ModelYear = info.ModelYear();
}
