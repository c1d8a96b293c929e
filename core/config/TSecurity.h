#pragma once

#include <QString>

// Gives other modules the station code of this PC (the same code as
// MakeStationCode). It identifies the PC; it guards nothing.
class TSecurity {
public:
    QString GetStationCode() const;
};
