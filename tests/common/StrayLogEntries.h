#pragma once

#include "tests/common/TestSupport.h"

namespace testing_support {

// What may lie where a log file belongs and is no plain file, each with the
// words the refusal uses for it ("it is <what>, not a plain file"). A large
// file is a plain file and stays out: a log may grow large.
struct StrayLogEntry {
    StrayEntry kind;
    const char* what;
};
inline constexpr StrayLogEntry StrayLogEntries[] = {
    {StrayEntry::NamedPipe, "a named pipe"},
    {StrayEntry::EmptyFolder, "a folder"},
    {StrayEntry::LinkToAPipe, "a link"},
    {StrayEntry::LinkToZeros, "a link"},
};

} // namespace testing_support
