#pragma once

#include "services/vin/TPolkRecords.h"

#include <QString>
#include <memory>

class VinDecoder;

// Binds the VIN decoder library, builds the request record, calls the
// library and cuts the reply into a decode record. The library is the
// program's own decoder over the data files of the POLK folder.
class TPolkVIN {
public:
    // Raises EDLLLoadError "Unable to load RLPOLK.DLL" when the decoder's
    // data files cannot be loaded from CurrentPath().
    TPolkVIN();
    // The same over another data folder (with trailing "/").
    explicit TPolkVIN(const QString& dataFolder);
    // The same without loading the data now: they load on a thread of their
    // own, from when the program starts it (VinDecoder::LoadInBackground) or
    // at the first decode, which waits for them, on the window thread with
    // the busy cursor. That decode raises the EDLLLoadError, once written to
    // the error log, when they cannot be loaded.
    struct InBackground {};
    TPolkVIN(const QString& dataFolder, InBackground);

    // The request; longer values are cut to 1, 5, 2 and 17 characters.
    QString VehType;
    QString VehMake;
    QString VehYear;
    QString VehVIN;
    TReturnInfo ReturnInfo = TReturnInfo::riAlways;
    bool AllowFixup = false;

    // The folder of the decoder's files: program folder + "POLK/".
    const QString& CurrentPath() const { return currentPath_; }

    // One library call ("csub", the decode with correction, when AllowFixup;
    // else "microvin").
    void Decode(const QString& vehType, const QString& vehMake, const QString& vehYear, const QString& vehVin,
                TReturnInfo returnInfo, TPolkDecodeRec& rec);
    // Decode with the object's own request values.
    void DecodeCurrent(TPolkDecodeRec& rec);

private:
    // The loaded decoder (waited for when it loads in the background).
    const VinDecoder& library();

    QString currentPath_;
    std::shared_ptr<const VinDecoder> library_;
    bool failureLogged_ = false;
};
