/*
 * Copies the tables of an SQLite database into hashes once and then decodes VINs from those hashes
 * alone. Open runs its queries in order: the WMI rows come first, because the make and schema
 * links are attached to them, and the connection is closed again when Open returns. Decode narrows
 * down in steps: the WMI row, a single model year, the schemas covering that year, the best
 * pattern for an element, and last the names behind the ids. A VIN whose WMI, year, schemas or
 * make cannot be settled gets no result, while the other fields are just left empty or zero.
 */
#include "services/vin/VpicDecoder.h"

#include "platform/Clock.h"

#include <QFileInfo>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <sqlite3.h>

namespace {

// The values are ElementId numbers of the Pattern table. The pattern query in Open lists the same
// numbers, so an element added here must be added there too or it will never have a row.
// PatternRow keeps them in eight bits, which limits them to 255.
enum Element : int {
    BodyClass = 5,
    Cylinders = 9,
    DisplacementL = 13,
    Doors = 14,
    FuelPrimary = 24,
    Gvwr = 25,
    Make = 26,
    Model = 28,
    Series = 34,
    Trim = 38,
    VehicleType = 39,
    FuelSecondary = 66,
};

// Ids compared with a WMI's VehicleTypeId: for these three types character 7 decides between the
// two year cycles.
constexpr int VehicleTypeCar = 2;
constexpr int VehicleTypeTruck = 3;
constexpr int VehicleTypeMpv = 7;

// Model-year codes of VIN character 10, one 30-year cycle from 1980.
constexpr char YearCodes[] = "ABCDEFGHJKLMNPRSTVWXY123456789";

// Owns one connection for the length of a load. Copying is disabled because two owners would close
// the same handle twice.
class Db {
public:
    explicit Db(const QString& path) {
        const QByteArray p = path.toUtf8();
        // SQLITE_OPEN_NOMUTEX turns off SQLite's own locking of the connection, so it must not be
        // used by two threads at once; Open keeps it in a local variable.
        if (sqlite3_open_v2(p.constData(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
            // A failed open normally still yields a handle, which carries the message and has to
            // be closed; it is null only when SQLite could not allocate it, and closing null does
            // nothing.
            error_ = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("cannot open");
        }
    }
    ~Db() { sqlite3_close(db_); }
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    bool ok() const { return error_.isEmpty(); }
    QString error() const { return error_; }

    // Runs `sql`, calling `row` for every result row; false (with error())
    // when the statement fails.
    template <typename F>
    bool each(const char* sql, F row) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) != SQLITE_OK) {
            error_ = QString::fromUtf8(sqlite3_errmsg(db_));
            return false;
        }
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
            row(stmt);
        // Finalized on the error path as well, since sqlite3_close refuses a connection that still
        // has open statements.
        sqlite3_finalize(stmt);
        // Any code but SQLITE_DONE means the rows broke off early. Those already passed to `row`
        // stay where it put them, so the caller must discard what it has built.
        if (rc != SQLITE_DONE) {
            error_ = QString::fromUtf8(sqlite3_errmsg(db_));
            return false;
        }
        return true;
    }

private:
    sqlite3* db_ = nullptr;
    QString error_;
};

QString text(sqlite3_stmt* s, int col) {
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
    return t ? QString::fromUtf8(t) : QString();
}

// Unlike QString::fromUtf8, std::string may not be built from the null pointer that a NULL column
// gives, hence the test.
std::string rawText(sqlite3_stmt* s, int col) {
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
    return t ? std::string(t) : std::string();
}

bool loadNames(Db& db, const char* sql, QHash<int, QString>& into) {
    return db.each(sql, [&](sqlite3_stmt* s) { into.insert(sqlite3_column_int(s, 0), text(s, 1)); });
}

// Position of a year code in YearCodes, or -1: "A" gives 0, "L" gives 10, "9" gives 29, while I,
// O, Q, U, Z and 0 are absent. The zero character is excluded explicitly because strchr would find
// the string's terminator and return 30.
int yearCodeIndex(QChar c) {
    const char* at = std::strchr(YearCodes, c.toLatin1());
    return (c.unicode() < 128 && c.unicode() != 0 && at) ? static_cast<int>(at - YearCodes) : -1;
}

} // namespace

