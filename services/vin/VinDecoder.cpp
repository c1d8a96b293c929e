/*
 * Decodes VINs from the vPIC database or, without it, from a small pattern file, and lays the
 * match out as a fixed-width reply or as named values. Load and LoadInBackground share one map of
 * futures by folder, guarded by a mutex, so that callers wait for a running read instead of
 * starting a second; the read itself runs without the lock. Find brings both sources into one
 * Pattern form, which Decode and WebVinData then write out. Decoders are handed out as shared
 * pointers to const, so they outlive their map entry.
 */
#include "services/vin/VinDecoder.h"

#include "core/config/TLogFile.h"
#include "core/config/TQELApplication.h"
#include "platform/CiPath.h"
#include "services/vin/TPolkRecords.h"
#include "services/vin/VinCheckDigit.h"

#include "platform/OffThread.h"
#include "platform/UiServices.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QMap>
#include <QStringList>
#include <QThread>
#include <QThreadPool>
#include <chrono>
#include <functional>
#include <future>
#include <mutex>

namespace {

// What each read calls first (tests); guarded by loadMutex().
std::function<void()>& vinDecoderReadGate() {
    static std::function<void()> gate;
    return gate;
}

std::mutex& loadMutex() {
    static std::mutex m;
    return m;
}

// A folder's decoder, loaded or loading (the future is ready once loaded),
// and whether the log was told what the load had to say.
struct LoadedDecoder {
    struct Outcome {
        std::shared_ptr<const VinDecoder> decoder;
        QString note;
    };
    // The entry of a load that `reading` will finish.
    static LoadedDecoder Starting(std::promise<Outcome>& reading) {
        static quint64 serials = 0; // under loadMutex()
        // A promise gives out its future only once; share() makes it one that any number of
        // waiters can copy.
        return {reading.get_future().share(), ++serials, false};
    }
    std::shared_future<Outcome> outcome;
    quint64 serial = 0; // which load: the map may have a newer one
    bool noted = false;
};

// Guarded by loadMutex().
QMap<QString, LoadedDecoder>& loaded() {
    static QMap<QString, LoadedDecoder> map;
    return map;
}

// False without an application object, so such a program reads on the calling thread.
bool loadWaitsOnGuiThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Fills exactly `width` bytes: a longer value is cut, a shorter one padded with blanks, so nothing
// earlier shows through. The caller keeps pos + width inside the buffer.
void putText(QByteArray& buffer, int pos, int width, const QString& value) {
    const QByteArray bytes = value.left(width).toLatin1();
    for (int i = 0; i < width; ++i)
        buffer[pos + i] = i < bytes.size() ? bytes.at(i) : ' ';
}

// 7 in width 2 gives "07"; a number longer than the width keeps its last digits.
QString zeroPadded(int value, int width) { return QString::number(value).rightJustified(width, QLatin1Char('0')).right(width); }

// Counts the places a pattern fixes: "AB?1?" gives 3. Find uses it to prefer the narrowest
// pattern.
int specificity(const QString& vds) {
    int n = 0;
    for (QChar c : vds)
        if (c != QLatin1Char('?'))
            ++n;
    return n;
}

// Compares the pattern with the VIN from its fourth character on. "?" accepts any character, and a
// pattern shorter than five leaves the rest open, so an empty one fits every VIN.
bool fits(const QString& vds, const QString& vin) {
    for (int i = 0; i < vds.size(); ++i) {
        if (3 + i >= vin.size())
            return false;
        if (vds.at(i) != QLatin1Char('?') && vds.at(i) != vin.at(3 + i))
            return false;
    }
    return true;
}

// A null QChar would otherwise put a zero character into the text instead of a blank.
QString letter(QChar c) { return c.isNull() ? QStringLiteral(" ") : QString(c); }

// Takes the first three letters or digits in upper case: "Ab-12" gives "AB1".
QString codeOfName(const QString& name) {
    QString code;
    for (QChar c : name.toUpper())
        if (c.isLetterOrNumber() && code.size() < 3)
            code += c;
    return code;
}

void logInfo(const QString& text) {
    if (AppPaths && !AppPaths->LogsDir.isEmpty()) {
        TLogFile log(AppPaths->LogsDir, QStringLiteral("Error.log"));
        log.WriteEntry(text, TLogLevel::I);
    } else {
        qInfo().noquote() << text;
    }
}

} // namespace

