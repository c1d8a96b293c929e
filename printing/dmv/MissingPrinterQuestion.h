#pragma once

#include <optional>

// A run of state forms (one caller's deals) meeting a form that names no
// printer - a station that has none, or a choice left without one: the
// clerk is asked once per run whether to show the filled forms in the
// program's viewer instead, and the answer holds for the run's later forms.
class MissingPrinterQuestion {
public:
    static constexpr const char* Text = "No printer is set for the DMV forms. Set one in Options > DMV Forms.";
    static constexpr const char* Offer = "Show the filled forms in the viewer instead?";

    // True: show the form instead of printing it. Asks on the first call.
    bool ShowInstead();

private:
    std::optional<bool> answer_;
};
