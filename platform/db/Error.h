#pragma once

#include <QString>
#include <stdexcept>

namespace db {

// What kind of failure a db::Error reports. Callers that only show the text
// need not look at it; callers that react (a key violation while numbering,
// a busy database) test it instead of comparing texts.
enum class ErrorCode {
    General,      // anything else, including SQL errors of the engine
    KeyViolation, // "Key violation." (primary or unique index)
    Busy,         // another process held the database past the busy time-out
    NotFound,     // table, field, index, database or record not found
    Closed,       // operation needs an open dataset
    State,        // operation not allowed in the dataset's state / read-only
    TooLong,      // text longer than the field (strict mode)
    Conversion,   // a value that cannot be converted to the field's type
    BadName,      // a table or field name that is not allowed (".db" in SQL, bad characters)
    Exists,       // table already exists
    Conflict,     // another station changed or deleted the record being posted (RecordChanged)
    Required,     // a required field (or a primary-key field) left empty
    OutOfRange,   // a number outside the range of its field
    Damaged,      // the database file is damaged or is not a database
};

// A database error with the text the user is shown ("Key violation." ...).
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message, ErrorCode code = ErrorCode::General)
        : std::runtime_error(message.toStdString()), message_(message), code_(code) {}
    const QString& message() const { return message_; }
    ErrorCode code() const { return code_; }

private:
    QString message_;
    ErrorCode code_ = ErrorCode::General;
};

// The database file is damaged or is not a database. message() names the
// file and the engine's cause; cause() is the cause alone ("database disk
// image is malformed"), for a notice that names the file itself.
class DatabaseDamaged : public Error {
public:
    DatabaseDamaged(const QString& file, const QString& cause)
        : Error(QStringLiteral("The database %1 is damaged: %2.").arg(file, cause), ErrorCode::Damaged),
          cause_(cause) {}
    const QString& cause() const { return cause_; }

private:
    QString cause_;
};

// The post of an edited record was refused because another station (another
// process, or another cursor of this one) changed or deleted the row after
// edit() read it. Nothing was written; the dataset has re-read the row (or,
// when the row is gone, moved to where it stood) and is back in browse state,
// so a window can show message() and let the user make the change again.
class RecordChanged : public Error {
public:
    explicit RecordChanged(bool deleted)
        : Error(deleted ? QStringLiteral("The record was deleted by another station.")
                        : QStringLiteral("The record was changed by another station; it has been re-read. "
                                         "Your changes were not saved: make them again."),
                ErrorCode::Conflict),
          deleted_(deleted) {}
    // True when the row no longer exists.
    bool deleted() const { return deleted_; }

private:
    bool deleted_ = false;
};

// The silent abort: ends the current operation without a message, because the
// user has already been told (or needs not be). The event boundary of the
// program swallows it; the text is for logs and tests only. Thrown from a
// Before... handler of a dataset, it cancels the operation and leaves the
// dataset as it was.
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
