#pragma once

#include <QDate>
#include <QString>

// The support password: a code of at most four digits that changes every day,
// which the support desk tells a caller so that functions meant for support
// staff open (the options dialog's guarded buttons, the inventory edit mode,
// the posting templates). The code is HMAC-SHA256 of the date's "MMDD" under a
// key, the first four bytes read as a big-endian number, modulo 10000; the
// support user ID has one key, every other user ID another. The user ID and
// both keys are settings of the program settings file (section APPLICATION:
// "SupportUserID" default "ZEPH", "SupportPasswordKey", "UserPasswordKey"),
// whose defaults are in SupportPassword.cpp and in docs/support-password.md
// for the support desk. Keys are never shown or logged.
class SupportPassword {
public:
    // The settings, or the defaults when the settings file cannot be read.
    static QString SupportUserId();
    static QString SupportKey();
    static QString UserKey();

    // The code for `userId` on `date` with the given keys.
    static int CodeFor(const QString& userId, const QDate& date, const QString& supportUserId,
                       const QString& supportKey, const QString& userKey);
    // The code for `userId` on `date` with the settings.
    static int CodeFor(const QString& userId, const QDate& date);
    // Whether `typed` (digits only, at most four significant digits) is the
    // code of `userId` on `date`.
    static bool Check(const QString& userId, const QString& typed, const QDate& date);
};
