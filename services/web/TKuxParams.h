#pragma once

#include "services/web/TCachedIdentityParams.h"

class TCacheValues;

// Posting of an accounting journal to a Reynolds & Reynolds dealer system
// (operation KuxPostRnR).
class TKuxParams : public TCachedIdentityParams<22> {
public:
    explicit TKuxParams(TCacheValues& cache);

    PLOVAN_WS_SLOT(Status, 18)
    PLOVAN_WS_SLOT(RequestFile, 20)
    PLOVAN_WS_SLOT(ReplyFile, 21)
    PLOVAN_WS_SLOT(ReplyMessage, 22)

    bool Success = false;

    // The outer wrapper with its report; returns the library calls made.
    int Post();

};

// Posts the journal of `requestFile`; the service writes its reply to
// `replyFile`. True when the posting was accepted.
bool PostJournalToRnR(TCacheValues& cache, const QString& requestFile, const QString& replyFile);