std::shared_ptr<const VpicDecoder> VpicDecoder::Open(const QString& path, QString* error) {
    auto fail = [&](const QString& why) -> std::shared_ptr<const VpicDecoder> {
        if (error)
            *error = why;
        return nullptr;
    };
    if (!QFileInfo(path).isFile())
        return fail(QStringLiteral("%1 is missing").arg(path));
    Db db(path);
    if (!db.ok())
        return fail(db.error());

    auto d = std::shared_ptr<VpicDecoder>(new VpicDecoder);
    // The link tables refer to a WMI by its id, but wmis_ is keyed by its code; this map leads
    // from one to the other.
    QHash<int, QString> wmiById;
    // A missing make or vehicle type is stored as 0, which Decode takes as "none" for the make.
    bool ok = db.each("SELECT Id, Wmi, COALESCE(MakeId, 0), COALESCE(VehicleTypeId, 0) FROM Wmi", [&](sqlite3_stmt* s) {
        WmiRow row;
        row.id = sqlite3_column_int(s, 0);
        row.makeId = sqlite3_column_int(s, 2);
        row.vehicleTypeId = sqlite3_column_int(s, 3);
        const QString wmi = text(s, 1).trimmed().toUpper();
        wmiById.insert(row.id, wmi);
        d->wmis_.insert(wmi, std::move(row));
    });
    // `ok &&` stops at the first failing query, so db.error() still holds that query's message at
    // the end. Links to an unknown WMI id are skipped.
    ok = ok && db.each("SELECT WmiId, MakeId FROM Wmi_Make", [&](sqlite3_stmt* s) {
        const auto w = wmiById.constFind(sqlite3_column_int(s, 0));
        if (w != wmiById.constEnd())
            d->wmis_[*w].makes.push_back(sqlite3_column_int(s, 1));
    });
    ok = ok && db.each("SELECT WmiId, VinSchemaId, YearFrom, COALESCE(YearTo, 9999) FROM Wmi_VinSchema",
                       [&](sqlite3_stmt* s) {
                           const auto w = wmiById.constFind(sqlite3_column_int(s, 0));
                           if (w != wmiById.constEnd())
                               d->wmis_[*w].schemas.push_back(
                                   {sqlite3_column_int(s, 1), sqlite3_column_int(s, 2), sqlite3_column_int(s, 3)});
                       });
    // In the table's order: a decode ranks a schema's rows by how closely
    // their keys match, then schema year, then id, never by their order; a
    // sort of the whole table by id took most of the load.
    ok = ok && db.each("SELECT VinSchemaId, Keys, ElementId, AttributeId, Id FROM Pattern "
                       "WHERE ElementId IN (5, 9, 13, 14, 24, 25, 26, 28, 34, 38, 39, 66)",
                       [&](sqlite3_stmt* s) {
                           PatternRow p;
                           p.keys = rawText(s, 1);
                           // Decode raises the VIN to upper case, so the keys must be raised too.
                           // The cast to unsigned char is needed because toupper is undefined for
                           // negative values.
                           for (char& c : p.keys)
                               c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                           p.element = static_cast<std::uint8_t>(sqlite3_column_int(s, 2));
                           p.attribute = rawText(s, 3);
                           p.id = sqlite3_column_int(s, 4);
                           d->patterns_[sqlite3_column_int(s, 0)].push_back(std::move(p));
                       });
    ok = ok && loadNames(db, "SELECT Id, Name FROM Make", d->makes_) &&
         loadNames(db, "SELECT Id, Name FROM Model", d->models_) &&
         db.each("SELECT ModelId, MakeId FROM Make_Model",
                 [&](sqlite3_stmt* s) {
                     d->makesOfModel_[sqlite3_column_int(s, 0)].push_back(sqlite3_column_int(s, 1));
                 }) &&
         loadNames(db, "SELECT Id, Name FROM BodyStyle", d->bodies_) &&
         loadNames(db, "SELECT Id, Name FROM VehicleType", d->vehicleTypes_) &&
         loadNames(db, "SELECT Id, Name FROM FuelType", d->fuels_) &&
         db.each("SELECT Id, COALESCE(MinRangeWeight, 0), COALESCE(MaxRangeWeight, 0) FROM GrossVehicleWeightRating",
                 [&](sqlite3_stmt* s) {
                     d->gvwr_.insert(sqlite3_column_int(s, 0), {sqlite3_column_int(s, 1), sqlite3_column_int(s, 2)});
                 });
    if (!ok)
        return fail(db.error());
    // A file whose tables exist but are empty passes every query, yet could never decode anything,
    // so it counts as a failure.
    if (d->wmis_.isEmpty() || d->patterns_.isEmpty())
        return fail(QStringLiteral("%1 holds no VIN patterns").arg(path));
    return d;
}

