/*
 * Decodes a VIN by building a request record, running it through a loaded VinDecoder and cutting
 * the reply into fields. The constructor throws when no decoder can be loaded, which is why Decode
 * uses library_ without a test.
 */
#include "services/TPolkVIN.h"

#include "core/config/TQELApplication.h"
#include "services/VinDecoder.h"

TPolkVIN::TPolkVIN() : TPolkVIN(AppPaths ? AppPaths->PolkDir : QString()) {}

TPolkVIN::TPolkVIN(const QString& dataFolder) : currentPath_(dataFolder) {
    // An empty folder skips the load and ends in the same exception as missing data.
    library_ = currentPath_.isEmpty() ? nullptr : VinDecoder::Load(currentPath_);
    if (!library_)
        throw EDLLLoadError(QStringLiteral("Unable to load RLPOLK.DLL"));
}

void TPolkVIN::Decode(const QString& vehType, const QString& vehMake, const QString& vehYear, const QString& vehVin,
                      TReturnInfo returnInfo, TPolkDecodeRec& rec) {
    const QByteArray request = BuildPolkRequest(vehType, vehMake, vehYear, vehVin);
    // The decoder works in-process on its loaded data: the working folder
    // is never changed.
    const QByteArray reply = library_->Decode(request, PolkModeChar(returnInfo), AllowFixup);
    CutPolkReply(reply, rec);
}

void TPolkVIN::DecodeCurrent(TPolkDecodeRec& rec) { Decode(VehType, VehMake, VehYear, VehVIN, ReturnInfo, rec); }
