#pragma once

#include <QApplication>

// The application object: the event boundary of the program. An exception
// leaving an event handler is shown to the user here; the silent abort is
// swallowed, because the user has already been told.
class PlovanApplication : public QApplication {
public:
    PlovanApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
