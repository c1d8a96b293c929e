#pragma once

#include <QString>

// The parameter block of one state-form run, read by the key/value builder
// and the fill: where the company and the deal are, which deal, and the
// form's files.
struct TPdfInfo {
    QString CompanyID;
    QString CompanyCMF;  // the company's host account code (`QELCode`)
    QString CompanyDBN;  // folder of the database holding the company table
    QString CompanySRC;  // the company table ("Company.db")
    QString QueryTBLS;   // folder of the reference tables
    QString QueryDBN;    // folder of the database holding the deal table
    QString QuerySRC;    // the deal table ("Regt.db", "RegtPurge.db", "RegtComm.db")
    QString Control;     // the deal's control number
    QString DealType;
    QString DebugFlag;
    QString FormLfn;     // the form's template (.pdx)
    QString FieldsLfn;   // its field descriptors (.flds)
    QString RptDefLfn;   // its report definition (.rptd)
    QString PdfLfn;      // the filled PDF
};
