#pragma once

#include "platform/db/Database.h"

// The two databases the inventory's units work on, by their aliases: the
// inventory database and the company's base database.
inline db::Database& invDb() { return db::Database::inventory(); }
inline db::Database& baseDb() { return db::Database::dbBase(); }
