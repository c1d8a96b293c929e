#include "printing/PrintoutRegistry.h"

#include "printing/TdmReport.h"
#include "printing/TqrMVAReceipt.h"
#include "printing/TqrPullTicket.h"
#include "printing/TqrRegCert.h"
#include "printing/TqrRegCert2011.h"
#include "printing/TqrRenewal.h"

void RegisterAllPrintouts() {
    // Print-out forms register here as they are built, for example:
    //   TdmReport::RegisterPrintout(rkFull, [](TdmReport& hub) { return std::make_unique<TqrFull>(hub); });
    // Kinds without a registered form tell the user that their print-out is
    // not available.

    // Deal documents.
    TdmReport::RegisterPrintout(rkRegCert, [](TdmReport& h) { return std::make_unique<TqrRegCert2011>(h); });
    TdmReport::RegisterPrintout(rkRegCert, [](TdmReport& h) { return std::make_unique<TqrRegCert>(h); },
                                TdmReport::Variant::OlderRegCert);
    TdmReport::RegisterPrintout(rkPullTicket, [](TdmReport& h) { return std::make_unique<TqrPullTicket>(h); });
    TdmReport::RegisterPrintout(rkRenewal, [](TdmReport& h) { return std::make_unique<TqrRenewal>(h); });
    TdmReport::RegisterPrintout(rkMVAReceipt, [](TdmReport& h) { return std::make_unique<TqrMVAReceipt>(h); });
}
