#include "host/exchange/StandInControl.h"

#include "host/exchange/HostLink.h"

StandInControl* hostStandInControl() { return dynamic_cast<StandInControl*>(&hostLink()); }
