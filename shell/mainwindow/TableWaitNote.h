#pragma once

#include <QWidget>

class QLabel;

// The small window a start shows while it waits for the table lock another
// station holds (or a damaged lock file it will take over): the text names
// the holder and the lock file. It stands in front, centred on the screen,
// its text wrapped inside it at a width that reads well: a long path breaks
// at its separators. Shown while a window keeps the clerk to it (the log-on
// window the work runs behind), it belongs to that window, so it can come
// in front of it and take the focus.
class TableWaitNote : public QWidget {
public:
    explicit TableWaitNote(const QString& text, QWidget* modalWindow = nullptr);

    QLabel* lblTableWait = nullptr;
};
