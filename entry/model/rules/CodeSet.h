#pragma once

#include <QLatin1String>
#include <QString>
#include <initializer_list>

namespace CodeSet {

// Whether `value` is exactly one of `codes` (status letters, deal types and
// the like; case is kept).
inline bool in(const QString& value, std::initializer_list<const char*> codes) {
    for (const char* code : codes)
        if (value == QLatin1String(code))
            return true;
    return false;
}

} // namespace CodeSet