// Returns 0 when the year cannot be told, which Find takes as no match for that pattern. The
// result depends on the vehicle type, so one VIN may have a year as a motorcycle and none as a
// car.
int VinDecoder::ModelYearOfVin(const QString& vin, QChar type) {
    if (vin.size() < 10)
        return 0;
    const int year = ModelYearOfCode(vin.at(9));
    if (year == 0)
        return 0;
    if (type == QLatin1Char('P') || type == QLatin1Char('T')) {
        // Character 7 says which 30-year cycle character 10 counts in.
        const bool laterCycle = vin.at(6).isLetter();
        // For these types "F" in place 10 (2015) needs a letter in place 7, and "5" (2005) needs a
        // digit there.
        if (laterCycle != (year >= 2010))
            return 0; // 1980-2009 (outside this data), or a cycle not yet begun
    }
    return year;
}

// Reads lines of the form kind|name|code. Names are stored in upper case because PatternOfVpic
// searches them that way; codes keep their case. A repeated name takes the code of its last line.
VinDecoder::VpicCodes VinDecoder::ParseVpicCodes(const QString& text, QStringList* errors) {
    VpicCodes codes;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int n = 0; n < lines.size(); ++n) {
        const QString line = lines.at(n).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList f = line.split(QLatin1Char('|'));
        // Staying null marks a line with the wrong number of fields or an unknown kind; it is
        // reported with its number, counted from 1, and skipped.
        QHash<QString, QString>* into = nullptr;
        if (f.size() == 3) {
            const QString kind = f[0].trimmed();
            if (kind == QLatin1String("MAKE"))
                into = &codes.make;
            else if (kind == QLatin1String("TYPE"))
                into = &codes.type;
            else if (kind == QLatin1String("BODY"))
                into = &codes.body;
            else if (kind == QLatin1String("FUEL"))
                into = &codes.fuel;
        }
        if (!into || f[1].trimmed().isEmpty() || f[2].trimmed().isEmpty()) {
            if (errors)
                errors->append(QStringLiteral("%1: %2").arg(n + 1).arg(line));
            continue;
        }
        into->insert(f[1].trimmed().toUpper(), f[2].trimmed());
    }
    return codes;
}

// Puts a database result into the form of a data file line. Unlike Parse it refuses nothing, so
// type, body and fuel may be left empty when the code table has no entry.
VinDecoder::Pattern VinDecoder::PatternOfVpic(const QString& vin, const VpicDecoder::Result& r, const VpicCodes& codes) {
    Pattern p;
    p.wmi = vin.left(3);
    p.vds = vin.mid(3, 5);
    p.fromYear = p.toYear = r.modelYear;
    const QString type = codes.type.value(r.vehicleType.toUpper());
    p.type = type.isEmpty() ? QChar() : type.at(0);
    p.make = codes.make.value(r.make.toUpper());
    // A make without a code is shortened to its first four letters or digits: "Ab-cde" gives
    // "ABCD".
    if (p.make.isEmpty()) {
        for (QChar c : r.make.toUpper())
            if (c.isLetterOrNumber() && p.make.size() < 4)
                p.make += c;
    }
    p.series = codeOfName(r.model.isEmpty() ? r.make : r.model);
    p.model = p.series;
    const QString body = r.bodyClass.toUpper();
    // The name with the door count is tried first, as in "SEDAN;4", then the bare name, so the
    // table can list special cases beside a general one.
    p.body = codes.body.value(body + QLatin1Char(';') + QString::number(r.doors), codes.body.value(body));
    const QString fuel = r.fuel.toUpper();
    // The same order for fuels: primary and secondary together, then the primary alone. Only the
    // first character of the code is kept.
    const QString fuelCode = codes.fuel.value(fuel + QLatin1Char(';') + r.fuelSecondary.toUpper(), codes.fuel.value(fuel));
    p.fuel = fuelCode.isEmpty() ? QChar() : fuelCode.at(0);
    // The database knows no shipping weight; trucks and motorcycles carry the
    // top of their rated-weight class, passenger cars none (read as unreadable).
    p.weight = (p.type != QLatin1Char('P') && r.gvwrTo > 0 && r.gvwrTo <= 65535) ? r.gvwrTo : -1;
    // Twenty characters is the width of the description field in the reply.
    p.name = (r.model.isEmpty() ? r.make : r.model).toUpper().left(20);
    return p;
}

