/*
 * Parses a sectioned text file into numbered texts and named byte blocks, then serves both through
 * lookup functions that report failures to the user. LoadStringLibrary must have succeeded, and
 * its result must be in StringLib, before ResText can find anything; nothing here assigns
 * StringLib. Custom resources pass through LockStringResource, which checks them, and
 * LoadStringListResource then cuts their bytes into list entries.
 */
#include "core/config/TStringLibrary.h"

#include "platform/CiPath.h"
#include "platform/UiServices.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <vector>

StringModule StringLib = nullptr;

namespace {
// Upper-casing makes lookups ignore case: name "VehColor.txt" with type "STRINGLIST" gives
// "STRINGLIST:VEHCOLOR.TXT". The section headers are stored in the same form, so both sides must
// change together.
QString resourceKey(const QString& name, const QString& type) { return (type + ':' + name).toUpper(); }

void report(const QString& text) { plat::ui().showMessage(text, plat::MsgIcon::None); }
} // namespace

std::unique_ptr<TStringLibrary> TStringLibrary::load(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    auto lib = std::unique_ptr<TStringLibrary>(new TStringLibrary);
    QString section;
    // Points into resources_, where a later insertion may move the entries. It is therefore
    // cleared at each section header, before another entry can be added.
    QByteArray* resource = nullptr;
    while (!file.atEnd()) {
        QByteArray raw = file.readLine();
        while (raw.endsWith('\n') || raw.endsWith('\r'))
            raw.chop(1);
        const QString line = QString::fromUtf8(raw);
        if (line.startsWith('[') && line.endsWith(']')) {
            section = line.mid(1, line.size() - 2);
            resource = nullptr;
            // A header with neither the STRINGTABLE name nor a colon leaves the pointer null, so
            // its lines are skipped. A repeated resource header appends to the bytes already
            // collected.
            if (section.compare("STRINGTABLE", Qt::CaseInsensitive) != 0 && section.contains(':'))
                resource = &lib->resources_[section.toUpper()];
            continue;
        }
        // Resource lines keep their blank lines and "#" lines, and get CR LF whatever line end the
        // file had.
        if (resource) {
            *resource += raw + "\r\n";
        } else if (section.compare("STRINGTABLE", Qt::CaseInsensitive) == 0) {
            if (line.startsWith('#') || line.trimmed().isEmpty())
                continue;
            // Only the first "=" divides the line, so the text may contain more of them and keeps
            // its leading spaces. A line without "=" gives -1 and is dropped below, even if it is
            // a plain number. A repeated number replaces the earlier text.
            const int eq = line.indexOf('=');
            bool ok = false;
            const int id = line.left(eq).trimmed().toInt(&ok);
            if (eq > 0 && ok)
                lib->texts_.insert(id, line.mid(eq + 1));
        }
    }
    return lib;
}

bool TStringLibrary::hasResource(const QString& name, const QString& type) const {
    return resources_.contains(resourceKey(name, type));
}

QByteArray TStringLibrary::resource(const QString& name, const QString& type) const {
    return resources_.value(resourceKey(name, type));
}

StringModule LoadStringLibrary(const QString& dir, const QString& fileName) {
    // Loaded libraries live for the rest of the run, like a loaded module.
    static std::vector<std::unique_ptr<TStringLibrary>> loaded;
    // "WOXSR.DLL" becomes "WOXSR.txt". The text is appended to dir as it stands, so dir must end
    // with a separator.
    const QString textFile = QFileInfo(fileName).completeBaseName() + ".txt";
    auto lib = TStringLibrary::load(plat::ciPath(dir + textFile));
    if (!lib) {
        plat::ui().showMessage("Unable to load " + dir + fileName, plat::MsgIcon::Error);
        return nullptr;
    }
    // The vector owns the library through a pointer, so the address returned stays valid when the
    // vector grows.
    loaded.push_back(std::move(lib));
    return loaded.back().get();
}

int LibLoadString(StringModule module, int id, QString& buffer, int maxLen) {
    buffer.clear();
    if (!module) {
        report("String resource table not initialized.");
        return 0;
    }
    if (!module->hasText(id)) {
        report(QString::asprintf("String resource %d not found.", id));
        return 0;
    }
    // With maxLen 255 at most 254 characters are kept; a maxLen of 1 or less gives an empty
    // buffer.
    buffer = module->text(id).left(qMax(0, maxLen - 1));
    return static_cast<int>(buffer.size());
}

QString ResText(int id, int maxLen) {
    QString text;
    LibLoadString(StringLib, id, text, maxLen);
    return text;
}

qsizetype LockStringResource(StringModule module, const QString& resName, const QString& resType,
                             QByteArray& data) {
    data.clear();
    if (!module) {
        report("String resource table not initialized.");
        return 0;
    }
    if (!module->hasResource(resName, resType)) {
        report("Could not find the string resource.");
        return 0;
    }
    data = module->resource(resName, resType);
    if (data.isEmpty()) {
        report("No strings to load - size = 0.");
        return 0;
    }
    return data.size();
}

void LoadStringListResource(StringModule module, const QString& resName, const QString& resType,
                            QStringList& list, QChar separator, bool swap) {
    list.clear();
    QByteArray data;
    if (LockStringResource(module, resName, resType, data) == 0)
        return;
    QByteArray line;
    // Turns the collected bytes into one entry: "BLACK,BLK" split at "," adds "BLK,BLACK" with
    // swap and "BLACK" without. Empty lines add nothing, so the second half of a CR LF pair is
    // harmless.
    auto flush = [&] {
        if (line.isEmpty())
            return;
        const QString text = QString::fromUtf8(line);
        const int at = text.indexOf(separator);
        const QString first = at < 0 ? text : text.left(at);
        const QString second = at < 0 ? QString() : text.mid(at + 1);
        list << (swap ? second + separator + first : first);
        line.clear();
    };
    for (const char byte : data) {
        // Byte 26 ends the text; the line collected before it is still added by the last flush.
        if (byte == 26)
            break;
        if (byte == '\r' || byte == '\n') {
            flush();
            continue;
        }
        // The limit counts bytes before decoding, not characters; the rest of a longer line is
        // dropped.
        if (line.size() < 255)
            line += byte;
    }
    flush();
}
