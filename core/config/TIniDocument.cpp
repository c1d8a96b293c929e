/*
 * Keeps an INI file in memory as classified lines, so lookups and edits work on the list and
 * untouched lines keep their text. refreshFrom brings the list up to date with the disk, the edits
 * change it in memory only, and storeTo writes it out whole. Lines are made by makeLine, which
 * keeps the text, name and value of a line in agreement. A refresh that finds other contents drops
 * edits not yet stored, so the order is refresh, edit, store.
 */
#include "core/config/TIniDocument.h"

#include "core/config/AtomicFile.h"
#include "platform/IoError.h"
#include "platform/PlainFile.h"

#include <QDateTime>
#include <QFile>
#include <sys/stat.h>

namespace {

// When stat fails the stamp keeps its defaults, so two stamps of a missing file compare equal.
FileStamp stampOf(const QString& path) {
    FileStamp stamp;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return stamp;
    stamp.exists = true;
    stamp.dev = st.st_dev;
    stamp.ino = st.st_ino;
    stamp.size = st.st_size;
    stamp.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    // The change time also moves when a writer sets the modification time back, which size and
    // mtime alone would not show.
    stamp.ctimeNs = static_cast<long long>(st.st_ctim.tv_sec) * 1000000000LL + st.st_ctim.tv_nsec;
    return stamp;
}

// The pair goes first so that "a\r\nb" becomes "a b" with one space; replacing '\r' and '\n'
// singly would leave two.
QString lineSafe(QString value) {
    // A line break would end the value and start a line of its own.
    value.replace(QLatin1String("\r\n"), QLatin1String(" "));
    value.replace('\r', ' ');
    value.replace('\n', ' ');
    return value;
}

} // namespace

void TIniDocument::refreshFrom(const QString& path) {
    // Taken before the read: if the file changes in between, the older stamp is kept and the next
    // refresh sees a difference.
    const FileStamp now = stampOf(path);
    // File times are coarse: a file changed within the last seconds may carry
    // the stamp of the contents read before, so its bytes are compared too.
    const long long recentNs = 2'000'000'000LL;
    // Milliseconds brought to the stamp's nanoseconds. A file modified 1.5 s ago gives
    // 1'500'000'000, not above recentNs, so it is read even with an equal stamp; a modification
    // time in the future gives a negative age and is read too.
    const long long wallNs = QDateTime::currentMSecsSinceEpoch() * 1'000'000LL;
    if (!stale && now == stamp && wallNs - now.mtimeNs > recentNs)
        return;
    plat::WholeFile file = plat::ReadWholeFile(path);
    if (file.result == plat::WholeFile::Unreadable) {
        // The lines may hold edits that a failed storeTo left behind. When not stale they are left
        // alone.
        if (stale)
            parse(raw); // back to the contents last read or written
        readError = file.error;
        stale = true;
        return;
    }
    readError.clear();
    const QByteArray bytes = std::move(file.bytes);
    // Equal bytes leave the lines as they are, unless stale: then the lines may differ from raw
    // and are parsed again even if the file did not change.
    if (stale || bytes != raw) {
        clear();
        parse(bytes);
        raw = bytes;
    }
    stamp = now;
    stale = false;
}

void TIniDocument::storeTo(const QString& path) {
    // Tested before anything is written; only a later refresh that can read the file clears
    // readError.
    if (!readError.isEmpty())
        throw plat::IoError(QStringLiteral("The settings file %1 could not be read (%2), so it was left as it is: "
                                           "writing it now would lose the settings it holds. Try again in a "
                                           "moment; if this goes on, make sure this user may read the file.")
                                .arg(path, readError));
    const QByteArray bytes = serialize();
    if (!AtomicFile::Replace(path, bytes)) {
        stale = true; // the file did not change: forget what was not written
        throw plat::IoError(QStringLiteral("Unable to write to %1").arg(path));
    }
    stamp = stampOf(path);
    // The file just written is still recent, so a refresh soon after compares bytes; with raw up
    // to date it finds them equal and keeps the lines.
    raw = bytes;
}

void TIniDocument::clear() {
    lines_.clear();
    latin1_ = false;
    bom_ = false;
}

void TIniDocument::parse(const QByteArray& raw) {
    clear();
    QByteArray bytes = raw;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        bom_ = true;
        bytes.remove(0, 3);
    }
    QString text = QString::fromUtf8(bytes);
    // fromUtf8 puts U+FFFD in place of invalid bytes. If the file does not itself contain that
    // character's encoding, EF BF BD, the bytes were not UTF-8: a lone E9, for instance, is then
    // read as the Latin-1 letter.
    if (text.contains(QChar::ReplacementCharacter) && !bytes.contains("\xEF\xBF\xBD")) {
        text = QString::fromLatin1(bytes);
        latin1_ = true;
    }
    // Pairs before single '\r', or each "\r\n" would become two breaks and add a blank line.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace('\r', '\n');
    QStringList parts = text.split('\n');
    // The break that ends the last line leaves an empty part after it: "a\nb\n" splits into "a",
    // "b" and "". Only that one is dropped, so real blank lines at the end stay, and an empty file
    // gives no lines.
    if (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    for (const QString& p : parts)
        lines_.append(makeLine(p));
}

