/*
 * Splits a city between its fixed-length field and a keyed entry in one shared text, and joins the
 * two again for display. loadCity goes from field name to key to stored rest; section9WithCity
 * goes the other way and takes the key itself, which keyOf supplies. An empty key means a field
 * without overflow, and both then hand back their input as it was.
 */
#include "entry/model/lookups/CityOverflow.h"

#include <QStringList>

QString CityOverflow::keyOf(const QString& field) {
    static const std::pair<const char*, const char*> keys[] = {
        {"OwnCity", "AOC1"},   {"OwnDwellCity", "AOC2"}, {"OwnLocCity", "AOC3"},
        {"Lien1City", "ALC4"}, {"Lien2City", "ALC5"},    {"LeaseCity", "ALC6"}};
    for (const auto& [f, k] : keys)
        if (field.compare(QLatin1String(f), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(k);
    return {};
}

QString CityOverflow::restOf(const QString& section9, const QString& key) {
    if (key.isEmpty())
        return {};
    const QString marker = key + u'|';
    const int at = section9.indexOf(marker);
    if (at < 0)
        return {};
    const int from = at + marker.size();
    const int end = section9.indexOf(u'@', from);
    return end < 0 ? section9.mid(from) : section9.mid(from, end - from);
}

QString CityOverflow::loadCity(const QString& field, const QString& value, const QString& section9) {
    return value + restOf(section9, keyOf(field));
}

QString CityOverflow::section9WithCity(const QString& section9, const QString& key, const QString& city) {
    if (key.isEmpty())
        return section9;
    QString out;
    const QStringList parts = section9.split(u'@');
    for (int i = 0; i < parts.size(); ++i) {
        const QString& p = parts.at(i);
        const bool last = i == parts.size() - 1;
        // Needs the "|" too, so a piece that is only the key's letters stays. Dropping the old
        // entry first keeps repeated saves from piling up entries.
        if (p.section(u'|', 0, 0) == key && p.contains(u'|'))
            continue;
        out += last ? p : p + u'@';
    }
    if (city.size() > FieldLength) {
        // Keep the text well formed before appending: the last entry ends in "@".
        if (!out.isEmpty() && !out.endsWith(u'@'))
            out += u'@';
        out += key + u'|' + city.mid(FieldLength) + u'@';
    }
    return out;
}