// The place in the string is the year after 2000: "Y" gives 2000, "A" 2010 and "X" 2029.
// Characters not listed, such as "0", "U" or lower-case letters, give 0.
int VinDecoder::ModelYearOfCode(QChar code) {
    static const QString codes = QStringLiteral("Y123456789ABCDEFGHJKLMNPRSTVWX");
    const int index = codes.indexOf(code);
    return index < 0 ? 0 : 2000 + index;
}

// Reads lines of eleven fields parted by "|": the first three VIN characters, the pattern for the
// next ones, a year range, type, make, series, model, body, fuel, weight and name. A bad line is
// reported if the caller wants errors and skipped, so the others still load.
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
            // Raised to upper case because Find and fits compare case for case.
            p.wmi = f[0].trimmed().toUpper();
            p.vds = f[1].trimmed().toUpper();
            const QStringList years = f[2].split(QLatin1Char('-'));
            bool y1 = false, y2 = false;
            // A single year must be written as a range, as in "2012-2012"; without the hyphen y1
            // and y2 stay false and the line is refused.
            if (years.size() == 2) {
                p.fromYear = years[0].trimmed().toInt(&y1);
                p.toYear = years[1].trimmed().toInt(&y2);
            }
            p.type = f[3].trimmed().isEmpty() ? QChar() : f[3].trimmed().at(0);
            p.make = f[4].trimmed();
            // Cut but not trimmed: blanks inside these three-character codes are part of them.
            p.series = f[5].left(3);
            p.model = f[6].left(3);
            p.body = f[7].trimmed();
            p.fuel = f[8].trimmed().isEmpty() ? QChar() : f[8].trimmed().at(0);
            bool w = false;
            p.weight = f[9].trimmed().toInt(&w);
            p.name = f[10].trimmed();
            // At most five pattern characters, as these stand for places 4 to 8 and the check
            // digit follows in place 9. A negative weight passes and is later written as blank.
            ok = p.wmi.size() == 3 && p.vds.size() <= 5 && y1 && y2 && p.fromYear <= p.toYear && w &&
                 (p.type == QLatin1Char('P') || p.type == QLatin1Char('T') || p.type == QLatin1Char('M')) &&
                 !p.make.isEmpty() && !p.body.isEmpty() && !p.fuel.isNull() && !p.name.isEmpty();
        }
        if (!ok) {
            if (errors)
                errors->append(QStringLiteral("%1: %2").arg(n + 1).arg(line));
            continue;
        }
        // The size before the append is the index the pattern is about to get. Indexes are kept in
        // file order, which settles ties in Find.
        decoder.byWmi_[p.wmi].append(decoder.patterns_.size());
        decoder.patterns_.append(p);
    }
    return decoder;
}

void VinDecoder::SetReadGate(std::function<void()> gate) {
    std::lock_guard lock(loadMutex());
    vinDecoderReadGate() = std::move(gate);
}

// Loads what the folder offers and gives null only when there is neither a database nor a usable
// pattern. It runs on any thread and must be called without loadMutex(), which it takes itself.
std::shared_ptr<const VinDecoder> VinDecoder::Read(const QString& folder, QString& note) {
    std::function<void()> gate;
    {
        // The gate is copied under the lock and called after it, so a gate that blocks does not
        // hold up other users of the map.
        std::lock_guard lock(loadMutex());
        gate = vinDecoderReadGate();
    }
    if (gate)
        gate();
    QFile file(plat::ciPath(folder + QLatin1String(DataFileName)));
    auto decoder = std::make_shared<VinDecoder>();
    // A data file that cannot be opened is no error here; it just leaves the decoder without
    // patterns.
    if (file.open(QIODevice::ReadOnly | QIODevice::Text))
        *decoder = Parse(QString::fromUtf8(file.readAll()));
    QString why;
    decoder->vpic_ = VpicDecoder::Open(folder + QLatin1String(VpicDecoder::DatabaseFileName), &why);
    if (decoder->vpic_) {
        // The code table only matters with the database, since pattern lines carry their codes
        // themselves. Without it decoding still works, with shortened names for makes.
        QFile codes(plat::ciPath(folder + QLatin1String(CodesFileName)));
        if (codes.open(QIODevice::ReadOnly | QIODevice::Text))
            decoder->codes_ = ParseVpicCodes(QString::fromUtf8(codes.readAll()));
        else
            note = QStringLiteral("VIN decoder: %1 is missing; vPIC makes and bodies get no program codes")
                       .arg(folder + QLatin1String(CodesFileName));
    } else if (!decoder->patterns_.isEmpty()) {
        // Said once per folder and process: the decoder stays loaded.
        note = QStringLiteral("VIN decoder: the vPIC database is not available (%1); decoding from the small data "
                              "set %2 (run scripts/setup.sh to install the database)")
                   .arg(why, QLatin1String(DataFileName));
    }
    // Null rather than an empty decoder tells Load not to keep the entry.
    if (!decoder->vpic_ && decoder->patterns_.isEmpty())
        return nullptr;
    return decoder;
}

