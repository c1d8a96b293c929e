#pragma once

#include <QMetaObject>
#include <QString>
#include <QStringList>

class QStatusBar;

// What the main window's status line shows from the moment the watch is
// made, one message after another, as the clerk reads them: a step that
// waits for its summary sees the message that step brought, even when an
// earlier step left the same text there. Watching only; the status line is
// never touched.
class StatusLineWatch {
public:
    explicit StatusLineWatch(QStatusBar* status);
    ~StatusLineWatch();
    StatusLineWatch(const StatusLineWatch&) = delete;
    StatusLineWatch& operator=(const StatusLineWatch&) = delete;

    // Whether a message starting with `prefix` was shown since the watch was
    // made (any message, for an empty prefix).
    bool shownStartingWith(const QString& prefix) const;
    // Every message shown since, in order, for a failure's message.
    QString seen() const;

private:
    QStringList shown_;
    QMetaObject::Connection connection_;
};
