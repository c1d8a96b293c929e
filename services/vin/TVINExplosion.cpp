/*
 * Turns a VIN into display values. DecodeVIN takes a record from the TPolkVIN member, exchanges
 * its codes for table texts through VinLookUp and spells the model name from two text files
 * through PolkModelText. InstallVinServices registers a second way in, which uses the same
 * TPolkVIN but returns the trimmed codes and leaves the look-ups and the result fields of
 * TVINExplosion alone. Both ways set VehVIN before DecodeCurrent.
 */
#include "services/vin/TVINExplosion.h"

#include "core/config/TQELApplication.h"
#include "platform/CiPath.h"
#include "platform/IoError.h"
#include "services/vin/VinCheckDigit.h"

#include <QFile>

namespace {

// Reads `name` of `folder` line by line until a line begins with `key`;
// stops at the end of the file (its last line is never matched) or at an
// empty line. Returns the line, or nothing.
std::optional<QString> findLine(const QString& folder, const QString& name, const QString& key) {
    // Folder and name are joined without a separator, so `folder` must bring its own at the end.
    QFile file(plat::ciPath(folder + name));
    if (!file.open(QIODevice::ReadOnly))
        throw plat::IoError(QStringLiteral("Cannot open file \"%1\". No such file or directory")
                                .arg(folder + name));
    while (true) {
        QByteArray raw = file.readLine();
        // Both end characters go, so files with LF and CR LF ends read alike; a line of nothing
        // else becomes empty and ends the search.
        while (raw.endsWith('\n') || raw.endsWith('\r'))
            raw.chop(1);
        if (file.atEnd() || raw.isEmpty())
            return std::nullopt;
        const QString line = QString::fromLatin1(raw);
        if (line.startsWith(key))
            return line;
    }
}

} // namespace

// With `noMatch` an empty spelling stays empty, since the description then holds the no-match text
// and would show up as a model name.
QString VinModelText(const QString& spelled, const QString& description, bool noMatch) {
    if (!spelled.isEmpty() || noMatch)
        return spelled;
    return description.trimmed();
}

QString PolkModelText(const QString& folder, const QString& make, const QString& type, const QString& series,
                      const QString& model) {
    // Padding to five makes the whole make column take part: "AB" is searched as "AB   " and
    // cannot hit a line for "ABC".
    const QString key = make.leftJustified(5, QLatin1Char(' '));
    const auto makeLine = findLine(folder, QStringLiteral("SPELL2ND.2ND"), key);
    if (!makeLine)
        return QString();
    // The four characters after the make column stand for the make in the second file.
    const QString code = makeLine->mid(5, 4);
    // The second key is type, make code, then series and model for "T", the model alone for "M"
    // and the series alone for other types. It is matched case for case, with blanks counting.
    QString composed = type + code;
    if (type == QLatin1String("M")) {
        composed += model;
    } else {
        composed += series;
        if (type == QLatin1String("T"))
            composed += model;
    }
    const auto modelLine = findLine(folder, QStringLiteral("SPELL.TAB"), composed);
    if (!modelLine)
        return QString();
    QString text = modelLine->mid(11, 27);
    text.remove(QLatin1Char('-'));
    text.remove(QLatin1Char('/'));
    text.remove(QLatin1Char('\\'));
    // Punctuation is already gone here, so only the first word is left: "AB-C DE" becomes "ABC". A
    // text that begins with a blank gives an empty name, and VinModelText then falls back on the
    // description.
    const int blank = text.indexOf(QLatin1Char(' '));
    return blank < 0 ? text : text.left(blank);
}

// Leading blanks stay, as they are part of the code; a code of blanks only becomes empty.
QString VinWithoutTrailingBlanks(const QString& code) {
    int n = code.size();
    while (n > 0 && code.at(n - 1) == QLatin1Char(' '))
        --n;
    return code.left(n);
}

std::uint16_t VinDecodedWeight(const QString& field) {
    bool ok = false;
    const int weight = field.trimmed().toInt(&ok);
    // "03500" gives 3500; an empty field, "-1" and "65536" give VinWeightUnreadable, because the
    // value must fit 16 bits.
    return (ok && weight >= 0 && weight <= 65535) ? static_cast<std::uint16_t>(weight) : VinWeightUnreadable;
}

