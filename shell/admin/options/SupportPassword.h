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
// "SupportUserID" default "ZEPH", "SupportPasswordKey", "UserPasswordKey").
// No key is built in: each site sets its own, and a user ID whose key is not
// set has no code at all (support access is not set up). Keys are never
// shown or logged.
class SupportPassword {
public:
    // The settings; the keys are empty when not set (or unreadable).
    static QString SupportUserId();
    static QString SupportKey();
    static QString UserKey();
    // Whether the key that `userId` needs is set.
    static bool IsSetUp(const QString& userId);

    // The code for `userId` on `date` with the given keys; -1 when the key
    // that user ID needs is empty.
    static int CodeFor(const QString& userId, const QDate& date, const QString& supportUserId,
                       const QString& supportKey, const QString& userKey);
    // The code for `userId` on `date` with the settings.
    static int CodeFor(const QString& userId, const QDate& date);
    // Whether `typed` (digits only, at most four significant digits) is the
    // code of `userId` on `date`; never without a key.
    static bool Check(const QString& userId, const QString& typed, const QDate& date, const QString& supportUserId,
                      const QString& supportKey, const QString& userKey);
    // The same with the settings.
    static bool Check(const QString& userId, const QString& typed, const QDate& date);
};
