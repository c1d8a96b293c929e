#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QSet>
#include <QString>

// A page file of a deal's folder: the page as a PNG image written as Base64
// text (standard alphabet, "=" padding) in lines of at most 76 characters,
// each ended by CR LF. Readers skip white space. Also the rules of page file
// names. Safe on any thread.
class DocPageCodec {
public:
    // The file bytes of `image` (kept at its depth: a 1-bit page stays 1-bit).
    static QByteArray Encode(const QImage& image);
    // The PNG bytes as page-file text.
    static QByteArray EncodePng(const QByteArray& png);
    // The image of page-file bytes; a null image when they do not decode.
    static QImage Decode(const QByteArray& fileBytes);

    // Reads a page file; a null image when missing or unreadable.
    static QImage ReadFile(const QString& path);
    // Writes a page file safely (temporary file, then rename); false with
    // `error` set when the file was not replaced.
    static bool WriteFile(const QString& path, const QImage& image, QString* error = nullptr);

    // A bare file name a page may have: no "/", "\", "..", control
    // character or leading ".", not empty.
    static bool IsBareName(const QString& name);
    // A control number that may name a folder (letters, digits, "-", "_").
    static bool IsPlainControl(const QString& control);
    // "IMG_" + `now` as MMddyyyyhhmmsszzz + ".PNG"; the millisecond part is
    // bumped past every name in `taken` (compared without regard to case).
    static QString NewPageName(const QDateTime& now, const QSet<QString>& takenUpper);
};
