/*
 * Looks up VINs in a text file of patterns and returns the result as a fixed-width reply record or
 * as named values. Load parses the file once per folder and caches the decoder behind a mutex.
 * Find narrows the patterns by the VIN's first three characters, then by model year and the
 * characters that follow, and takes the most specific. Decode and WebVinData both build their
 * answers on Find.
 */
#include "services/VinDecoder.h"

#include "core/TQELApplication.h"
#include "platform/CiPath.h"
#include "services/TPolkRecords.h"
#include "services/VinCheckDigit.h"

#include <QFile>
#include <QMap>
#include <QStringList>
#include <mutex>

namespace {

std::mutex& loadMutex() {
    static std::mutex m;
    return m;
}

QMap<QString, std::shared_ptr<const VinDecoder>>& loaded() {
    static QMap<QString, std::shared_ptr<const VinDecoder>> map;
    return map;
}

// Overwrites exactly width bytes: a longer value is cut and a shorter one is padded with spaces.
// The buffer must already reach pos + width.
void put(QByteArray& buffer, int pos, int width, const QString& value) {
    const QByteArray bytes = value.left(width).toLatin1();
    for (int i = 0; i < width; ++i)
        buffer[pos + i] = i < bytes.size() ? bytes.at(i) : ' ';
}

// Keeps the last digits when the number is too long: in width 2, 7 gives 07 and 123 gives 23.
QString zeroPadded(int value, int width) { return QString::number(value).rightJustified(width, QLatin1Char('0')).right(width); }

int specificity(const QString& vds) {
    int n = 0;
    for (QChar c : vds)
        if (c != QLatin1Char('?'))
            ++n;
    return n;
}

// Compares from the VIN's fourth character on, with ? matching whatever stands there. A short
// pattern leaves the rest open, and an empty one fits each VIN.
bool fits(const QString& vds, const QString& vin) {
    for (int i = 0; i < vds.size(); ++i) {
        if (3 + i >= vin.size())
            return false;
        if (vds.at(i) != QLatin1Char('?') && vds.at(i) != vin.at(3 + i))
            return false;
    }
    return true;
}

} // namespace

// The index is the number of years after 2000: Y gives 2000, F at index 15 gives 2015 and the last
// code, X, gives 2029. The 0 for an unknown code makes Find give up.
int VinDecoder::ModelYearOfCode(QChar code) {
    static const QString codes = QStringLiteral("Y123456789ABCDEFGHJKLMNPRSTVWX");
    const int index = codes.indexOf(code);
    return index < 0 ? 0 : 2000 + index;
}

// Reads one pattern a line, eleven fields split by bars, passing over blank lines and # comments.
// A bad line is left out, not fatal, and is reported with its one-based number if the caller gave
// a list.
VinDecoder VinDecoder::Parse(const QString& text, QStringList* errors) {
    VinDecoder decoder;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int n = 0; n < lines.size(); ++n) {
        const QString line = lines.at(n).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList f = line.split(QLatin1Char('|'));
        Pattern p;
        bool ok = f.size() == 11;
        if (ok) {
            p.wmi = f[0].trimmed().toUpper();
            p.vds = f[1].trimmed().toUpper();
            // Both ends are required, so a single year is written 2015-2015.
            const QStringList years = f[2].split(QLatin1Char('-'));
            bool y1 = false, y2 = false;
            if (years.size() == 2) {
                p.fromYear = years[0].trimmed().toInt(&y1);
                p.toYear = years[1].trimmed().toInt(&y2);
            }
            p.type = f[3].trimmed().isEmpty() ? QChar() : f[3].trimmed().at(0);
            p.make = f[4].trimmed();
            // Series and model are cut without trimming, so leading spaces count towards the three
            // characters. Neither is checked below, so both may be empty.
            p.series = f[5].left(3);
            p.model = f[6].left(3);
            p.body = f[7].trimmed();
            p.fuel = f[8].trimmed().isEmpty() ? QChar() : f[8].trimmed().at(0);
            bool w = false;
            p.weight = f[9].trimmed().toInt(&w);
            p.name = f[10].trimmed();
            ok = p.wmi.size() == 3 && p.vds.size() <= 5 && y1 && y2 && p.fromYear <= p.toYear && w &&
                 (p.type == QLatin1Char('P') || p.type == QLatin1Char('T') || p.type == QLatin1Char('M')) &&
                 !p.make.isEmpty() && !p.body.isEmpty() && !p.fuel.isNull() && !p.name.isEmpty();
        }
        if (!ok) {
            if (errors)
                errors->append(QStringLiteral("%1: %2").arg(n + 1).arg(line));
            continue;
        }
        // Takes the size before the append, which is the index the new pattern is about to get.
        decoder.byWmi_[p.wmi].append(decoder.patterns_.size());
        decoder.patterns_.append(p);
    }
    return decoder;
}

std::shared_ptr<const VinDecoder> VinDecoder::Load(const QString& folder) {
    // Held through the read and parse, so two threads asking for one folder do not both load it.
    std::lock_guard lock(loadMutex());
    auto& map = loaded();
    const auto found = map.constFind(folder);
    if (found != map.constEnd())
        return *found;
    QFile file(plat::ciPath(folder + QLatin1String(DataFileName)));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return nullptr;
    auto decoder = std::make_shared<const VinDecoder>(Parse(QString::fromUtf8(file.readAll())));
    // A file without one usable pattern counts as a failed load. Failures are not cached, so the
    // next call tries the file again.
    if (decoder->patterns_.isEmpty())
        return nullptr;
    map.insert(folder, decoder);
    return decoder;
}

