#pragma once

class QWidget;

// Every window of the program fits the screen it opens on, down to the
// smallest the stations have (1366 x 768): a window taller or wider than the
// screen's free area (a preview made for a tall page, a dialog sized for a
// larger screen) is made smaller and moved inside it, and a window narrower
// than its title - which the window manager shows followed by the program's
// name - is widened so the title reads whole, as far as the screen allows.
// The main window calls it for each window as it is shown (its application
// event filter).
void FitWindowToScreen(QWidget* window);
