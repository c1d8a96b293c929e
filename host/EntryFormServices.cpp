#include "host/EntryFormServices.h"

namespace {
EntryFormServices& defaults() {
    static EntryFormServices services;
    return services;
}
EntryFormServices* registered = nullptr;
} // namespace

EntryFormServices& entryFormServices() {
    return registered ? *registered : defaults();
}
void setEntryFormServices(EntryFormServices* services) {
    registered = services;
}
