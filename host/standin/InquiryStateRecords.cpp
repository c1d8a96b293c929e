/*
 * Answers vehicle record and customer inquiries from a set of state records kept as JSON in a
 * HostStore. Load replaces the set in one transaction, storing vehicles under their title and
 * customers under their ID, with plates, VINs and names as indexes that lead to those keys.
 * Install registers Answer, which looks at the down switch first and then passes the request to
 * answerRecord or answerCustomer. A reply row starts as a copy of the request row, gets the found
 * values and is turned into text by TParse.
 */
#include "host/standin/InquiryStateRecords.h"

#include "host/exchange/TParse.h"
#include "host/standin/HostStore.h"
#include "platform/Clock.h"
#include "platform/db/Error.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Collections of the state account.
const char* const kVehicles = "INQ-VEHICLE";   // title -> the vehicle's JSON
const char* const kPlates = "INQ-PLATE";       // plate -> title
const char* const kVins = "INQ-VIN";           // VIN -> title
const char* const kCustomers = "INQ-CUSTOMER"; // customer ID -> {"type","name","titles"}
const char* const kNames = "INQ-NAME";         // customer name (upper case) -> customer ID
const char* const kBodies = "INQ-BODY";        // body code -> {"enhanced","class"}
const char* const kSwitches = "INQ-SWITCH";    // "DOWN" -> Error|Status|Silence
const char* const kDownKey = "DOWN";

const QString account() {
    return QString::fromLatin1(InquiryStateRecords::Account);
}

// The one spelling for record keys, so " 1ab2345 " finds "1AB2345". HostStore does not normalize
// keys, so both storing and looking up must go through here.
QString key(const QString& jsonText) {
    return jsonText.trimmed().toUpper();
}

// Text that is not a JSON object gives an empty object, so its fields then read as empty instead
// of failing.
QJsonObject readInquiryObject(const QString& jsonText) {
    return QJsonDocument::fromJson(jsonText.toUtf8()).object();
}

