#pragma once

#include <functional>
#include <utility>

// Disables a window for the length of a host conversation and re-enables it on
// every way out, exceptions included. `enable` is the window's switch (false
// disables, true enables); an empty one does nothing.
class WindowDisabled {
public:
    explicit WindowDisabled(std::function<void(bool)> enable) : enable_(std::move(enable)) {
        if (enable_) enable_(false);
    }
    ~WindowDisabled() {
        if (enable_) enable_(true);
    }
    WindowDisabled(const WindowDisabled&) = delete;
    WindowDisabled& operator=(const WindowDisabled&) = delete;

private:
    std::function<void(bool)> enable_;
};
