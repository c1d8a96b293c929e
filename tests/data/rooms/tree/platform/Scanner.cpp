// A unit of the room platform, which links the room platform/db, that
// includes platform/db's own header written four ways: from the tree's root
// in quotes and in angle brackets, from its own folder (where the compiler
// looks first for a quoted include), and through the folder above. The room
// check refuses each of them, lines 7 to 10.
#include "platform/Clock.h"
#include "platform/db/TableCursor_p.h"
#include <platform/db/TableCursor_p.h>
#include "db/TableCursor_p.h"
#include "../platform/db/TableCursor_p.h"