QString compact(const QJsonObject& o) {
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

std::optional<QJsonObject> vehicleByTitle(HostStore& store, const QString& title) {
    if (title.trimmed().isEmpty()) return std::nullopt;
    const auto jsonText = store.record(account(), kVehicles, key(title));
    if (!jsonText) return std::nullopt;
    return readInquiryObject(*jsonText);
}

// Looks up in two steps: the index gives a title, and the title gives the vehicle. An index entry
// whose title has no vehicle counts as not found.
std::optional<QJsonObject> vehicleBy(HostStore& store, const char* index, const QString& value) {
    if (value.trimmed().isEmpty()) return std::nullopt;
    const auto title = store.record(account(), index, key(value));
    return title ? vehicleByTitle(store, *title) : std::nullopt;
}

// A customer by ID or name: its ID, or empty.
QString customerId(HostStore& store, const QString& idOrName) {
    if (idOrName.trimmed().isEmpty()) return QString();
    // The ID is tried before the name, so a text that is both finds the customer with that ID. The
    // name index already holds IDs in key form, so its value is returned unchanged.
    if (store.record(account(), kCustomers, key(idOrName))) return key(idOrName);
    return store.record(account(), kNames, key(idOrName)).value_or(QString());
}

// A missing value or one that is not a JSON string reads as empty, so a year has to be written as
// "2020" and not as 2020. Fields that may be numbers or booleans are read without this helper.
QString jsonText(const QJsonObject& o, const char* name) {
    return o.value(QLatin1String(name)).toString();
}

// "NAMES ID": the line the host gives for an owner.
QString nameLine(const QJsonObject& person) {
    const QString id = jsonText(person, "id");
    return id.isEmpty() ? jsonText(person, "name") : jsonText(person, "name") + u' ' + id;
}

QString cityLine(const QJsonObject& place) {
    // With all three parts empty this still gives a comma and two blanks, which is why
    // answerCustomerRecord tests the city before calling it.
    return QStringLiteral("%1, %2 %3").arg(jsonText(place, "city"), jsonText(place, "state"), jsonText(place, "zip"));
}

// "CALLEV,STICKER": the record's CAL LEV code and sticker type, empty when it
// has neither.
QString stateRecordEmissionsLine(const QJsonObject& v) {
    const QString calLev = jsonText(v, "calLev");
    const QString sticker = jsonText(v, "stickerType");
    // The comma stays when only one part is present, so a sticker type "V" alone gives ",V" and
    // each part keeps its place.
    return calLev.isEmpty() && sticker.isEmpty() ? QString() : calLev + u',' + sticker;
}

// `Cond1`-`Cond10`: the record's conditions, the lines past its last empty.
void setStateRecordConditions(host::MemoryRow& row, const QJsonObject& record) {
    // All ten fields are written even when the list is shorter, which clears values copied from
    // the request. Conditions past the tenth are dropped.
    const QJsonArray conditions = record.value("conditions").toArray();
    for (int i = 1; i <= 10; ++i)
        row.setFieldText(QStringLiteral("Cond%1").arg(i),
                         i <= conditions.size() ? conditions.at(i - 1).toString() : QString());
}

// The reply's row: the request's values, accepted, the messages cleared. The
// header's second field 17 stays empty, so the reply carries 17 header values.
host::MemoryRow acceptedRow(const host::MemoryRow& request) {
    // Working on a copy hands the request's values back in the reply, so any field a caller does
    // not set keeps what the request held.
    host::MemoryRow row = request;
    row.setFieldText("Status", "0");
    for (int i = 1; i <= 10; ++i)
        row.setFieldText(QStringLiteral("Msg%1").arg(i), QString());
    if (row.hasField("QEL1")) row.setFieldText("QEL1", QString());
    return row;
}

// `byVin`: the record was found by its VIN (the vehicle inquiry of the entry
// form), which a record with the vehicle's codes answers with them.
void fillRecordAnswer(host::MemoryRow& row, const QJsonObject& v, bool byVin) {
    // Several fields carry something other than their name suggests: LicenseDate takes the
    // insurer's effective date, DealerReq the plate type and CurrentFee the use type. Follow this
    // mapping rather than the names when changing it.
    row.setFieldText("Title", jsonText(v, "title"));
    row.setFieldText("TitleDate", jsonText(v, "veipInspection"));
    row.setFieldText("License", jsonText(v, "plate"));
    row.setFieldText("LicenseDate", jsonText(v.value("insurer").toObject(), "effective"));
    row.setFieldText("DealerReq", jsonText(v, "plateType"));
    row.setFieldText("ExpDate", jsonText(v, "plateExpires"));
    // Asked by VIN, a record with the vehicle's colour codes answers them
    // as the state does ("BLK" or "BLK/WHI") in Color.
    const QString color = byVin && v.contains(QLatin1String("colorCode")) ? jsonText(v, "colorCode")
                                                                          : jsonText(v, "color");
    row.setFieldText("CurrentFee", jsonText(v, "useType"));
    row.setFieldText("DecalYearNum", jsonText(v, "decal"));
    row.setFieldText("ModelYear", jsonText(v, "year"));
    row.setFieldText("MakeBody", jsonText(v, "make") + u'/' + jsonText(v, "body") + u'/' + jsonText(v, "model"));
    row.setFieldText("VIN", jsonText(v, "vin"));
    row.setFieldText("Weight", jsonText(v, "weight"));
    row.setFieldText("Odometer", jsonText(v, "odometer"));
    row.setFieldText("Color", color);
    row.setFieldText("Jurisdiction", stateRecordEmissionsLine(v));
    row.setFieldText("Power", jsonText(v, "fuel"));
    row.setFieldText("VehInsCode", jsonText(v, "inspection"));
    row.setFieldText("EmisCert", jsonText(v, "emissionsExempt"));

    // A record without an owner gives an empty object here, so the owner fields are overwritten
    // with empty parts and the type falls back to "I".
    const QJsonObject owner = v.value("owner").toObject();
    row.setFieldText("OwnDL1", jsonText(owner, "id"));
    row.setFieldText("OwnType1", jsonText(owner, "type").isEmpty() ? QStringLiteral("I") : jsonText(owner, "type"));
    row.setFieldText("OwnLine1", nameLine(owner));
    row.setFieldText("OwnLine2", jsonText(owner, "address"));
    row.setFieldText("OwnLine3", cityLine(owner));
    row.setFieldText("OwnLine4", jsonText(owner, "county"));
    row.setFieldText("Ownership", jsonText(v, "ownership"));
    // Co-owner and lessee share the same second-person fields, so only one can be shown and the
    // co-owner wins. With neither, these fields keep the request's values.
    if (v.contains("coOwner")) {
        const QJsonObject co = v.value("coOwner").toObject();
        row.setFieldText("OwnDL2", jsonText(co, "id"));
        row.setFieldText("OwnType2", "I");
        row.setFieldText("OwnLine6", nameLine(co));
        row.setFieldText("OwnLine7", jsonText(co, "address"));
        row.setFieldText("OwnLine8", cityLine(co));
        row.setFieldText("OwnLine9", jsonText(co, "mailCity"));
    } else if (v.contains("lessee")) {
        const QJsonObject lessee = v.value("lessee").toObject();
        row.setFieldText("OwnDL2", jsonText(lessee, "id"));
        row.setFieldText("OwnType2",
                         jsonText(lessee, "id").isEmpty() ? QStringLiteral("C") : QStringLiteral("I"));
        // A care-of lessee is shown by name alone, as in "C/O SMITH", while any other lessee gets
        // the name and ID line.
        row.setFieldText("OwnLine6", lessee.value("careOf").toBool()
                                         ? QStringLiteral("C/O ") + jsonText(lessee, "name")
                                         : nameLine(lessee));
        row.setFieldText("OwnLine7", jsonText(lessee, "address"));
        row.setFieldText("OwnLine8", cityLine(lessee));
        row.setFieldText("OwnLine9", jsonText(lessee, "county"));
    }
    setStateRecordConditions(row, v);
    const QJsonObject insurer = v.value("insurer").toObject();
    row.setFieldText("InsCode", jsonText(insurer, "code"));
    row.setFieldText("InsName", jsonText(insurer, "name"));
    row.setFieldText("InsPolicy", jsonText(insurer, "policy"));
    row.setFieldText("InsStatus", jsonText(insurer, "status"));
    row.setFieldText("Msg1", QStringLiteral("RECORD FOUND - TITLE %1").arg(jsonText(v, "title")));
}

// The flag lines of an administrative-flags answer as the host sends them in
// Section9: a summary line "FLAG_SUMMARY|count|cents" and one line
// "code|cents|description" per flag, each line ended by "@". A record
// written with a ready "section9" text sends that text as it is.
QString flagLines(const QJsonObject& flags) {
    const QJsonArray list = flags.value("flags").toArray();
    if (list.isEmpty())
        return jsonText(flags, "section9");
    qint64 total = 0;
    QString lines;
    for (const QJsonValue& f : list) {
        const QJsonObject flag = f.toObject();
        const QJsonValue amount = flag.value("cents");
        // The amount may be a JSON number or a text of digits; text that is not a whole number
        // counts as 0.
        const qint64 cents = amount.isDouble() ? qint64(amount.toDouble()) : amount.toString().toLongLong();
        total += cents;
        lines += jsonText(flag, "code") + u'|' + QString::number(cents) + u'|' + jsonText(flag, "description") + u'@';
    }
    // The summary goes first but can only be built after the loop has added up the amounts. Flags
    // of 2500 and "1000" cents give "FLAG_SUMMARY|2|3500@" followed by their two lines.
    return QStringLiteral("FLAG_SUMMARY|%1|%2@").arg(list.size()).arg(total) + lines;
}

// Must run after fillRecordAnswer, because it replaces the insurer's InsStatus when the record has
// flags. The count and cents fields come from the record as written and are not worked out from
// the flag list, so the loaded document has to keep them in agreement.
void fillAdminFlags(host::MemoryRow& row, const QJsonObject& v) {
    const QJsonObject flags = v.value("adminFlags").toObject();
    const QString count = jsonText(flags, "count");
    row.setFieldText("LsrNameType", count.isEmpty() ? QStringLiteral("0") : count);
    row.setFieldText("LsrCode", jsonText(flags, "cents"));
    if (!flags.isEmpty()) row.setFieldText("InsStatus", jsonText(flags, "status"));
    row.setFieldText("Section9", flagLines(flags));
}

QString renderInquiry(const host::MemoryRow& row, quint8 kind) {
    QString reply;
    TParse().Build(row, reply, kind);
    return reply;
}

QString notFound(const host::MemoryRow& request, quint8 kind) {
    // Starts again from the request, so nothing the caller has already put in its own row reaches
    // the reply. The result is still a normal reply; only Status "1" and the message mark it.
    host::MemoryRow row = acceptedRow(request);
    row.setFieldText("Status", "1");
    row.setFieldText("Msg1", QString::fromLatin1(InquiryStateRecords::NotFoundText));
    return renderInquiry(row, kind);
}

// The customer record the entry form asks for behind its ".I." buttons: a
// record inquiry (kind 1) from requestor "P" by customer ID or name only. The
// answer is the customer's own record: `OwnLine1` the name and 14 characters
// ending in the customer ID, `OwnDL1` the date of birth (empty for a
// company), street, "CITY, ST ZIP", county, `OwnLine7` the FEIN and the
// customer's conditions (stops among them).
bool asksForCustomerRecord(const host::MemoryRow& request) {
    // The requestor is compared with case after trimming. A title, plate or VIN in the request
    // makes it a vehicle search instead.
    return request.value("Requestor").trimmed() == QLatin1String(InquiryStateRecords::CustomerRequestor) &&
           !request.value("NameReq").trimmed().isEmpty() && request.value("TitleReq").trimmed().isEmpty() &&
           request.value("LicenseReq").trimmed().isEmpty() && request.value("VINReq").trimmed().isEmpty();
}

QString answerCustomerRecord(HostStore& store, const host::MemoryRow& request) {
    const QString id = customerId(store, request.value("NameReq"));
    const auto record = id.isEmpty() ? std::nullopt : store.record(account(), kCustomers, id);
    if (!record) return notFound(request, hmkInquiry);
    const QJsonObject c = readInquiryObject(*record);
    // Any type other than "I" counts as a company, and its birth date is then left out.
    const bool company = jsonText(c, "type") != QLatin1String("I");
    host::MemoryRow row = acceptedRow(request);
    row.setFieldText("OwnType1", jsonText(c, "type"));
    // The ID part is always 14 characters wide with at least one leading blank, so a reader can
    // cut it from the end of the line. A 9-character ID gets five blanks before it; a longer one
    // keeps its last 13 characters. The name is cut at 44, which limits the line to 58.
    row.setFieldText("OwnLine1", jsonText(c, "name").left(44) + id.right(13).rightJustified(14));
    row.setFieldText("OwnDL1", company ? QString() : jsonText(c, "birthDate"));
    row.setFieldText("OwnLine2", jsonText(c, "address"));
    row.setFieldText("OwnLine3", jsonText(c, "city").isEmpty() ? QString() : cityLine(c));
    row.setFieldText("OwnLine4", jsonText(c, "county"));
    row.setFieldText("OwnLine7", jsonText(c, "fein"));
    setStateRecordConditions(row, c);
    row.setFieldText("Msg1", QStringLiteral("CUSTOMER RECORD FOUND - %1").arg(id));
    return renderInquiry(row, hmkInquiry);
}

QString answerRecord(HostStore& store, const host::MemoryRow& request) {
    const QString reason = request.value("ReasonCode").trimmed().toUpper();
    host::MemoryRow row = acceptedRow(request);
    // This reason asks only for a body code's description and class, so it is settled before any
    // search. The code comes from MakeReq or, when that is blank, from the vehicle with the
    // requested VIN.
    if (reason == QLatin1String("VB")) {
        QString body = request.value("MakeReq").trimmed().toUpper();
        if (body.isEmpty()) {
            // The deal import marks its body-and-class request with an "I"
            // after the 17-character VIN.
            QString vin = request.value("VINReq").trimmed();
            // Testing the length as well as the letter leaves a 17-character value whole and takes
            // off only the added mark.
            if (vin.size() == 18 && vin.endsWith(QLatin1Char('I'))) vin.chop(1);
            if (const auto v = vehicleBy(store, kVins, vin)) body = jsonText(*v, "body");
        }
        const auto known = body.isEmpty() ? std::nullopt : store.record(account(), kBodies, body);
        // An unknown body still gives an accepted reply with both fields empty, not a not-found
        // answer.
        const QJsonObject b = known ? readInquiryObject(*known) : QJsonObject();
        row.setFieldText("MakeBody", jsonText(b, "enhanced"));
        row.setFieldText("RegClassCode", jsonText(b, "class"));
        return renderInquiry(row, hmkInquiry);
    }
    // Has to come before the vehicle search, which would otherwise take the name and answer with
    // the customer's first vehicle.
    if (asksForCustomerRecord(request)) return answerCustomerRecord(store, request);
    // Tries title, plate, VIN and then name, and the first hit wins. A value that finds nothing
    // does not end the search: an unknown title with a known plate still gets that plate's
    // vehicle.
    std::optional<QJsonObject> v = vehicleByTitle(store, request.value("TitleReq"));
    if (!v) v = vehicleBy(store, kPlates, request.value("LicenseReq"));
    bool byVin = false;
    if (!v) {
        v = vehicleBy(store, kVins, request.value("VINReq"));
        byVin = v.has_value();
    }
    if (!v) {
        const QString id = customerId(store, request.value("NameReq"));
        if (!id.isEmpty()) {
            const QJsonArray titles = readInquiryObject(store.record(account(), kCustomers, id).value_or(QString()))
                                          .value("titles")
                                          .toArray();
            // Only the first title is used, which is the first vehicle of the loaded document that
            // names this customer. A customer without titles ends as not found.
            if (!titles.isEmpty()) v = vehicleByTitle(store, titles.first().toString());
        }
    }
    if (!v) return notFound(request, hmkInquiry);
    fillRecordAnswer(row, *v, byVin);
    if (reason == QLatin1String("AF")) fillAdminFlags(row, *v);
    return renderInquiry(row, hmkInquiry);
}

QString answerCustomer(HostStore& store, const host::MemoryRow& request) {
    QString id = customerId(store, request.value("NameReq"));
    if (id.isEmpty()) {
        std::optional<QJsonObject> v = vehicleByTitle(store, request.value("TitleReq"));
        if (!v) v = vehicleBy(store, kPlates, request.value("LicenseReq"));
        if (!v) v = vehicleBy(store, kVins, request.value("VINReq"));
        // When the name finds nobody, the customer is the owner of the requested vehicle; co-owner
        // and lessee are not considered. An owner without an ID leads to the not-found reply.
        if (v) id = key(jsonText(v->value("owner").toObject(), "id"));
    }
    const auto record = id.isEmpty() ? std::nullopt : store.record(account(), kCustomers, id);
    if (!record) return notFound(request, hmkCustomerInquiry);
    const QJsonObject customer = readInquiryObject(*record);
    host::MemoryRow row = acceptedRow(request);
    row.setFieldText("CustomerID", id);
    row.setFieldText("CustomerType", jsonText(customer, "type"));
    row.setFieldText("CustomerName", jsonText(customer, "name"));
    const QJsonArray titles = customer.value("titles").toArray();
    // Year, month and day in fixed width make a text comparison a date comparison, provided
    // plateExpires has the same form. "20250131" sorts before "20250201" and is expired on that
    // day; a plate that expires today is still active, and an empty date counts as expired.
    const QString today = plat::clock().today().toString("yyyyMMdd");
    int n = 0;
    for (const QJsonValue& title : titles) {
        const auto v = vehicleByTitle(store, title.toString());
        // A title without a vehicle is passed over without using up a number, so the numbered
        // fields have no gaps. After ten vehicles the rest are ignored, and the count in Msg1
        // stops at ten too.
        if (!v || n == 10) continue;
        ++n;
        // Adds the current number to the field name, so "TitleNum" becomes "TitleNum3" for the
        // third vehicle. It reads n by reference, so n must be raised before the first call.
        const auto put = [&](const char* base, const QString& value) {
            row.setFieldText(QStringLiteral("%1%2").arg(QLatin1String(base)).arg(n), value);
        };
        put("NumOwners", v->contains("coOwner") ? QStringLiteral("2") : QStringLiteral("1"));
        put("NumLiens", QString::number(v->value("liens").toInt()));
        put("GarageJur", jsonText(v->value("owner").toObject(), "county"));
        put("TitleNum", jsonText(*v, "title"));
        put("PlateNum", jsonText(*v, "plate"));
        put("PlateType", jsonText(*v, "plateType"));
        put("ExpireDate", jsonText(*v, "plateExpires"));
        put("ModelYear", jsonText(*v, "year"));
        put("VehicleMake", jsonText(*v, "make"));
        put("VehicleBody", jsonText(*v, "body"));
        put("VehicleID", jsonText(*v, "vin"));
        put("PlateStatus",
            jsonText(*v, "plateExpires") < today ? QStringLiteral("EXPIRED") : QStringLiteral("ACTIVE"));
    }
    row.setFieldText("Msg1", QStringLiteral("CUSTOMER FOUND - %1 VEHICLE(S)").arg(n));
    return renderInquiry(row, hmkCustomerInquiry);
}

QString downName(InquiryStateRecords::Down mode) {
    switch (mode) {
    case InquiryStateRecords::Down::Error:
        return QStringLiteral("ERROR");
    case InquiryStateRecords::Down::Status:
        return QStringLiteral("STATUS");
    case InquiryStateRecords::Down::Silence:
        return QStringLiteral("SILENCE");
    case InquiryStateRecords::Down::Up:
        break;
    }
    // Up has no name; the empty text tells Load to store no switch.
    return QString();
}

InquiryStateRecords::Down downOfName(const QString& name) {
    const QString n = name.trimmed().toUpper();
    if (n == QLatin1String("ERROR")) return InquiryStateRecords::Down::Error;
    if (n == QLatin1String("STATUS")) return InquiryStateRecords::Down::Status;
    if (n == QLatin1String("SILENCE")) return InquiryStateRecords::Down::Silence;
    // Empty and unknown names both mean Up, so a missing switch record reads as a working host.
    return InquiryStateRecords::Down::Up;
}

// A customer's own record from a person of the document: type ("I" when
// none), name, address and the customer-record fields.
void takeCustomerRecord(QJsonObject& c, const QJsonObject& person) {
    c.insert("type", jsonText(person, "type").isEmpty() ? QStringLiteral("I") : jsonText(person, "type"));
    // Each field is written even when the person lacks it. Load relies on this: once "name" is
    // present, the customer's details count as taken. The titles are left alone.
    for (const char* field : {"name", "address", "city", "state", "zip", "county", "birthDate", "fein"})
        c.insert(QLatin1String(field), jsonText(person, field));
    c.insert("conditions", person.value("conditions").toArray());
}

void clearCollection(HostStore& store, const char* collection) {
    // recordKeys returns a finished list, so removing records inside the loop does not disturb it.
    for (const QString& k : store.recordKeys(account(), collection))
        store.removeRecord(account(), collection, k);
}

} // namespace

