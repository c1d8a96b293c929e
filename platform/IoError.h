#pragma once

#include <QString>
#include <stdexcept>

namespace plat {

// A file could not be read or written (folder missing, file locked, disk full).
class IoError : public std::runtime_error {
public:
    explicit IoError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

} // namespace plat
