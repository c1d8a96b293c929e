/*
 * Runs a customer inquiry through two tables: a request row is written to InquiryReg and sent, and
 * the answer is looked up in InquiryArch. Exchange clears old rows first and turns each outcome,
 * whether answer, message or exception, into a CustomerInquiryResult. PrintAnswer prints an
 * archived answer by its reference, and Install hands both functions to the CustomerInquiry.
 */
#include "entry/ui/CustomerInquiryHost.h"

#include "core/MainWindowServices.h"
#include "core/data/TRegRecord.h"
#include "entry/model/actions/RegEntryController.h"
#include "host/ReportServices.h"
#include "host/workflow/inquiry/TInqHost.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Table.h"

#include <exception>

namespace {

// The values must be given in this order: control number or reference first, requestor second.
const QString kCustomerFilter = QStringLiteral("Reference = ? and Requestor = ?");

CustomerAnswer archivedCustomerAnswer(db::Table& archive) {
    CustomerAnswer a;
    a.status = archive["Status"].asString().trimmed();
    for (int i = 1; i <= 10; ++i)
        a.conditions << archive[QStringLiteral("Cond%1").arg(i)].asString();
    a.ownLine1 = archive["OwnLine1"].asString();
    a.ownDL1 = archive["OwnDL1"].asString().trimmed();
    a.ownLine2 = archive["OwnLine2"].asString();
    a.ownLine3 = archive["OwnLine3"].asString();
    a.ownLine4 = archive["OwnLine4"].asString();
    a.ownLine7 = archive["OwnLine7"].asString();
    return a;
}

} // namespace

CustomerInquiryResult CustomerInquiryHost::Exchange(const QString& control, const QString& id) {
    CustomerInquiryResult r;
    const QString requestor = QString::fromLatin1(CustomerInquiry::Requestor);
    // Declared outside the try block so that the handler can still cancel an open edit.
    db::Table inquiries(db::Database::CompanyAlias, "InquiryReg");
    try {
        db::Database& company = db::Database::dbCompany();
        // With earlier rows gone, an archive row found under this control number after the send
        // cannot be left over from a former inquiry.
        company.execSql(QStringLiteral("delete from InquiryArch where ") + kCustomerFilter,
                        {control, requestor});
        company.execSql(QStringLiteral("delete from InquiryReg where ") + kCustomerFilter,
                        {control, requestor});

        // The table shows this deal's customer inquiry only, so the send
        // and the archiving find no other row under the control number.
        inquiries.setFilter(kCustomerFilter, {control, requestor});
        inquiries.open();
        TRegRecord::NewInquiry(inquiries, control, requestor);
        inquiries.refresh();
        // An empty table here means the new row did not arrive, and there would be nothing to edit
        // or send.
        if (inquiries.isEmpty())
            throw db::Error(
                QStringLiteral("The inquiry row of control %1 could not be read back.").arg(control));
        inquiries.first();
        inquiries.edit();
        for (const auto& [field, value] : CustomerInquiry::RequestFields(id))
            inquiries[field].setAsString(value);
        inquiries.post();

        QStringList references{control};
        r.sessionOpened = TInqHost::Send(references, inquiries);
        if (r.sessionOpened && !references.isEmpty()) {
            // The reference is taken from the list after the send, and the archive is searched
            // under it rather than under the control number.
            r.reference = references.first();
            db::Table archive(db::Database::CompanyAlias, "InquiryArch");
            archive.setFilter(kCustomerFilter, {r.reference, requestor});
            archive.open();
            if (!archive.isEmpty()) {
                archive.first();
                r.answer = archivedCustomerAnswer(archive);
                r.answered = true;
            }
            archive.close();
        }
        // Without an archived answer, the request row may carry a message. It is read before the
        // row is deleted; if the row is gone, the message stays empty.
        if (!r.answered) {
            inquiries.refresh();
            if (!inquiries.isEmpty()) {
                inquiries.first();
                r.message = inquiries["Msg1"].asString();
                inquiries.deleteRecord();
            }
        }
        inquiries.close();
    } catch (const std::exception& e) {
        const QString text = QString::fromLocal8Bit(e.what());
        MainWindow().LogError(
            QStringLiteral("The customer inquiry for %1 (control %2) failed: %3").arg(id, control, text));
        // A failure between edit and post leaves the row open, so the pending change is dropped.
        if (inquiries.state() == db::DataSetState::Edit || inquiries.state() == db::DataSetState::Insert)
            inquiries.cancel();
        // Starting from a new result discards a partly read answer. The session counts as opened,
        // so the caller gets the error text instead of a failed connection.
        r = CustomerInquiryResult();
        r.sessionOpened = true;
        r.message = text;
    }
    return r;
}

void CustomerInquiryHost::PrintAnswer(RegEntryController& controller, const QString& reference) {
    controller.setHostBusy(true);
    ReportServices& reports = reportServices();
    const QVariantMap params{{QStringLiteral("reference"), reference},
                             {QStringLiteral("requestor"), QString::fromLatin1(CustomerInquiry::Requestor)}};
    // Only archive rows with status 0 are printed; the report is skipped if the query does not
    // open, but the query is closed either way.
    if (reports.OpenReportQuery(QStringLiteral("select * from InquiryArch where\n(Status = '0') and\n"
                                               "(Reference = :reference) and (Requestor = :requestor)"),
                                params))
        reports.PrintReport(ReportServices::rkInquiry, 0);
    reports.CloseReportQuery();
    controller.setHostBusy(false);
}

void CustomerInquiryHost::Install(CustomerInquiry& inquiry, RegEntryController& controller) {
    inquiry.exchange = &CustomerInquiryHost::Exchange;
    // The controller is captured by reference and must outlive every use of this callback.
    inquiry.printAnswer = [&controller](const QString& reference) { PrintAnswer(controller, reference); };
}
