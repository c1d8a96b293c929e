#pragma once

#include <QString>
#include <stdexcept>

// A value that cannot be converted: text that is not a number or a date, a
// date box left with an impossible date, an amount out of range. The event
// boundary shows its text.
class EConvertError : public std::runtime_error {
public:
    explicit EConvertError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};
