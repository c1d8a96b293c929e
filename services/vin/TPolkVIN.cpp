/*
 * Runs a decode against the loaded VIN data: the request record is built, passed to the VinDecoder
 * and the reply cut into the caller's record. The data is loaded either in the constructor, which
 * throws on failure, or by library() at the first decode.
 */
#include "services/vin/TPolkVIN.h"

#include "core/config/TLogFile.h"
#include "core/config/TQELApplication.h"
#include "services/vin/VinDecoder.h"

TPolkVIN::TPolkVIN() : TPolkVIN(AppPaths ? AppPaths->PolkDir : QString()) {}

namespace {

const QString& unableToLoad() {
    static const QString text = QStringLiteral("Unable to load RLPOLK.DLL");
    return text;
}

} // namespace

TPolkVIN::TPolkVIN(const QString& dataFolder) : currentPath_(dataFolder) {
    // An empty folder skips the load and ends in the same error as a failed one.
    library_ = currentPath_.isEmpty() ? nullptr : VinDecoder::Load(currentPath_);
    if (!library_)
        throw EDLLLoadError(unableToLoad());
}

TPolkVIN::TPolkVIN(const QString& dataFolder, InBackground) : currentPath_(dataFolder) {}

const VinDecoder& TPolkVIN::library() {
    // A failed load leaves library_ null, so each further decode tries again.
    if (!library_ && !currentPath_.isEmpty())
        library_ = VinDecoder::Load(currentPath_);
    if (!library_) {
        // The error is thrown every time but logged once per object.
        if (!failureLogged_ && AppPaths && !AppPaths->LogsDir.isEmpty()) {
            failureLogged_ = true;
            TLogFile(AppPaths->LogsDir, QStringLiteral("Error.log")).WriteEntry(unableToLoad(), TLogLevel::Error);
        }
        throw EDLLLoadError(unableToLoad());
    }
    return *library_;
}

void TPolkVIN::Decode(const QString& vehType, const QString& vehMake, const QString& vehYear, const QString& vehVin,
                      TReturnInfo returnInfo, TPolkDecodeRec& rec) {
    const QByteArray request = BuildPolkRequest(vehType, vehMake, vehYear, vehVin);
    // The decoder works in-process on its loaded data: the working folder
    // is never changed.
    const QByteArray reply = library().Decode(request, PolkModeChar(returnInfo), AllowFixup);
    CutPolkReply(reply, rec);
}

void TPolkVIN::DecodeCurrent(TPolkDecodeRec& rec) { Decode(VehType, VehMake, VehYear, VehVIN, ReturnInfo, rec); }
