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
