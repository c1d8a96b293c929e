#pragma once

#include "printing/hub/HubReportServices.h"
#include "printing/dmv/MissingPrinterQuestion.h"
#include "printing/dmv/TConfigSet.h"
#include "printing/dmv/TfrmPrintPDFs.h"

#include <QString>
#include <QStringList>
#include <optional>

// The state forms of the deals of one caller's run: per deal the deal type is
// read, its configuration of forms found, and the forms printed through the
// "Print Reports" dialog (ShowConfigOnPrint) or at once. "Apply to All the
// Selected Deals" keeps the choices for the run's later deals. Needs
// CfgSetup; without it nothing prints. GUI thread only.
//
// Every read of the deal goes through the report hub's shared query (a query
// of its own when there is no hub), with the table checked against the table
// registry, the field against the table's columns and the control number
// bound; the query is left closed with an empty SQL.
class TDmvPrint : public StateFormPrinter {
public:
    // Said once per run when, without the dialog, a deal's type has no form
    // checked to print: deal type code and description.
    static constexpr const char* NothingChosenText =
        "No DMV form is checked to print for deal type %1 (%2). Check the forms in Options > DMV Forms.";

    TDmvPrint() = default;

    void PrintForms(const QString& companyTable, const QString& regTable, int remaining,
                    const QString& control) override;

    // The deal-key field (CfgSetup's DealKey) of the deal; empty when it
    // cannot be read.
    static QString ReadDealType(const QString& database, const QString& table, const QString& control);
    // Field `fld` of deal `ctl` in table `src` of folder `dbn` as text; empty
    // when it cannot be read (the key/value builder's decrypt handler).
    static QString ReadEditText(const QString& dbn, const QString& src, const QString& fld,
                                const QString& ctl);
    // The name before the comma of the first colour-list entry whose code
    // after it is `bdy`, ignoring case; empty when none (logged once per run).
    QString BodyClassOfColor(const QString& bdy);
    // The dialog's apply-to-all handler: keeps the choices for later deals.
    void RememberForAll(const TConfig& config, bool applyToAll);
    // The dialog's before-form check: "VR-471" prints exactly when the deal
    // has a beneficiary address (Own1TimeAddress2); other forms keep their flag.
    static void CheckFormPrintable(TChoiceItem& choice, const QString& database, const QString& control,
                                   const QString& table);

    bool ApplyToAll = false;
    // One form's report run handed to the dialog (empty: TReportPrint).
    TfrmPrintPDFs::ReportRunner RunReport;

private:
    TConfig saved_;
    // A form without a printer asks once for the whole run.
    MissingPrinterQuestion noPrinter_;
    bool nothingChosenTold_ = false;
    std::optional<QStringList> colors_;
    bool bodyClassLogged_ = false;
};
