/*
 * Derives a number from the date and a key chosen by user ID, and compares a typed number with it.
 * The overloads with explicit keys do the work and read no settings; the short ones fetch the user
 * ID and keys from the settings on each call and pass them on. An empty key runs through as -1
 * from CodeFor, which Check never accepts.
 */
#include "shell/admin/options/SupportPassword.h"

#include "core/config/TQELApplication.h"
#include "core/config/TQELIniFile.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>

namespace {
constexpr char DefaultSupportUserId[] = "ZEPH";

// A missing, blank or unreadable setting gives the default, so callers get no error and an
// unreadable key looks like one that is not set.
QString setting(const char* key, const char* def) {
    QString value;
    try {
        // Before the folders are known there is no settings file to read.
        if (TQELIniFile* ini = (AppPaths || ConfigIni) ? ConfigIniFile() : nullptr)
            value = ini->ReadString(QStringLiteral("APPLICATION"), QLatin1String(key), QString()).trimmed();
    } catch (const std::exception&) {
    }
    return value.isEmpty() ? QLatin1String(def) : value;
}
} // namespace

QString SupportPassword::SupportUserId() {
    return setting("SupportUserID", DefaultSupportUserId).toUpper();
}
QString SupportPassword::SupportKey() {
    return setting("SupportPasswordKey", "");
}
QString SupportPassword::UserKey() {
    return setting("UserPasswordKey", "");
}
bool SupportPassword::IsSetUp(const QString& userId) {
    // The same choice of key as in CodeFor; the two must agree, or a user ID could be reported as
    // set up and still have no code.
    const bool support = userId.trimmed().compare(SupportUserId(), Qt::CaseInsensitive) == 0;
    return !(support ? SupportKey() : UserKey()).isEmpty();
}

int SupportPassword::CodeFor(const QString& userId, const QDate& date, const QString& supportUserId,
                             const QString& supportKey, const QString& userKey) {
    const bool support = userId.trimmed().compare(supportUserId.trimmed(), Qt::CaseInsensitive) == 0;
    const QByteArray key = (support ? supportKey : userKey).toUtf8();
    if (key.isEmpty())
        return -1;
    const QByteArray mac = QMessageAuthenticationCode::hash(date.toString(QStringLiteral("MMdd")).toLatin1(),
                                                            key, QCryptographicHash::Sha256);
    // The bytes are made unsigned before widening, as a signed char above 127 would spread its
    // sign bit over the higher bytes.
    const quint32 first = (quint32(quint8(mac[0])) << 24) | (quint32(quint8(mac[1])) << 16) |
                          (quint32(quint8(mac[2])) << 8) | quint32(quint8(mac[3]));
    // The remainder is taken while the number is unsigned, so the result is 0 to 9999 and -1 stays
    // free for a missing key. Bytes 00 00 30 39 are 12345 and give 2345.
    return int(first % 10000u);
}

int SupportPassword::CodeFor(const QString& userId, const QDate& date) {
    return CodeFor(userId, date, SupportUserId(), SupportKey(), UserKey());
}

bool SupportPassword::Check(const QString& userId, const QString& typed, const QDate& date,
                            const QString& supportUserId, const QString& supportKey, const QString& userKey) {
    // Signs and spaces are turned away here because toInt would accept them, as in "+42".
    if (typed.isEmpty()) return false;
    for (const QChar c : typed)
        if (c < '0' || c > '9') return false;
    bool ok = false;
    const int number = typed.toInt(&ok);
    const int code = CodeFor(userId, date, supportUserId, supportKey, userKey);
    // Compared as numbers, so "0042" and "42" both match the code 42. An input too long for an int
    // leaves ok false.
    return ok && code >= 0 && number == code;
}

bool SupportPassword::Check(const QString& userId, const QString& typed, const QDate& date) {
    return Check(userId, typed, date, SupportUserId(), SupportKey(), UserKey());
}
