#pragma once

// Makes the stand-in host the link a setting naming it gets (hostLink()):
// called once at start-up by the program and by the test programs, the only
// places that know the stand-in is there.
void InstallHostStandIn();
