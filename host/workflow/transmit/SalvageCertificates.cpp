#include "host/workflow/transmit/SalvageCertificates.h"

#include "core/data/SalvageCertificateMark.h"
#include "host/workflow/transmit/ArrowCursor.h"
#include "platform/UiServices.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

namespace SalvageCertificates {

namespace {

// The accepted replies of a run that are parts-only deals: a preliminary
// answer registers nothing, and a deal whose commit the clerk abandoned
// keeps its preliminary answer among the run's replies.
const char* const AcceptedReplies =
    "select * from RegtComm where ((TransStat = '0') OR (TransStat = '0P') OR (TransStat = '0R')) AND "
    "((PlateTagCode = 'UN')) AND (NOT (TransType = 'PRLM'))";

// The deals the host accepted that are parts-only deals, of the current or
// archived deals.
QString acceptedDeals(bool archive) {
    return QStringLiteral("select * from %1 where (substr(TransStat, 1, 1) = '0') AND (PlateTagCode = 'UN')")
        .arg(archive ? QStringLiteral("RegtPurge") : QStringLiteral("Regt"));
}

struct Certificate {
    QString control;
    QString number;
};

db::Database& company() {
    return db::Database::dbCompany();
}

// `sql` narrowed to the deals of `certificates`, bound by name.
QString onlyFor(const QString& sql, const QList<Certificate>& certificates, QVariantMap& params) {
    QStringList marks;
    for (int i = 0; i < certificates.size(); ++i) {
        marks << QStringLiteral(":c%1").arg(i);
        params.insert(QStringLiteral("c%1").arg(i), certificates[i].control);
    }
    return sql + QStringLiteral(" AND (Control IN (%1))").arg(marks.join(QStringLiteral(", ")));
}

// The certificates the rows of `sql` name, in the rows' order.
QList<Certificate> certificatesOf(const QString& sql, const QVariantMap& params) {
    QList<Certificate> found;
    db::Query rows(company());
    rows.setSql(sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        rows.setParam(it.key(), it.value());
    rows.open();
    for (rows.first(); !rows.eof(); rows.next())
        found.append({rows["Control"].asString(), rows["TitleNum"].asString()});
    rows.close();
    return found;
}

// One box of lines, under the arrow cursor.
void tell(const QStringList& lines, plat::MsgIcon icon) {
    ArrowCursor arrow;
    plat::ui().showMessage(lines.join(QLatin1Char('\n')), icon);
}

QString line(const char* text, const Certificate& c) {
    return QString::fromLatin1(text).arg(c.number, c.control);
}

// Prints the certificates of `due` (the rows of `sql` narrowed to them) with
// `output` and marks those that printed; those that did not.
QList<Certificate> printAndMark(const QString& sql, const QList<Certificate>& due, bool archive,
                                ReportServices::Output output) {
    QVariantMap params;
    const QString narrowed = onlyFor(sql, due, params);
    ReportServices& reports = reportServices();
    QStringList printed;
    if (reports.OpenReportQuery(narrowed, params)) {
        reports.PrintReport(ReportServices::rkSalvageCertificate, output);
        printed = reports.PrintedRows();
    }
    QStringList marked;
    QList<Certificate> missed;
    for (const Certificate& c : due) {
        if (printed.contains(c.control))
            marked << c.control;
        else
            missed << c;
    }
    SalvageCertificateMark::MarkPrinted(company(), archive, marked);
    return missed;
}

} // namespace

void PrintAfterSend() {
    const QString accepted = QString::fromLatin1(AcceptedReplies);
    QList<Certificate> due;
    QStringList before;
    for (const Certificate& c : certificatesOf(accepted, {})) {
        if (SalvageCertificateMark::IsMarked(company(), false, c.control))
            before << line(PrintedBeforeText, c);
        else
            due << c;
    }
    if (!before.isEmpty())
        tell(before << QString::fromLatin1(WhereToPrintText), plat::MsgIcon::Information);
    if (due.isEmpty())
        return;
    const QList<Certificate> missed = printAndMark(accepted, due, false, 1);
    if (missed.isEmpty())
        return;
    QStringList lines;
    for (const Certificate& c : missed)
        lines << line(NotPrintedText, c);
    tell(lines << QString::fromLatin1(NextSendText) << QString::fromLatin1(WhereToPrintText),
         plat::MsgIcon::Warning);
}

void PrintForDeals(const QStringList& controls, bool archive, ReportServices::Output output) {
    if (controls.isEmpty())
        return;
    QList<Certificate> chosen;
    for (const QString& control : controls)
        chosen.append({control, QString()});
    QVariantMap params;
    const QString sql = acceptedDeals(archive);
    QList<Certificate> due = certificatesOf(onlyFor(sql, chosen, params), params);
    if (due.isEmpty()) {
        tell({QString::fromLatin1(NoneToPrintText)}, plat::MsgIcon::Information);
        return;
    }
    struct Closer {
        ~Closer() { reportServices().CloseReportQuery(); }
    } closer;
    if (output == 1) {
        due.removeIf([archive](const Certificate& c) {
            if (!SalvageCertificateMark::IsMarked(company(), archive, c.control))
                return false;
            ArrowCursor arrow;
            return plat::ui().ask(line(PrintAgainText, c), plat::MsgIcon::Confirmation, plat::BtnYes | plat::BtnNo,
                                  plat::BtnNo) != plat::BtnYes;
        });
        if (due.isEmpty())
            return;
    }
    printAndMark(sql, due, archive, output);
}

} // namespace SalvageCertificates
