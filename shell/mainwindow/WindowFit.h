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

// The width a window manager's title bar needs to show `window`'s title
// whole (the program's name added as the title bar shows it), beside its
// icon and buttons; 0 for a window without a title.
int TitleBarWidth(const QWidget* window);

// Places `window` (sized already) in the middle of its screen's free area, as
// the windows of the start are: the main window has no place of its own yet
// to centre them on. Called before the window is shown; under a window
// manager the window is placed again, frame and all, when it has been framed
// (its first exposure, before it is painted).
void CentreOnScreen(QWidget* window);
