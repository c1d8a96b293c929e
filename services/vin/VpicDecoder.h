#pragma once

#include <QHash>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Decoder over NHTSA's vPIC database (the SQLite file "vpic.lite.db" in the
// POLK folder). The file is opened read-only once; the tables the decode
// needs are read into memory at that time, after which a decode is pure
// computation and safe from any thread (the loaded data never changes).
//
// Decoding rules:
// - the WMI is VIN characters 1-3, or 1-3 + 12-14 when the third is "9";
// - the model year comes from character 10; for passenger cars, trucks and
//   MPVs character 7 chooses the cycle (digit: 1980-2009, letter:
//   2010-2039); for other vehicle types the year must be the only one of the
//   two cycles that is not in the future and has a schema for the WMI;
//   a year not settled this way is no match;
// - the WMI's schemas valid for that year are searched: each pattern's keys
//   are matched, as a prefix, against characters 4-8 + "|" + 10-17, with
//   "*" and "_" for any character, "#" for a digit and "[...]" for a class
//   of characters and ranges;
// - per element the matching pattern with the most fixed characters wins;
//   on a tie the pattern of the newer schema, then the later pattern;
// - attributes of lookup elements are looked up in their tables.
class VpicDecoder {
public:
    static constexpr char DatabaseFileName[] = "vpic.lite.db";

    struct Result {
        int modelYear = 0;
        QString make;        // vPIC make name, e.g. "TOYOTA"
        QString model;       // vPIC model name, e.g. "Camry"
        QString series;
        QString trim;
        QString vehicleType; // e.g. "PASSENGER CAR", "MULTIPURPOSE PASSENGER VEHICLE (MPV)"
        QString bodyClass;   // e.g. "Sedan/Saloon"
        QString fuel;        // primary fuel, e.g. "Gasoline"
        QString fuelSecondary;
        int doors = 0;
        int cylinders = 0;
        double displacementL = 0.0;
        int gvwrFrom = 0; // pounds; 0 when unknown
        int gvwrTo = 0;   // pounds; 0 when unknown or open-ended
    };

    // Reads the database at `path`; nullptr when the file is missing or is
    // not a readable vPIC database (`error` says why).
    static std::shared_ptr<const VpicDecoder> Open(const QString& path, QString* error = nullptr);

    // The decode of a VIN (17 characters; lower case is raised), or nothing
    // when the VIN is malformed, the WMI unknown, the year unsettled or the
    // make not found.
    std::optional<Result> Decode(const QString& vin) const;

    // The model-year candidates of a VIN: one year when character 7 settles
    // the cycle (`positionSevenRule`), else both cycles; empty for a
    // character 10 that is no year code.
    static std::vector<int> ModelYearCandidates(const QString& vin, bool positionSevenRule);

    std::size_t WmiCount() const { return wmis_.size(); }

private:
    struct SchemaRange {
        int schemaId;
        int from;
        int to; // inclusive; 9999 when open
    };
    struct WmiRow {
        int id = 0;
        int makeId = 0;
        int vehicleTypeId = 0;
        std::vector<int> makes; // from Wmi_Make
        std::vector<SchemaRange> schemas;
    };
    struct PatternRow {
        std::string keys;
        std::string attribute;
        int id = 0;
        std::uint8_t element = 0;
    };

    static bool KeysMatch(const std::string& keys, const char* descriptor, int descriptorLength);
    static int Specificity(const std::string& keys);

    QHash<QString, WmiRow> wmis_;
    QHash<int, std::vector<PatternRow>> patterns_; // by schema id
    QHash<int, QString> makes_, models_, bodies_, vehicleTypes_, fuels_;
    QHash<int, std::pair<int, int>> gvwr_;
    QHash<int, std::vector<int>> makesOfModel_; // Make_Model, by model id
};
