#include "shell/mainwindow/FirstPaint.h"

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

// Watches its window for the first paint, then queues the work and goes.
class FirstPaintWatch : public QObject {
public:
    FirstPaintWatch(QWidget* window, QObject* context, std::function<void()> work)
        : QObject(window), context_(context), work_(std::move(work)) {
        window->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            if (context_)
                QTimer::singleShot(0, context_, std::move(work_));
            deleteLater();
        }
        return false;
    }

private:
    QPointer<QObject> context_;
    std::function<void()> work_;
};

// Holds its window's painting until the window system has answered the
// window's showing: its platform window resized or exposed. Qt paints a
// window just shown at the first turn of the event loop, before that answer,
// at the size the window had; the answer then brings the maximised size and
// a second painting of the whole window.
class PaintHold : public QObject {
public:
    PaintHold(QWidget* widget, QWindow* window) : QObject(widget), widget_(widget), window_(window) {
        widget->setUpdatesEnabled(false);
        window->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Expose) {
            window_->removeEventFilter(this);
            widget_->setUpdatesEnabled(true);
            deleteLater();
        }
        return false;
    }

private:
    QWidget* widget_;
    QWindow* window_;
};

} // namespace

void PaintOnceSized(QWidget* window) {
    if (QWindow* platformWindow = window->windowHandle())
        new PaintHold(window, platformWindow);
}

void AfterFirstPaint(QWidget* window, QObject* context, std::function<void()> work) {
    if (!window) {
        work();
        return;
    }
    new FirstPaintWatch(window, context, std::move(work));
}
