#include "host/standin/StandInDealAnswers.h"
#include "host/standin/StandInDealKinds.h"
#include "host/standin/StandInRecorder.h"
#include "host/standin/StandInRecoveryAnswers.h"

#include "host/exchange/TParse.h"
#include "platform/Clock.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"

#include <QDate>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <array>

namespace {

constexpr const char* FeeCollection = "FeeSchedule";
constexpr const char* FlagCollection = "AdminFlags";
constexpr const char* DmvCollection = "DmvRecords";
constexpr const char* CardCollection = "RegCards";
constexpr const char* SettingCollection = "Settings";
constexpr const char* ReferenceCollection = "References";
constexpr int MaxAnswer = 4095;

// A new preliminary reference ("P" and seven digits), remembered with the
// control number it was issued to.
QString issueReference(HostStore& store, const QString& account, const QString& control) {
    QString reference;
    store.transaction([&] {
        const int next = store.record(account, SettingCollection, "NextReference").value_or("1").toInt();
        store.setRecord(account, SettingCollection, "NextReference", QString::number(next + 1));
        reference = "P" + QString::number(next).rightJustified(7, '0');
        store.setRecord(account, ReferenceCollection, reference, control.trimmed().toUpper());
    });
    return reference;
}

// The fee fields of a schedule row, in cents.
const QStringList& feeFields() {
    static const QStringList fields{"TitleFee", "RegFee", "TransferFee", "LienFee", "Fee3", "Fee4", "Fee5"};
    return fields;
}

// The host's own title-fee field is four characters wide and holds whole
// dollars; every fee the deal shows and prints is in cents, the title fee
// among them as Fee3.
constexpr const char* WholeDollarField = "TitleFee";

// Used when the account has no schedule row for the deal (cents).
const QList<std::pair<QString, qint64>>& fallbackFees() {
    static const QList<std::pair<QString, qint64>> fees{{"TitleFee", 10000}, {"RegFee", 13500}};
    return fees;
}

// Fields a request must carry, by kind (PlateTagCode) and transaction type.
// The owner of a fee estimate named by the customer ID is known to the
// state by that ID and needs no name: a 60-day deal's estimate goes as the
// kind of registration asked about, with its Maryland-licensed owner often
// named by the ID alone.
QStringList requiredFields(const host::MemoryRow& row) {
    const QString kind = row.value("PlateTagCode").trimmed().toUpper();
    const QString transType = row.value("TransType").trimmed().toUpper();
    QStringList fields{"Control", "TransType"};
    if (kind == "AF") return fields << "Plate";
    if (transType == "BACK" || transType == "FINQ" || transType == "UPDT") return fields;
    // An address change carries no vehicle; a duplicate title, a renewal or
    // substitution and a safety inspection name no owner and address on
    // their pages.
    if (kind == "MA") return fields;
    if (kind == "LR" || kind == "SR" || kind == "SW" || kind == "ST" || kind == "SI") return fields << "VehVIN";
    if (kind == "D" || kind == "SS") return fields;
    fields << "VehVIN";
    const bool estimateById = row.value("Own1TimeState").trimmed().toUpper().startsWith("FE") &&
                              !row.value("OwnSupp1").trimmed().isEmpty();
    if (kind != "X" && kind != "XI" && kind != "CP") {
        if (!estimateById) fields << "Own1LastName";
        fields << "OwnAddress1" << "OwnZIP";
    }
    return fields;
}

bool noPreliminaryPhase(const host::MemoryRow& row) {
    const QString kind = row.value("PlateTagCode").trimmed().toUpper();
    const QString type = row.value("TransType").trimmed().toUpper();
    return kind == "SI" || kind == "AF" || kind == "CP" || type == "BACK" ||
           ((kind == "X" || kind == "XI") && !row.value("OwnA2Suffix").trimmed().isEmpty());
}

QJsonObject jsonRecord(HostStore& store, const QString& account, const char* collection, const QString& key) {
    const std::optional<QString> text = store.record(account, collection, key.trimmed().toUpper());
    if (!text) return {};
    return QJsonDocument::fromJson(text->toUtf8()).object();
}

QString down(HostStore& store, const QString& account) {
    return store.record(account, SettingCollection, "Down").value_or(QString()).trimmed().toLower();
}

QString columns(qint64 value, int width) {
    return QString::number(qMax<qint64>(0, value)).rightJustified(width, '0').right(width);
}

// Fills the fees of the request from the schedule, those the deal's kind is
// charged (StandInDealKinds); returns the total in cents.
qint64 applyFees(HostStore& store, const QString& account, host::MemoryRow& row, QString& breakdown) {
    const QString kind = row.value("PlateTagCode").trimmed().toUpper();
    const int months = row.value("RegMonths").trimmed().toInt();
    const int weight = row.value("VehEmptyWeight").trimmed().toInt();
    QList<std::pair<QString, qint64>> fees = fallbackFees();
    const QJsonArray rows =
        QJsonDocument::fromJson(store.record(account, FeeCollection, kind).value_or("[]").toUtf8()).array();
    for (const QJsonValue& v : rows) {
        const QJsonObject r = v.toObject();
        const int m = r.value("months").toInt();
        const int w = r.value("maxWeight").toInt();
        if ((m == 0 || m == months) && (w == 0 || weight <= w)) {
            fees.clear();
            for (const QString& f : feeFields())
                if (r.contains(f)) fees.append({f, qint64(r.value(f).toDouble())});
            break;
        }
    }
    // A fee the kind is not charged is no fee of the deal, whatever the
    // schedule holds: its field goes out of the answer empty.
    const StandInDealKind& charged = StandInDealKinds::Of(kind);
    for (const QString& f : feeFields())
        if (!charged.charges(f)) row.setFieldText(f, QString());
    fees.removeIf([&charged](const auto& fee) { return !charged.charges(fee.first); });
    // The schedule's lien fee is per lienholder the deal records ("1" or
    // "2"); a deal without a lien ("N", or none given) is charged none.
    const QString liens = row.value("LienNames").trimmed().toUpper();
    const int lienholders = liens == "1" ? 1 : liens == "2" ? 2 : 0;
    for (auto& [name, cents] : fees)
        if (name == QLatin1String("LienFee")) cents *= lienholders;
    if (fees.removeIf([](const auto& fee) { return fee.first == QLatin1String("LienFee") && fee.second == 0; }) > 0)
        row.setFieldText("LienFee", QString());
    // An admin-flags deal is charged the amount due on the flags it clears
    // (Fee2, in cents).
    qint64 total = kind == "AF" ? row.value("Fee2").trimmed().toLongLong() : 0;
    QHash<QString, qint64> byName;
    for (const auto& [name, cents] : fees) {
        row.setFieldText(name, QString::number(name == QLatin1String(WholeDollarField) ? cents / 100 : cents));
        byName.insert(name, cents);
        total += cents;
    }
    if (byName.contains(WholeDollarField) && !byName.contains("Fee3"))
        row.setFieldText("Fee3", QString::number(byName.value(WholeDollarField)));
    const qint64 misc = byName.value("Fee3") + byName.value("Fee4") + byName.value("Fee5") + byName.value("RegFee");
    breakdown = StandInDealAnswers::FeeBreakdownLine(byName.value("TitleFee"), byName.value("LienFee"),
                                                     byName.value("TransferFee"), misc, 0, total);
    row.setFieldText("EFTAmount", QString::number(total));
    return total;
}

// One item a pool issued: which pool, and the number.
struct PoolItem {
    QString pool;
    QString item;
    // The request carried the number (the dealer's own item of the pool)
    // rather than the host choosing it.
    bool carried = false;
};

// Numbers the host chose for a deal and took back (key "POOL|ITEM"): a
// request carrying one is stale, since the deal it went to no longer has it.
constexpr const char* ReturnedCollection = "ReturnedItems";

QString returnedKey(const QString& pool, const QString& item) {
    return HostStore::normalName(pool) + "|" + item.trimmed().toUpper();
}

// The fields a deal's items go into, by pool. The sticker number of a deal is
// its Lien1FirstName (what the commit dialog, the list, the receipts and the
// forms read); its Sticker field is the ownership document's issue date.
struct ItemField {
    const char* pool;
    const char* field;
};

QList<ItemField> itemFieldsOf(const QString& kind) {
    if (kind == "X" || kind == "XI") return {{"TempTag", "Plate"}};
    // A salvage certificate registers nothing: no plate, no sticker; nor
    // does an address change or a duplicate title.
    static const QStringList noItemKinds = {"LG", "LL", "LF", "UN", "LS", "MA", "LR"};
    if (noItemKinds.contains(kind)) return {};
    return {{"Plate", "Plate"}, {"Sticker", "Lien1FirstName"}};
}

// The item of a pool in the host's words.
QString itemNameOf(const QString& pool) {
    if (pool == "TempTag") return QStringLiteral("TEMP TAG");
    if (pool == "Sticker") return QStringLiteral("STICKER");
    return QStringLiteral("PLATE");
}

// What the host says when a pool ran out.
QString poolEmptyText(const QString& pool) {
    if (pool == "TempTag") return QStringLiteral("NO TEMPORARY TAGS AVAILABLE - INVENTORY EXHAUSTED");
    if (pool == "Sticker") return QStringLiteral("NO STICKERS AVAILABLE - INVENTORY EXHAUSTED");
    return QStringLiteral("NO PLATES AVAILABLE - INVENTORY EXHAUSTED");
}

// Gives `items` back to their pools.
void returnItems(HostStore& store, const QString& account, const QList<PoolItem>& items) {
    for (const PoolItem& i : items) {
        store.returnToPool(account, i.pool, i.item);
        if (!i.carried) store.setRecord(account, ReturnedCollection, returnedKey(i.pool, i.item), "1");
    }
}

// Issues the items a deal lacks into its fields, those its kind gets from
// the host (StandInDealKinds); `taken` gets what was taken.
// When a pool ran out, what was taken goes back and its name comes back.
QString issueInventory(HostStore& store, const QString& account, host::MemoryRow& row, const QString& control,
                       QList<PoolItem>& taken) {
    const QString kind = row.value("PlateTagCode").trimmed().toUpper();
    const StandInDealKind& given = StandInDealKinds::Of(kind);
    for (const ItemField& f : itemFieldsOf(kind)) {
        if (!row.value(f.field).trimmed().isEmpty() || !given.issues(QLatin1String(f.pool))) continue;
        const QString item = store.takeFromPool(account, f.pool, control);
        if (!item.isEmpty()) store.removeRecord(account, ReturnedCollection, returnedKey(f.pool, item));
        if (item.isEmpty()) {
            returnItems(store, account, taken);
            for (const PoolItem& i : taken)
                for (const ItemField& g : itemFieldsOf(kind))
                    if (g.pool == i.pool) row.setFieldText(g.field, QString());
            taken.clear();
            return f.pool;
        }
        row.setFieldText(f.field, item);
        taken.append({f.pool, item});
    }
    return {};
}

// ---- items held for a preliminary answer ----------------------------------------------
//
// The items a preliminary answer issued are held for its deal until the real
// transaction comes. A hold is kept per account and control number in the
// record collection PreliminaryHolds: {"session": id, "items": [[pool, item],
// ...]}. An accepted real transaction makes the items the deal's for good; a
// hold goes back when its session ends without that: the commit was
// abandoned, the answer was a fee estimate, the real transaction was refused
// or never came (the program then puts the deal back as it was before the
// run, without the items). A refused real transaction keeps the hold until
// the session ends, so the deal sent again in the same session (after its
// admin flags were cleared) still carries its items.

constexpr const char* HoldCollection = "PreliminaryHolds";

struct Hold {
    QString session;
    QList<PoolItem> items;
};

std::optional<Hold> readHold(HostStore& store, const QString& account, const QString& control) {
    const QJsonObject o = jsonRecord(store, account, HoldCollection, control);
    if (o.isEmpty()) return std::nullopt;
    Hold h;
    h.session = o.value("session").toString();
    for (const QJsonValue& v : o.value("items").toArray())
        h.items.append({v.toArray().at(0).toString(), v.toArray().at(1).toString(), v.toArray().at(2).toBool()});
    return h;
}

void writeHold(HostStore& store, const QString& account, const QString& control, const Hold& h) {
    QJsonArray items;
    for (const PoolItem& i : h.items) items.append(QJsonArray{i.pool, i.item, i.carried});
    const QJsonObject o{{"session", h.session}, {"items", items}};
    store.setRecord(account, HoldCollection, control.trimmed().toUpper(),
                    QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
}

void dropHold(HostStore& store, const QString& account, const QString& control) {
    store.removeRecord(account, HoldCollection, control.trimmed().toUpper());
}

bool carries(const host::MemoryRow& row, const PoolItem& item) {
    for (const ItemField& f : itemFieldsOf(row.value("PlateTagCode").trimmed().toUpper()))
        if (f.pool == item.pool && row.value(f.field).trimmed() == item.item) return true;
    return false;
}

// A new preliminary answer for the deal: the items of an earlier hold that the
// request still carries stay held, the others go back, and `taken` joins them.
void holdForPreliminary(HostStore& store, const StandInExchange& ex, const QString& control,
                        const QList<PoolItem>& taken) {
    Hold next;
    next.session = ex.session;
    if (const std::optional<Hold> earlier = readHold(store, ex.account, control)) {
        QList<PoolItem> gone;
        for (const PoolItem& i : earlier->items) (carries(ex.row, i) ? next.items : gone).append(i);
        returnItems(store, ex.account, gone);
    }
    next.items += taken;
    if (next.items.isEmpty())
        dropHold(store, ex.account, control);
    else
        writeHold(store, ex.account, control, next);
}

// The deal's real transaction came: accepted, its items are the deal's for
// good; refused, they stay held until the end of this session and then go
// back to their pools.
void settleHold(HostStore& store, const QString& account, const QString& session, const QString& control,
                bool accepted) {
    std::optional<Hold> hold = readHold(store, account, control);
    if (!hold) return;
    if (accepted) {
        dropHold(store, account, control);
    } else {
        hold->session = session;
        writeHold(store, account, control, *hold);
    }
}

// The host's one register of plates, stickers and temporary tags: a number
// a request carries is one the host may put on this deal. A number the host
// chose for a deal and took back into its pool is on no deal; on a new issue (kind
// N, X, XI or none) a number issued to or held for another deal, or recorded
// on another new issue that is not backed out, is that deal's. A renewal, transfer or tag return
// carries the vehicle's registered plate, which the register does not
// refuse. Empty when the numbers may go on the deal; else the refusal.
bool newIssueKind(const QString& kind) {
    return kind.isEmpty() || kind == "N" || kind == "X" || kind == "XI";
}

// The dealer's own numbers of a pool that the request carries (never issued
// by the host, free in the pool) are taken for the deal, so the host issues
// them to no other deal; they join `taken` marked as carried.
void claimCarriedItems(HostStore& store, const QString& account, const host::MemoryRow& row, const QString& control,
                       QList<PoolItem>& taken) {
    for (const ItemField& f : itemFieldsOf(row.value("PlateTagCode").trimmed().toUpper())) {
        const QString item = row.value(f.field).trimmed();
        if (!item.isEmpty() && store.issuePoolItem(account, f.pool, item, control))
            taken.append({f.pool, item, true});
    }
}

// The kind (PlateTagCode) of a recorded deal, read from its last request.
QString kindOfRecord(const HostDealRecord& d) {
    host::MemoryRow request;
    for (const THostField& f : TParse::FieldTable(hmkTransaction))
        request.addField(f.name, f.name.compare("Section9", Qt::CaseInsensitive) == 0);
    try {
        TParse().Parse(request, d.lastRequest, hmkTransaction);
    } catch (const std::exception&) {
        return QStringLiteral("?");
    }
    return request.value("PlateTagCode").trimmed().toUpper();
}

// Whether the host gives deal `control` of `kind` a registration card: one
// the fixture names for that deal (of any kind: a temporary tag's, say), or
// with "*" every deal of a kind that gets one (StandInDealKinds), never a
// temporary tag, whose registration is the tag the dealer prints.
bool cardOf(HostStore& store, const QString& account, const QString& control, const QString& kind) {
    if (store.record(account, CardCollection, control.trimmed().toUpper())) return true;
    return store.record(account, CardCollection, "*") && StandInDealKinds::Of(kind).card;
}

QString carriedItemRefusal(HostStore& store, const QString& account, const host::MemoryRow& row,
                           const QString& control) {
    const QString kind = row.value("PlateTagCode").trimmed().toUpper();
    const bool newIssue = newIssueKind(kind);
    std::optional<QList<HostDealRecord>> recorded;
    for (const ItemField& f : itemFieldsOf(kind)) {
        const QString item = row.value(f.field).trimmed();
        if (item.isEmpty()) continue;
        const QString name = itemNameOf(f.pool);
        if (store.poolHasItem(account, f.pool, item)) {
            const QString to = store.poolItemIssuedTo(account, f.pool, item).trimmed();
            if (!to.isEmpty()) {
                if (newIssue && to.compare(control, Qt::CaseInsensitive) != 0)
                    return QString("%1 %2 ALREADY ISSUED").arg(name, item);
                continue;
            }
            if (store.record(account, ReturnedCollection, returnedKey(f.pool, item)))
                return QString("%1 %2 NOT ISSUED TO THIS DEAL").arg(name, item);
        }
        if (!newIssue) continue;
        if (!recorded) recorded = store.deals(account);
        for (const HostDealRecord& d : *recorded)
            if (d.control.compare(control, Qt::CaseInsensitive) != 0 && d.state != "X" &&
                d.inventory.value(f.pool).trimmed().compare(item, Qt::CaseInsensitive) == 0 &&
                newIssueKind(kindOfRecord(d)))
                return QString("%1 %2 ALREADY ISSUED").arg(name, item);
    }
    return {};
}

void clearMessages(host::MemoryRow& row) {
    for (int i = 1; i <= 10; ++i) row.setFieldText(QString("Msg%1").arg(i), QString());
}

// The state's name and address differences of the deal's vehicle. A deal
// that names no owner (a renewal, a duplicate title) or gives no address has
// nothing to differ from the state's: it is asked no decision, which would
// offer its empty name or address to keep.
void compareWithDmv(HostStore& store, const QString& account, host::MemoryRow& row) {
    const QJsonObject r = jsonRecord(store, account, DmvCollection, row.value("VehVIN"));
    if (r.isEmpty()) return;
    const auto differs = [&](const char* field, const char* key) {
        return r.contains(key) && r.value(key).toString().trimmed().compare(row.value(field).trimmed(),
                                                                            Qt::CaseInsensitive) != 0;
    };
    const bool named = !row.value("Own1LastName").trimmed().isEmpty();
    const bool addressed = !row.value("OwnAddress1").trimmed().isEmpty();
    if (named && (differs("Own1LastName", "lastName") || differs("Own1FirstName", "firstName"))) {
        row.setFieldText("Own1LastName", r.value("lastName").toString());
        row.setFieldText("Own1FirstName", r.value("firstName").toString());
        row.setFieldText("OwnChg1", "1");
    }
    if (addressed && (differs("OwnAddress1", "address") || differs("OwnCity", "city") ||
                      differs("OwnState", "state") || differs("OwnZIP", "zip"))) {
        row.setFieldText("OwnAddress1", r.value("address").toString());
        row.setFieldText("OwnCity", r.value("city").toString());
        row.setFieldText("OwnState", r.value("state").toString());
        row.setFieldText("OwnZIP", r.value("zip").toString());
        row.setFieldText("OwnCheck", "1");
    }
}

int render(const host::MemoryRow& row, QString& reply) {
    QString text;
    TParse().Build(row, text, hmkTransaction);
    if (text.size() > MaxAnswer) {
        reply = QStringLiteral("REPLY TOO LONG");
        return 2;
    }
    reply = text;
    return 1;
}

int refuse(host::MemoryRow& row, const QString& reason, QString& reply) {
    row.setFieldText("TransStat", "1");
    row.setFieldText("Msg1", reason.left(80));
    return render(row, reply);
}

// The expiry of a temporary tag the answer issues, when the request carries
// none: from the delivery date (else the processing day) 60 days for a 60-day
// tag (91 for a reissue, temporary-tag status "2"), 14 for an in-transit tag.
void setTempTagExpiry(host::MemoryRow& row, const QString& kind) {
    if (kind != "X" && kind != "XI") return;
    if (!row.value("PlateExpDate").trimmed().isEmpty()) return;
    QDate from = QDate::fromString(row.value("NotaryDate").trimmed().left(8), "yyyyMMdd");
    if (!from.isValid()) from = plat::clock().today();
    const int days = kind == "XI" ? 14 : row.value("Lease2NameType").trimmed().startsWith('2') ? 91 : 60;
    row.setFieldText("PlateExpDate", from.addDays(days).toString("yyyyMMdd"));
}

} // namespace

QString StandInDealAnswers::FeeBreakdownLine(qint64 titleFee, qint64 lienFee, qint64 transferFee, qint64 miscFee,
                                             qint64 excise, qint64 total) {
    // Columns: 1-4 blank, 5 "D", 6 blank, amounts 1-3 (7), 4-6 (5), 7 (4),
    // 9's leading digit, 8 (5), 9's last five, 10 (5), 11 and 12 (7).
    QString line = "    D ";
    line += columns(excise, 7) + columns(0, 7) + columns(excise, 7);
    line += columns(titleFee, 5) + columns(lienFee, 5) + columns(transferFee, 5);
    line += columns(0, 4) + "0" + columns(miscFee, 5) + columns(0, 5) + columns(0, 5);
    line += columns(total, 7) + columns(total, 7);
    return line;
}

QByteArray StandInDealAnswers::CardPdf(const QString& control) {
    const QByteArray text = "(REGISTRATION CARD " + control.toLatin1() + ") Tj";
    const QByteArray stream = "BT /F1 14 Tf 72 720 Td " + text + " ET";
    QList<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 396] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + QByteArray::number(stream.size()) + " >>\nstream\n" + stream + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    QByteArray pdf = "%PDF-1.4\n";
    QList<int> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const int xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (int o : offsets) pdf += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

void StandInDealAnswers::Load(HostStore& store, const QString& account, const QByteArray& json) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw db::Error(QStringLiteral("Deal answers: not a JSON object (%1)").arg(error.errorString()));
    const QJsonObject root = doc.object();
    store.transaction([&] {
        for (const char* c : {FeeCollection, FlagCollection, DmvCollection, CardCollection})
            for (const QString& key : store.recordKeys(account, c)) store.removeRecord(account, c, key);
        const QJsonObject fees = root.value("feeSchedule").toObject();
        for (auto it = fees.begin(); it != fees.end(); ++it)
            store.setRecord(account, FeeCollection, it.key().toUpper(),
                            QString::fromUtf8(QJsonDocument(it.value().toArray()).toJson(QJsonDocument::Compact)));
        const QJsonObject pools = root.value("pools").toObject();
        for (auto it = pools.begin(); it != pools.end(); ++it) {
            QStringList items;
            for (const QJsonValue& v : it.value().toArray()) items << v.toString();
            store.addPoolItems(account, it.key(), items);
        }
        for (const char* name : {"adminFlags", "dmvRecords"}) {
            const QJsonObject records = root.value(name).toObject();
            const char* collection = QByteArray(name) == "adminFlags" ? FlagCollection : DmvCollection;
            for (auto it = records.begin(); it != records.end(); ++it)
                store.setRecord(account, collection, it.key().trimmed().toUpper(),
                                QString::fromUtf8(QJsonDocument(it.value().toObject()).toJson(QJsonDocument::Compact)));
        }
        for (const QJsonValue& v : root.value("cards").toArray())
            store.setRecord(account, CardCollection, v.toString().trimmed().toUpper(), "1");
    });
}