std::vector<int> VpicDecoder::ModelYearCandidates(const QString& vin, bool positionSevenRule) {
    if (vin.size() < 10)
        return {};
    const int index = yearCodeIndex(vin.at(9));
    if (index < 0)
        return {};
    // Code "L" has index 10 and stands for 1990 or 2020; a digit as character 7 picks 1990, a
    // letter 2020.
    const int early = 1980 + index;
    if (positionSevenRule && vin.size() >= 7) {
        const QChar seventh = vin.at(6);
        if (seventh.isDigit())
            return {early};
        if (seventh.isLetter())
            return {early + 30};
        return {};
    }
    return {early, early + 30};
}

// Counts the fixed characters of a pattern, a bracket class counting once however long it is.
// "AB[1-3]*|*U" scores 4: A, B, the class and U. Wildcards, "#" and the separator add nothing.
int VpicDecoder::Specificity(const std::string& keys) {
    int n = 0;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const char c = keys[i];
        if (c == '[') {
            ++n;
            const auto close = keys.find(']', i);
            i = close == std::string::npos ? keys.size() : close;
        } else if (c != '*' && c != '_' && c != '|' && c != '#') {
            ++n;
        }
    }
    return n;
}

// `i` walks the keys and `pos` the descriptor; they part at a bracket class, which takes several
// key characters but only one of the VIN. Keys that end early match as a prefix, so empty keys
// match everything; keys longer than the descriptor never match.
bool VpicDecoder::KeysMatch(const std::string& keys, const char* descriptor, int descriptorLength) {
    int pos = 0;
    for (std::size_t i = 0; i < keys.size(); ++i, ++pos) {
        if (pos >= descriptorLength)
            return false;
        const char v = descriptor[pos];
        const char k = keys[i];
        if (k == '*' || k == '_')
            continue;
        if (k == '#') {
            if (v < '0' || v > '9')
                return false;
            continue;
        }
        if (k == '[') {
            const auto close = keys.find(']', i);
            if (close == std::string::npos)
                return false;
            bool negate = false;
            std::size_t j = i + 1;
            if (j < close && (keys[j] == '^' || keys[j] == '!')) {
                negate = true;
                ++j;
            }
            bool in = false;
            for (; j < close; ++j) {
                // A range needs a character on both sides of the dash inside the brackets:
                // "[1-3A]" accepts 1, 2, 3 and A, whereas the dash in "[A-]" is an ordinary
                // character.
                if (j + 2 < close && keys[j + 1] == '-') {
                    if (v >= keys[j] && v <= keys[j + 2])
                        in = true;
                    j += 2;
                } else if (keys[j] == v) {
                    in = true;
                }
            }
            // Fails when the character is outside a plain class or inside a negated one.
            if (in == negate)
                return false;
            // Continue at the closing bracket; the loop's increment then steps past it.
            i = close;
            continue;
        }
        if (k != v)
            return false;
    }
    return true;
}