// Returns the folder's decoder, waiting for a read under way or starting one. The lock is held
// only while the map is looked at, never during a read or a wait. Gives null when the folder has
// no data and rethrows what the read threw.
std::shared_ptr<const VinDecoder> VinDecoder::Load(const QString& folder) {
    std::unique_lock lock(loadMutex());
    auto& map = loaded();
    LoadedDecoder entry;
    if (map.constFind(folder) == map.constEnd() && loadWaitsOnGuiThread()) {
        // Nobody loads it: the window thread has it read on a thread of its
        // own and waits for it below, as for a read started earlier.
        lock.unlock();
        // Takes loadMutex() itself, and a std::mutex cannot be locked twice by one thread, hence
        // the unlock before it.
        LoadInBackground(folder);
        lock.lock();
    }
    // Looked up again because the map may have changed while unlocked. An empty folder name is not
    // started in the background, so it ends in the branch below even on the window thread.
    if (const auto found = map.constFind(folder); found != map.constEnd()) {
        // A copy, since the map entry may be removed once the lock is gone; the shared future
        // stays good.
        entry = *found;
        lock.unlock();
    } else {
        // Nobody loads it: loaded here, on the caller's thread.
        std::promise<LoadedDecoder::Outcome> reading;
        entry = LoadedDecoder::Starting(reading);
        // Entered before the read begins, so that later callers find it and wait instead of
        // reading too.
        map.insert(folder, entry);
        lock.unlock();
        try {
            LoadedDecoder::Outcome outcome;
            outcome.decoder = Read(folder, outcome.note);
            reading.set_value(outcome);
        } catch (...) {
            // Stored in the promise so that each waiter gets the real reason.
            reading.set_exception(std::current_exception());
        }
    }
    // Waiting zero seconds only asks whether the result is there, so a loaded folder never shows
    // the busy cursor.
    if (entry.outcome.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        // Loading on another thread. On the window thread the clerk sees
        // the busy cursor and the windows keep painting; keys and clicks
        // are held for the decode (the window thread's one way to wait).
        if (loadWaitsOnGuiThread()) {
            plat::ui().setBusy(true);
            // Its destructor ends the busy state even when the wait is left by an exception.
            struct Unbusy {
                ~Unbusy() { plat::ui().setBusy(false); }
            } unbusy;
            plat::runOffThread([&entry] { entry.outcome.wait(); });
        } else {
            entry.outcome.wait();
        }
    }
    LoadedDecoder::Outcome result;
    bool failed = false;
    // The error is only noted here, because the map entry has to be dealt with before it is passed
    // on.
    try {
        result = entry.outcome.get();
    } catch (...) {
        failed = true;
    }
    lock.lock();
    const auto found = map.find(folder);
    // While unlocked, Unload may have emptied the map and a new load may have taken this folder.
    // The serial then differs, and that newer entry must be neither marked nor erased.
    const bool current = found != map.end() && found->serial == entry.serial;
    QString note;
    // The first waiter to get here takes the note and the others find it taken, so it is logged
    // once per load.
    if (current && !found->noted) {
        found->noted = true;
        note = result.note;
    }
    // Nothing loaded is not kept: the next call looks at the files again.
    if (current && (failed || !result.decoder))
        map.erase(found);
    // Released before logging, so that writing the log does not hold up other callers.
    lock.unlock();
    // A shared future can be asked repeatedly, so each waiter raises the same error.
    if (failed)
        entry.outcome.get(); // the reason, raised here
    if (!note.isEmpty())
        logInfo(note);
    return result.decoder;
}

