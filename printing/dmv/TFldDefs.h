#pragma once

#include <QList>
#include <QString>
#include <stdexcept>

class QIODevice;

// A ".flds" file that cannot be read: the reason, without the file's path.
class TFldDefsError : public std::runtime_error {
public:
    explicit TFldDefsError(const QString& reason) : std::runtime_error(reason.toStdString()), reason_(reason) {}
    const QString& reason() const { return reason_; }

private:
    QString reason_;
};

// One field record of a state form's field-descriptor file (168 bytes): a
// form field of a definition or one radio button of a group. Coordinates are
// points from the page's bottom left, y upwards; the rectangle runs from
// (Left, Top - Height) to (Left + Width, Top).
class TKidFld {
public:
    enum Kind { Text = 1, PushButton = 2, CheckBox = 3, RadioGroup = 4 };
    static constexpr int RecordSize = 168;

    int Kind = 0;
    int Page = 0;        // from 1
    QString FieldName;   // definitions
    QString ButtonName;  // radio buttons: the button's state name
    double TextSize = 0;
    double Left = 0;
    double Top = 0;
    double Width = 0;
    double Height = 0;
};

// The two short strings of a sub entry (read, not used).
struct TSubFld {
    QString First;
    QString Second;
};
using TSubFlds = QList<TSubFld>;
using TKidFlds = QList<TKidFld>;

// One form field to create: its record, its sub entries and, for a radio
// group, its buttons.
class TFldDef : public TKidFld {
public:
    TSubFlds SubFlds;
    TKidFlds KidFlds;
};

// The field definitions of a ".flds" file in file order. The file is
// little-endian: a 32-bit count, then per definition its record, a 32-bit
// count of 66-byte sub entries, those, a 32-bit count of button records and
// those. Names are Windows-1252 short strings of at most 32 characters.
class TFldDefs : public QList<TFldDef> {
public:
    // Clears the list and reads the file. Every count is checked against the
    // bytes left before anything is allocated; a short, overlong or malformed
    // file raises TFldDefsError saying where it failed, and leaves the list
    // empty.
    void LoadFromStream(QIODevice& stream);
    void LoadFromBytes(const QByteArray& bytes);
};

// Windows-1252 text of `bytes` (the five unassigned codes give U+FFFD).
QString fromWindows1252(const QByteArray& bytes);
// The Windows-1252 byte of a character; 0 when it has none.
unsigned char toWindows1252(QChar c);
