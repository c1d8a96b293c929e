#include "shell/mainwindow/FirstPaint.h"

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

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

} // namespace

void AfterFirstPaint(QWidget* window, QObject* context, std::function<void()> work) {
    if (!window) {
        work();
        return;
    }
    new FirstPaintWatch(window, context, std::move(work));
}
