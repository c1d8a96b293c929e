#pragma once

#include <functional>

class QString;
class QWidget;

// The printing's part of the start-up, called by the shell while the main
// window is made and taken back when it closes.
namespace PrintingRegistration {

// The state-form configuration (CfgSetup; throws TCfgSetupFatal without
// "DMVForms.ini" or when its configuration folder cannot be made) and its
// entries of the options dialog.
void RegisterStateForms();
void UnregisterStateForms();
// The report module (dmReport), every print-out and the hub's report
// services; a report's errors go to `logError`, and the question of a
// print-out without a printer is asked over `owner`.
void RegisterReports(std::function<void(const QString&)> logError, QWidget* owner);

} // namespace PrintingRegistration