void InquiryStateRecords::Load(HostStore& store, const QByteArray& json) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    // Checked before the transaction begins, so unreadable input leaves the stored records
    // untouched.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw db::Error(QStringLiteral("The inquiry state records are not valid JSON (offset %1: %2).")
                            .arg(error.offset)
                            .arg(error.errorString()));
    const QJsonObject root = doc.object();
    store.transaction([&] {
        // Clearing is part of the transaction, so an error thrown further down brings the previous
        // set back. The switch is cleared as well: loading a document without "down" sets the host
        // to Up.
        for (const char* c : {kVehicles, kPlates, kVins, kCustomers, kNames, kBodies, kSwitches})
            clearCollection(store, c);
        // Collected in memory first because one person can appear on several vehicles and again in
        // the customer list; each is then written once with all titles.
        QMap<QString, QJsonObject> customers;
        for (const QJsonValue& value : root.value("vehicles").toArray()) {
            const QJsonObject v = value.toObject();
            const QString title = key(jsonText(v, "title"));
            if (title.isEmpty() || key(jsonText(v, "plate")).isEmpty() || key(jsonText(v, "vin")).isEmpty())
                throw db::Error(QStringLiteral("An inquiry state record lacks its title, plate or VIN: %1")
                                    .arg(compact(v)));
            store.setRecord(account(), kVehicles, title, compact(v));
            // Plate and VIN hold only the title, so the vehicle's data exists once. When two
            // vehicles share a plate, the later one takes the index entry.
            store.setRecord(account(), kPlates, key(jsonText(v, "plate")), title);
            store.setRecord(account(), kVins, key(jsonText(v, "vin")), title);
            for (const char* role : {"owner", "coOwner", "lessee"}) {
                const QJsonObject person = v.value(role).toObject();
                const QString id = key(jsonText(person, "id"));
                if (id.isEmpty()) continue;
                QJsonObject& c = customers[id];
                // The first vehicle that names a person supplies the details; later ones only add
                // their title.
                if (!c.contains("name")) takeCustomerRecord(c, person);
                QJsonArray titles = c.value("titles").toArray();
                titles.append(title);
                c.insert("titles", titles);
            }
        }
        // Customers the state knows without a vehicle on record (or with
        // more about them than a title shows: date of birth, FEIN, stops).
        for (const QJsonValue& value : root.value("customers").toArray()) {
            const QJsonObject person = value.toObject();
            const QString id = key(jsonText(person, "id"));
            if (id.isEmpty())
                throw db::Error(QStringLiteral("An inquiry state customer lacks its ID: %1").arg(compact(person)));
            QJsonObject& c = customers[id];
            const QJsonArray titles = c.value("titles").toArray();
            // An entry in the customer list replaces the details taken from a vehicle completely,
            // so a field left out here becomes empty even if an owner entry had it.
            takeCustomerRecord(c, person);
            c.insert("titles", titles);
        }
        for (auto it = customers.cbegin(); it != customers.cend(); ++it) {
            store.setRecord(account(), kCustomers, it.key(), compact(it.value()));
            // Customers are written in ID order, so when two share a name the index keeps the one
            // with the higher ID.
            store.setRecord(account(), kNames, key(jsonText(it.value(), "name")), it.key());
        }
        for (const QJsonValue& value : root.value("bodies").toArray()) {
            const QJsonObject b = value.toObject();
            QJsonObject kept;
            kept.insert("enhanced", jsonText(b, "enhanced"));
            kept.insert("class", jsonText(b, "class"));
            store.setRecord(account(), kBodies, key(jsonText(b, "code")), compact(kept));
        }
        // Going to the mode and back brings the text to its stored form: "status" becomes
        // "STATUS", and an unknown word becomes empty and is not stored.
        const QString down = downName(downOfName(jsonText(root, "down")));
        if (!down.isEmpty()) store.setRecord(account(), kSwitches, kDownKey, down);
    });
}

