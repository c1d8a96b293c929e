#pragma once

#include <QString>

namespace inv {

// Whether the range low..high overlaps a batch of the tag code in IvMaster.db
// (serial order of CompareSerials); the batch `exceptMasterId` is left out
// (0: none). Reads with a bound query inside the caller's transaction, if any.
bool OverlapsExisting(const QString& tagCode, const QString& low, const QString& high, int exceptMasterId = 0);

} // namespace inv
