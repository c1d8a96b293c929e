/*
 * Records each non-empty text a status bar announces through messageChanged, so a test can still
 * search or print it after later messages replaced it.
 */
#include "tests/support/StatusLineWatch.h"

#include <QObject>
#include <QStatusBar>

StatusLineWatch::StatusLineWatch(QStatusBar* status)
    : connection_(QObject::connect(status, &QStatusBar::messageChanged, [this](const QString& message) {
          if (!message.isEmpty())
              shown_ << message;
      })) {}

// The connected lambda holds this, so it must not outlive the watch.
StatusLineWatch::~StatusLineWatch() { QObject::disconnect(connection_); }

bool StatusLineWatch::shownStartingWith(const QString& prefix) const {
    for (const QString& message : shown_)
        if (message.startsWith(prefix))
            return true;
    return false;
}

QString StatusLineWatch::seen() const { return shown_.isEmpty() ? QStringLiteral("none") : shown_.join(" | "); }
