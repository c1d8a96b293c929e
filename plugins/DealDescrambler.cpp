/*
 * XORs a deal file's bytes in place with a repeating key. apply() takes the key and the first byte
 * to change from keyFor(), then walks the data once. The name is only parsed for its parts; the
 * file itself is not opened.
 */
#include "plugins/DealDescrambler.h"

#include <QFileInfo>
#include <algorithm>

namespace DealDescrambler {

namespace {

QByteArray asciiUpper(QByteArray bytes) {
    for (char& c : bytes)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return bytes;
}

} // namespace

QByteArray keyFor(const QByteArray& data, const QString& fileName, bool keyUpper, bool fixedAdpKey,
                  qsizetype* start) {
    const QFileInfo info(fileName);
    const QString ext = info.suffix().toUpper();
    if (ext == QLatin1String("REY")) {
        QByteArray key(kReyHeadSize, '\0');
        for (int j = 0; j < kReyHeadSize; ++j) {
            // Data shorter than the head counts as zeros, so the key still has 12 bytes. The sum
            // wraps: 0xB0 gives 0x0B.
            const unsigned char head = j < data.size() ? static_cast<unsigned char>(data[j]) : 0;
            key[j] = static_cast<char>(static_cast<unsigned char>(head + kReyOffset));
        }
        *start = kReyHeadSize;
        return key;
    }
    *start = 0;
    if (ext == QLatin1String("ADP") && fixedAdpKey)
        return QByteArray(reinterpret_cast<const char*>(kAdpKey), sizeof kAdpKey);
    QByteArray key = info.fileName().toLocal8Bit();
    if (keyUpper)
        key = asciiUpper(key);
    // With `keyUpper`, "a1.txt" gives the key "TXT.1A".
    std::reverse(key.begin(), key.end());
    return key;
}

void apply(QByteArray& data, const QString& fileName, bool keyUpper, bool fixedAdpKey) {
    qsizetype start = 0;
    const QByteArray key = keyFor(data, fileName, keyUpper, fixedAdpKey, &start);
    // A path ending in a slash has no file name and so no key; the loop below needs at least one
    // key byte.
    if (key.isEmpty())
        return;
    char* bytes = data.data();
    const char* k = key.constData();
    const qsizetype n = key.size();
    for (qsizetype i = start, j = 0; i < data.size(); ++i) {
        bytes[i] = static_cast<char>(bytes[i] ^ k[j]);
        if (++j == n)
            j = 0;
    }
}

} // namespace DealDescrambler