bool StandInDealAnswers::LoadFileIfEmpty(HostStore& store, const QString& account, const QString& path) {
    if (!store.recordKeys(account, FeeCollection).isEmpty()) return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    Load(store, account, file.readAll());
    return true;
}

void StandInDealAnswers::SetDown(HostStore& store, const QString& account, const QString& mode) {
    if (mode.trimmed().isEmpty())
        store.removeRecord(account, SettingCollection, "Down");
    else
        store.setRecord(account, SettingCollection, "Down", mode.trimmed());
}

namespace {

// A preliminary request or a fee estimate: no deal is recorded; the items it
// issues are held for the deal (a fee estimate gives them back at once).
int answerPreliminary(StandInExchange& exchange, HostStore& store, const QString& control, const QString& kind,
                      QString& reply) {
    host::MemoryRow& row = exchange.row;
    const QString& account = exchange.account;
    QList<PoolItem> taken;
    if (const QString empty = issueInventory(store, account, row, control, taken); !empty.isEmpty())
        return refuse(row, poolEmptyText(empty), reply);
    if (row.value("Own1TimeState").trimmed().toUpper().startsWith("FE")) {
        returnItems(store, account, taken);
    } else {
        claimCarriedItems(store, account, row, control, taken);
        holdForPreliminary(store, exchange, control, taken);
    }
    setTempTagExpiry(row, kind);
    QString breakdown;
    const qint64 total = applyFees(store, account, row, breakdown);
    row.setFieldText("LienA1MiddleName", issueReference(store, account, control));
    row.setFieldText("TransStat", "0");
    row.setFieldText("Msg1", breakdown);
    // The line the clerk reads (the breakdown above is data for forms).
    row.setFieldText("Msg2", QString::fromLatin1(StandInDealAnswers::PreliminaryLine)
                                 .arg(total / 100)
                                 .arg(total % 100, 2, 10, QChar('0')));
    return render(row, reply);
}

// The state a real transaction of `type` gives its deal: pending, backed out,
// the state recorded (an update, a final inquiry) or registered.
QString transactionState(const QString& type, const std::optional<HostDealRecord>& known) {
    if (type == "PEND" || type == "RENI" || type == "PNDR" || type == "PNDS") return "P";
    if (type == "BACK") return "X";
    if (type == "UPDT" || type == "FINQ") return known ? known->state : QString();
    return "R";
}

// The host's record of an accepted real transaction (`deal` holds what the
// host knew of it, with its new state and reference).
void recordTransaction(HostStore& store, const StandInExchange& exchange, HostDealRecord deal, const QString& kind,
                       const QString& reply) {
    const host::MemoryRow& row = exchange.row;
    deal.account = exchange.account;
    deal.control = row.value("Control").trimmed();
    deal.transType = row.value("TransType").trimmed().toUpper();
    // The host's record keeps each fee under the deal field that carries it
    // (the title fee as Fee3), where the day's posting reads it.
    StandInRecorder::KeepDealFees(deal, row);
    for (const ItemField& f : itemFieldsOf(kind))
        if (!row.value(f.field).trimmed().isEmpty()) deal.inventory.insert(f.pool, row.value(f.field).trimmed());
    deal.lastRequest = exchange.request;
    deal.lastAnswer = reply;
    deal.date = plat::clock().now().toUTC();
    store.putDeal(deal);
}

// The owner's address the clerk chose against the state's record ("Entered
// Address", OwnCheck "A"), sent as a correction (PNDR, PNDS) after the host
// accepted the deal: the correction is the station's deal whole, so the
// address goes into the host's copy of the deal, which a recovery gives back,
// and with it each owner's name the correction carries (the name the clerk
// chose, "Entered Name", or the state's, with its choice mark); nothing else
// changes. The deal stays as the host
// holds it (registered, pending, ...) with its day, fees and items: the
// station keeps its deal as the transmit left it and reads no answer to the
// follow-up. A deal the host holds no transaction of is refused.
bool isAddressFollowUp(const QString& type, const host::MemoryRow& row) {
    return (type == "PNDR" || type == "PNDS") && row.value("OwnCheck").trimmed().toUpper() == "A";
}

int answerAddressFollowUp(StandInExchange& exchange, HostStore& store, const QString& control, QString& reply) {
    host::MemoryRow& row = exchange.row;
    std::optional<HostDealRecord> known = store.deal(exchange.account, control);
    if (!known || known->state.trimmed().isEmpty()) return refuse(row, "NO RECORD OF THIS DEAL", reply);
    row.setFieldText("TransStat", "0" + known->state.trimmed().left(1).toUpper());
    const int result = render(row, reply);
    if (result != 1) return result;
    host::MemoryRow copy = StandInRecorder::RowForKind(hmkTransaction);
    try {
        TParse().Parse(copy, known->lastAnswer, hmkTransaction);
    } catch (const db::Error&) {
        // a record without a readable answer keeps the follow-up's fields
        copy = row;
    }
    for (const char* f : {"OwnAddress1", "OwnAddress2", "OwnCity", "OwnCounty", "OwnState", "OwnZIP", "OwnCheck"})
        copy.setFieldText(f, row.value(f));
    for (const auto& owner : {std::array<const char*, 4>{"Own1LastName", "Own1FirstName", "Own1MiddleName", "OwnChg1"},
                              std::array<const char*, 4>{"Own2LastName", "Own2FirstName", "Own2MiddleName", "OwnChg2"}})
        if (!row.value(owner[0]).trimmed().isEmpty())
            for (const char* f : owner)
                copy.setFieldText(f, row.value(f));
    QString kept;
    TParse().Build(copy, kept, hmkTransaction);
    known->lastAnswer = kept;
    store.putDeal(*known);
    return result;
}

} // namespace

