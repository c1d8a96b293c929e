#pragma once

class TWindow;

// Holds the window without its header: it uses it all the same.
class TPart {
public:
    explicit TPart(TWindow& window) : window_(window) {}

private:
    TWindow& window_;
};
