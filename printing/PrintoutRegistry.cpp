#include "printing/PrintoutRegistry.h"

#include "printing/TdmReport.h"
#include "printing/TqrFull.h"
#include "printing/TqrInquiry.h"
#include "printing/TqrMissing.h"
#include "printing/TqrPendDetail.h"
#include "printing/TqrReserved.h"

namespace {

template <class Form>
void registerForm(TReportKind kind) {
    TdmReport::RegisterPrintout(kind, [](TdmReport& hub) { return std::make_unique<Form>(hub); });
}

} // namespace

void RegisterAllPrintouts() {
    // Kinds without a registered form tell the user that their print-out is
    // not available.
    registerForm<TqrFull>(rkFull);
    registerForm<TqrPendDetail>(rkPendDetail);
    registerForm<TqrInquiry>(rkInquiry);
    registerForm<TqrMissing>(rkMissing);
    registerForm<TqrReserved>(rkReserved);
}
