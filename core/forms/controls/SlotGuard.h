#pragma once

#include <exception>
#include <functional>
#include <utility>

// The event boundary for code that Qt calls through a signal: an exception
// must not travel through Qt's signal machinery, so a slot runs its body
// through SlotGuard::run, which hands an escaping exception to the installed
// handler. The default handler reports like the program's event boundary
// (the silent abort shows nothing, any other error shows its text); the
// program may install its own at start-up.
class SlotGuard {
public:
    using Handler = std::function<void(std::exception_ptr)>;

    template <class F>
    static void run(F&& body) noexcept {
        try {
            std::forward<F>(body)();
        } catch (...) {
            report(std::current_exception());
        }
    }

    // Hands `error` to the installed handler (never throws).
    static void report(std::exception_ptr error) noexcept;
    // Installs a handler; an empty one restores the default.
    static void setHandler(Handler handler);
    // The default report: db::Abort silent, other errors shown as an error box.
    static void defaultReport(std::exception_ptr error);
};
