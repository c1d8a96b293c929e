/*
 * Hands out references to the module's tables, so callers share one cursor.
 */
#include "core/shown/ShownDeal.h"

db::Table& ShownDeal::Table(TRegDataModule& module) { return module.RegTbl; }

db::Table& ShownDeal::Detail(TRegDataModule& module) { return module.Regt2Tbl; }
