/*
 * Carries out the dialog's work on the company tables, while the rules in RegNew decide which
 * fields and values are written. A preload clears the deal's old inquiry rows, adds new ones,
 * sends them to the host, and then judges success by what is still in InquiryReg. Completing a
 * deal finds or makes its row, posts the type's values, and posts fast-entry and decoded VIN
 * values in a second edit. Preload works through the shared inquiry table of RegDataModule,
 * whereas Done keeps its own cursor. The functions hold no state between calls, so the caller must
 * pass on whether a preload succeeded.
 */
#include "host/workflow/newreg/TRegNewDeal.h"

#include "core/config/TGlobal.h"
#include "core/data/RunDealCursor.h"
#include "core/data/TRegDataModule.h"
#include "core/data/TRegRecord.h"
#include "host/ReportServices.h"
#include "host/VinServices.h"
#include "host/workflow/inquiry/TInqHost.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"

namespace {

constexpr std::uint8_t kInquiryPrintOut = 10;

// "Reference = :r0 or Reference = :r1 ..." with the references bound.
QString referenceCondition(const QStringList& references, QVariantMap& params) {
    // An empty list gives an empty condition, which would leave a bare "where" in the caller's
    // SQL, so callers make sure there is at least one reference. Names count from r0 on each call,
    // so two conditions cannot share one params map.
    QStringList terms;
    for (int i = 0; i < references.size(); ++i) {
        const QString name = QStringLiteral("r%1").arg(i);
        terms << QStringLiteral("Reference = :") + name;
        params.insert(name, references[i]);
    }
    return terms.join(QStringLiteral(" or "));
}

// The table must already be in edit mode on the right row, and the caller posts afterwards.
void writeValues(db::Table& t, const QMap<QString, QString>& values) {
    for (auto it = values.begin(); it != values.end(); ++it)
        t[it.key()].setAsString(it.value());
}

} // namespace

bool TRegNewDeal::DealExists(const QString& control) {
    if (control.isEmpty()) return false;
    db::Query q(db::Database::CompanyAlias);
    q.setSql(QStringLiteral("select Control from Regt where Control = :c"));
    q.setParam(QStringLiteral("c"), control);
    q.open();
    const bool found = !q.eof();
    q.close();
    return found;
}

TRegNewDeal::PreloadOutcome TRegNewDeal::Preload(const RegNew::State& s, int preloadPrint) {
    PreloadOutcome outcome;
    const QList<RegNew::PreloadRow> rows = RegNew::PreloadRows(s);
    db::Table& inq = RegDataModule->InqRegTbl;
    if (!inq.active()) inq.open();

    // Only this deal's earlier preload rows go: another station may be
    // preloading its own deal in the same table.
    {
        QVariantMap params;
        const QString condition =
            referenceCondition({s.control + QLatin1Char('O'), s.control + QLatin1Char('V')}, params);
        db::Query del(db::Database::CompanyAlias);
        del.setSql(QStringLiteral("delete from InquiryReg where ") + condition);
        for (auto it = params.begin(); it != params.end(); ++it)
            del.setParam(it.key(), it.value());
        del.execSql();
        // The rows were deleted through a separate query, so the table is refreshed before new
        // rows are added through it.
        inq.refresh();
    }

    QStringList references;
    for (const RegNew::PreloadRow& row : rows) {
        TRegRecord::NewInquiry(inq, row.reference, s.control);
        inq.edit();
        writeValues(inq, row.fields);
        inq.post();
        references << row.reference;
    }
    // With nothing to ask, the outcome stays unsuccessful with no errors, and the host is not
    // contacted.
    if (references.isEmpty()) return outcome;

    TInqHost::Send(references, inq);

    // The preload succeeded when none of the references left in the list is
    // still pending in InquiryReg.db (accepted answers have been archived).
    references.removeAll(QString());
    QList<QStringList> failures;
    if (!references.isEmpty()) {
        QVariantMap params;
        db::Query q(db::Database::CompanyAlias);
        q.setSql(QStringLiteral("select * from InquiryReg where ") + referenceCondition(references, params));
        for (auto it = params.begin(); it != params.end(); ++it)
            q.setParam(it.key(), it.value());
        q.open();
        // Success is decided before the loop reads any messages. A pending row whose Msg1 is empty
        // therefore still fails the preload, but adds no text to errors.
        outcome.success = q.eof();
        for (; !q.eof(); q.next()) {
            QStringList messages;
            // Reading stops at the first missing or empty field: with Msg1, Msg2 and Msg4 filled,
            // only the first two are reported.
            for (int i = 1; i <= 10; ++i) {
                const QString field = QStringLiteral("Msg%1").arg(i);
                if (!q.findField(field)) break;
                const QString text = q[field].asString();
                if (text.isEmpty()) break;
                messages << text;
            }
            if (!messages.isEmpty())
                outcome.errors << QStringLiteral("Inquiry ") + q["Reference"].asString() +
                                      QStringLiteral(" failed with the following messages: ") + QStringLiteral("\n\n") +
                                      messages.join(QLatin1Char('\n'));
        }
        q.close();
    }

    // This does not depend on success: if one of two inquiries was archived and the other is still
    // pending, the archived answer is still printed or previewed.
    if ((preloadPrint == 1 || preloadPrint == 2) && !references.isEmpty()) {
        QVariantMap params;
        const QString sql = QStringLiteral("select * from InquiryArch where ") + referenceCondition(references, params);
        ReportServices& reports = reportServices();
        if (reports.OpenReportQuery(sql, params))
            reports.PrintReport(kInquiryPrintOut, preloadPrint == 1 ? 1 : 0);
        reports.CloseReportQuery();
    }
    inq.close();
    return outcome;
}

