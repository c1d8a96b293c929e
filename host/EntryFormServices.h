#pragma once

#include <QString>

// What the host exchange and the registration list need of the deal entry
// form. The entry form sits above the host layer and registers itself here
// (setEntryFormServices); until then the defaults below answer.
class EntryFormServices {
public:
    virtual ~EntryFormServices() = default;
    // True while the entry form reprints a temporary tag by transmitting the
    // deal: the send preparation then turns the deal into an "UPDT"
    // transaction. Default: false.
    virtual bool ReprintingTempTag() const { return false; }
    // True while an entry form is installed: the registration list shows its
    // New, Open, Transmit and Insert only then. Default: false.
    virtual bool Installed() const { return false; }
    // Whether the installed form has its New and its Transmit yet: the list
    // shows those two commands only then. Default: as Installed().
    virtual bool HasNew() const { return Installed(); }
    virtual bool HasTransmit() const { return Installed(); }
    // The deals handed over in TRegDataModule::EditList (EditListReady set)
    // taken by the open entry form now, as its editing list, the first one
    // shown; nothing when no hand-over waits. The registration list calls
    // it right after it handed its marked deals over and had the form
    // shown, so the form holds them whenever its activation comes.
    // Default: nothing.
    virtual void TakeHandOver() {}
    // The entry form's New: runs the new-registration dialog there
    // (RunNewRegistration of host/workflow/newreg/TRegNewForm.h) and, for its results 1 and
    // 5, lists and opens the deal it names. Default: nothing (the list shows
    // New only while an entry form is installed).
    virtual void actNewExecute() {}
    // The entry form's Transmit: sends the deals it holds, at once.
    // Default: nothing.
    virtual void actTransmitExecute() {}
};

// The registered entry form (never null: the defaults without one).
EntryFormServices& entryFormServices();
// Registers `services` (not owned); nullptr restores the default.
void setEntryFormServices(EntryFormServices* services);
