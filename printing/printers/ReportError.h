#pragma once

#include <QString>
#include <stdexcept>

namespace rpt {

// A failure while preparing, rendering, saving or printing a report. The
// dispatcher reports it once; nothing is printed half silently.
class ReportError : public std::runtime_error {
public:
    explicit ReportError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

} // namespace rpt