std::optional<int> StandInDealAnswers::Answer(StandInExchange& exchange, HostStore& store, QString& reply) {
    host::MemoryRow& row = exchange.row;
    const QString account = exchange.account;
    const QString type = row.value("TransType").trimmed().toUpper();
    if (type == "RCVR") return StandInRecoveryAnswers::AnswerRecovery(exchange, store, reply);
    if (type == "DOCU") return std::nullopt; // answered by its own conversation
    const QString control = row.value("Control").trimmed();
    const QString kind = row.value("PlateTagCode").trimmed().toUpper();

    const QString mode = down(store, account);
    if (mode == "silence") return 3;
    clearMessages(row);
    if (mode == "2" || mode == "2r") {
        row.setFieldText("TransStat", mode.toUpper());
        row.setFieldText("Msg1", DownText);
        return render(row, reply);
    }
    // A refused real transaction leaves the deal carrying the items of its
    // committed preliminary answer.
    const auto refuseDeal = [&](const QString& reason) {
        if (type != "PRLM") settleHold(store, account, exchange.session, control, false);
        return refuse(row, reason, reply);
    };
    if (row.value("CompanyCode").trimmed().toUpper() != account) return refuseDeal("INVALID COMPANY");
    for (const QString& f : requiredFields(row))
        if (row.value(f).trimmed().isEmpty()) return refuseDeal("REQUIRED FIELD MISSING: " + f.toUpper());
    if (const QString why = carriedItemRefusal(store, account, row, control); !why.isEmpty()) return refuseDeal(why);

    if (type == "PRLM") return answerPreliminary(exchange, store, control, kind, reply);
    if (isAddressFollowUp(type, row)) return answerAddressFollowUp(exchange, store, control, reply);

    // A real transaction.
    if (kind == "AF") {
        // The amount due the deal carries from the state's record; the
        // host's own record of the flags gives it when the deal carries none.
        if (row.value("Fee2").trimmed().isEmpty())
            row.setFieldText("Fee2", QString::number(qint64(
                                         jsonRecord(store, account, FlagCollection, row.value("Plate"))
                                             .value("feeCents")
                                             .toDouble())));
        store.removeRecord(account, FlagCollection, row.value("Plate").trimmed().toUpper());
    } else if (const QJsonObject flags = jsonRecord(store, account, FlagCollection, row.value("Plate"));
               !flags.isEmpty()) {
        row.setFieldText("DisabledCode", QString::number(flags.value("count").toInt()));
        row.setFieldText("Fee2", QString::number(qint64(flags.value("feeCents").toDouble())));
        row.setFieldText("TradeMake", flags.value("tradeMake").toString());
        row.setFieldText("TradePlateType", flags.value("tradePlateType").toString());
        return refuseDeal("ADMINISTRATIVE FLAGS OPEN ON TAG");
    }
    std::optional<HostDealRecord> known = store.deal(account, control);
    const QString reference = row.value("LienA1MiddleName").trimmed();
    if (!noPreliminaryPhase(row) && type != "UPDT" && type != "FINQ" &&
        (reference.isEmpty() ||
         store.record(account, ReferenceCollection, reference.toUpper()).value_or(QString()) != control.toUpper()))
        return refuseDeal("NO PRELIMINARY REFERENCE FOR THIS DEAL");

    const QString state = transactionState(type, known);
    if ((type == "UPDT" || type == "FINQ") && !known) return refuseDeal("NO RECORD OF THIS DEAL");

    QList<PoolItem> taken;
    if (const QString empty = issueInventory(store, account, row, control, taken); !empty.isEmpty())
        return refuseDeal(poolEmptyText(empty));
    claimCarriedItems(store, account, row, control, taken);
    setTempTagExpiry(row, kind);
    QString breakdown;
    applyFees(store, account, row, breakdown);
    if (kind == "X" || kind == "XI") {
        row.setFieldText("OwnA2Suffix", row.value("Plate"));
        // A printed tag reported reissued, stolen or corrected has that
        // status from now on, in the slot of the tag's current status.
        const QString reported = row.value("LeaseCheck").trimmed();
        if (reported == "2" || reported == "5" || reported == "8") row.setFieldText("Lease2NameType", reported);
    }
    // An update of a registered deal (a temporary tag's reprint, a card
    // request) is answered a plain "0": the deal stays complete. Its
    // record keeps the state.
    row.setFieldText("TransStat", "0" + (type == "UPDT" && state == "R" ? QString() : state));
    // The host's processing day: DMVDate and the transaction date
    // Own2Character, on which the daily reports select their deals.
    const QString processed = plat::clock().now().toString("yyyyMMdd");
    row.setFieldText("DMVDate", processed);
    row.setFieldText("Own2Character", processed);
    row.setFieldText("Msg1", breakdown);
    if (state == "R" && cardOf(store, account, control, kind))
        row.setFieldText("Section9", row.value("Section9") + "REGCARD|" + control + ".pdf@");
    compareWithDmv(store, account, row);
    const int result = render(row, reply);
    if (result != 1) {
        returnItems(store, account, taken);
        settleHold(store, account, exchange.session, control, false);
        return result;
    }
    settleHold(store, account, exchange.session, control, true);
    HostDealRecord d = known.value_or(HostDealRecord{});
    d.state = state;
    d.reference = reference;
    recordTransaction(store, exchange, d, kind, reply);
    return result;
}

bool StandInDealAnswers::HasCard(HostStore& store, const QString& account, const QString& control) {
    const std::optional<HostDealRecord> recorded = store.deal(account, control.trimmed());
    // A deal the host has no record of has no card but one the fixture names.
    return cardOf(store, account, control, recorded ? kindOfRecord(*recorded) : QStringLiteral("?"));
}

void StandInDealAnswers::EndSession(HostStore& store, const QString& account, const QString& session) {
    store.transaction([&] {
        for (const QString& control : store.recordKeys(account, HoldCollection)) {
            const std::optional<Hold> hold = readHold(store, account, control);
            if (!hold || hold->session != session) continue;
            returnItems(store, account, hold->items);
            dropHold(store, account, control);
        }
    });
}

void StandInDealAnswers::Install() {
    HostStandIn::setDefaultAnswerer(hmkTransaction, &StandInDealAnswers::Answer);
    HostStandIn::setSessionEndHandler(&StandInDealAnswers::EndSession);
}

void StandInDealAnswers::Uninstall() {
    HostStandIn::setDefaultAnswerer(hmkTransaction, nullptr);
    HostStandIn::setSessionEndHandler(nullptr);
}
