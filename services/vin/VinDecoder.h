#pragma once

#include "services/vin/VpicDecoder.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

// The program's VIN decoder: the engine behind the decoder library's request
// and reply records. It answers from NHTSA's vPIC database ("vpic.lite.db"
// in the POLK folder, installed by scripts/setup.sh), its names turned into
// the program's codes by "VPICCODES.TXT"; when the database is absent it
// answers from the small data file "VINDATA.TXT" of the same folder (format
// described at the top of that file) and says so once in the log. The loaded
// data never changes, so one decoder serves every thread; loading is guarded.
// Reading the database takes a second or two: the program starts it on a
// thread of its own (LoadInBackground) and whoever needs the decoder first
// waits for it there.
class VinDecoder {
public:
    static constexpr char DataFileName[] = "VINDATA.TXT";
    static constexpr char CodesFileName[] = "VPICCODES.TXT";

    // The mapping of vPIC names (upper case) to the program's codes.
    struct VpicCodes {
        QHash<QString, QString> make, type, body, fuel;
    };

    // One line of the data file.
    struct Pattern {
        QString wmi;      // VIN characters 1-3
        QString vds;      // VIN characters from 4 on, "?" any character
        int fromYear = 0; // model years covered
        int toYear = 0;
        QChar type;       // P, T or M
        QString make;     // make code
        QString series;   // three characters
        QString model;    // three characters
        QString body;     // body code
        QChar fuel;       // fuel code
        int weight = 0;   // pounds
        QString name;     // model name
    };

    struct Match {
        Pattern pattern;
        int modelYear = 0;
        bool fromDatabase = false; // answered by the vPIC database
    };

    // Parses the data file's text; lines in error are reported in `errors`
    // (line number and text) and skipped.
    static VinDecoder Parse(const QString& text, QStringList* errors = nullptr);

    // Parses "VPICCODES.TXT"; lines in error are reported in `errors`.
    static VpicCodes ParseVpicCodes(const QString& text, QStringList* errors = nullptr);

    // The program's record of a vPIC decode: codes by `codes`, series and
    // model codes from the model name, weight from the rated weight class
    // for trucks and motorcycles (none for passenger cars).
    static Pattern PatternOfVpic(const QString& vin, const VpicDecoder::Result& result, const VpicCodes& codes);

    // The decoder of the data in `folder` (with trailing "/"), loaded once
    // per folder: the vPIC database when present, else the data file;
    // nullptr when neither holds anything. While the folder loads on another
    // thread, waits for it; on the GUI thread (which has a folder nobody
    // loads yet read on a thread of its own) with the busy cursor, its
    // events (paints, timers) handled meanwhile and the clerk's keys and
    // clicks held back until the decoder is there.
    static std::shared_ptr<const VinDecoder> Load(const QString& folder);
    // Starts loading the decoder of `folder` on a thread of the global
    // thread pool, unless it is loaded or loading already; returns at once.
    // The loading thread opens its own read-only connection to the
    // database, reads it and closes it; it touches no Qt object.
    static void LoadInBackground(const QString& folder);
    // The decoder of the program's POLK folder (AppPaths->PolkDir).
    static std::shared_ptr<const VinDecoder> Shared();
    // Forgets loaded decoders (tests, or after the data files changed); a
    // load still running on another thread is left to finish unused.
    static void Unload();
    // Tests: every read started from now on first calls `gate` on its
    // thread (a database slow to read); an empty function lifts it.
    static void SetReadGate(std::function<void()> gate);

    // The model year of VIN character 10 within 2000-2029; 0 for others.
    static int ModelYearOfCode(QChar code);
    // The model year of a VIN for the data file: character 10 with
    // character 7 choosing the cycle for passenger cars and trucks (a digit
    // there means 1980-2009, outside the data); 0 when not settled.
    static int ModelYearOfVin(const QString& vin, QChar type);

    // True when this decoder answers from the vPIC database.
    bool UsesDatabase() const { return vpic_ != nullptr; }

    // The best pattern for a VIN (17 characters, upper case), or nothing.
    std::optional<Match> Find(const QString& vin) const;

    // The library call: request (26 bytes) and mode letter B, X or N in,
    // reply (108 bytes) out. With `fixup`, lower-case letters are raised and
    // I, O and Q read as 1, 0 and 0 before decoding.
    QByteArray Decode(const QByteArray& request, char mode, bool fixup) const;

    // The VIN-data reply values of the web service for a VIN, by the slot
    // names of TVinParams (VehicleType, Make, Model, Series, ModelYear,
    // BodyCode, FuelCode, Weight, Description). A VIN the data does not know
    // gets empty values (the service's quiet "no match"); nothing when the
    // data files are missing. The web-service stand-in answers from this.
    static std::optional<QHash<QString, QString>> WebVinData(const QString& vin);

    const QList<Pattern>& Patterns() const { return patterns_; }

private:
    // Reads the folder's data; `note` is what the log is to be told.
    static std::shared_ptr<const VinDecoder> Read(const QString& folder, QString& note);

    std::shared_ptr<const VpicDecoder> vpic_;
    VpicCodes codes_;
    QList<Pattern> patterns_;
    QHash<QString, QList<int>> byWmi_;
};
