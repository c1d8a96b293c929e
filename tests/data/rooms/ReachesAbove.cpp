// A unit of the room core/config that includes a header of its own room, a
// header of the room it links (platform/), a Qt header, and then the main
// window, which its room does not link: the room check refuses line 7.
#include "core/config/TGlobal.h"
#include "platform/Clock.h"
#include <QString>
#include "shell/mainwindow/TMainForm.h"
