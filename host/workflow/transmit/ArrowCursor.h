#pragma once

// Shows the normal arrow cursor while it lives and brings back the previous
// cursor when it goes, also when an error leaves the scope. Prompts and
// dialogs of the transmit are shown under it, since the run keeps the
// hourglass otherwise. Without a GUI application it does nothing.
class ArrowCursor {
public:
    ArrowCursor();
    ~ArrowCursor();
    ArrowCursor(const ArrowCursor&) = delete;
    ArrowCursor& operator=(const ArrowCursor&) = delete;

private:
    bool set_ = false;
};

// The busy cursor (UiServices) of a host run while it lives; the normal
// cursor comes back also when an error leaves the scope.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};
