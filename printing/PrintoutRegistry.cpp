#include "printing/PrintoutRegistry.h"

#include "printing/TdmReport.h"

void RegisterAllPrintouts() {
    // Print-out forms register here as they are built, for example:
    //   TdmReport::RegisterPrintout(rkFull, [](TdmReport& hub) { return std::make_unique<TqrFull>(hub); });
    // Kinds without a registered form tell the user that their print-out is
    // not available.
}
