#pragma once

#include <QString>

namespace plat {

// Resolves `path` the way the original file system did, without regard to
// case: each component that does not exist with the given spelling is matched
// against its folder's entries case-insensitively. Components that match
// nothing keep their spelling, so the result is also the path to create.
QString ciPath(const QString& path);

} // namespace plat
