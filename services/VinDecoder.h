#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

// The program's VIN decoder: the engine behind the decoder library's request
// and reply records, answering from the data file "VINDATA.TXT" of the POLK
// folder (format described at the top of that file). The loaded data never
// changes, so one decoder serves every thread; loading is guarded.
class VinDecoder {
public:
    static constexpr char DataFileName[] = "VINDATA.TXT";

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
        const Pattern* pattern = nullptr;
        int modelYear = 0;
    };

    // Parses the data file's text; lines in error are reported in `errors`
    // (line number and text) and skipped.
    static VinDecoder Parse(const QString& text, QStringList* errors = nullptr);

    // The decoder of the data file in `folder` (with trailing "/"), loaded
    // once per folder; nullptr when the file is missing or holds no pattern.
    static std::shared_ptr<const VinDecoder> Load(const QString& folder);
    // The decoder of the program's POLK folder (AppPaths->PolkDir).
    static std::shared_ptr<const VinDecoder> Shared();
    // Forgets loaded decoders (tests, or after the data files changed).
    static void Unload();

    // The model year of VIN character 10 within 2000-2029; 0 for others.
    static int ModelYearOfCode(QChar code);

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
    QList<Pattern> patterns_;
    QHash<QString, QList<int>> byWmi_;
};
