#pragma once

#include <QString>
#include <stdexcept>

namespace db {

// A database error with the text the user is shown ("Key violation." ...).
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// The silent abort: ends the current operation without a message, because the
// user has already been told (or needs not be). The event boundary of the
// program swallows it; the text is for logs and tests only.
class Abort : public std::exception {
public:
    Abort() = default;
    explicit Abort(QString reason) : reason_(std::move(reason)) {}
    const char* what() const noexcept override { return "Operation aborted"; }
    const QString& reason() const { return reason_; }

private:
    QString reason_;
};

} // namespace db
