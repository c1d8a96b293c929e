#include "printing/PrintoutRegistry.h"

#include "printing/TdmReport.h"
#include "printing/TqrComplete.h"
#include "printing/TqrCompleteSalvage.h"
#include "printing/TqrFull.h"
#include "printing/TqrInquiry.h"
#include "printing/TqrMVAReceipt.h"
#include "printing/TqrMissing.h"
#include "printing/TqrPendDetail.h"
#include "printing/TqrPullTicket.h"
#include "printing/TqrPurchaseOrder.h"
#include "printing/TqrRegCert.h"
#include "printing/TqrRegCert2011.h"
#include "printing/TqrRecovery.h"
#include "printing/TqrRenewal.h"
#include "printing/TqrReserved.h"
#include "printing/TqrSalvageCertificate.h"
#include "printing/TqrSoundex.h"
#include "printing/TqrSummary.h"
#include "printing/TqrTagReturn.h"
#include "printing/TqrTagReturnReceipt.h"
#include "printing/TqrTempTag.h"
#include "printing/TqrTitle.h"
#include "printing/TqrVR18.h"
#include "printing/TqrVR18Salvage.h"
#include "printing/TqrVR28Salvage.h"
#include "printing/TqrVR3.h"
#include "printing/TqrVR9.h"
#include "printing/TqrVoid.h"
#include "printing/TqrWrapup.h"
#include "printing/TqrpTempRegistration.h"
#include "printing/TqrpTempTag.h"

namespace {

template <class Form>
void registerForm(TReportKind kind, TdmReport::Variant variant = TdmReport::Variant::Default) {
    TdmReport::RegisterPrintout(kind, [](TdmReport& hub) { return std::make_unique<Form>(hub); }, variant);
}

} // namespace

void RegisterAllPrintouts() {
    // Kinds without a registered form tell the user that their print-out is
    // not available.

    // Transaction logs and the inquiry report.
    registerForm<TqrFull>(rkFull);
    registerForm<TqrPendDetail>(rkPendDetail);
    registerForm<TqrInquiry>(rkInquiry);
    registerForm<TqrMissing>(rkMissing);
    registerForm<TqrReserved>(rkReserved);

    // Complete transaction reports, tag return report and receipt.
    registerForm<TqrComplete>(rkComplete);
    registerForm<TqrCompleteSalvage>(rkCompleteSalvage);
    registerForm<TqrTagReturn>(rkTagReturn);
    registerForm<TqrTagReturnReceipt>(rkTagReturnReceipt);

    // The reports only the daily report set builds.
    registerForm<TqrWrapup>(rkWrapup);
    registerForm<TqrRecovery>(rkRecovery);
    registerForm<TqrSoundex>(rkSoundex);
    registerForm<TqrVoid>(rkVoid);
    registerForm<TqrTempTag>(rkTempTag);
    registerForm<TqrSummary>(rkSummary);

    // Deal documents.
    registerForm<TqrRegCert2011>(rkRegCert);
    registerForm<TqrRegCert>(rkRegCert, TdmReport::Variant::OlderRegCert);
    registerForm<TqrPullTicket>(rkPullTicket);
    registerForm<TqrRenewal>(rkRenewal);
    registerForm<TqrMVAReceipt>(rkMVAReceipt);

    // State forms: on pre-printed stock, and whole forms over their pictures.
    registerForm<TqrTitle>(rkTitle);
    registerForm<TqrVR9>(rkVR9);
    registerForm<TqrVR18>(rkVR18);
    registerForm<TqrVR3>(rkVR3);
    registerForm<TqrVR28Salvage>(rkVR28Salvage);
    registerForm<TqrVR18Salvage>(rkVR18Salvage);
    registerForm<TqrSalvageCertificate>(rkSalvageCertificate);

    // Temporary tags, in-transit tags and the temporary registration card.
    registerForm<Tqrp60dayTempTagAuto>(rk60dayTempTagAuto);
    registerForm<Tqrp60dayTempTagMC>(rk60dayTempTagMC);
    registerForm<TqrpInTransitAuto>(rkInTransitAuto);
    registerForm<TqrpInTransitMC>(rkInTransitMC);
    registerForm<TqrpTempRegistration>(rkTempRegistration);

    // The purchase order's order form.
    registerForm<TqrPurchaseOrder>(rkPurchaseOrder);
}
