#include "shell/mainwindow/WindowFit.h"

#include <QApplication>
#include <QFontMetrics>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {
// What the window manager adds around a window: its title bar and borders,
// and, beside the title, the window's icon and buttons.
constexpr int kFrameHeight = 40;
constexpr int kFrameWidth = 12;
constexpr int kTitleBarRoom = 160;
} // namespace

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
    // The title as the window manager shows it.
    QString title = window->windowTitle();
    title.remove(QStringLiteral("[*]"));
    const QString program = QGuiApplication::applicationDisplayName();
    if (!title.isEmpty() && !program.isEmpty() && !title.contains(program))
        title += QStringLiteral(" \u2014 ") + program;
    if (!title.isEmpty() && !window->isMaximized()) {
        const int needed = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(title) + kTitleBarRoom;
        if (width < needed && window->maximumWidth() >= needed)
            width = std::min(needed, maxWidth);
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
