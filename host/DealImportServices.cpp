#include "host/DealImportServices.h"

namespace {
DealImportServices* registered = nullptr;
}

DealImportServices* dealImportServices() {
    return registered;
}
void setDealImportServices(DealImportServices* services) {
    registered = services;
}
