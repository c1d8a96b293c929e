#pragma once

#include "services/web/WebServiceFrame.h"

#include <QStringList>

class TCacheValues;

// VIN data from the web decode service (operation Vintelligence).
class TVinParams : public TWebServiceSlots<43> {
public:
    explicit TVinParams(TCacheValues& cache);
    ~TVinParams();
    TVinParams(const TVinParams&) = delete;
    TVinParams& operator=(const TVinParams&) = delete;

    PLOVAN_WS_SLOT(UserID, 9)
    PLOVAN_WS_SLOT(CMF, 10)
    PLOVAN_WS_SLOT(Password, 11)
    PLOVAN_WS_SLOT(Ticket, 12)
    PLOVAN_WS_SLOT(Token, 13)
    PLOVAN_WS_SLOT(Status, 14)
    PLOVAN_WS_SLOT(LogEvent, 15)
    PLOVAN_WS_SLOT(VehicleType, 16)
    PLOVAN_WS_SLOT(VIN, 17)
    PLOVAN_WS_SLOT(Make, 18)
    PLOVAN_WS_SLOT(Model, 19)
    PLOVAN_WS_SLOT(Series, 20)
    PLOVAN_WS_SLOT(ReplyValue21, 21)
    PLOVAN_WS_SLOT(ModelYear, 22)
    PLOVAN_WS_SLOT(BodyCode, 23)
    PLOVAN_WS_SLOT(ReplyValue24, 24)
    PLOVAN_WS_SLOT(FuelCode, 25)
    PLOVAN_WS_SLOT(ReplyValue26, 26)
    PLOVAN_WS_SLOT(ReplyValue27, 27)
    PLOVAN_WS_SLOT(Weight, 28)
    PLOVAN_WS_SLOT(ReplyValue29, 29)
    PLOVAN_WS_SLOT(ReplyValue30, 30)
    PLOVAN_WS_SLOT(ReplyValue31, 31)
    PLOVAN_WS_SLOT(ReplyValue32, 32)
    PLOVAN_WS_SLOT(ReplyValue33, 33)
    PLOVAN_WS_SLOT(ReplyValue34, 34)
    PLOVAN_WS_SLOT(ReplyMessage, 35)
    PLOVAN_WS_SLOT(ReplyValue36, 36)
    PLOVAN_WS_SLOT(Description, 37)
    PLOVAN_WS_SLOT(ReplyStatus, 38)
    PLOVAN_WS_SLOT(ReplyValue39, 39)
    PLOVAN_WS_SLOT(RegistryKey, 40)
    PLOVAN_WS_SLOT(Jurisdiction, 41)
    PLOVAN_WS_SLOT(AppCredential, 42)
    PLOVAN_WS_SLOT(ErrorMessage, 43)

    bool Success = false;

    // The outer wrapper with its report; returns the library calls made.
    int Execute();


private:
    TCacheValues& cache_;
};

// The decode result of one VIN from the web service.
struct VinDataResult {
    bool ok = false;               // Status "0"
    bool useLibraryDecoder = false; // status "3" or an error: use the library decoder from now on
    QStringList values;            // the 24 values in the decode result's order
};

// The reply slots in the decode result's order (24 values).
QStringList VinInfoValues(const TVinParams& params);
// One VIN-data request of the VIN facade.
VinDataResult RequestVinData(TCacheValues& cache, const QString& vin, bool showXml, bool logEvent);
