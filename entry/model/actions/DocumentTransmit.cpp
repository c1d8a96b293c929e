/*
 * Reports a deal's documents through the host functions supplied by the caller and marks the deal
 * once the host answers "Pass". Both entry points look up the deal by key, take its reference,
 * call the host, then look the deal up again before writing the mark. Any other answer is shown as
 * an error and leaves the deal unmarked.
 */
#include "entry/model/actions/DocumentTransmit.h"

#include "core/data/RunDealCursor.h"
#include "entry/model/actions/RegEntryController.h"
#include "entry/model/rules/DocumentLoadRules.h"
#include "platform/UiServices.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"

namespace {
// Exactly 30 pages still go through and 31 are refused. The warning text spells out the number, so
// both must change together.
constexpr int kMaxPages = 30;
// Compared exactly, including case; any other host result counts as failure and is shown to the
// clerk as it is.
const QString kPass = QStringLiteral("Pass");
} // namespace

DocumentTransmit::DocumentTransmit(RegEntryController& controller, Host host)
    : controller_(controller), host_(std::move(host)) {}

// All checks come before the host call, so a refused submission sends and marks nothing. An
// unknown deal ends silently.
void DocumentTransmit::DocumentTransmitBtnClick(const QString& control, int pageCount) {
    if (!controller_.ImagesLoaded) {
        plat::ui().showMessage(QStringLiteral("Documents are getting loaded. Please re-try once done."),
                               plat::MsgIcon::Information);
        return;
    }
    RunDealCursor deal;
    if (!deal.Find(control))
        return;
    if (pageCount > kMaxPages) {
        plat::ui().showMessage(QStringLiteral("Maximum 30 documents can be sent!"), plat::MsgIcon::Warning);
        return;
    }
    const QString reference = deal.Deal()[QStringLiteral("LienA1MiddleName")].asString();
    // An unset host function gives "Failed", since calling an empty std::function would throw.
    const QString result = host_.submit ? host_.submit(control, reference) : QStringLiteral("Failed");
    if (result != kPass) {
        plat::ui().showMessage(result, plat::MsgIcon::Error);
        return;
    }
    // Still there once the host answered (another station may have deleted it).
    if (deal.Find(control))
        markReported(deal);
    // Shown even if the deal has since gone, because the host did accept the documents.
    plat::ui().showMessage(DocumentLoadRules::SubmittedMessage(replyMsg2()), plat::MsgIcon::Information);
}

// Asks first, with No as the default button, as this path sends no pages and has no page limit or
// image check.
void DocumentTransmit::ManualDocumentTransmitBtnClick(const QString& control) {
    if (plat::ui().ask(QStringLiteral("Are you sure that the documents for this deal has been sent to \r\nDMV "
                                      "directly and NOT uploaded via QEL?"),
                       plat::MsgIcon::Confirmation, plat::BtnYes | plat::BtnNo, plat::BtnNo) != plat::BtnYes)
        return;
    RunDealCursor deal;
    if (!deal.Find(control))
        return;
    const QString reference = deal.Deal()[QStringLiteral("LienA1MiddleName")].asString();
    const QString result = host_.mark ? host_.mark(control, reference) : QStringLiteral("Failed");
    if (result != kPass) {
        plat::ui().showMessage(result, plat::MsgIcon::Error);
        return;
    }
    if (deal.Find(control))
        markReported(deal);
    plat::ui().showMessage(QStringLiteral("Record marked as documents has been provided to DMV directly by dealer."),
                           plat::MsgIcon::Information);
}

// The caller must have just found the deal, because the edit applies to whichever row the cursor
// stands on.
void DocumentTransmit::markReported(RunDealCursor& deal) {
    db::Table& t = deal.Deal();
    t.edit();
    t[QStringLiteral("VehWeightOverride")].setAsString(QStringLiteral("2"));
    t.post();
}

// Opens RegtComm anew on each call and reads Msg2 from its first row; an empty table gives an
// empty text.
QString DocumentTransmit::replyMsg2() const {
    db::Table comm(QString::fromLatin1(db::Database::CompanyAlias), QStringLiteral("RegtComm"));
    comm.open();
    comm.first();
    const QString msg2 = comm.eof() ? QString() : comm[QStringLiteral("Msg2")].asString();
    comm.close();
    return msg2;
}
