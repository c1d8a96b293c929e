#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The one way the program reads its text files (seed files, private merge
// files, migration lists, code lists) and writes them back.
//
// Decoding: a leading UTF-8 byte-order mark is dropped; when the rest is valid
// UTF-8 the file is UTF-8, otherwise every byte is one Latin-1 character (the
// files older versions wrote). Lines end at LF or CR LF; a final line end
// makes no empty last line.
//
// Writing back uses the form the file was read in (TextForm): a UTF-8 file
// stays UTF-8 (with its byte-order mark, if it had one), a Latin-1 file keeps
// its bytes, and the line ends stay CR LF or LF. Text that does not fit
// Latin-1 is written as UTF-8 rather than lose characters.
struct TextForm {
    enum class Encoding { Utf8, Latin1 };
    Encoding encoding = Encoding::Utf8;
    bool bom = false;  // UTF-8 with a byte-order mark
    bool crlf = true;  // CR LF line ends (a file without line ends counts as CR LF)
    bool operator==(const TextForm&) const = default;
};

class TextLines {
public:
    // The lines of bytes; form (when given) receives how they were written.
    static QStringList Decode(const QByteArray& bytes, TextForm* form = nullptr);
    // The bytes of lines written in form, each line ended.
    static QByteArray Encode(const QStringList& lines, const TextForm& form);

    // Reads the file's lines; false when it cannot be opened.
    static bool Read(const QString& path, QStringList& lines, TextForm* form = nullptr);
    // The file's lines; none when it cannot be opened.
    static QStringList Read(const QString& path);
    // Replaces the file with lines in form (AtomicFile). False when the file
    // was not replaced; error (when given) then says why.
    static bool Write(const QString& path, const QStringList& lines, const TextForm& form,
                      QString* error = nullptr);
};