void VinLookUp(VinRoad road, TVinLookupSource* source, const char* property, const QString& field,
               const QString& code, QString& value, bool& found) {
    // Set before anything can fail, so the caller holds the plain code on each early way out.
    value = code;
    found = false;
    if (!source)
        return;
    // Stands outside the try block, so this error reaches the caller on the web road too.
    if (!source->IsTable())
        throw EDatabaseError(QLatin1String(property) + (road == VinRoad::Web
                                                            ? QStringLiteral(".DataSet must reference a TTable object.")
                                                            : QStringLiteral(".DataSet must reference a TTable.")));
    try {
        if (const auto text = source->FindKey(code, field)) {
            value = *text;
            found = true;
        }
    } catch (...) {
        if (road == VinRoad::Library)
            throw;
        value = code;
        found = false;
    }
}

TVINExplosion::TVINExplosion() = default;

TVINExplosion::TVINExplosion(const QString& dataFolder) : polk_(dataFolder) {}

TVINExplosion::TVINExplosion(TPolkVIN::InBackground)
    : polk_(AppPaths ? AppPaths->PolkDir : QString(), TPolkVIN::InBackground{}) {}

// If DecodeCurrent throws, the earlier results stay whole. If a look-up throws, the fields set
// before it are new and those after it, VIN, Year and Status among them, are still from the
// earlier decode.
void TVINExplosion::DecodeVIN(const QString& vin) {
    polk_.VehVIN = vin.left(PolkVinWidth);
    TPolkDecodeRec rec;
    polk_.DecodeCurrent(rec);

    Description = rec.Description;
    // Tested on the record's VIN rather than the argument, so the flag belongs to the text that
    // VIN receives below.
    CheckDigitValid = VinCheckDigitValid(rec.VIN);
    // Needed before the model text, which depends on it.
    NoMatch = Description == QLatin1String(PolkNoMatchDescription);

    VinLookUp(VinRoad::Library, BodySource, "BodySource", BodyField, rec.Body, Body, BodyFound);
    VinLookUp(VinRoad::Library, FuelSource, "FuelSource", FuelField, rec.Fuel, Fuel, FuelFound);
    // Make and model lose their trailing blanks before the search, while body, fuel and type are
    // searched as the record holds them. A code that is not found is shown in the same form.
    VinLookUp(VinRoad::Library, MakeSource, "MakeSource", MakeField, VinWithoutTrailingBlanks(rec.Make), Make, MakeFound);
    VinLookUp(VinRoad::Library, ModelSource, "ModelSource", ModelField, VinWithoutTrailingBlanks(rec.Model), Model, ModelFound);

    // A decode without a spelled name leaves no name of an earlier vehicle behind.
    ModelText = VinModelText(PolkModelText(polk_.CurrentPath(), rec.Make, rec.VehType, rec.Series, rec.Model),
                             Description, NoMatch);

    Weight = VinDecodedWeight(rec.Weight);

    VinLookUp(VinRoad::Library, VehTypeSource, "VehTypeSource", VehTypeField, rec.VehType, VehType, VehTypeFound);

    VIN = rec.VIN;
    Year = rec.Year;
    Status = rec.Status;
}

void InstallVinServices(TVINExplosion* decoder) {
    // The lambda keeps the bare pointer, which is why the decoder must outlive the registration.
    vinServices().decode = [decoder](const QString& vin) {
        VinDecodeResult result;
        if (!decoder) {
            result.checkDigitValid = VinCheckDigitValid(vin);
            return result;
        }
        TPolkVIN& polk = decoder->Polk();
        polk.VehVIN = vin.left(PolkVinWidth);
        TPolkDecodeRec rec;
        // Only a load failure is turned into a result; other errors pass on to the caller.
        try {
            polk.DecodeCurrent(rec);
        } catch (const EDLLLoadError&) {
            result.checkDigitValid = VinCheckDigitValid(vin); // as without a decoder
            return result;
        }
        // A record without a VIN falls back on the text that was passed in, so the check digit is
        // still tested.
        result.checkDigitValid = VinCheckDigitValid(rec.VIN.isEmpty() ? vin : rec.VIN);
        result.make = rec.Make.trimmed();
        result.body = rec.Body.trimmed();
        result.year = rec.Year.trimmed();
        result.weight = VinDecodedWeight(rec.Weight);
        result.status = rec.Status;
        // Says that a record was obtained, not that the vehicle was matched; `status` tells that.
        result.decoded = true;
        return result;
    };
}

// Puts a default object in place, so everything set in the registration goes, not just `decode`.
void UninstallVinServices() { vinServices() = VinServices(); }
