#pragma once

// Registers the form of every print-out with the report hub
// (TdmReport::RegisterPrintout). The main window calls it once at start-up,
// before the first PrintReport; each print-out adds its line here.
void RegisterAllPrintouts();
