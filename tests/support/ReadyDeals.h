#pragma once

#include "tests/support/FixtureDates.h"
#include "tests/support/RunningProgram.h"

#include <QString>

// Deals of the company as a clerk left them ready to send, written as the
// program stores them (a Regt row and its Regt2 row), while the program runs.
namespace ready_deals {

// A ready 60-day temporary tag (status N) never worked on: no issue date
// yet; its owner JANE `lastName`, its tag still running on the program's
// today.
inline void addSixtyDayDeal(const QString& control, const QString& lastName = QStringLiteral("BELL")) {
    RunningProgram::addDeal({{"Control", control},        {"StateCode", "MD01"},       {"TransactionStatus", "N"},
                             {"TransType", "REGT"},       {"PlateTagCode", "X"},       {"RegMonths", "24"},
                             {"VehEmptyWeight", "3200"},  {"VehVIN", "2T1BURHE0JC012345"}, {"VehYear", "2018"},
                             {"VehMake", "TOYT"},         {"VehType", "P"},            {"Lease2Character", "BLK"},
                             {"Own1Type", "I"},           {"Own1LastName", lastName},  {"Own1FirstName", "JANE"},
                             {"OwnAddress1", "5 ELM ST"}, {"OwnCity", "TOWSON"},       {"OwnState", "MD"},
                             {"OwnZIP", "21204"},         {"LienNames", "N"},          {"Own1TimeState", "MD"},
                             {"LeaseMailState", "MD"},    {"OwnNames", "1"},
                             {"PlateExpDate", fixture_dates::storedSixtyDayExpiry()},
                             {"OwnSupp1", "B400"},        {"Own1ID", "19800101"},      {"VehModel", "CAMRY"},
                             {"ExtraTax", "PRIVATE"},     {"VehBody", "4D"},           {"VehFuel", "G"},
                             {"OwnExempt", "P"},          {"VehicleClass", "A"},       {"VehOdom", "12"},
                             {"VehOdomStatus", "A"},      {"VehicleStatus", "N"},      {"LienA2MiddleName", "20260501"},
                             {"VehGVW", "4500"}});
}

} // namespace ready_deals
