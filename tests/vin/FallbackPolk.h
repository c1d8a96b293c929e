#pragma once

#include "tests/common/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

// A copy of the shipped POLK folder without the vPIC database, so tests of
// the program's own small data set (the decoder's fallback) see exactly that
// data whether or not scripts/setup.sh installed the database.
inline QString fallbackPolk() {
    static QTemporaryDir dir;
    static const bool copied = [] {
        for (const char* name : {"VINDATA.TXT", "SPELL.TAB", "SPELL2ND.2ND", "VPICCODES.TXT"})
            QFile::copy(testing_support::programDir() + "/POLK/" + name, dir.path() + "/" + name);
        return true;
    }();
    (void)copied;
    return dir.path() + "/";
}
