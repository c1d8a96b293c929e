#pragma once

#include <memory>

class TdmdAI;
class TdmdAWS;

// The dealer functions' part of the start-up: the accounting interface's
// data module (into `accounting`, dmdAI while it lives) and its list window,
// the options pages of both accounting interfaces, and the web-suite
// settings (into `webSuite`), whose tables join the start-up passes and whose
// page is registered though the dialog keeps it hidden (nothing reads them).
// The shell calls it once while the main window is made; the owner keeps both.
void RegisterDealerFunctions(std::unique_ptr<TdmdAI>& accounting, std::unique_ptr<TdmdAWS>& webSuite);
