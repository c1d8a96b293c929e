#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <sys/types.h>

// The identity of a file's current contents: a rename or a rewrite changes it.
struct FileStamp {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    long long mtimeNs = 0;
    long long ctimeNs = 0;
    bool operator==(const FileStamp&) const = default;
};

// The lines of an INI file in the Windows profile format as the
// configuration store (TQELIniFile) and the registry stand-in
// (TRegistryStandIn) keep them: "[Section]" and "Key=Value" lines, matched
// without regard to case, every other line kept as it is. The text is read as
// UTF-8 (Latin-1 when it is not) and written back in the same encoding, with
// its byte-order mark if it had one.
class TIniDocument {
public:
    FileStamp stamp;    // the file the lines were read from
    QByteArray raw;     // its bytes
    bool stale = true;  // the lines must be read again
    QString readError;  // why the file could not be read at the last refresh

    // Loads the file at `path` when its contents changed since they were read.
    // A file that is there but cannot be read whole (no right to read it, a
    // folder in its place, a read cut short while another station writes it)
    // is never taken for an empty one: the lines stay those last read, the
    // file is read again at the next refresh, and readError says why.
    void refreshFrom(const QString& path);
    // Replaces the file at `path` with the lines; on disk when it returns.
    // Raises plat::IoError when the last refresh could not read the file (the
    // lines would replace settings they never held) or when it cannot be
    // written ("Unable to write to <file>").
    void storeTo(const QString& path);

    void clear();
    void parse(const QByteArray& raw);
    QByteArray serialize() const;
    std::optional<QString> value(const QString& section, const QString& key) const;
    bool sectionExists(const QString& section) const { return findSection(section) >= 0; }

    QStringList sections() const;
    QStringList keys(const QString& section) const;
    QStringList sectionValues(const QString& section) const;

    // Sets the value; false when the file already held exactly that line.
    bool setValue(const QString& section, const QString& key, const QString& value);
    bool removeKey(const QString& section, const QString& key);
    bool removeSection(const QString& section);

private:
    struct Line {
        enum Kind { Other, Section, Key } kind = Other;
        QString text;
        QString name;  // section name or key
        QString value; // key lines: the value as read
    };
    static Line makeLine(const QString& text);
    int findSection(const QString& section) const;
    int findKey(const QString& section, const QString& key) const;
    // Calls f with each key line of the section, the first of a key only.
    template <class F>
    void forEachKey(const QString& section, F f) const {
        const int header = findSection(section);
        if (header < 0)
            return;
        QStringList seen;
        for (int i = header + 1; i < lines_.size() && lines_[i].kind != Line::Section; ++i) {
            if (lines_[i].kind != Line::Key || seen.contains(lines_[i].name, Qt::CaseInsensitive))
                continue;
            seen << lines_[i].name;
            f(lines_[i]);
        }
    }

    QList<Line> lines_;
    bool latin1_ = false;
    bool bom_ = false;
};

