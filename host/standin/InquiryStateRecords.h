#pragma once

#include "host/standin/HostStandIn.h"

#include <QByteArray>
#include <QString>
#include <optional>

class HostStore;

// The stand-in host's state records for inquiries and its default answers to
// record inquiries (kind 1) and customer inquiries (kind 2).
//
// The records are a small "state database" of titles with their vehicle,
// plate, owners or lessee, insurer, conditions and admin flags, kept in the
// stand-in's host store (account "STATE", so every dealer account and every
// station on one stand-in folder sees the same state). They are loaded from a
// JSON document:
//
//   { "vehicles": [ {
//       "title": "MD23104857", "veipInspection": "20230314",
//       "plate": "2DX4817", "plateType": "A", "plateExpires": "20270331",
//       "decal": "2027 4418203",
//       "vin": "1FAHP2E89GG100247", "year": "2016", "make": "FORD", "body": "4D",
//       "model": "TAURUS", "weight": "3700", "odometer": "0045210", "color": "SILVER",
//       "useType": "PRIVATE", "fuel": "G",
//       "colorCode": "SIL/BLK" (optional: an inquiry by VIN is answered with it
//       in Color instead of color),
//       "inspection": "20230310", "emissionsExempt": "N",
//       "calLev": "Y", "stickerType": "" (both optional),
//       "owner": { "type": "I", "id": "J520184736291", "name": "MARY K JONES",
//                  "address": "1407 E FORT AVE", "city": "BALTIMORE", "state": "MD",
//                  "zip": "21230", "county": "BALTIMORE CITY",
//                  "birthDate": "19710423", "fein": "", "conditions": [] (the last
//                  three optional: the customer record's date of birth, FEIN
//                  and conditions, "STOPS" marking a customer with stops) },
//       "coOwner": { "id", "name", "address", "city", "state", "zip", "mailCity" },
//       "lessee":  { "id" (empty: a company lessee), "name", "careOf": true|false,
//                    "address", "city", "state", "zip", "county" },
//       "ownership": "", "conditions": [ "LEASED" ],
//       "insurer": { "code": "25178", "name": "", "policy": "MD-4471-220", "status": "ACTIVE",
//                    "effective": "20230314" },
//       "adminFlags": { "count": "2", "cents": "15000", "status": "INSURANCE LAPSE",
//                       "section9": "..." } } ],
//     "customers": [ { "id", "type", "name", "address", "city", "state", "zip",
//                      "county", "birthDate", "fein", "conditions" } ] (customers
//                      known without a vehicle, or known better than a title
//                      shows: an entry here replaces the person of a vehicle),
//     "bodies": [ { "code": "MV", "enhanced": "VN", "class": "M" } ],
//     "down": "" }
//
// Makes are the state's make codes, bodies the body codes, plate types the
// plate-transfer type codes and counties the county names of the shipped
// reference tables.
//
// Answers (a request the records do not answer falls to the plain acceptance
// only when no answerer is installed):
// - kind 1, looked up by `TitleReq`, `LicenseReq`, `VINReq` or `NameReq` (a
//   customer ID or name: the customer's first title), in that order: `Status`
//   "0" with the record in the fields the transfer and the inquiry report
//   read (`MakeBody` "MAKE/BO/MODEL", `CurrentFee` the use-type code, `Power` the fuel code,
//   `TitleDate` the VEIP inspection date, `LicenseDate` the insurance's
//   effective date, `Jurisdiction` "CALLEV,STICKER", `Weight` the weights in
//   pounds as numbers ("3700", or gross and combined "5200/6800"; 3700 and
//   3701 are the state's "3700 or less" and "over 3700" passenger classes),
//   `OwnLine1` names plus customer ID, `OwnLine3`
//   "CITY, ST ZIP", `OwnLine6`-`OwnLine9` for a co-owner or lessee, ...).
//   Reason "AF" adds `LsrNameType` (the number of flags), `LsrCode` (cents),
//   `InsStatus` and `Section9`; reason "VB" answers the enhanced body in
//   `MakeBody` and the class in `RegClassCode` for the body code `MakeReq`
//   (or the body of the VIN's record when `MakeReq` is empty), both empty
//   for an unknown body. The reply carries 17 header values.
// - kind 2 ("NINQ"), looked up by `NameReq` (customer ID or name) or by a
//   title, plate or VIN of the customer: the customer and up to ten vehicle
//   blocks.
// - kind 1 from requestor "P" (CustomerRequestor) asking by `NameReq` alone
//   (the entry form's customer inquiry): the customer's own record, `OwnLine1`
//   the name and 14 characters ending in the customer ID, `OwnDL1` the date
//   of birth as "yyyymmdd" (empty for a company), `OwnLine2` street,
//   `OwnLine3` "CITY, ST ZIP", `OwnLine4` county, `OwnLine7` FEIN,
//   `Cond1`-`Cond10` the customer's conditions.
// - Not found: `Status` "1", `Msg1` "NO RECORD FOUND".
// - The down switch (setDown, or "down" in the document): every inquiry is
//   answered as the state system being unavailable.
class InquiryStateRecords {
public:
    // How inquiries are answered while the state system is "down".
    enum class Down {
        Up,      // answered from the records
        Error,   // result 2 with the text DownText
        Status,  // a reply with `Status` "2" and DownText in `Msg1`
        Silence, // no reply at all (result 3)
    };

    // The account under which the records are kept in the host store.
    static constexpr const char* Account = "STATE";
    static constexpr const char* DownText = "STATE SYSTEM NOT AVAILABLE - TRY AGAIN LATER";
    static constexpr const char* NotFoundText = "NO RECORD FOUND";
    // The requestor of the entry form's customer inquiries.
    static constexpr const char* CustomerRequestor = "P";
    // The demonstration set's file name in the program folder.
    static constexpr const char* DemoFileName = "InquiryStateDemo.json";

    // Replaces the records with those of a JSON document, in one transaction
    // of the store. Throws db::Error naming the fault for a document that is
    // not valid JSON or a vehicle without title, plate or VIN.
    static void Load(HostStore& store, const QByteArray& json);
    // Loads the file when the store holds no vehicle yet (a demonstration
    // keeps the records a tester changed). False when nothing was loaded.
    static bool LoadFileIfEmpty(HostStore& store, const QString& path);
    static int VehicleCount(HostStore& store);

    static void SetDown(HostStore& store, Down mode);
    static Down DownMode(HostStore& store);

    // The default answer for inquiry kinds 1 and 2 (see above).
    static std::optional<int> Answer(StandInExchange& exchange, HostStore& store, QString& reply);
    // Registers Answer as the stand-in's default answer for kinds 1 and 2.
    static void Install();
    // Removes it again (tests).
    static void Uninstall();
};
