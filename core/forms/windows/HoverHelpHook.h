#pragma once

#include <functional>

class QWidget;

// The way the form framework asks for hover help without knowing the popup:
// the main window registers its handler at start-up (the popup's ShowHelp with
// the form, the tool button and whether to show); until then the calls do
// nothing. A call with no form, no control and False hides the popup.
class HoverHelpHook {
public:
    using Handler = std::function<void(QWidget* form, QWidget* control, bool show)>;

    static void setHandler(Handler handler);
    static void showHelp(QWidget* form, QWidget* control, bool show);
};