bool TRegNewDeal::Done(const RegNew::State& s, bool preloaded, bool fastEntry, bool completeExisting) {
    const RegNew::DealTypeRow row = RegNew::RowOf(s.type);
    // The new deal is made and written by its key through a cursor of its
    // own: the VIN's decoding between two writes may let the windows' events
    // run, which move the windows' deal cursor.
    RunDealCursor made;
    db::Table& t = made.Deal();
    t.open();
    if (t.locate(QStringLiteral("Control"), s.control)) {
        // Leaves before any edit, so the existing deal's row stays untouched.
        if (!completeExisting) return false;
    } else {
        if (row.renewalMaker)
            TRegRecord::NewRenewal(t, s.control);
        else
            TRegRecord::NewRegistration(t, s.control, row.noDefaults);
        t.refresh();
        // The cursor must stand on the new row before the edit below; without this check the
        // values could land in another deal.
        if (!t.locate(QStringLiteral("Control"), s.control))
            throw db::Error(QStringLiteral("The new deal %1 could not be read back.").arg(s.control));
    }
    t.edit();
    // PlateTagCode is read from the row before anything is written, so types without a code of
    // their own can keep it.
    writeValues(t, RegNew::DoneValues(s.type, s.twoStep, preloaded, Settings->ImportSourceCode(QStringLiteral("M")),
                                      t[QStringLiteral("PlateTagCode")].asString()));
    t.post();
    // The type's values are already posted here, so they do not depend on the fast-entry step or
    // the VIN decode.
    if (!fastEntry) return true;

    t.edit();
    writeValues(t, RegNew::FastEntryValues(s));
    if (s.fastVin.size() == 17) {
        if (const std::optional<VinDecodeResult> d = DecodeVinWithLibrary(s.fastVin)) {
            // The values are matched by position, so their order must follow the fields of Decode.
            // The library's status becomes resultCode, and any value other than 0 yields no
            // decoded fields.
            RegNew::Decode decode{d->make, d->body, d->year, d->weight, d->status, d->checkDigitValid};
            RegNew::DecodeLookups lookups;
            lookups.dmvMakeOfPolk = [](const QString& make) { return RegDataModule->DmvMakeOfPolk(make); };
            lookups.bodyKnown = [](const QString& body) {
                db::Query q(db::Database::TblsAlias);
                q.setSql(QStringLiteral("select POLKBodyCode from Body where POLKBodyCode = :b or DMVBodyCode = :b"));
                q.setParam(QStringLiteral("b"), body);
                q.open();
                const bool found = !q.eof();
                q.close();
                return found;
            };
            lookups.bodyVehicleClass = [](const QString& body) {
                return RegDataModule->BodyVehicleClass(QStringLiteral("PolkBodyCode"), body);
            };
            lookups.vehicleClassKnown = [](const QString& vehicleClass) {
                db::Query q(db::Database::TblsAlias);
                q.setSql(QStringLiteral("select * from VehicleClass where VehicleClass = :c"));
                q.setParam(QStringLiteral("c"), vehicleClass);
                q.open();
                const bool found = !q.eof();
                q.close();
                return found;
            };
            // Written after the fast-entry values, so a decoded value replaces a typed one where
            // both name the same field.
            writeValues(t, RegNew::DecodeValues(decode, s.ratedWeight, lookups));
        }
    }
    t.post();
    return true;
}
