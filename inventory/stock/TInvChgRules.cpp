/*
 * Holds the dialog's choice as a list position and a station id, and filters both by station type,
 * edit mode and the stations left after construction.
 */
#include "inventory/stock/TInvChgRules.h"

#include "inventory/stock/InvStatus.h"

TInvChgRules::TInvChgRules(int stationType, bool rootMode, bool salvage, const QList<Station>& allStations)
    : stationType_(stationType), rootMode_(rootMode), salvage_(salvage) {
    // Elsewhere the list stays empty, and an empty list makes Offered refuse Assigned and
    // Transfer.
    if (CentralClerk())
        for (const Station& s : allStations)
            if (s.first != 1) stations_ << s;
}

QStringList TInvChgRules::StatusCaptions() {
    return {"Unassigned", "Available", "Assigned", "Missing",     "Damaged",
            "Returned",   "Reserved",  "Pending",  "Transmitted", "Transfer"};
}

// Position 0 is class 1, hence U; the unset position -1 asks for class 0, which has no letter.
QString TInvChgRules::LetterAt(int position) {
    // The list holds the statuses in the order of their classes.
    return inv::LetterOfClass(position + 1);
}

bool TInvChgRules::Offered(int position) const {
    if (position < 0 || position >= PositionCount) return false;
    if ((position == Reserved || position == Pending || position == Transmitted) && !rootMode_) return false;
    if ((position == Unassigned || position == Assigned || position == Transfer) && !CentralClerk())
        return false;
    if ((position == Assigned || position == Transfer) && stations_.isEmpty()) return false;
    return true;
}

bool TInvChgRules::ChooseStatus(int position) {
    position_ = Offered(position) ? position : -1;
    return position_ >= 0;
}

void TInvChgRules::ChooseStation(int stationId) {
    if (!StationListEnabled()) return;
    // An id outside the list leaves the earlier choice in place.
    for (const Station& s : stations_)
        if (s.first == stationId) stationId_ = stationId;
}
