#include "printing/PrintoutRegistry.h"

#include "printing/hub/TdmReport.h"
#include "printing/reports/TqrComplete.h"
#include "printing/reports/TqrCompleteSalvage.h"
#include "printing/reports/TqrFull.h"
#include "printing/reports/TqrInquiry.h"
#include "printing/dealdocuments/TqrMVAReceipt.h"
#include "printing/reports/TqrMissing.h"
#include "printing/reports/TqrPendDetail.h"
#include "printing/dealdocuments/TqrPullTicket.h"
#include "printing/reports/TqrPurchaseOrder.h"
#include "printing/dealdocuments/TqrRegCert.h"
#include "printing/dealdocuments/TqrRegCert2011.h"
#include "printing/reports/TqrRecovery.h"
#include "printing/dealdocuments/TqrRenewal.h"
#include "printing/reports/TqrReserved.h"
#include "printing/stockforms/TqrSalvageCertificate.h"
#include "printing/reports/TqrSoundex.h"
#include "printing/reports/TqrSummary.h"
#include "printing/reports/TqrTagReturn.h"
#include "printing/dealdocuments/TqrTagReturnReceipt.h"
#include "printing/reports/TqrTempTag.h"
#include "printing/stockforms/TqrTitle.h"
#include "printing/stockforms/TqrVR18.h"
#include "printing/stockforms/TqrVR18Salvage.h"
#include "printing/stockforms/TqrVR28Salvage.h"
#include "printing/stockforms/TqrVR3.h"
#include "printing/stockforms/TqrVR9.h"
#include "printing/reports/TqrVoid.h"
#include "printing/reports/TqrWrapup.h"
#include "printing/dealdocuments/TqrpTempRegistration.h"
#include "printing/dealdocuments/TqrpTempTag.h"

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
