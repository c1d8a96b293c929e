#pragma once

#include <QString>

// The host inquiries that enrich a deal after its import: the state's vehicle
// record (inspection, odometer, colour) and the vehicle's body and class. Each
// inquiry is a temporary row of the company's Inquiry table (reference and
// requestor the VIN), sent in a host session of its own and always deleted
// afterwards, also when the exchange fails. GUI thread only.
struct HostVehicleRecord {
    bool answered = false; // the session opened and the row was sent
    QString inspectionCode, odometer, color;
};

struct HostBodyClass {
    bool answered = false;
    QString classCode, color;
};

class ImportHostInquiries {
public:
    explicit ImportHostInquiries(const QString& hostCode) : hostCode_(hostCode) {}

    HostVehicleRecord AskHostVehicleRecord(const QString& vin);
    // Asks with the deal's body; when the first reply's MakeBody is empty,
    // asks once more with an empty body. The class is the first reply's
    // RegClassCode when given, else the repeat's.
    HostBodyClass AskHostBodyClass(const QString& vin, const QString& vehBody);

private:
    struct Reply {
        bool answered = false;
        QString vehInsCode, odometer, color, makeBody, regClassCode;
    };
    Reply Ask(const QString& vin, const QString& vinReq, const QString& makeBody, bool bodyClass);

    QString hostCode_;
};
