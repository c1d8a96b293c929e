#include "host/StandInControl.h"

#include "host/HostLink.h"

StandInControl* hostStandInControl() { return dynamic_cast<StandInControl*>(&hostLink()); }