// Returns at once; a later Load finds the entry and waits for it. Does nothing when the folder is
// already loaded or being loaded.
void VinDecoder::LoadInBackground(const QString& folder) {
    if (folder.isEmpty())
        return;
    std::lock_guard lock(loadMutex());
    auto& map = loaded();
    if (map.contains(folder))
        return;
    // Held by a shared pointer because the promise must outlive this call and cannot be copied, as
    // a job stored in a std::function must be.
    auto reading = std::make_shared<std::promise<LoadedDecoder::Outcome>>();
    map.insert(folder, LoadedDecoder::Starting(*reading));
    // The global pool is waited for when the application ends.
    QThreadPool::globalInstance()->start([reading, folder] {
        try {
            LoadedDecoder::Outcome outcome;
            outcome.decoder = Read(folder, outcome.note);
            reading->set_value(outcome);
        } catch (...) {
            // Kept for Load to raise; the exception must not leave the pool's thread.
            reading->set_exception(std::current_exception());
        }
    });
}

std::shared_ptr<const VinDecoder> VinDecoder::Shared() {
    if (!AppPaths)
        return nullptr;
    return Load(AppPaths->PolkDir);
}

// Forgets the entries only: decoders in use live on with their holders, a read under way still
// answers its waiters, and the next Load reads the files again.
void VinDecoder::Unload() {
    std::lock_guard lock(loadMutex());
    loaded().clear();
}

// Gives nothing for a VIN that is not 17 characters or that no pattern fits. The Match holds a
// copy of the pattern, so it does not depend on this decoder's lifetime.
std::optional<VinDecoder::Match> VinDecoder::Find(const QString& vin) const {
    if (vin.size() != 17)
        return std::nullopt;
    // With a database open its answer is final; a VIN it cannot decode is not tried against the
    // patterns.
    if (vpic_) {
        const auto result = vpic_->Decode(vin);
        if (!result)
            return std::nullopt;
        return Match{PatternOfVpic(vin, *result, codes_), result->modelYear, true};
    }
    const int codeYear = ModelYearOfCode(vin.at(9));
    if (codeYear == 0)
        return std::nullopt;
    const auto candidates = byWmi_.constFind(vin.left(3));
    if (candidates == byWmi_.constEnd())
        return std::nullopt;
    const Pattern* best = nullptr;
    // Starts below 0 so that a pattern fixing no place at all can still win.
    int bestScore = -1;
    for (int index : *candidates) {
        const Pattern& p = patterns_.at(index);
        // Worked out per candidate, as the pattern's type decides how place 7 is read.
        const int year = ModelYearOfVin(vin, p.type);
        if (year == 0 || year < p.fromYear || year > p.toYear || !fits(p.vds, vin))
            continue;
        const int score = specificity(p.vds);
        if (score > bestScore) {
            best = &p;
            bestScore = score;
        }
    }
    if (!best)
        return std::nullopt;
    return Match{*best, ModelYearOfVin(vin, best->type), false};
}

