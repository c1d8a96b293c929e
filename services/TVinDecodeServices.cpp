/*
 * Answers VIN decodes by copying the results of a decoder it owns, and hands one such service to
 * the host.
 */
#include "services/TVinDecodeServices.h"

#include "core/MainWindowServices.h"
#include "services/TVINExplosion.h"

TVinDecodeServices::TVinDecodeServices() = default;
// Defined here because the header just forward-declares TVINExplosion, and unique_ptr needs the
// complete type to delete it.
TVinDecodeServices::~TVinDecodeServices() = default;

std::optional<FastEntryVinDecode> TVinDecodeServices::Decode(const QString& vin) {
    if (failed_) return std::nullopt;
    if (!decoder_) {
        try {
            decoder_ = std::make_unique<TVINExplosion>();
        } catch (const EDLLLoadError& e) {
            failed_ = true;
            MainWindow().LogError(e.message());
            return std::nullopt;
        }
    }
    // The fields below are results of this call, so it has to come first.
    decoder_->SetVIN(vin);
    FastEntryVinDecode r;
    // Without look-up sources the decoder leaves its own codes in Make and Body.
    r.make = decoder_->Make;
    r.body = decoder_->Body;
    r.year = decoder_->Year;
    r.weight = decoder_->Weight;
    r.resultCode = decoder_->Status;
    r.checkDigitValid = decoder_->CheckDigitValid;
    return r;
}

namespace {
std::unique_ptr<TVinDecodeServices> installed;
}

void InstallVinDecodeServices() {
    installed = std::make_unique<TVinDecodeServices>();
    setVinDecodeServices(installed.get());
}

void UninstallVinDecodeServices() {
    // The host lets go of its pointer before the object is freed.
    setVinDecodeServices(nullptr);
    installed.reset();
}
