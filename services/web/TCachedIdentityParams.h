#pragma once

#include "services/web/WebServiceFrame.h"

class TCacheValues;

// A request made with the identity of the credential cache, in slots 9 and
// 11 to 17 (the title service, document images, deal import and posting).
// The constructor takes the hourglass (held until the object goes, unless
// the class drops it), refreshes the identity from the cache and the host
// library and fills the proxy block, holding the web-service lock.
template <int N>
class TCachedIdentityParams : public TWebServiceSlots<N> {
public:
    TCachedIdentityParams(const TCachedIdentityParams&) = delete;
    TCachedIdentityParams& operator=(const TCachedIdentityParams&) = delete;

    PLOVAN_WS_SLOT(Jurisdiction, 9)
    PLOVAN_WS_SLOT(UserID, 11)
    PLOVAN_WS_SLOT(AppCredential, 12)
    PLOVAN_WS_SLOT(CMF, 13)
    PLOVAN_WS_SLOT(Password, 14)
    PLOVAN_WS_SLOT(RegistryKey, 15)
    PLOVAN_WS_SLOT(Ticket, 16)
    PLOVAN_WS_SLOT(Token, 17)

protected:
    using TWebServiceSlots<N>::slots_;

    explicit TCachedIdentityParams(TCacheValues& cache) : cache_(cache) {
        std::lock_guard lock(WebServiceLock());
        this->busy_.take();
        RefreshIdentity(cache, IdentitySlotsOf(*this), false);
        FillProxyBlock(*this);
    }

    TCacheValues& cache_;
};