QByteArray TIniDocument::serialize() const {
    QString text;
    for (const Line& l : lines_) {
        text += l.text;
        // Each line ends in "\r\n" here, whichever break it was read with, the last one included.
        text += QLatin1String("\r\n");
    }
    QByteArray out = bom_ ? QByteArray("\xEF\xBB\xBF") : QByteArray();
    bool fitsLatin1 = latin1_;
    if (fitsLatin1) {
        // One character above 0xFF, such as U+20AC, turns the whole output to UTF-8, since
        // toLatin1 could not keep it.
        for (const QChar c : text) {
            if (c.unicode() > 0xFF) {
                fitsLatin1 = false;
                break;
            }
        }
    }
    out += fitsLatin1 ? text.toLatin1() : text.toUtf8();
    return out;
}

// No value means the key is absent; a line "Key=" gives an empty string instead.
std::optional<QString> TIniDocument::value(const QString& section, const QString& key) const {
    const int at = findKey(section, key);
    if (at < 0)
        return std::nullopt;
    return lines_[at].value;
}

QStringList TIniDocument::sections() const {
    QStringList names;
    for (const Line& l : lines_)
        if (l.kind == Line::Section)
            names << l.name;
    return names;
}

QStringList TIniDocument::keys(const QString& section) const {
    QStringList names;
    forEachKey(section, [&](const Line& l) { names << l.name; });
    return names;
}

// Pairs are built from the parsed name and value, so a line `Key = "a b"` is given as `Key=a b`.
QStringList TIniDocument::sectionValues(const QString& section) const {
    QStringList pairs;
    forEachKey(section, [&](const Line& l) { pairs << l.name + '=' + l.value; });
    return pairs;
}

bool TIniDocument::setValue(const QString& section, const QString& key, const QString& value) {
    const QString safe = lineSafe(value);
    const int at = findKey(section, key);
    if (at >= 0) {
        // Keeps the spelling of the name found in the file. The comparison is with the whole line,
        // so setting "Key = 1" to 1 counts as a change and leaves "Key=1".
        const QString text = lines_[at].name + '=' + safe;
        if (lines_[at].text == text)
            return false;
        lines_[at] = makeLine(text);
        return true;
    }
    const int header = findSection(section);
    const Line line = makeLine(key.trimmed() + '=' + safe);
    if (header < 0) {
        // Sets the new section off with a blank line, unless the file is empty or already ends
        // with one.
        if (!lines_.isEmpty() && !lines_.last().text.trimmed().isEmpty())
            lines_.append(makeLine(QString()));
        lines_.append(makeLine('[' + section + ']'));
        lines_.append(line);
        return true;
    }
    // After the last non-blank line of the section.
    int insertAt = header + 1;
    for (int i = header + 1; i < lines_.size() && lines_[i].kind != Line::Section; ++i)
        if (!lines_[i].text.trimmed().isEmpty())
            insertAt = i + 1;
    lines_.insert(insertAt, line);
    return true;
}

bool TIniDocument::removeKey(const QString& section, const QString& key) {
    const int at = findKey(section, key);
    if (at < 0)
        return false;
    lines_.removeAt(at);
    return true;
}

// Everything up to the next header goes, including comments and blank lines: with headers at 2 and
// 5, three lines are removed.
bool TIniDocument::removeSection(const QString& section) {
    const int header = findSection(section);
    if (header < 0)
        return false;
    int end = header + 1;
    while (end < lines_.size() && lines_[end].kind != Line::Section)
        ++end;
    lines_.remove(header, end - header);
    return true;
}

// Classifies by a trimmed copy while text keeps the line exactly as given, which lets serialize
// write it back unchanged.
TIniDocument::Line TIniDocument::makeLine(const QString& text) {
    Line l;
    l.text = text;
    const QString t = text.trimmed();
    if (t.startsWith('[')) {
        // A line that opens with '[' is never a key: without a ']' it stays Other even if it holds
        // '='. Text after the ']' is not part of the name.
        const int close = t.indexOf(']');
        if (close > 0) {
            l.kind = Line::Section;
            l.name = t.mid(1, close - 1).trimmed();
        }
        return l;
    }
    const int eq = t.indexOf('=');
    if (eq > 0) {
        const QString key = t.left(eq).trimmed();
        if (key.isEmpty())
            return l;
        l.kind = Line::Key;
        l.name = key;
        QString v = t.mid(eq + 1).trimmed();
        // One matching pair of quotes is taken off. The size test keeps front() from an empty
        // value and a lone quote from matching itself.
        if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
            v = v.mid(1, v.size() - 2);
        l.value = v;
    }
    return l;
}

int TIniDocument::findSection(const QString& section) const {
    const QString wanted = section.trimmed();
    for (int i = 0; i < lines_.size(); ++i)
        if (lines_[i].kind == Line::Section && lines_[i].name.compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// The first match wins, for reading, setting and removing alike. The search ends at the next
// header, and lines before the first header are never reached.
int TIniDocument::findKey(const QString& section, const QString& key) const {
    const int header = findSection(section);
    if (header < 0)
        return -1;
    const QString wanted = key.trimmed();
    for (int i = header + 1; i < lines_.size() && lines_[i].kind != Line::Section; ++i)
        if (lines_[i].kind == Line::Key && lines_[i].name.compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}
