/*
 * Maps each report type to its print-out kind and builds the SQL that selects a set of deals by
 * control number.
 */
#include "host/workflow/reglist/RegReportRules.h"

int RegReportKindOf(RegReportType type, int companyType) {
    switch (type) {
    case RegReportType::PullTicket:
        return 13;
    case RegReportType::FullReport:
        return 0;
    case RegReportType::Receipt:
        return 21;
    case RegReportType::Renewal:
        return 14;
    case RegReportType::VR9:
        return 15;
    case RegReportType::VR18:
        return companyType == 4 ? 26 : 16;
    case RegReportType::VR3:
        return 17;
    case RegReportType::VR28:
        return 18;
    case RegReportType::RegCard:
        return -1;
    case RegReportType::TagReturn:
        return 9;
    case RegReportType::SalvageCert:
        return 32;
    }
    // Reached only by a value outside the enumerators, which then gets the same kind as
    // PullTicket.
    return 13;
}

TRegReportQuery RegReportQuery(const QStringList& controls, bool archive) {
    TRegReportQuery q;
    QStringList lines{QStringLiteral("select * from %1 where (").arg(archive ? "RegtPurge" : "Regt")};
    for (int i = 0; i < controls.size(); ++i) {
        const QString name = QStringLiteral("c%1").arg(i);
        // Controls "A" and "B" give "(Control = :c0)" and "or (Control = :c1)", with params c0 =
        // "A" and c1 = "B".
        lines << QStringLiteral("%1(Control = :%2)").arg(i == 0 ? "" : "or ", name);
        q.params.insert(name, controls.at(i));
    }
    lines << QStringLiteral(")");
    q.sql = lines.join(u'\n');
    return q;
}
