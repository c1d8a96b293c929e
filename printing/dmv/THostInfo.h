#pragma once

#include "printing/dmv/TConfigSet.h"

#include <QString>

// The deal whose state forms are printed: the company, where its tables
// live, the registration table, the control number and its deal type.
struct THostInfo {
    QString CompanyID;  // the active company's id as decimal text
    QString CompanyCMF; // the company's host account code
    QString CompanyDBN; // the folder of the company table
    QString CompanySRC; // the company table ("Company.db")
    QString QueryTBLS;  // the reference-table folder
    QString QueryDBN;   // the company's folder, holding the registration table
    QString QuerySRC;   // the registration table ("Regt.db", "RegtComm.db", "RegtPurge.db")
    QString Control;
    TDealType DealType;

    void Assign(const THostInfo& other) { *this = other; }
};