bool InquiryStateRecords::LoadFileIfEmpty(HostStore& store, const QString& path) {
    // Only vehicles count as content, so a store holding just customers or a down switch is loaded
    // over and loses them. False means either that vehicles were there or that the file could not
    // be opened; a bad document throws from Load.
    if (VehicleCount(store) > 0) return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    Load(store, file.readAll());
    return true;
}

int InquiryStateRecords::VehicleCount(HostStore& store) {
    return int(store.recordKeys(account(), kVehicles).size());
}

void InquiryStateRecords::SetDown(HostStore& store, Down mode) {
    // Up is stored as the absence of the record, which DownMode reads back as Up.
    if (mode == Down::Up)
        store.removeRecord(account(), kSwitches, kDownKey);
    else
        store.setRecord(account(), kSwitches, kDownKey, downName(mode));
}

InquiryStateRecords::Down InquiryStateRecords::DownMode(HostStore& store) {
    return downOfName(store.record(account(), kSwitches, kDownKey).value_or(QString()));
}

std::optional<int> InquiryStateRecords::Answer(StandInExchange& exchange, HostStore& store, QString& reply) {
    // Other kinds are declined with nullopt and the reply is left untouched. For the two inquiry
    // kinds the number goes with the reply: 1 with a built one, including not found and Status
    // "2", 2 with the bare down text, and 3 with an empty reply.
    if (exchange.kind != hmkInquiry && exchange.kind != hmkCustomerInquiry) return std::nullopt;
    const quint8 kind = quint8(exchange.kind);
    // Read from the store at every inquiry, so a mode set through SetDown applies from the next
    // one without a new Install.
    switch (DownMode(store)) {
    case Down::Error:
        reply = QString::fromLatin1(DownText);
        return 2;
    case Down::Status: {
        host::MemoryRow row = acceptedRow(exchange.row);
        row.setFieldText("Status", "2");
        row.setFieldText("Msg1", QString::fromLatin1(DownText));
        reply = renderInquiry(row, kind);
        return 1;
    }
    case Down::Silence:
        reply.clear();
        return 3;
    case Down::Up:
        break;
    }
    reply =
        kind == hmkCustomerInquiry ? answerCustomer(store, exchange.row) : answerRecord(store, exchange.row);
    return 1;
}

void InquiryStateRecords::Install() {
    for (int kind : {int(hmkInquiry), int(hmkCustomerInquiry)})
        HostStandIn::setDefaultAnswerer(kind, &InquiryStateRecords::Answer);
}

void InquiryStateRecords::Uninstall() {
    // Takes the answerer away for both kinds without putting an earlier one back; the records
    // themselves stay in the store.
    for (int kind : {int(hmkInquiry), int(hmkCustomerInquiry)})
        HostStandIn::setDefaultAnswerer(kind, nullptr);
}