// Answers one fixed-width request with a fixed-width reply. Mode "X" treats a wrong check digit as
// no match, mode "N" stops after the description, and other modes fill in the codes. The VIN is
// echoed in each case.
QByteArray VinDecoder::Decode(const QByteArray& request, char mode, bool fixup) const {
    // Starts as all blanks, so fields not written below read as blank. The truck layout writes up
    // to offset 105, so PolkReplySize must be at least 106.
    QByteArray reply(PolkReplySize, ' ');
    QString vin = QString::fromLatin1(request.mid(8, 17)).trimmed();
    // I, O and Q do not occur in a VIN, so they are taken for the digits they resemble. This comes
    // before the echo, the check digit test and the search, which all use the corrected text.
    if (fixup) {
        vin = vin.toUpper();
        vin.replace(QLatin1Char('I'), QLatin1Char('1'));
        vin.replace(QLatin1Char('O'), QLatin1Char('0'));
        vin.replace(QLatin1Char('Q'), QLatin1Char('0'));
    }
    putText(reply, 8, 17, vin);
    const bool clean = VinCheckDigitValid(vin);
    const auto match = Find(vin);
    if (!match || (mode == 'X' && !clean)) {
        putText(reply, 25, 20, QLatin1String(PolkNoMatchDescription));
        // Offset 63 holds the outcome: "N" no match, "B" matched with a valid check digit, "X"
        // matched with a wrong one.
        reply[63] = 'N';
        return reply;
    }
    const Pattern& p = match->pattern;
    // 3500 becomes "03500" for trucks and "3500" for the others; an unknown weight stays blank.
    const QString weight = p.weight < 0 ? QString() : zeroPadded(p.weight, p.type == QLatin1Char('T') ? 5 : 4);
    putText(reply, 25, 20, p.name);
    // The first eight characters, a star in place of the check digit, then characters 10 and 11;
    // the rest of the field is blank.
    putText(reply, 46, 17, vin.left(8) + QLatin1Char('*') + vin.mid(9, 2));
    reply[63] = clean ? 'B' : 'X';
    if (mode == 'N')
        return reply; // the description only
    putText(reply, 0, 1, letter(p.type));
    putText(reply, 1, 5, p.make);
    // 2005 is written as "05" and 2015 as "15".
    putText(reply, 6, 2, zeroPadded(match->modelYear % 100, 2));
    // From here the place of each field depends on the type. The passenger layout has no model
    // field, only the series.
    if (p.type == QLatin1Char('P')) {
        putText(reply, 64, 3, p.series);
        putText(reply, 72, 4, weight);
        putText(reply, 82, 4, QStringLiteral("0000"));
        putText(reply, 86, 4, QStringLiteral("0000"));
        putText(reply, 90, 2, p.body);
        putText(reply, 98, 1, letter(p.fuel));
    } else if (p.type == QLatin1Char('T')) {
        putText(reply, 64, 2, p.body);
        putText(reply, 74, 1, letter(p.fuel));
        putText(reply, 78, 3, p.series);
        putText(reply, 81, 3, p.model);
        putText(reply, 91, 5, weight);
        putText(reply, 98, 4, QStringLiteral("0000"));
        putText(reply, 102, 4, QStringLiteral("0000"));
    } else {
        // Motorcycles, and also database results whose type has no code, use this layout.
        putText(reply, 64, 3, p.model);
        putText(reply, 72, 4, weight);
        putText(reply, 80, 2, p.body);
    }
    return reply;
}

// Gives nothing when there is no decoder, but a full set of empty values when the VIN is not
// matched, so the caller can tell the two apart.
std::optional<QHash<QString, QString>> VinDecoder::WebVinData(const QString& vinIn) {
    const auto decoder = Shared();
    if (!decoder)
        return std::nullopt;
    // The VIN as the decoder library's request record holds it (its first
    // 17 characters), so that both decoding roads read one VIN alike.
    const QString vin = vinIn.trimmed().toUpper().left(PolkVinWidth);
    QHash<QString, QString> values;
    // Entered beforehand so that each key is there whatever the outcome.
    for (const char* key : {"VehicleType", "Make", "Model", "Series", "ModelYear", "BodyCode", "FuelCode", "Weight",
                            "Description"})
        values.insert(QLatin1String(key), QString());
    const auto match = decoder->Find(vin);
    if (!match)
        return values;
    const Pattern& p = match->pattern;
    // A missing type or fuel comes out as one blank, not as an empty text.
    values[QStringLiteral("VehicleType")] = letter(p.type);
    values[QStringLiteral("Make")] = p.make;
    // Model, series and description as the decoder library gives them, so
    // both decoding roads answer alike.
    values[QStringLiteral("Model")] = p.type == QLatin1Char('P') ? p.series : p.model;
    values[QStringLiteral("Series")] = p.series;
    values[QStringLiteral("ModelYear")] = QString::number(match->modelYear);
    values[QStringLiteral("BodyCode")] = p.body;
    values[QStringLiteral("FuelCode")] = letter(p.fuel);
    // Written without leading zeros, unlike the reply record; an unknown weight is empty.
    values[QStringLiteral("Weight")] = p.weight < 0 ? QString() : QString::number(p.weight);
    values[QStringLiteral("Description")] = p.name.left(20);
    return values;
}
