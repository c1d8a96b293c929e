#pragma once

#include <QString>

// City names longer than the deal's 20-character city fields. The part
// beyond the 20th character is kept in the deal's Section9 as an entry
// key "|" rest "@", under one key per city field.
class CityOverflow {
public:
    static constexpr int FieldLength = 20;
    // "AOC1" for OwnCity, "AOC2" OwnDwellCity, "AOC3" OwnLocCity, "ALC4"
    // Lien1City, "ALC5" Lien2City, "ALC6" LeaseCity; empty for other fields.
    static QString keyOf(const QString& field);
    // The stored rest under a key: after the first key "|" up to the next "@" or the end.
    static QString restOf(const QString& section9, const QString& key);
    // The shown city of a loaded field: the field's value and its rest.
    static QString loadCity(const QString& field, const QString& value, const QString& section9);
    // Section9 with the key's entry replaced by the city's rest, or removed
    // when the city fits; every other entry stays as it was.
    static QString section9WithCity(const QString& section9, const QString& key, const QString& city);
};
