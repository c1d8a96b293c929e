// A unit of the room core/config whose earlier lines hold what CMake's list
// splitting takes for more than text: an unbalanced [ in a comment, a string
// with "[" in it, and a line ending in a backslash. The main window's header
// (a room core/config does not link) comes after them: the room check
// refuses line 12 all the same.
#include "core/config/TGlobal.h"
static const char* const opening = "["; // [ left open
#define PLOVAN_ROOM_CHECK_FIXTURE(x) \
    (x)
// a[0] = b[1
#include <QString>
#include "shell/mainwindow/TMainForm.h"
