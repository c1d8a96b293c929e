/*
 * Asks the web service to decode a VIN and tells the caller whether to go over to the library
 * decoder. RequestVinData builds a TVinParams, whose constructor refreshes the identity from the
 * cache and the host library, then runs Execute and copies the reply slots into a list.
 */
#include "services/web/TVinParams.h"

#include "host/exchange/TCacheValues.h"
#include "services/web/WebServices.h"

TVinParams::TVinParams(TCacheValues& cache) : cache_(cache) {
    std::lock_guard lock(WebServiceLock());
    busy_.take();
    ShowXML() = QStringLiteral("0");
    ErrorMessage().clear();
    Success = false;
    RefreshIdentity(cache, IdentitySlotsOf(*this), true);
    FillProxyBlock(*this);
    Status().clear();
}

TVinParams::~TVinParams() { busy_.drop(); }

int TVinParams::Execute() {
    std::lock_guard lock(WebServiceLock());
    WrappedCall call;
    call.id = IdentitySlotsOf(*this);
    call.status = &Status();
    call.innerReply = &ReplyMessage();
    // The two wrappers watch different slots here: ReplyMessage tells of an expired ticket,
    // ErrorMessage of a failed authentication.
    call.innerTrigger = TriggerExpired;
    call.outerReply = &ErrorMessage();
    call.outerTrigger = TriggerAuthenticationError;
    call.successFlag = &Success;
    call.call = [this] { webServices().Vintelligence(*this); };
    RunOuterWrapper(cache_, call);

    ReportCallOutcome(Success, Status(), ErrorMessage(), QStringLiteral("Web Service VIN Request was unsuccessful"));
    return call.calls;
}

QStringList VinInfoValues(const TVinParams& p) {
    // The order is positional and doesn't follow the slot numbers: VIN is slot 17 but index 3.
    // ReplyStatus at index 22 is a reply value, not the Status set by the wrapper.
    return QStringList{p.VehicleType(),  p.Make(),         p.ModelYear(),    p.VIN(),          p.Description(),
                       p.ReplyValue27(), p.ReplyValue26(), p.FuelCode(),     p.Series(),       p.Model(),
                       p.ReplyValue29(), p.Weight(),       p.BodyCode(),     p.ReplyValue24(), p.ReplyValue31(),
                       p.ReplyValue30(), p.ReplyValue32(), p.ReplyValue33(), p.ReplyValue21(), p.ReplyValue34(),
                       p.ReplyMessage(), p.ReplyValue36(), p.ReplyStatus(),  p.ReplyValue39()};
}

VinDataResult RequestVinData(TCacheValues& cache, const QString& vin, bool showXml, bool logEvent) {
    VinDataResult result;
    try {
        TVinParams params(cache);
        params.VIN() = vin.trimmed();
        BoolToFlagStr(showXml, params.ShowXML());
        BoolToFlagStr(logEvent, params.LogEvent());
        params.Execute();
        // Status "0" sets ok and "3" sets useLibraryDecoder; "1" sets neither, though the values
        // are still returned.
        result.ok = params.Status() == QLatin1String("0");
        result.useLibraryDecoder = params.Status() == QLatin1String("3");
        result.values = VinInfoValues(params);
    } catch (...) {
        // Errors of the constructor land here too, such as a failing host library; the values then
        // stay empty.
        result.ok = false;
        result.useLibraryDecoder = true;
    }
    return result;
}
