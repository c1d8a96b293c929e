/*
 * Sends a vehicle inquiry to the host through a temporary table row and turns the answer into the
 * small structs its callers use. Ask does the whole exchange: it inserts the row, fills the
 * request, opens a session, sends, and reads the reply back from the same row. The two public
 * methods differ in the VINReq text and body fields they hand to it. Local guards close the
 * session first and then delete the row, on early returns and exceptions alike.
 */
#include "dealer/import/ImportHostInquiries.h"

#include "core/data/TRegRecord.h"
#include "host/exchange/HostSession.h"
#include "host/workflow/inquiry/TInqHost.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"

namespace {

void setIfPresent(db::Table& t, const char* field, const QString& value) {
    if (db::Field* f = t.findField(QLatin1String(field)))
        f->setAsString(value);
}
// A missing column reads as empty, so callers cannot tell it from a field the host left blank.
QString valueOf(db::Table& t, const char* field) {
    db::Field* f = t.findField(QLatin1String(field));
    return f ? f->asString() : QString();
}

} // namespace

ImportHostInquiries::Reply ImportHostInquiries::Ask(const QString& vin, const QString& vinReq,
                                                    const QString& makeBody, bool bodyClass) {
    Reply reply;
    db::Table inquiry(db::Database::CompanyAlias, QStringLiteral("Inquiry"));
    inquiry.open();
    // A row of that reference made by someone else is never touched: the
    // insert refuses the duplicate and nothing is asked.
    TRegRecord::NewInquiry(inquiry, vin, vin);
    // The guard is made after the insert has succeeded; made earlier, it would delete someone
    // else's row when the insert refuses a duplicate. The cancel drops an edit left open by an
    // exception, and errors are swallowed because a throw during unwinding would end the program.
    struct RemoveRow {
        db::Table& t;
        QString reference;
        ~RemoveRow() {
            try {
                t.cancel();
                t.refresh();
                if (t.locate(QStringLiteral("Reference"), reference))
                    t.deleteRecord();
            } catch (...) {
            }
        }
    } remove{inquiry, vin};

    inquiry.edit();
    setIfPresent(inquiry, "VINReq", vinReq);
    setIfPresent(inquiry, "Request", vin);
    // The host reads the body of a body-and-class request from MakeReq and
    // answers in MakeBody, which goes out empty: a body left in it would read
    // as an answer when the host gives none, and the repeat would never run.
    setIfPresent(inquiry, "MakeBody", QString());
    if (bodyClass)
        setIfPresent(inquiry, "MakeReq", makeBody);
    setIfPresent(inquiry, "BatchSeq", QStringLiteral("M"));
    setIfPresent(inquiry, "QEL4", QStringLiteral("F"));
    setIfPresent(inquiry, "QEL5", QStringLiteral("F"));
    if (bodyClass)
        setIfPresent(inquiry, "ReasonCode", QStringLiteral("VB"));
    inquiry.post();

    if (inquiry.isEmpty() || !inquiry.locate(QStringLiteral("Reference"), vin))
        return reply;
    // HostClose runs on every way out from here, a failed HostOpen included.
    struct Session {
        bool opened;
        ~Session() { HostClose(); }
    } session{false};
    session.opened = HostOpen(hostCode_, 0) == 0;
    if (!session.opened)
        return reply;
    TInqHost::SendOne(inquiry);
    inquiry.refresh();
    if (!inquiry.locate(QStringLiteral("Reference"), vin))
        return reply;
    reply.answered = true;
    reply.vehInsCode = valueOf(inquiry, "VehInsCode");
    reply.odometer = valueOf(inquiry, "Odometer");
    reply.color = valueOf(inquiry, "Color");
    reply.makeBody = valueOf(inquiry, "MakeBody");
    reply.regClassCode = valueOf(inquiry, "RegClassCode");
    return reply;
}

HostVehicleRecord ImportHostInquiries::AskHostVehicleRecord(const QString& vin) {
    const Reply r = Ask(vin, vin, QString(), false);
    HostVehicleRecord result;
    result.answered = r.answered;
    if (r.answered) {
        result.inspectionCode = r.vehInsCode;
        result.odometer = r.odometer;
        result.color = r.color;
    }
    return result;
}

HostBodyClass ImportHostInquiries::AskHostBodyClass(const QString& vin, const QString& vehBody) {
    const Reply first = Ask(vin, vin + QLatin1Char('I'), vehBody, true);
    HostBodyClass result;
    result.answered = first.answered;
    if (!first.answered)
        return result;
    result.classCode = first.regClassCode;
    result.color = first.color;
    if (first.makeBody.isEmpty()) {
        // The first call has already deleted its row, which lets the repeat insert the same VIN as
        // reference again.
        const Reply repeat = Ask(vin, vin + QLatin1Char('I'), QString(), true);
        // Class and colour are taken together, so they come from one reply; an unanswered repeat
        // leaves the first values.
        if (result.classCode.isEmpty() && repeat.answered) {
            result.classCode = repeat.regClassCode;
            result.color = repeat.color;
        }
    }
    return result;
}
