#pragma once

class TMainForm;

// The start-up's registrations, one function per subsystem: each makes the
// subsystem's shared objects and registers its windows, hooks, options pages
// and command targets with the seams below the shell. A room registers its
// own part (PrintingRegistration, RegisterInventory, RegisterDealerFunctions);
// what joins it to the shell's own dialogs and services stays here. The main
// window calls them in this order while it is made
// (TMainForm::CreateSharedObjects) and takes them back when it closes
// (TMainForm::FormClose).
namespace SubsystemRegistration {

// The state-form configuration (PrintingRegistration; throws TCfgSetupFatal
// when it cannot be had), and the remote title clerk's filters and the direct
// import's store list of the options dialog.
void RegisterStateForms();
void UnregisterStateForms();
// The report module, every print-out and the hub's report services
// (PrintingRegistration); errors go to the main window's log.
void RegisterReports(TMainForm& form);
// The inventory's own part (RegisterInventory) and its support-password
// question.
void RegisterInventory(TMainForm& form);
// The dealer functions' own part (RegisterDealerFunctions: form.accounting_,
// its list and options pages, form.webSuite_), the accounting services of the
// shell, the nightly posting and the Accounting command's rule.
void RegisterAccounting(TMainForm& form);
// Document imaging, the VIN decoders (form.VINExplosionMn, read on a thread
// of their own) and the child windows of the entry form, the lists, the
// inventory and the inquiries.
void RegisterWindowsAndServices(TMainForm& form);

} // namespace SubsystemRegistration
