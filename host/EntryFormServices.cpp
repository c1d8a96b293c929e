#include "host/EntryFormServices.h"

namespace {
EntryFormServices& defaults() {
    static EntryFormServices services;
    return services;
}
EntryFormServices* registeredEntryForm = nullptr;
} // namespace

EntryFormServices& entryFormServices() {
    return registeredEntryForm ? *registeredEntryForm : defaults();
}
void setEntryFormServices(EntryFormServices* services) {
    registeredEntryForm = services;
}
