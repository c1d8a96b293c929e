#pragma once

#include <functional>

class QObject;
class QWidget;

// Runs `work` once `window` has painted for the first time, queued behind
// that paint on `context`'s thread (and not when `context` has gone by
// then), so the window shows at once and what waits for it follows; at once
// without a window. Work put off this way at the start: the table work and
// the VIN database's read behind the log-on window.
void AfterFirstPaint(QWidget* window, QObject* context, std::function<void()> work);

// Holds back the painting of `window`, just shown (maximised), until the
// window system has answered its showing (resized or exposed it): the window
// is painted once, at the size it is shown at, not first at the size it is
// leaving and then again.
void PaintOnceSized(QWidget* window);
