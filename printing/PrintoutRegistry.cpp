#include "printing/PrintoutRegistry.h"

#include "printing/TdmReport.h"
#include "printing/TqrMVAReceipt.h"
#include "printing/TqrPullTicket.h"
#include "printing/TqrRegCert.h"
#include "printing/TqrRegCert2011.h"
#include "printing/TqrRenewal.h"

namespace {
template <class Form>
TdmReport::Factory formOf() {
    return [](TdmReport& hub) { return std::make_unique<Form>(hub); };
}
} // namespace

void RegisterAllPrintouts() {
    // Kinds without a registered form tell the user that their print-out is
    // not available.
    // Deal documents.
    TdmReport::RegisterPrintout(rkRegCert, formOf<TqrRegCert2011>());
    TdmReport::RegisterPrintout(rkRegCert, formOf<TqrRegCert>(), TdmReport::Variant::OlderRegCert);
    TdmReport::RegisterPrintout(rkPullTicket, formOf<TqrPullTicket>());
    TdmReport::RegisterPrintout(rkRenewal, formOf<TqrRenewal>());
    TdmReport::RegisterPrintout(rkMVAReceipt, formOf<TqrMVAReceipt>());
}
