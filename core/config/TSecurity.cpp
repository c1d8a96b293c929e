/*
 * Passes each request for the station code to MakeStationCode, keeping no copy.
 */
#include "core/config/TSecurity.h"

#include "core/config/TQELApplication.h"

QString TSecurity::GetStationCode() const { return MakeStationCode(); }
