#pragma once

#include "printing/hub/TPrintoutForm.h"

#include <QString>
#include <functional>

// The inquiry report (report kind 10): the host's answer to a vehicle,
// title, plate, name or reserve inquiry, from rows of the inquiry archive,
// as one structured page block per inquiry.
class TqrInquiry : public TPrintoutForm {
public:
    explicit TqrInquiry(TdmReport& hub);

    // Report state: the inquiry kind (first four characters of TranType) and
    // what follows from it, set when a page header prints; the lease flag of
    // the first row, set at report start.
    QString InquiryKind;
    bool NameInquiry = false;
    bool TitleInquiry = false;
    bool Accepted = false;
    bool Lease = false;

    // ---- value rules ----------------------------------------------------------------
    // The comma-split rules of the report's labels, each trimmed; each is
    // empty when the text has no comma or the comma in question is its first
    // character.
    static QString BeforeFirstComma(const QString& text);
    static QString AfterFirstComma(const QString& text);
    static QString AfterLastComma(const QString& text);
    // The report title of a row of the archive.
    static QString Title(const QString& tranType, const QString& vinReq, const QString& titleReq,
                         const QString& licenseReq, const QString& nameReq, const QString& companyCode,
                         const QString& companyName);
    static QString RenewalPeriod(const QString& regClassCode);
    // The owner's date of birth (OwnDL1, "yyyymmdd") as "mm/dd/yyyy"; empty
    // when the field holds no date (a record answer carries the owner's
    // customer number there, which the owner's line already shows).
    static QString DateOfBirth(const QString& ownDL1);

private:
    QString field(const QString& name) const;
    QString field(const char* name) const { return field(QString::fromLatin1(name)); }
    std::function<QString()> columnOf(const char* name) const;
    std::function<QString()> dateOf(const char* name) const;

    void buildHeader();
    // The inquiry's sections from the top, each a band below the one before.
    void buildSections();
    rpt::ReportBand* addVehicleSection();
    rpt::ReportBand* addRegistrationSection(rpt::ReportBand* above);
    rpt::ReportBand* addInsuranceSection(rpt::ReportBand* above);
    rpt::ReportBand* addOwnerSection(rpt::ReportBand* above);
    rpt::ReportBand* addLienholderSection(rpt::ReportBand* above);
    rpt::ReportBand* addConditionsSection(rpt::ReportBand* above);
    rpt::ReportBand* addAdminFlagsSection(rpt::ReportBand* above);
};
