#pragma once

#include <QtGlobal>

// True when the test runs under the window manager that
// tests/shell/run-with-window-manager.sh started.
inline bool windowManagerRuns() { return !qEnvironmentVariableIsEmpty("PLOVAN_WINDOW_MANAGER"); }
