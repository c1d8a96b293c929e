// A unit of the room platform/db that includes its room's own header from
// its own folder, from the tree's root and through the folder above: the room
// check lets each of them through.
#include "TableCursor_p.h"
#include "platform/db/TableCursor_p.h"
#include "../db/TableCursor_p.h"
