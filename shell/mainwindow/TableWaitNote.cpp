#include "shell/mainwindow/TableWaitNote.h"

#include "shell/mainwindow/WindowFit.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// `text` with a break allowed after each folder separator: a path wider
// than the note wraps there instead of running past its edge.
QString breakablePaths(QString text) {
    text.replace(QLatin1Char('/'), QStringLiteral("/\u200B"));
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\u200B"));
    return text;
}

} // namespace

TableWaitNote::TableWaitNote(const QString& text, QWidget* modalWindow)
    : QWidget(modalWindow, Qt::Window | Qt::WindowStaysOnTopHint) {
    setWindowTitle(QApplication::applicationDisplayName());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    lblTableWait = new QLabel(breakablePaths(text), this);
    lblTableWait->setObjectName(QStringLiteral("lblTableWait"));
    lblTableWait->setTextFormat(Qt::PlainText);
    lblTableWait->setWordWrap(true);
    // About sixty characters a line, never more than half the screen.
    int width = lblTableWait->fontMetrics().averageCharWidth() * 60;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        width = std::min(width, screen->availableGeometry().width() / 2);
    lblTableWait->setFixedWidth(width);
    lblTableWait->setMinimumHeight(lblTableWait->heightForWidth(width));
    layout->addWidget(lblTableWait);
    adjustSize();
    CentreOnScreen(this);
}
