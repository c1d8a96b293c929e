/*
 * Hands out the registered VIN decoder through an atomic pointer, or one static default object
 * when the pointer is null; a registered object must outlive its use.
 */
#include "host/VinDecodeServices.h"

#include <atomic>

namespace {
VinDecodeServices& defaults() {
    static VinDecodeServices services;
    return services;
}
std::atomic<VinDecodeServices*> registered{nullptr};
} // namespace

VinDecodeServices& vinDecodeServices() {
    VinDecodeServices* services = registered.load();
    return services ? *services : defaults();
}

void setVinDecodeServices(VinDecodeServices* services) { registered.store(services); }
