#pragma once

#include <QString>

class TMarks;

// What the part asks of the window that holds it, implemented there.
class TPart {
public:
    class Window {
    public:
        virtual void Refresh() = 0;

    protected:
        ~Window() = default;
    };

    TPart(Window& window, TMarks& marks) : window_(window), marks_(marks) {}
    void Clicked();

private:
    Window& window_;
    TMarks& marks_;
};
