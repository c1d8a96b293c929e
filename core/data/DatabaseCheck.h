#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The start-up check of a data folder's database file. A file that was there
// and is now empty, cannot be read as a database or fails SQLite's quick check
// is never used nor silently replaced: it is moved aside under a dated name
// (kept for a restore or an expert's look) and the clerk is told which file it
// was and what to do. Only then may the folder's tables be created again.
class DatabaseCheck {
public:
    struct Result {
        bool damaged = false;
        QString file;    // the database file checked
        QString reason;  // why it counts as damaged
        QString movedTo; // where the damaged file now is (empty: it could not be moved)
    };

    // Checks the database of `folder` (no file yet is sound: a new folder).
    // An empty file counts as damaged only with `emptyIsDamaged`: SQLite makes
    // an empty file whenever a folder's database is first opened, so an empty
    // file is a lost database only in a data root that was set up before.
    // A damaged file is moved aside. Errors that say nothing about the file's
    // state (a busy or unreadable file) are thrown as they are.
    static Result CheckFolder(const QString& folder, bool emptyIsDamaged = true);

    // Starts the quick check of each folder's database file on a thread of
    // its own (a read-only connection each), so that the files are checked
    // side by side while the start goes on. CheckFolder then takes a passed
    // check of a file that has not changed since (same size, time and
    // inode) instead of checking it again on the window thread; a file that
    // failed, changed or was not checked ahead is checked there as always,
    // so what a damaged file leads to is the same either way. Window thread.
    static void CheckAhead(const QStringList& folders);
    // A wait for the checks started ahead so far to end, to be made on any
    // thread (off the window thread: so that CheckFolder then only takes
    // their results). Window thread.
    static std::function<void()> AheadChecksEnd();

    // The clerk's message for a damaged file.
    static QString Message(const Result& result);

    // The name a damaged file is moved to: "<file>.DAMAGED-yyyyMMdd-HHmmss"
    // (with a number added should that name be taken).
    static QString AsideName(const QString& file);
};
