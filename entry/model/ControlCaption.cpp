#include "entry/model/ControlCaption.h"

#include <QStringList>

namespace ControlCaption {

namespace {

// Control kinds some names begin with in full.
const char* const KindWords[] = {"RadioGroup", "MapComboBox", "ComboBox", "CheckBox"};

QString withoutKind(const QString& name) {
    int i = 0;
    while (i < name.size() && name.at(i).isLower())
        ++i;
    QString rest = i < name.size() ? name.mid(i) : name;
    for (const char* kind : KindWords) {
        const QLatin1String word(kind);
        if (rest.startsWith(word) && rest.size() > word.size())
            return rest.mid(word.size());
    }
    return rest;
}

// Splits at a small letter or digit followed by a capital, between letters
// and digits, and before the last capital of a run followed by a small
// letter ("GVWRating" gives "GVW", "Rating").
QStringList words(const QString& text) {
    QStringList out;
    QString word;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!word.isEmpty()) {
            const QChar prev = word.back();
            const bool next_lower = i + 1 < text.size() && text.at(i + 1).isLower();
            const bool split = (c.isUpper() && (prev.isLower() || prev.isDigit()))
                               || (c.isDigit() != prev.isDigit())
                               || (c.isUpper() && prev.isUpper() && next_lower);
            if (split) {
                out << word;
                word.clear();
            }
        }
        if (c != u'_')
            word += c;
    }
    if (!word.isEmpty())
        out << word;
    return out;
}

} // namespace

QString Readable(const QString& controlName) {
    QStringList parts = words(withoutKind(controlName));
    if (parts.size() > 1 && parts.first() == QLatin1String("Veh"))
        parts.removeFirst();
    return parts.isEmpty() ? controlName : parts.join(u' ');
}

QString Of(const QString& caption, const QString& controlName) {
    QString shown = caption.trimmed();
    shown.remove(u'&');
    while (shown.endsWith(u':'))
        shown.chop(1);
    shown = shown.trimmed();
    return shown.isEmpty() ? Readable(controlName) : shown;
}

} // namespace ControlCaption
