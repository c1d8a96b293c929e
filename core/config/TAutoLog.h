#pragma once

#include <QString>

// Appends plain or time-stamped lines to one file, opening it per line.
class TAutoLog {
public:
    TAutoLog(); // defaults: program file name + ".LOG" in the program folder
    QString LogFileName;
    QString LogFilePath;
    bool TimeStamp = true;

    void Add(const QString& text);
    QString FullFileName() const;
};
