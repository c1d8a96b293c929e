#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

// The rules of the registration list's report mode, kept apart from its
// buttons: the print-out kind of each report type and the report query over
// the selected deals.

// The report type buttons, in their order on the tool bar.
enum class RegReportType {
    PullTicket,
    FullReport,
    Receipt,
    Renewal,
    VR9,
    VR18,
    VR3,
    VR28,
    RegCard,
    TagReturn,
    SalvageCert,
};

// The print-out kind of a report type for a company of `companyType`; -1 for
// the registration card (no print-out).
int RegReportKindOf(RegReportType type, int companyType);

// The report query over the deals `controls` (in row order) of the current
// ("Regt") or archived ("RegtPurge") deal table; the control numbers are
// bound, never pasted.
struct TRegReportQuery {
    QString sql;
    QVariantMap params;
};
TRegReportQuery RegReportQuery(const QStringList& controls, bool archive);
