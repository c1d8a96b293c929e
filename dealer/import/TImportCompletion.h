#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

namespace db {
class DataSet;
}

// What the completion of an imported deal needs of the VIN decoder: one decode
// and its values. The program's decoder is the main window's
// ActiveVinExplosion (ActiveVinDecoder); tests give their own.
struct DecodedVehicle {
    bool decoded = false; // a decode without errors
    QString modelYear, make, body, fuel, model;
    std::uint16_t weight = 0;
    bool checkDigitValid = false;
};
using ImportVinDecoder = std::function<DecodedVehicle(const QString& vin)>;
// Decodes through ActiveVinExplosion; nothing is decoded while there is none
// (before the first log-on).
DecodedVehicle ActiveVinDecoder(const QString& vin);

// The settings and company values one import run completes its deals with,
// read once at the start of the run.
struct ImportCompletionContext {
    QString importType;        // "F", "D" or other
    QString importExtension;   // "ADP", "REY", "UCS" ...
    QString defaultDealType;   // DefaultImportTransType_New
    QString directDealType;    // DirImpDefaultImportTransType
    QString leaseRegPeriod;
    int regProcTypeNew = 1;
    int weightImport = 2;      // 0 import only, 1 decoder when blank, 2 decoder, 3 blank
    bool useEnhancedVehicleBodyClass = true;
    int companyType = 0;       // position of the company's type letter in "DRFLSVMBN"
    QString dmvLicense;
    QString qelCode;
    QString programVersion;
    QString importSourceCode;  // MsgInd of the imported deals
    bool directMode = false;

    // The values of the settings, the active company and the string table now.
    static ImportCompletionContext FromSettings();
};

// The completion of imported deals: the fixed values, deal type and status,
// a lease's second lessee where the Lessee page keeps it, the decoded
// vehicle, weight and weight class, insurer and lien codes. Plain
// rules over the current row of a dataset in edit state (not posted here).
class TImportCompletion {
public:
    TImportCompletion(ImportCompletionContext context, ImportVinDecoder decoder);

    const ImportCompletionContext& Context() const { return ctx_; }

    // Completes the staged row (which must be in edit or insert state).
    void CompleteImportedDeal(db::DataSet& row);

    // The second lessees this run's deals (by control number) did not take
    // onto their Lessee page, the two lessees' names being too long for the
    // deal's column together; each is kept whole in the imported second
    // lessee's columns.
    const QMap<QString, QString>& LesseesLeftOut() const { return lesseesLeftOut_; }
    // What the clerk is told of them (of `controls` only, the deals the run
    // added), or empty when there are none.
    QString LesseesLeftOutText(const QStringList& controls) const;

    // The deal type of a directly imported deal: the one the clerk chose for
    // direct imports, else the deal's own as imported (the map's or the
    // company template's), else a 60-day temporary tag ("X"), the deal type
    // a deal comes in as when nothing names one.
    static QString DirectDealType(const QString& chosen, const QString& imported);

    // ---- the weight rules ----------------------------------------------------------
    static QString ChooseWeight(int weightImport, const QString& imported, std::uint16_t decoderWeight);
    static bool WeightClassMatches(const QString& weightClass, const QString& weight);
    // The class of a "T" body for weight W ("07000", "10000", thousands up to
    // 80000; empty outside 1..80000).
    static QString TruckWeightClass(int w);
    // Sets VehGVW and VehGrossWeight of `row` for the decode `vehicle`.
    // `bodyClass` is the VehClass of the decoded body.
    static void SetWeightClass(db::DataSet& row, int weightImport, const DecodedVehicle& vehicle,
                               const QString& bodyClass);

    // ---- look-ups (values bound) ------------------------------------------------
    // The decoded body code when BODY.DB knows it, else empty.
    static QString DecoderBodyIfKnown(const QString& decodedBody);
    // The insurer code of the name, zero-filled to four; empty for none or for
    // a name with two different codes.
    static QString InsurerCodeOf(const QString& name);
    // The lien code of name, city and the first five characters of zip; empty
    // for none or for two different codes.
    static QString LienCodeOf(const QString& name, const QString& city, const QString& zip);

private:
    ImportCompletionContext ctx_;
    ImportVinDecoder decoder_;
    QMap<QString, QString> lesseesLeftOut_;
};
