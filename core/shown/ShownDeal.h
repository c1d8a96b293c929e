#pragma once

#include "core/data/TRegDataModule.h"

#include <QString>

namespace db {
class Table;
}

// The windows' deal cursor: the registration data module's deal table (Regt)
// and its detail (Regt2, following it), on which the registration list and
// the entry form stand to show a deal, save the deal they show and carry out
// the clerk's commands on it (delete, deal type, control number, repeat data,
// correction).
//
// Any window moves it, and a window's events run whenever a run asks the
// clerk a question, pumps the host exchange or waits: so no run may read or
// write a deal through it. A run (Transmit and every step of it, the entry
// form's Transmit, fee estimate, document notices and back-out, a recovery,
// a temporary tag's conversion, a new deal made, the nightly run, an
// inquiry's transfer) finds and writes its deal by key through a cursor of
// its own: core/data/RunDealCursor.h. This room is open only to the windows'
// rooms (core/shown/CMakeLists.txt): the build refuses its header anywhere
// else, so the rooms of Transmit, the recoveries, the night, the inquiries
// and the new deal cannot reach the cursor at all. The entry form's own runs
// live in the entry form's rooms, which may: they too take their deal by
// key through a RunDealCursor, and a step added to them must. A run that
// wrote deals a window shows lets the windows read them again with
// TRegDataModule::RereadShownDeal.
class ShownDeal {
public:
    // The deal table the windows stand on, and its detail.
    static db::Table& Table(TRegDataModule& module);
    static db::Table& Detail(TRegDataModule& module);
};
