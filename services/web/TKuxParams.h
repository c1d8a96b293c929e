#pragma once

#include "services/web/WebServiceFrame.h"

class TCacheValues;

// Posting of an accounting journal to a Reynolds & Reynolds dealer system
// (operation KuxPostRnR).
class TKuxParams : public TWebServiceSlots<22> {
public:
    explicit TKuxParams(TCacheValues& cache);
    ~TKuxParams();
    TKuxParams(const TKuxParams&) = delete;
    TKuxParams& operator=(const TKuxParams&) = delete;

    PLOVAN_WS_SLOT(Jurisdiction, 9)
    PLOVAN_WS_SLOT(UserID, 11)
    PLOVAN_WS_SLOT(AppCredential, 12)
    PLOVAN_WS_SLOT(CMF, 13)
    PLOVAN_WS_SLOT(Password, 14)
    PLOVAN_WS_SLOT(RegistryKey, 15)
    PLOVAN_WS_SLOT(Ticket, 16)
    PLOVAN_WS_SLOT(Token, 17)
    PLOVAN_WS_SLOT(Status, 18)
    PLOVAN_WS_SLOT(RequestFile, 20)
    PLOVAN_WS_SLOT(ReplyFile, 21)
    PLOVAN_WS_SLOT(ReplyMessage, 22)

    bool Success = false;

    // The outer wrapper with its report; returns the library calls made.
    int Post();


private:
    TCacheValues& cache_;
};

// Posts the journal of `requestFile`; the service writes its reply to
// `replyFile`. True when the posting was accepted.
bool PostJournalToRnR(TCacheValues& cache, const QString& requestFile, const QString& replyFile);
