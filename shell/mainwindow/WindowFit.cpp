#include "shell/mainwindow/WindowFit.h"

#include <QApplication>
#include <QFontMetrics>
#include <QScreen>
#include <QStyle>
#include <QWindow>
#include <QWidget>

#include <algorithm>

namespace {
// What the window manager adds around a window: its title bar and borders,
// and, beside the title, the window's icon and buttons.
constexpr int kFrameHeight = 40;
constexpr int kFrameWidth = 12;
constexpr int kTitleBarRoom = 160;
} // namespace

int TitleBarWidth(const QWidget* window) {
    // The title as the window manager shows it.
    QString title = window->windowTitle();
    title.remove(QStringLiteral("[*]"));
    if (title.isEmpty())
        return 0;
    const QString program = QGuiApplication::applicationDisplayName();
    if (!program.isEmpty() && !title.contains(program))
        title += QStringLiteral(" \u2014 ") + program;
    return QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(title) + kTitleBarRoom;
}

void FitWindowToScreen(QWidget* window) {
    if (!window || !window->isWindow())
        return;
    const Qt::WindowType type = window->windowType();
    if (type != Qt::Window && type != Qt::Dialog)
        return;
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect free = screen->availableGeometry();
    const int maxWidth = free.width() - kFrameWidth;
    const int maxHeight = free.height() - kFrameHeight;
    int width = window->width();
    int height = window->height();
    if (!window->isMaximized()) {
        const int needed = TitleBarWidth(window);
        if (width < needed && window->maximumWidth() >= needed) {
            width = std::min(needed, maxWidth);
            // Kept by a window that sizes itself to its content as it is
            // shown (after this).
            window->setMinimumWidth(std::max(window->minimumWidth(), width));
        }
    }
    width = std::min(width, maxWidth);
    height = std::min(height, maxHeight);
    if (width != window->width() || height != window->height()) {
        // A window's minimum may be larger than the screen: the screen wins.
        window->setMinimumSize(std::min(window->minimumWidth(), width), std::min(window->minimumHeight(), height));
        window->resize(width, height);
    }
    // Inside the free area.
    QPoint at = window->pos();
    at.setX(std::clamp(at.x(), free.left(), std::max(free.left(), free.right() - width - kFrameWidth)));
    at.setY(std::clamp(at.y(), free.top(), std::max(free.top(), free.bottom() - height - kFrameHeight)));
    if (at != window->pos())
        window->move(at);
}

namespace {

// The area of `size` in the middle of `window`'s screen's free area.
QRect middleOfScreen(const QWidget* window, QSize size) {
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return QRect(window->pos(), size);
    return QStyle::alignedRect(window->layoutDirection(), Qt::AlignCenter, size, screen->availableGeometry());
}

// Centres its window's frame once a window manager has framed it: the
// frame's title bar and borders are the window manager's, known only then.
// It runs once, at the window's first exposure, before its first paint.
class FrameCentring : public QObject {
public:
    explicit FrameCentring(QWidget* window) : QObject(window), window_(window) {
        if (QWindow* handle = window->windowHandle())
            handle->installEventFilter(this);
        else
            window->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        QWindow* handle = window_->windowHandle();
        if (watched == window_ && event->type() == QEvent::Show && handle) {
            window_->removeEventFilter(this);
            handle->installEventFilter(this);
        } else if (watched == handle && event->type() == QEvent::Expose && handle->isExposed()) {
            handle->removeEventFilter(this);
            const QMargins frame = handle->frameMargins();
            if (!frame.isNull()) {
                const QRect framed =
                    middleOfScreen(window_, window_->size().grownBy(frame)).marginsRemoved(frame);
                if (framed != window_->geometry())
                    window_->setGeometry(framed);
            }
            deleteLater();
        }
        return false;
    }

private:
    QWidget* window_;
};

} // namespace

void CentreOnScreen(QWidget* window) {
    window->setGeometry(middleOfScreen(window, window->size()));
    new FrameCentring(window);
}