std::shared_ptr<const VinDecoder> VinDecoder::Shared() {
    if (!AppPaths)
        return nullptr;
    return Load(AppPaths->PolkDir);
}

// Drops just the cache's share: a decoder still held elsewhere lives on, and the next Load reads
// the file anew.
void VinDecoder::Unload() {
    std::lock_guard lock(loadMutex());
    loaded().clear();
}

std::optional<VinDecoder::Match> VinDecoder::Find(const QString& vin) const {
    if (vin.size() != 17)
        return std::nullopt;
    const int year = ModelYearOfCode(vin.at(9));
    if (year == 0)
        return std::nullopt;
    const auto candidates = byWmi_.constFind(vin.left(3));
    if (candidates == byWmi_.constEnd())
        return std::nullopt;
    const Pattern* best = nullptr;
    // Starts below zero so that a pattern made up of wildcards, which scores 0, can still win.
    int bestScore = -1;
    for (int index : *candidates) {
        const Pattern& p = patterns_.at(index);
        if (year < p.fromYear || year > p.toYear || !fits(p.vds, vin))
            continue;
        const int score = specificity(p.vds);
        if (score > bestScore) {
            best = &p;
            bestScore = score;
        }
    }
    if (!best)
        return std::nullopt;
    // The match points into patterns_, so it must not outlive the decoder.
    return Match{best, year};
}

QByteArray VinDecoder::Decode(const QByteArray& request, char mode, bool fixup) const {
    QByteArray reply(PolkReplySize, ' ');
    // The VIN is the one part of the request used here; the other fields do not affect the result.
    QString vin = QString::fromLatin1(request.mid(8, 17)).trimmed();
    if (fixup) {
        vin = vin.toUpper();
        // I, O and Q do not occur in a VIN, so they are read as the digits they resemble.
        vin.replace(QLatin1Char('I'), QLatin1Char('1'));
        vin.replace(QLatin1Char('O'), QLatin1Char('0'));
        vin.replace(QLatin1Char('Q'), QLatin1Char('0'));
    }
    put(reply, 8, 17, vin);
    const bool clean = VinCheckDigitValid(vin);
    const auto match = Find(vin);
    // Mode X treats a failed check digit as no match; the other modes still decode and flag it at
    // position 63.
    if (!match || (mode == 'X' && !clean)) {
        put(reply, 25, 20, QLatin1String(PolkNoMatchDescription));
        reply[63] = 'N';
        return reply;
    }
    const Pattern& p = *match->pattern;
    put(reply, 25, 20, p.name);
    // The ninth character, the check digit, is replaced by a star, as the pattern does not depend
    // on it: 8 + 1 + 2 characters, padded to 17.
    put(reply, 46, 17, vin.left(8) + QLatin1Char('*') + vin.mid(9, 2));
    reply[63] = clean ? 'B' : 'X';
    if (mode == 'N')
        return reply; // the description only
    put(reply, 0, 1, QString(p.type));
    put(reply, 1, 5, p.make);
    put(reply, 6, 2, zeroPadded(match->modelYear % 100, 2));
    // From here the positions depend on the type. Parse admits P, T and M alone, so the last
    // branch is M; bytes no branch writes stay spaces.
    if (p.type == QLatin1Char('P')) {
        put(reply, 64, 3, p.series);
        put(reply, 72, 4, zeroPadded(p.weight, 4));
        put(reply, 82, 4, QStringLiteral("0000"));
        put(reply, 86, 4, QStringLiteral("0000"));
        put(reply, 90, 2, p.body);
        put(reply, 98, 1, QString(p.fuel));
    } else if (p.type == QLatin1Char('T')) {
        put(reply, 64, 2, p.body);
        put(reply, 74, 1, QString(p.fuel));
        put(reply, 78, 3, p.series);
        put(reply, 81, 3, p.model);
        put(reply, 91, 5, zeroPadded(p.weight, 5));
        put(reply, 98, 4, QStringLiteral("0000"));
        put(reply, 102, 4, QStringLiteral("0000"));
    } else {
        put(reply, 64, 3, p.model);
        put(reply, 72, 4, zeroPadded(p.weight, 4));
        put(reply, 80, 2, p.body);
    }
    return reply;
}

// No decoder gives nullopt, while a VIN without a match gives the full set of keys with empty
// values, so callers can tell the two apart.
std::optional<QHash<QString, QString>> VinDecoder::WebVinData(const QString& vinIn) {
    const auto decoder = Shared();
    if (!decoder)
        return std::nullopt;
    const QString vin = vinIn.trimmed().toUpper();
    QHash<QString, QString> values;
    for (const char* key : {"VehicleType", "Make", "Model", "Series", "ModelYear", "BodyCode", "FuelCode", "Weight",
                            "Description"})
        values.insert(QLatin1String(key), QString());
    const auto match = decoder->Find(vin);
    if (!match)
        return values;
    const Pattern& p = *match->pattern;
    values[QStringLiteral("VehicleType")] = QString(p.type);
    values[QStringLiteral("Make")] = p.make;
    values[QStringLiteral("Model")] = p.name;
    values[QStringLiteral("Series")] = p.series;
    values[QStringLiteral("ModelYear")] = QString::number(match->modelYear);
    values[QStringLiteral("BodyCode")] = p.body;
    values[QStringLiteral("FuelCode")] = QString(p.fuel);
    values[QStringLiteral("Weight")] = QString::number(p.weight);
    // The year and its space take five of the 20 characters, leaving 15 for the name.
    values[QStringLiteral("Description")] = (QString::number(match->modelYear) + QLatin1Char(' ') + p.name).left(20);
    return values;
}
