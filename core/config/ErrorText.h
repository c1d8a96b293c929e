#pragma once

#include <QString>
#include <exception>

// The text an error shows the clerk or the log: the message of the
// program's own error types, what() of any other exception, a plain text
// ("Unknown error") for anything else.
QString ErrorText(std::exception_ptr error);