// Character 9 is in neither the WMI code nor the descriptor, so it only has to be a letter or
// digit and has no effect on the result.
std::optional<VpicDecoder::Result> VpicDecoder::Decode(const QString& vinIn) const {
    const QString vin = vinIn.trimmed().toUpper();
    if (vin.size() != 17)
        return std::nullopt;
    for (QChar c : vin)
        if (!(c.isDigit() || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))))
            return std::nullopt;

    QString wmiCode = vin.left(3);
    // With "1A9" in front and "123" as characters 12-14 the key is "1A9123"; plain "1A9" is not
    // tried as a fallback.
    if (vin.at(2) == QLatin1Char('9'))
        wmiCode += vin.mid(11, 3);
    auto wmiIt = wmis_.constFind(wmiCode);
    if (wmiIt == wmis_.constEnd())
        return std::nullopt;
    const WmiRow& wmi = *wmiIt;

    auto schemasFor = [&](int year) {
        std::vector<const SchemaRange*> out;
        for (const SchemaRange& s : wmi.schemas)
            if (year >= s.from && year <= s.to)
                out.push_back(&s);
        return out;
    };

    const bool sevenRule = wmi.vehicleTypeId == VehicleTypeCar || wmi.vehicleTypeId == VehicleTypeMpv ||
                           wmi.vehicleTypeId == VehicleTypeTruck;
    std::vector<int> years = ModelYearCandidates(vin, sevenRule);
    if (!sevenRule) {
        // Next year's models already count as possible. If the clock says 2025, code "V" (1997 or
        // 2027) loses 2027, while for "L" (1990 or 2020) only the schemas can decide.
        const int latest = plat::clock().today().year() + 1;
        std::erase_if(years, [&](int y) { return y > latest || schemasFor(y).empty(); });
    }
    if (years.size() != 1)
        return std::nullopt;
    const int year = years.front();
    // Where character 7 chose the year, the schemas have not been consulted yet, so the list can
    // still be empty here.
    const auto schemas = schemasFor(year);
    if (schemas.empty())
        return std::nullopt;

    // Characters 4-8, "|", characters 10-17.
    const QByteArray descriptor = (vin.mid(3, 5) + QLatin1Char('|') + vin.mid(9, 8)).toLatin1();

    // The score starts at -1 so that even a pattern of wildcards only, scoring 0, replaces the
    // empty entry. `row` is therefore set before a tie ever reads its id.
    struct Best {
        const PatternRow* row = nullptr;
        int score = -1;
        int schemaFrom = 0;
    };
    QHash<int, Best> best;
    // Several schemas may cover the year; their patterns compete in the same `best` table,
    // separately for each element.
    for (const SchemaRange* schema : schemas) {
        const auto rows = patterns_.constFind(schema->schemaId);
        if (rows == patterns_.constEnd())
            continue;
        for (const PatternRow& p : *rows) {
            if (!KeysMatch(p.keys, descriptor.constData(), descriptor.size()))
                continue;
            const int score = Specificity(p.keys);
            Best& b = best[p.element];
            if (score > b.score || (score == b.score && (schema->from > b.schemaFrom ||
                                                         (schema->from == b.schemaFrom && p.id > b.row->id))))
                b = {&p, score, schema->from};
        }
    }
    auto attribute = [&](int element) -> QString {
        const auto b = best.constFind(element);
        return b == best.constEnd() ? QString() : QString::fromStdString(b->row->attribute).trimmed();
    };
    // An absent or non-numeric attribute gives an empty name; without the `ok` test it would be
    // looked up as id 0.
    auto lookup = [&](int element, const QHash<int, QString>& table) -> QString {
        bool ok = false;
        const int id = attribute(element).toInt(&ok);
        return ok ? table.value(id) : QString();
    };

    Result r;
    r.modelYear = year;
    // The make is sought from the most specific source to the least: a matching pattern, the WMI's
    // own make, its only linked make, and finally the model.
    r.make = lookup(Make, makes_);
    if (r.make.isEmpty() && wmi.makeId > 0)
        r.make = makes_.value(wmi.makeId);
    if (r.make.isEmpty() && wmi.makes.size() == 1)
        r.make = makes_.value(wmi.makes.front());
    if (r.make.isEmpty()) {
        // A WMI shared by several makes: the one of them that builds the model.
        bool modelOk = false;
        const int modelId = attribute(Model).toInt(&modelOk);
        const auto of = makesOfModel_.constFind(modelId);
        if (modelOk && of != makesOfModel_.constEnd()) {
            int found = 0, count = 0;
            for (int make : wmi.makes)
                if (std::find(of->begin(), of->end(), make) != of->end()) {
                    found = make;
                    ++count;
                }
            // If the WMI has two makes and the model is linked to just one, that one is taken; if
            // it is linked to both, the make stays open and the decode fails.
            if (count == 1)
                r.make = makes_.value(found);
        }
    }
    if (r.make.isEmpty())
        return std::nullopt;
    r.make = r.make.toUpper();
    r.model = lookup(Model, models_);
    // Series and trim are stored as plain text in the pattern, so no table lookup is made.
    r.series = attribute(Series);
    r.trim = attribute(Trim);
    r.vehicleType = lookup(VehicleType, vehicleTypes_);
    if (r.vehicleType.isEmpty())
        r.vehicleType = vehicleTypes_.value(wmi.vehicleTypeId);
    r.vehicleType = r.vehicleType.toUpper();
    r.bodyClass = lookup(BodyClass, bodies_);
    r.fuel = lookup(FuelPrimary, fuels_);
    r.fuelSecondary = lookup(FuelSecondary, fuels_);
    // The number conversions give 0 for an attribute that is missing or not a number.
    r.doors = attribute(Doors).toInt();
    r.cylinders = attribute(Cylinders).toInt();
    r.displacementL = attribute(DisplacementL).toDouble();
    bool gvwrOk = false;
    const int gvwrId = attribute(Gvwr).toInt(&gvwrOk);
    if (gvwrOk && gvwr_.contains(gvwrId)) {
        const auto range = gvwr_.value(gvwrId);
        r.gvwrFrom = range.first;
        // The open-ended top class has no upper bound; a bound below the lower
        // one is a typing error in the data.
        r.gvwrTo = (range.second >= 99999999 || range.second < range.first) ? 0 : range.second;
    }
    return r;
}
