#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>

// The message-text library: numbered texts the maker changes without a new
// program, and named custom text resources. It is a text file shipped in the
// program folder:
//
//   [STRINGTABLE]
//   19002=Plovan 5.12a ...
//   [STRINGLIST:VehColor.txt]
//   BLACK,BLK
//
// Lines of [STRINGTABLE] are "number=text"; a section "[TYPE:Name]" holds the
// resource Name of type TYPE, its lines being the resource text.
class TStringLibrary {
public:
    // Reads the library file; nullptr when it cannot be read.
    static std::unique_ptr<TStringLibrary> load(const QString& path);

    bool hasText(int id) const { return texts_.contains(id); }
    QString text(int id) const { return texts_.value(id); }
    bool hasResource(const QString& name, const QString& type) const;
    QByteArray resource(const QString& name, const QString& type) const;

private:
    QHash<int, QString> texts_;
    QHash<QString, QByteArray> resources_; // key: TYPE:NAME upper-cased
};

// A loaded library; nullptr means "not loaded".
using StringModule = const TStringLibrary*;

// The library loaded at start-up, kept for the whole run.
extern StringModule StringLib;

// Loads the library named `fileName` ("WOXSR.DLL") from `dir`: the text file
// of that base name with the extension ".txt", matched without regard to case.
// Reports "Unable to load " + dir + fileName and returns nullptr on failure.
// The module stays loaded until the program ends.
StringModule LoadStringLibrary(const QString& dir, const QString& fileName);

// Reads text `id` into `buffer`, at most maxLen - 1 characters; returns the
// number read. Reports a missing library or text and returns 0.
int LibLoadString(StringModule module, int id, QString& buffer, int maxLen);
// The text `id` of StringLib, at most maxLen - 1 characters.
QString ResText(int id, int maxLen = 255);

// The bytes of custom resource `resName` of type `resType`; 0 and a report on
// failure.
qsizetype LockStringResource(StringModule module, const QString& resName, const QString& resType,
                             QByteArray& data);
// Clears `list` and fills it with the resource's lines; a line "A<sep>B" is
// added as "B<sep>A" with swap, as "A" without.
void LoadStringListResource(StringModule module, const QString& resName, const QString& resType,
                            QStringList& list, QChar separator, bool swap);
