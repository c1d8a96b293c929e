// Code texts, look-ups and item lists of the registration data module.
#include "core/data/TCompany.h"
#include "core/config/TQELApplication.h"
#include "core/data/TRegDataModule.h"
#include "platform/CiPath.h"
#include "platform/IoError.h"
#include "platform/db/Database.h"
#include "platform/db/SchemaOps.h"
#include "platform/db/Transaction.h"

#include <QFile>
#include <QSet>
#include <QTextStream>
#include <algorithm>

namespace {

// A LIKE pattern that matches `value` literally (used with ESCAPE '\').
QString likeLiteral(QString value) {
    // The backslash has to be doubled first; done last, it would also double the ones just put in
    // front of % and _. For example, A_1% becomes A\_1\%.
    value.replace('\\', "\\\\");
    value.replace('%', "\\%");
    value.replace('_', "\\_");
    return value;
}

// Keeps the items in text order without regard to case, dropping duplicates.
void sortUnique(QStringList& list) {
    // The sort is stable, so items that differ only in case keep the order the query gave them,
    // and the first spelling is the one kept below.
    std::stable_sort(list.begin(), list.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    QStringList out;
    // Comparing with the last kept item is enough because sorting has put equal items side by
    // side: Ford, ACURA, FORD gives ACURA, Ford.
    for (const QString& item : list)
        if (out.isEmpty() || out.last().compare(item, Qt::CaseInsensitive) != 0)
            out << item;
    list = out;
}

// A saved customer's row by its ID, whatever letters the clerk typed or an
// earlier version stored it in: the state's customer IDs are one number in
// any case. The row stored in the very letters given comes first. Binds the
// ID twice; Owner has no index the upper-cased compare would give up.
constexpr const char* kSavedCustomerMatch = "upper(CustomerId) = upper(?) order by CustomerId = ? desc, rowid";
// The same by the customer's name: names are typed in capitals now, and the
// customers saved before in small letters are still found by them.
constexpr const char* kSavedCustomerNameMatch = "upper(Name) = upper(?) order by Name = ? desc, rowid";
// An insurer by its code or its name, typed in small letters or capitals;
// the one stored in the very letters given first. Binds the value twice.
constexpr const char* kInsurerCodeMatch = "upper(Code) = upper(?) order by Code = ? desc, rowid";
// The comparison in the order clause counts as 1 or 0, so desc puts an exact spelling first and
// rowid settles the rest. Searching acme among Acme (rowid 3) and ACME (rowid 5) gives rowid 3, as
// neither is spelled as typed.
constexpr const char* kInsurerNameMatch = "upper(Name) = upper(?) order by Name = ? desc, rowid";

// Refuses a column name that the table does not have.
void checkColumn(db::Database& database, const QString& table, const QString& column) {
    // A placeholder can stand for a value but not for a column, so FirstValue has to paste the
    // name into its SQL text. The name is therefore held against the table's own definition first.
    db::Database::checkName(column);
    if (!db::SchemaOps::readTableDef(database, table).field(column))
        throw db::Error("Field '" + column + "' not found.");
}

} // namespace

// Runs one statement on a query object that callers share, and hands the open result to `read`.
// The callback must copy out what it needs, since the query is closed on return, and it must not
// call RunQuery on the same object, which would close the result it is reading.
void TRegDataModule::RunQuery(db::Query& query, const QStringList& lines, const QVariantList& params,
                              const std::function<void(db::Query&)>& read) {
    query.close();
    query.clearParams();
    query.setSql(lines);
    // Values are bound by position, counted from 0, so `params` must follow the order of the
    // question marks in the joined lines.
    for (int i = 0; i < params.size(); ++i)
        query.setParam(i, params[i]);
    query.open();
    // Closes the query when `read` throws as well, so the shared object is not left open for its
    // next user. It is set up after open(), so a failing open does not pass through it.
    struct Closer {
        db::Query& q;
        ~Closer() { q.close(); }
    } closer{query};
    read(query);
}

// Returns the column from the first matching row. An empty result can mean no row or an empty
// field, and with no order clause the pick among several matches is left to the database. An
// unknown column throws before the query runs.
QString TRegDataModule::FirstValue(db::Query& query, const QString& table, const QString& resultColumn,
                                   const QString& keyColumn, const QString& value) {
    checkColumn(query.database(), table, resultColumn);
    checkColumn(query.database(), table, keyColumn);
    QString result;
    RunQuery(query, {"select " + resultColumn + " from " + table + " where " + keyColumn + " = ?"}, {value},
             [&](db::Query& q) {
                 if (!q.isEmpty())
                     result = q[resultColumn].asString();
             });
    return result;
}

// ---- code texts ----------------------------------------------------------------------

QString TRegDataModule::StatusText(const QString& status) {
    if (status.isEmpty())
        return QString();
    // Only the first character counts, and in capitals: a small p ends up as Unknown. An empty
    // status has already returned an empty text instead.
    switch (status[0].unicode()) {
    case 'I': return QStringLiteral("Incomplete");
    case 'J': return QStringLiteral("RIncomplete");
    case 'N': return QStringLiteral("IPending");
    case 'O': return QStringLiteral("RPending");
    case 'P': return QStringLiteral("Pending");
    case 'R': return QStringLiteral("Ready");
    case 'T': return QStringLiteral("Complete");
    case 'V': return QStringLiteral("Reserved");
    case 'W': return QStringLiteral("Rreserved");
    case 'X': return QStringLiteral("Void");
    case 'Y':
    case 'Z': return QStringLiteral("Correction");
    default: return QStringLiteral("Unknown");
    }
}

// Adds the transmit-again hint to the status text of a held deal. Status R with transStat 0P and
// tag code X gives "Ready - Transmit again to complete" at every station type; status P with tag
// code T at station type 1 stays plain "Pending".
QString TRegDataModule::StatusCaption(const QString& status, const QString& transStat, const QString& plateTagCode,
                                      int stationType) {
    const QString text = StatusText(status);
    const QChar letter = status.isEmpty() ? QChar() : status.at(0);
    // With an empty status the letter is a null QChar, which matches neither P nor R, so the
    // caption stays empty.
    const bool heldPending = letter == u'P' || (letter == u'R' && transStat.startsWith(QLatin1String("0P")));
    const QString kind = plateTagCode.trimmed();
    const bool resent = stationType != 1 || kind == QLatin1String("X") || kind == QLatin1String("XI");
    return heldPending && resent ? text + QStringLiteral(" - Transmit again to complete") : text;
}

QString TRegDataModule::PlateTagCodeText(const QString& code) {
    // Without an open deal both fields read as empty, so N comes out as New and NR as Tag Only.
    const auto currentDeal = [this](const char* field) {
        return RegTbl.active() ? RegTbl[field].asString() : QString();
    };
    return PlateTagCodeText(code, currentDeal("PlateEmissionCode"), currentDeal("EmisTestType"));
}

// The codes N, NR and LD have no entry in the table because their text depends on the deal or on
// the company. Codes are matched exactly, without trimming or change of case, and an unknown one
// gives an empty text.
QString TRegDataModule::PlateTagCodeText(const QString& code, const QString& plateEmissionCode,
                                         const QString& emisTestType) {
    static const QHash<QString, QString> texts = {
        {"T", "Transfer"},         {"W", "Renew/Tsfr"},         {"L", "Title Only"},
        {"LG", "Dmg Gr Repair"},   {"LL", "Dmg Less"},          {"UN", "Parts Only"},
        {"LC", "Recovered"},       {"LS", "Stolen"},            {"LF", "Dmg Flood"},
        {"LH", "Dmg Gr Cosmetic"}, {"LV", "Dmg Les Repair"},    {"SR", "Renewal"},
        {"SW", "Ren/Repl"},        {"ST", "Sub Tag"},           {"SS", "Sub Sticker"},
        {"LR", "Dup Title"},       {"D", "Dup Reg Crd"},        {"CP", "Tag Return"},
        {"AF", "Admin Flags"},     {"X", "60 day temp tag"},    {"XI", "In-Transit"},
        {"GT", "Tag Transfer"},    {"GW", "Tag Transfer Renewal"}, {"MA", "Address Change"},
        {"SI", "Record Inspection"},
    };
    if (code == "N")
        return plateEmissionCode == "Y" ? "Temp Title Reg" : "New";
    if (code == "NR")
        return emisTestType == "Y" ? "30 Day Metal Tag" : "Tag Only";
    // The pointer is tested first, so with no active company LD reads Title Only.
    if (code == "LD")
        return ActiveCompany && ActiveCompany->CompType == ctSalvage ? "Non-Sal" : "Title Only";
    return texts.value(code);
}

// Derives the transaction code from the first letter of the tag code, then from the second where
// the code is exactly two characters long. The letters are taken untrimmed, so a code must come
// without leading blanks; one that fits no case gives an empty string.
QString TRegDataModule::FormTransactionCode(const QString& plateTagCode, const QString& plateType,
                                            const QString& oldPlateType, const QString& emisTestType,
                                            const QString& plateEmissionCode) {
    if (plateTagCode.trimmed().isEmpty())
        return QString();
    // For any other length `second` stays a null QChar and matches no letter, so the tests on it
    // below need no index check.
    const bool twoChars = plateTagCode.size() == 2;
    const QChar second = twoChars ? plateTagCode[1] : QChar();
    switch (plateTagCode[0].unicode()) {
    case 'A': return "AF";
    case 'C': return twoChars && second == 'P' ? "PC" : "";
    case 'D': return "DU";
    case 'G':
        if (twoChars && second == 'T')
            return "TT";
        if (twoChars && second == 'W')
            return "TR";
        return "";
    // LG gives SA and LR gives DT; a plain L, and a pair not listed such as LD, falls through to
    // T5.
    case 'L':
        if (twoChars && QString("CFGHLSV").contains(second))
            return "SA";
        if (twoChars && second == 'R')
            return "DT";
        return "T5";
    // The order of the tests decides: the emission test flag comes before the plate emission flag,
    // and both before the second letter. NR with emisTestType Y gives TM; it gives NR only when
    // neither flag is Y.
    case 'N':
        if (emisTestType.toUpper() == "Y")
            return "TM";
        if (plateEmissionCode.toUpper() == "Y")
            return "T4";
        if (second == 'R')
            return "NR";
        return "T1";
    case 'S':
        if (!twoChars)
            return "";
        switch (second.unicode()) {
        case 'I': return "RI";
        case 'R': return "SR";
        case 'S': return "SS";
        case 'T': return "ST";
        case 'W': return "RT";
        default: return "";
        }
    // A transfer that keeps its plate type is T2, one that changes it is T3. Two empty types count
    // as equal and give T2.
    case 'T': return plateType == oldPlateType ? "T2" : "T3";
    case 'U': return "SA";
    case 'W': return "T3";
    case 'X': return "TD";
    default: return "";
    }
}

// Takes the name parts from the record RegTbl stands on, so the table must be positioned on the
// wanted deal first.
QString TRegDataModule::OwnerDisplayName() {
    return OwnerDisplayName(RegTbl[QStringLiteral("Own1Type")].asString(),
                            RegTbl[QStringLiteral("Own1LastName")].asString(),
                            RegTbl[QStringLiteral("Own1FirstName")].asString(),
                            RegTbl[QStringLiteral("Own1MiddleName")].asString());
}

QString TRegDataModule::OwnerDisplayName(const QString& own1Type, const QString& last, const QString& first,
                                         const QString& middle) {
    QString name;
    OwnerDisplayNameInto(name, own1Type, last, first, middle);
    return name;
}

namespace {

// Trims the part of `text` from `from` on in place, as QString::trimmed trims.
void trimPart(QString& text, qsizetype from) {
    // In a part made up of blanks `begin` runs up to `end`, and the whole part is removed while
    // the text before `from` stays.
    qsizetype begin = from, end = text.size();
    while (begin < end && text.at(begin).isSpace()) ++begin;
    while (end > begin && text.at(end - 1).isSpace()) --end;
    // The tail is cut before the front is removed; the other way round, the removal would shift
    // the text and `end` would no longer fit.
    text.truncate(end);
    text.remove(from, begin - from);
}

} // namespace

void TRegDataModule::OwnerDisplayNameInto(QString& name, QStringView own1Type, QStringView last,
                                          QStringView first, QStringView middle) {
    // Once per deal when the list is built: written in place, no string made.
    name.truncate(0);
    // Any type that does not start with I, an empty one included, shows the last-name field alone.
    if (!own1Type.startsWith(u'I')) {
        name += last.trimmed();
        return;
    }
    name += last;
    // Without a last name there is no comma, and the blank that follows is taken off by the final
    // trim, leaving just the given names.
    if (!last.isEmpty()) name += u',';
    name += u' ';
    // JoinNames(first, middle), in place.
    const qsizetype given = name.size();
    // The given names are trimmed as a part of their own, as JoinNames does: with an empty first
    // name and middle name Q the result is "SMITH, Q" with one blank, not two.
    name += first;
    if (first.size() < FirstNameWidth) name += u' ';
    name += middle;
    trimPart(name, given);
    trimPart(name, 0);
}

// A first part that fills FirstNameWidth is taken to run on into the second, so the two are joined
// without a blank; a shorter one gets a blank between. The in-place code of OwnerDisplayNameInto
// must keep to the same rule.
QString TRegDataModule::JoinNames(const QString& first, const QString& last) {
    return (first + (first.size() >= FirstNameWidth ? "" : " ") + last).trimmed();
}

QString TRegDataModule::JoinNamesLastFirst(const QString& last, const QString& first, const QString& middle) {
    return (last + QStringLiteral(", ") + JoinNames(first, middle)).trimmed();
}

// A first name that fills its width is returned whole, with the middle field joined to it and the
// second value empty; a shorter one leaves both fields as they are.
std::pair<QString, QString> TRegDataModule::FirstAndMiddle(const QString& first, const QString& middle) {
    if (first.size() >= FirstNameWidth)
        return {JoinNames(first, middle), QString()};
    return {first, middle};
}

QString TRegDataModule::JoinNamesSuffix(const QString& first, const QString& last, const QString& suffix) {
    return (JoinNames(first, last) + " " + suffix).trimmed();
}

// Adds two blanks for each character short of five, so the length of the result varies: A gets 8
// blanks, ABC gets 4. From four characters on a single blank is added.
QString TRegDataModule::PadCode(const QString& code) {
    if (code.size() >= 4)
        return code + " ";
    return code + QString(2 * (5 - code.size()), ' ');
}

// ---- single-value look-ups ---------------------------------------------------------------

QString TRegDataModule::DmvMakeOfPolk(const QString& polkMakeCode) {
    // Only the first four characters take part, and the cut key is also what comes back when no
    // make matches: FORDX would return FORD.
    const QString key = polkMakeCode.left(4);
    if (key.trimmed().isEmpty())
        return QString();
    // The table is opened and closed here, so a caller that had MakeTbl open on a record loses its
    // place.
    MakeTbl.open();
    const QString result = MakeTbl.locate("PolkMakeCode", key) ? MakeTbl["DMVMakeCode"].asString() : key;
    MakeTbl.close();
    return result;
}

QString TRegDataModule::MakeFullName(const QString& dmvMakeCode) {
    const QString key = dmvMakeCode.left(4);
    if (key.trimmed().isEmpty())
        return QString();
    MakeTbl.open();
    // When no make matches, the code comes back as it was given, not cut to the four characters
    // used for the search.
    const QString result = MakeTbl.locate("DMVMakeCode", key) ? MakeTbl["FullName"].asString() : dmvMakeCode;
    MakeTbl.close();
    return result;
}

// Takes the first make, in order of full name, whose name begins with `prefix`, and hands the
// prefix itself back when there is none. An empty prefix turns into the pattern % and so picks the
// first named make in the table.
QString TRegDataModule::DmvMakeOfName(const QString& prefix) {
    QString result = prefix;
    RunQuery(TblsQuery,
             {"select Distinct DMVMakeCode, FullName from Make where ", "FullName like ? escape '\\'",
              "order by FullName"},
             {likeLiteral(prefix) + "%"}, [&](db::Query& q) {
                 if (!q.isEmpty())
                     result = q["DMVMakeCode"].asString();
             });
    return result;
}

// With `errFlag` set, Err stands both for a body that was not found and for one whose DMV code is
// empty.
QString TRegDataModule::BodyDmvCode(const QString& keyField, const QString& value, bool errFlag) {
    const QString result = FirstValue(TblsQuery, "Body", "DMVBodyCode", keyField, value);
    return result.isEmpty() && errFlag ? QStringLiteral("Err") : result;
}

QString TRegDataModule::BodyVehicleClass(const QString& keyField, const QString& value) {
    return FirstValue(TblsQuery, "Body", "VehClass", keyField, value);
}

QString TRegDataModule::VehicleBodyClass(const QString& vehicleClass) {
    return FirstValue(TblsQuery, "VehicleClass", "BodyClass", "VehicleClass", vehicleClass);
}

QString TRegDataModule::OwnerName(const QString& customerId) {
    QString name;
    // The ID is passed twice because the match condition has a second placeholder in its order
    // clause.
    RunQuery(BaseQuery, {"select Name from Owner where " + QString::fromLatin1(kSavedCustomerMatch)},
             {customerId, customerId}, [&name](db::Query& q) {
                 if (!q.isEmpty())
                     name = q["Name"].asString();
             });
    return name;
}

QString TRegDataModule::QelBodyCodeOfDesc(const QString& dmvBodyDesc) {
    // A blank description returns at once, so it cannot match a body row stored without one.
    if (dmvBodyDesc.trimmed().isEmpty())
        return QString();
    BodyTbl.open();
    const QString result = BodyTbl.locate("DMVBodyDesc", dmvBodyDesc) ? BodyTbl["QELBodyCode"].asString() : QString();
    BodyTbl.close();
    return result;
}

namespace {
// Callers pass their values through likeLiteral, so like compares whole values here and a % or _
// inside a code is no wildcard. The placeholders stand for body, use and class in that order.
const QString WeightMappingWhere =
    "where BodyCode like ? escape '\\' and UseType like ? escape '\\' and VehicleClass like ? escape '\\'";
}

// A combination with no mapping row counts as not required, and where several rows match, the
// first one decides.
bool TRegDataModule::GvwRequired(const QString& bodyCode, const QString& useType, const QString& vehicleClass) {
    bool required = false;
    RunQuery(TblsQuery, {"select GVWRequired from BodyUseClassWeightMapping", WeightMappingWhere},
             {likeLiteral(bodyCode), likeLiteral(useType), likeLiteral(vehicleClass)},
             [&](db::Query& q) { required = !q.isEmpty() && q["GVWRequired"].asString() == "Y"; });
    return required;
}

// Reads the list anew on each call and stops at the first match. A whole line must equal the code
// apart from case, so a blank after a code in the file prevents the match.
bool TRegDataModule::IsPlateSwitchCode(const QString& code) {
    QFile file(plat::ciPath(AppPaths->TblsDir + "PltSwtch.dat"));
    // A list that cannot be opened throws, so that it is not mistaken for a code that is not in
    // the list.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw plat::IoError("Cannot open file \"" + file.fileName() + "\"");
    QTextStream in(&file);
    while (!in.atEnd())
        if (in.readLine().compare(code, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool TRegDataModule::HasOpenTempTags() {
    // Asked at every log-on: the database answers whether one such deal
    // exists and hands no row over.
    try {
        return db::Database::dbCompany()
                   .scalar("select exists (select 1 from Regt where PlateTagCode in (?, ?) and "
                           "TransactionStatus = ?)",
                           {QStringLiteral("X"), QStringLiteral("XI"), QStringLiteral("P")})
                   .toInt() == 1;
    } catch (const std::exception&) {
        // A failed query also answers false, so log-on is not stopped by it; false therefore does
        // not prove that there are no such deals.
        return false;
    }
}

// Returns true only for a full match, with all its cities. On false the cities and county are
// empty, but `state` may still be filled from the first two digits, so callers can use it without
// a match.
bool TRegDataModule::ZipLookup(const QString& zip, QStringList& cities, QString& county, QString& state) {
    cities.clear();
    county.clear();
    state.clear();
    // The extra digits of a nine-digit code are cut off: 12345-6789 is looked up as 12345. Fewer
    // than five characters end the search with all results empty.
    const QString key = zip.left(5);
    if (key.size() != 5)
        return false;
    bool found = false;
    RunQuery(TblsQuery, {"select * from ZipCity where ZipCode = ?"}, {key}, [&](db::Query& q) {
        if (q.isEmpty())
            return;
        // One code can have several rows, one for each city. State and county come from the first
        // row, and the loop then starts again at the top to collect the cities.
        found = true;
        state = q["State"].asString();
        county = q["County"].asString();
        for (q.first(); !q.eof(); q.next())
            cities << q["City"].asString();
    });
    if (found)
        return true;
    // For an unknown code such as 12999 the pattern is 12%, and the state of the first row
    // returned serves as a likely one.
    RunQuery(TblsQuery, {"select * from ZipCity where ZipCode like ? escape '\\'"}, {likeLiteral(key.left(2)) + "%"},
             [&](db::Query& q) {
                 if (!q.isEmpty())
                     state = q["State"].asString();
             });
    return false;
}

// ---- names and addresses -----------------------------------------------------------------

void TRegDataModule::LookupNameAddress(NameAddressKind kind, TNameAddressRec& rec) {
    // The search value is copied out of `rec` before the query runs, because the same record is
    // then overwritten with the result. A kind not listed leaves `rec` as it was.
    QString table, where, value;
    switch (kind) {
    case NameAddressKind::OwnerById: table = "Owner", where = kSavedCustomerMatch, value = rec.Id; break;
    case NameAddressKind::OwnerByName: table = "Owner", where = kSavedCustomerNameMatch, value = rec.Name; break;
    case NameAddressKind::LienByCode: table = "Lien", where = "LienCode = ?", value = rec.Id; break;
    // The name search is limited to private lienholders, while the search by code above covers all
    // rows of Lien.
    case NameAddressKind::PrivateLienByName: table = "Lien", where = "Private = 1 and Name = ?", value = rec.Name; break;
    case NameAddressKind::InsurerByCode: table = "Insco", where = kInsurerCodeMatch, value = rec.Id; break;
    case NameAddressKind::InsurerByName: table = "Insco", where = kInsurerNameMatch, value = rec.Name; break;
    default: return;
    }
    // The saved customers' and insurers' conditions bind the value twice (see kSavedCustomerMatch).
    const QVariantList params = table == "Lien" ? QVariantList{value} : QVariantList{value, value};
    RunQuery(BaseQuery, {"select * from " + table + " where " + where}, params, [&](db::Query& q) {
        if (q.isEmpty()) {
            rec.Clear();
            return;
        }
        const auto text = [&q](const char* f) { return q[f].asString(); };
        rec.Name = text("Name");
        // Just the code and the name are taken for an insurer, so the other fields are emptied; an
        // address left from an earlier look-up would otherwise appear as the insurer's.
        if (table == "Insco") {
            rec.Id = text("Code");
            rec.Address.clear(), rec.City.clear(), rec.State.clear(), rec.Zip.clear();
            rec.County.clear(), rec.Continuation.clear(), rec.ExemptionNumber.clear();
        } else {
            rec.Address = text("Address");
            rec.City = text("City");
            rec.State = text("State");
            rec.Zip = text("Zip");
            if (table == "Owner") {
                rec.Id = text("CustomerId");
                rec.County = text("County");
                rec.Continuation = text("Continuation");
                rec.ExemptionNumber = text("ExemptionNumber");
            } else {
                rec.Id = text("LienCode");
                rec.ExemptionNumber.clear();
            }
        }
        rec.Fit();
    });
}

// Adds the customer or overwrites the one with the same ID. A record without a name is not
// written, so a customer already saved stays unchanged.
void TRegDataModule::SaveOwner(const TNameAddressRec& rec) {
    if (rec.Name.isEmpty())
        return;
    OwnerTbl.open();
    // The customer saved before under the same ID in other letters is the
    // one saved again, now with the ID as given.
    if (OwnerTbl.locate("CustomerID", rec.Id, db::LocateOption::CaseInsensitive))
        OwnerTbl.edit();
    else
        OwnerTbl.insert();
    OwnerTbl["CustomerID"].setAsString(rec.Id);
    OwnerTbl["Name"].setAsString(rec.Name);
    OwnerTbl["Address"].setAsString(rec.Address);
    OwnerTbl["City"].setAsString(rec.City);
    OwnerTbl["State"].setAsString(rec.State);
    OwnerTbl["Zip"].setAsString(rec.Zip);
    OwnerTbl["County"].setAsString(rec.County);
    OwnerTbl["ExemptionNumber"].setAsString(rec.ExemptionNumber);
    // A company's name goes on in its continuation; a look-up by the ID
    // fills it back, so it is kept with the rest of the customer.
    OwnerTbl["Continuation"].setAsString(rec.Continuation);
    // The assignments above fill the row being edited or inserted; post() stores it, so it has to
    // come before close().
    OwnerTbl.post();
    OwnerTbl.close();
}

// ---- item lists ----------------------------------------------------------------------------

void TRegDataModule::FillPlateCategories(QStringList& items) {
    items.clear();
    RunQuery(TblsQuery, {"select CatCode, PlateCatDesc from Plate", "order by CatCode"}, {}, [&](db::Query& q) {
        for (q.first(); !q.eof(); q.next()) {
            const QString code = q["CatCode"].asString();
            // Each item is the shown text, a bar and the code. The three values go into one arg()
            // call, so a %1 inside a description is not taken for a placeholder, as it could be
            // with chained calls.
            items << QString("%1 %2|%3").arg(PadCode(code), q["PlateCatDesc"].asString(), code);
        }
    });
}

void TRegDataModule::FillPlateTypes(QStringList& items) {
    items.clear();
    RunQuery(TblsQuery, {"select PlateTypeCode, Description from PlateXfr", "order by PlateTypeCode,Description"}, {},
             [&](db::Query& q) {
                 for (q.first(); !q.eof(); q.next()) {
                     const QString code = q["PlateTypeCode"].asString();
                     items << QString("%1 %2|%3").arg(PadCode(code), q["Description"].asString(), code);
                 }
             });
}

// With `mapItems` an item carries its code after a bar, as in "Ford (FORD)|FORD"; without it there
// is only the shown text.
void TRegDataModule::ListMakes(QStringList& list, bool mapItems) {
    list.clear();
    RunQuery(TblsQuery, {"select FullName, DMVMakeCode from Make", "order by FullName"}, {}, [&](db::Query& q) {
        for (q.first(); !q.eof(); q.next()) {
            const QString name = q["FullName"].asString(), code = q["DMVMakeCode"].asString();
            list << (mapItems ? QString("%1 (%2)|%3").arg(name, code, code) : QString("%1 (%2)").arg(name, code));
        }
    });
    sortUnique(list);
}

void TRegDataModule::ListBodies(QStringList& list) {
    list.clear();
    RunQuery(TblsQuery, {"select VehClass, DMVBodyCode, PolkBodyCode, DMVBodyDesc from Body", "order by DMVBodyDesc"},
             {}, [&](db::Query& q) {
                 for (q.first(); !q.eof(); q.next()) {
                     const QString polk = q["PolkBodyCode"].asString();
                     list << QString("%1 (%2)|%3").arg(q["DMVBodyDesc"].asString(), polk, polk);
                 }
             });
    sortUnique(list);
}

void TRegDataModule::ListVehicleClasses(QStringList& list) {
    list.clear();
    RunQuery(TblsQuery, {"select VehicleClass, DMVClassDesc, BodyClass from VehicleClass", " order by DMVClassDesc"},
             {}, [&](db::Query& q) {
                 for (q.first(); !q.eof(); q.next())
                     list << q["DMVClassDesc"].asString() + "|" + q["VehicleClass"].asString();
             });
    // Whole items are compared, code included, so two classes with the same description but
    // different codes both stay in the list.
    sortUnique(list);
}

// This list is not passed to sortUnique, which would undo the order with the favorites on top. Any
// `orderBy` other than Code lists names.
void TRegDataModule::ListInsurers(const QString& orderBy, QStringList& list) {
    list.clear();
    const bool byCode = orderBy == "Code";
    RunQuery(BaseQuery,
             {"select Code, Name , Favorite from Insco", byCode ? "order by Favorite desc,Code" : "order by Favorite desc,Name"},
             {}, [&](db::Query& q) {
                 for (q.first(); !q.eof(); q.next())
                     list << q[byCode ? "Code" : "Name"].asString();
             });
}

void TRegDataModule::ListPrivateLienholders(const QString& orderBy, QStringList& list) {
    list.clear();
    // Ordered by code, the items are bare codes; otherwise they are the name with the code in
    // brackets. Favorites stay first, so there is no sorting afterwards here either.
    const bool byCode = orderBy == "LienCode";
    RunQuery(BaseQuery,
             {"select * from Lien where Private = 1",
              byCode ? "order by Favorite desc,LienCode" : "order by Favorite desc, Name"},
             {}, [&](db::Query& q) {
                 for (q.first(); !q.eof(); q.next())
                     list << (byCode ? q["LienCode"].asString()
                                     : QString("%1 (%2)").arg(q["Name"].asString(), q["LienCode"].asString()));
             });
}

void TRegDataModule::ListBodyUseTypes(QStringList& list, const QString& bodyCode) {
    list.clear();
    QStringList sql{"select UseType, UseTypeDesc from BodyUseClassWeightMapping"};
    QVariantList params;
    // Without an active company the list is the dealer's, so LOANER is offered.
    const TCompanyType type = ActiveCompany ? ActiveCompany->CompType : ctDealer;
    const bool withBody = !bodyCode.trimmed().isEmpty();
    if (withBody) {
        sql << "where BodyCode like ? escape '\\'";
        params << likeLiteral(bodyCode);
    }
    if (type != ctDealer && type != ctTitleService) {
        // The condition opens with where or AND depending on whether the body condition came
        // before it; the parameters are added in the same order as the placeholders.
        sql << (withBody ? "AND UseType <> ?" : "where UseType <> ?");
        params << "LOANER";
    }
    sql << "order by UseTypeDesc";
    RunQuery(TblsQuery, sql, params, [&](db::Query& q) {
        for (q.first(); !q.eof(); q.next())
            list << q["UseTypeDesc"].asString() + "|" + q["UseType"].asString();
    });
    sortUnique(list);
}

// Both conditions apply even to blank values: an empty body code matches just rows with an empty
// BodyCode, whereas ListBodyUseTypes drops its body condition for a blank one.
void TRegDataModule::ListUseVehicleClasses(QStringList& list, const QString& bodyCode, const QString& useType) {
    list.clear();
    RunQuery(TblsQuery,
             {"select VehicleClass, VehicleClassDesc from BodyUseClassWeightMapping",
              "where BodyCode like ? escape '\\' and UseType like ? escape '\\'", "order by VehicleClassDesc"},
             {likeLiteral(bodyCode), likeLiteral(useType)}, [&](db::Query& q) {
                 for (q.first(); !q.eof(); q.next())
                     list << q["VehicleClassDesc"].asString() + "|" + q["VehicleClass"].asString();
             });
    sortUnique(list);
}

void TRegDataModule::ListLookupCodes(QStringList& list, const QString& tableName) {
    list.clear();
    // No order clause is needed, since sortUnique orders the finished items.
    RunQuery(BaseQuery, {"select CODE, DESCRIPTION from Lookup", "where TABLENAME like ? escape '\\'"},
             {likeLiteral(tableName)}, [&](db::Query& q) {
                 for (q.first(); !q.eof(); q.next())
                     list << q["DESCRIPTION"].asString() + "|" + q["CODE"].asString();
             });
    sortUnique(list);
}

// Lists weights in steps of 1000 from `low` to `high` thousand, both included. For n = 4 a coded
// item is "04000|04000" and a plain one "04000|4000". Kinds A and M without coded items get just
// the two 3700 entries, and `low` above `high` adds no steps.
void TRegDataModule::ListGrossWeights(QStringList& list, const QString& kind, const QString& exclude, int low,
                                      int high, bool codedItems) {
    list.clear();
    const bool allOrMotor = kind == "A" || kind == "M";
    if (codedItems || allOrMotor)
        list << "-3700|3700" << "+3700|3701";
    for (int n = low; n <= high; ++n) {
        // Exclude E leaves out the steps for 8000 and 9000.
        if (exclude == "E" && (n == 8 || n == 9))
            continue;
        const int weight = n * 1000;
        if (codedItems)
            list << QString::asprintf("%5.5d|%5.5d", weight, weight);
        else if (!allOrMotor)
            list << QString::asprintf("%5.5d|%d", weight, weight);
    }
    // The items are sorted as text, which is why weights are padded to five digits: unpadded,
    // 10000 would come before 4000. The plus sign sorts before the minus, so the +3700 entry ends
    // up first.
    sortUnique(list);
}

// Gives a deal a new control number and status in both tables as one transaction. Any refusal
// throws before commit() is reached. Passing the same number as old and new is refused as in use,
// so this cannot serve to change the status alone.
void TRegDataModule::RenameDeal(const QString& oldControl, const QString& newControl, const QString& status) {
    db::Database& company = db::Database::dbCompany();
    db::Transaction tx(company);
    // Checked inside the write transaction, so a number another station
    // gives meanwhile is seen here and nothing is renamed.
    const auto taken = [&company](const char* table, const QString& control) {
        return company.scalar(QStringLiteral("select count(*) from %1 where Control = ?").arg(QLatin1String(table)),
                              {control}).toInt() > 0;
    };
    if (taken("Regt", newControl) || taken("Regt2", newControl))
        throw db::Error(QStringLiteral("Control number %1 is already in use.").arg(newControl));
    // Only Regt must hold the old number. A deal without a Regt2 row is renamed all the same, as
    // the second update then changes no rows.
    if (!taken("Regt", oldControl))
        throw db::Error(QStringLiteral("Deal %1 is no longer in the registration table.").arg(oldControl));
    // An empty `status` stores NULL instead of keeping the old status. A TransStat of exactly 0 is
    // reset to NULL, and other values are kept.
    company.execSql(QStringLiteral("update Regt set Control = ?, TransactionStatus = ?, "
                                   "TransStat = case when TransStat = '0' then NULL else TransStat end "
                                   "where Control = ?"),
                    {newControl, status.isEmpty() ? QVariant() : QVariant(status), oldControl});
    company.execSql(QStringLiteral("update Regt2 set Control = ? where Control = ?"), {newControl, oldControl});
    tx.commit();
    // Refreshed after the commit so that open tables show the new number; tables that are closed
    // stay closed.
    if (RegTbl.active())
        RegTbl.refresh();
    if (Regt2Tbl.active())
        Regt2Tbl.refresh();
}
