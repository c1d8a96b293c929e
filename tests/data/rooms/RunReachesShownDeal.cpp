// A unit of a run's room (Transmit's) that reaches for the windows' deal
// cursor beside its own: the room check refuses line 5, even where the room
// links the cursor's room, and lets line 4 through.
#include "core/data/RunDealCursor.h"
#include "core/shown/ShownDeal.h"
