#pragma once

#include <QByteArray>
#include <QString>

// Passwords kept in company tables (the accounting interface's log-on and
// product passwords) are stored sealed: AES-256-GCM under the key of the
// setting AccountingSecretKey, which the first use makes (32 random bytes,
// hex) in the shared configuration store, so every station of the data root
// opens what another sealed. A sealed text reads "enc1:" followed by base64
// of nonce (12 bytes), tag (16 bytes) and cipher text; it is at most
// SealedWidth(n) characters for a clear text of n bytes.
class SecretCipher {
public:
    static QString Prefix() { return QStringLiteral("enc1:"); }
    static bool IsSealed(const QString& text) { return text.startsWith(Prefix()); }
    static int SealedWidth(int clearBytes) { return 5 + ((12 + 16 + clearBytes + 2) / 3) * 4; }

    // An empty clear text stays empty; a sealed text is returned unchanged.
    static QString Seal(const QString& clear);
    // The clear text of a sealed one; a text that is not sealed (a value
    // written before sealing) is returned as it is. Throws std::runtime_error
    // when a sealed text does not open under the key (changed key, damage).
    static QString Open(const QString& stored);

    // With an explicit 32-byte key (tests, the host stand-in).
    static QString SealWith(const QByteArray& key, const QString& clear);
    static QString OpenWith(const QByteArray& key, const QString& stored);

    // The key of the configuration store, made on first use.
    static QByteArray Key();
};
