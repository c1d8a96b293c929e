#include "core/TSecurity.h"

#include "core/TQELApplication.h"

QString TSecurity::GetStationCode() const { return MakeStationCode(); }
