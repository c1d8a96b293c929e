#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// What the vehicle page needs from the layers below the entry form: the VIN
// decoder and the host's VIN and title inquiries. The entry window registers
// them over the host layer (InstallVehicleHostServices); each member has a
// stated default that holds until then.

// One decode of a VIN.
struct VinDecodeValues {
    bool checkDigitValid = false;
    // The decoder found no vehicle pattern for the VIN at all.
    bool noMatch = true;
    QString make; // the decoder's make code
    QString body;
    QString year; // two digits or more
    QString model;
    QString fuel;
    QString vehicleType;
    int weight = 0; // 0 none, 9999 unknown
};

// The answer to the vehicle's VIN inquiry. The reply fields are empty when
// the session did not open or the host answered with an error.
struct VinInquiryAnswer {
    bool sessionOpened = false;
    // The host accepted the inquiry (an answer without an error).
    bool accepted = false;
    QString odometer;
    QString useType; // CurrentFee
    QString fuel;    // Power
    QString color;
};

// The answer to a trade-in's title inquiry by VIN.
struct TradeTitleAnswer {
    bool sessionOpened = false;
    QString title;
    QString vin;
    QString cond1;
    QString ownLine1;
    QString ownLine6;
};

struct VehicleServices {
    // Decodes a 17-character VIN. Default: no match (the VIN is accepted and
    // nothing is filled).
    std::function<VinDecodeValues(const QString& vin)> decode;
    // The vehicle's VIN inquiry for the deal `control`. Default: no session.
    std::function<VinInquiryAnswer(const QString& control, const QString& vin)> vinInquiry;
    // The title inquiry for a trade-in VIN. Default: no session.
    std::function<TradeTitleAnswer(const QString& vin)> tradeTitleInquiry;

    // The plate and sticker inventory (defaults: nothing in stock).
    // The batch an item belongs to; 0 none.
    std::function<int(int detailId)> masterIdOfDetail;
    // The series a salvage certificate is issued from (tag type "SA", with
    // items available or being the batch the deal holds one of); 0 none.
    std::function<int(int heldBatchId)> salvageCertSeries;
    // Reserves the next item of a series for the deal `control`; false when
    // none could be.
    std::function<bool(int seriesId, QString& serial, int& detailId, const QString& control)> reserveNext;
    // Puts an item back into stock (status "A") for the deal; true when done.
    std::function<bool(int detailId, const QString& control)> releaseItem;
    // The serials of the available HOV permits.
    std::function<QStringList()> availablePermits;
    // Reserves a permit by its serial for the deal `control`: its item id,
    // -1 when it cannot be.
    std::function<int(const QString& serial, const QString& control)> reservePermit;

    VinDecodeValues Decode(const QString& vin) const { return decode ? decode(vin) : VinDecodeValues(); }
    VinInquiryAnswer VinInquiry(const QString& control, const QString& vin) const {
        return vinInquiry ? vinInquiry(control, vin) : VinInquiryAnswer();
    }
    TradeTitleAnswer TradeTitleInquiry(const QString& vin) const {
        return tradeTitleInquiry ? tradeTitleInquiry(vin) : TradeTitleAnswer();
    }
};
