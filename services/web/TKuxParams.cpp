/*
 * Runs the journal posting through RunOuterWrapper, which renews an expired ticket or token and
 * repeats the call, and reports the outcome in a box. PostJournalToRnR uses a new parameter object
 * for each posting.
 */
#include "services/web/TKuxParams.h"

#include "host/exchange/TCacheValues.h"
#include "services/web/WebServices.h"

TKuxParams::TKuxParams(TCacheValues& cache) : TCachedIdentityParams(cache) { ShowXML() = QStringLiteral("0"); }

int TKuxParams::Post() {
    std::lock_guard lock(WebServiceLock());
    WrappedCall call;
    call.id = IdentitySlotsOf(*this);
    call.status = &Status();
    call.innerReply = &ReplyMessage();
    // The same text triggers both wrappers: two calls in each of two passes make four at most.
    call.innerTrigger = TriggerTicketIsExpired;
    call.outerReply = &ReplyMessage();
    call.outerTrigger = TriggerTicketIsExpired;
    call.successFlag = &Success;
    call.call = [this] { webServices().KuxPostRnR(*this); };
    RunOuterWrapper(cache_, call);

    ReportCallOutcome(Success, Status(), ReplyMessage());
    return call.calls;
}

bool PostJournalToRnR(TCacheValues& cache, const QString& requestFile, const QString& replyFile) {
    TKuxParams params(cache);
    params.ShowXML() = QStringLiteral("0");
    params.RequestFile() = requestFile;
    params.ReplyFile() = replyFile;
    params.Post();
    return params.Success;
}
