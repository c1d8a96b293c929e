#pragma once

#include "host/VinDecodeServices.h"

#include <memory>

class TVINExplosion;

// The new-registration dialog's VIN decode over a TVINExplosion of its own
// (the dialog's decodes never disturb the results the entry form reads from
// the main decoder). The decoder is made on the first decode; when its data
// files cannot be loaded the failure is logged once and every decode answers
// nothing. GUI thread only, like the decoder.
class TVinDecodeServices : public VinDecodeServices {
public:
    TVinDecodeServices();
    ~TVinDecodeServices() override;
    std::optional<FastEntryVinDecode> Decode(const QString& vin) override;

private:
    std::unique_ptr<TVINExplosion> decoder_;
    bool failed_ = false;
};

// Registers one TVinDecodeServices as the host's VIN decoder; Uninstall
// removes and frees it. Called by the main window at start-up and close.
void InstallVinDecodeServices();
void UninstallVinDecodeServices();
