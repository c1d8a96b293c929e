#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QList>

// Reads a state form's report definition (".rptd"): comma-separated text
// whose first line names the columns. The format has no quoting: every
// double quote is dropped and every comma splits, so a value never holds a
// comma. In row lines control characters become blanks, "//" starts a
// comment, and empty lines and the line ",,,,,,," are skipped. Values are
// not trimmed.
//
// The file is UTF-8 when it is valid UTF-8, else Windows-1252 (the forms'
// supplier writes with either).
class TCSVReader {
public:
    // Reads the file at once. A missing or unreadable file is reported as
    // "No such file: " + path through the UI services; the reader stays empty.
    explicit TCSVReader(const QString& path);
    // Reads definition text already in memory (same rules).
    static TCSVReader FromBytes(const QByteArray& bytes);

    const QStringList& Header() const { return header_; }
    const QList<QStringList>& Rows() const { return rows_; }
    // The distinct first values of the rows in order of appearance.
    const QStringList& FirstValues() const { return firstValues_; }

    // Text of a definition file's bytes: UTF-8 when valid, else Windows-1252.
    static QString DecodeText(const QByteArray& bytes);

private:
    TCSVReader() = default;
    void parse(const QString& text);

    QStringList header_;
    QList<QStringList> rows_;
    QStringList firstValues_;
};
