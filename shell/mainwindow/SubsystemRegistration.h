#pragma once

class TMainForm;

// The start-up's registrations, one function per subsystem: each makes the
// subsystem's shared objects and registers its windows, hooks, options pages
// and command targets with the seams below the shell. The main window calls
// them in this order while it is made (TMainForm::CreateSharedObjects) and
// takes them back when it closes (TMainForm::FormClose).
namespace SubsystemRegistration {

// The state-form configuration (CfgSetup; throws TCfgSetupFatal when it
// cannot be had), its options entries, and the remote title clerk's filters
// and the direct import's store list of the options dialog.
void RegisterStateForms();
void UnregisterStateForms();
// The report module (dmReport), every print-out and the hub's report
// services; errors go to the main window's log.
void RegisterReports(TMainForm& form);
// The inventory's data module (InvDM) and services, its hooks into the main
// window and the company load.
void RegisterInventory(TMainForm& form);
// The accounting interface (form.accounting_), its list, posting, options
// pages and the Accounting command's rule; the web-suite settings
// (form.webSuite_).
void RegisterAccounting(TMainForm& form);
// Document imaging, the VIN decoders (form.VINExplosionMn, read on a thread
// of their own) and the child windows of the entry form, the lists, the
// inventory and the inquiries.
void RegisterWindowsAndServices(TMainForm& form);

} // namespace SubsystemRegistration
