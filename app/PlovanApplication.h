#pragma once

#include <QApplication>
#include <functional>

// The application object: the event boundary of the program. An exception
// leaving an event handler is shown to the user here; the silent abort is
// swallowed, because the user has already been told.
class PlovanApplication : public QApplication {
public:
    PlovanApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // Where the text of an unexpected exception is logged before it is shown.
    void setErrorLogger(std::function<void(const QString&)> logger) { errorLogger_ = std::move(logger); }

private:
    void report(const QString& message);
    std::function<void(const QString&)> errorLogger_;
};
