/*
 * Decodes a binary list of form field definitions and converts text from and to Windows-1252. The
 * data is little-endian: a count, then per definition a fixed-size record, a counted list of
 * string pairs and a counted list of button records. One Reader takes everything in file order, so
 * the calls in LoadFromBytes must follow the layout exactly. A file that is too short for its
 * counts raises TFldDefsError.
 */
#include "printing/dmv/TFldDefs.h"

#include <QIODevice>
#include <QtEndian>
#include <cstring>

namespace {

// The characters of Windows-1252 bytes 0x80..0x9F (0 where unassigned).
constexpr char16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Holds the bytes by reference and hands out pointers into them, so the array must outlive both.
class Reader {
public:
    explicit Reader(const QByteArray& b) : b_(b) {}
    qsizetype left() const { return b_.size() - pos_; }
    const char* take(qsizetype n, const QString& what) {
        if (n > left())
            throw TFldDefsError(QStringLiteral(": the file ends inside %1 (byte %2)").arg(what).arg(pos_));
        const char* p = b_.constData() + pos_;
        pos_ += n;
        return p;
    }
    qint32 int32(const QString& what) { return qFromLittleEndian<qint32>(take(4, what)); }
    qsizetype pos() const { return pos_; }

private:
    const QByteArray& b_;
    qsizetype pos_ = 0;
};

QString shortFieldString(const char* p, const QString& what) {
    // Read as unsigned: a length byte of 0x90 is 144 and is refused, where a signed char would be
    // negative and pass the test.
    const int len = static_cast<unsigned char>(p[0]);
    if (len > 32)
        throw TFldDefsError(QStringLiteral(": %1 is %2 characters long (at most 32)").arg(what).arg(len));
    return fromWindows1252(QByteArray(p + 1, len));
}

double readDouble(const char* p) {
    const quint64 bits = qFromLittleEndian<quint64>(p);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

void readRecord(Reader& r, TKidFld& f, const QString& what, bool button) {
    const char* p = r.take(TKidFld::RecordSize, what);
    f.Kind = qFromLittleEndian<qint32>(p);
    f.Page = qFromLittleEndian<qint32>(p + 4);
    // Two 33-byte string slots lie side by side, at 24 and at 57 (24 + 33). The flag picks the one
    // to read; the other name stays as it was.
    if (button)
        f.ButtonName = shortFieldString(p + 57, what + QStringLiteral("'s button name"));
    else
        f.FieldName = shortFieldString(p + 24, what + QStringLiteral("'s field name"));
    f.TextSize = readDouble(p + 128);
    f.Left = readDouble(p + 136);
    f.Top = readDouble(p + 144);
    f.Width = readDouble(p + 152);
    f.Height = readDouble(p + 160);
}

qint32 readCount(Reader& r, qsizetype itemSize, const QString& what) {
    const qint32 n = r.int32(what);
    // Widened to 64 bits so that the product cannot overflow. With 100 bytes left and 66 per item,
    // a count of 1 passes and 2 (132 bytes) is refused before any item is read.
    if (n < 0 || qint64(n) * itemSize > r.left())
        throw TFldDefsError(QStringLiteral(": %1 is %2 but only %3 bytes follow").arg(what).arg(n).arg(r.left()));
    return n;
}

} // namespace

QString fromWindows1252(const QByteArray& bytes) {
    QString out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        // 0x80 gives the euro sign; the unassigned 0x81 gives U+FFFD, which toWindows1252 cannot
        // turn back.
        if (b >= 0x80 && b <= 0x9F)
            out += kHigh[b - 0x80] ? QChar(kHigh[b - 0x80]) : QChar(0xFFFD);
        else
            out += QChar(b);
    }
    return out;
}

// Returns 0 for a character the code page lacks, and also for U+0000 itself. U+2122 sits at index
// 25 of the table and gives 0x99.
unsigned char toWindows1252(QChar c) {
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return static_cast<unsigned char>(u);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] && kHigh[i] == u)
            return static_cast<unsigned char>(0x80 + i);
    return 0;
}

void TFldDefs::LoadFromStream(QIODevice& stream) { LoadFromBytes(stream.readAll()); }

void TFldDefs::LoadFromBytes(const QByteArray& bytes) {
    // The old list goes first and the new one is built aside until the swap, so an exception
    // midway leaves the list empty, never half filled.
    clear();
    Reader r(bytes);
    TFldDefs defs;
    // The smallest definition is its record and two empty counts.
    const qint32 n = readCount(r, TKidFld::RecordSize + 8, QStringLiteral("the number of field definitions"));
    for (qint32 i = 0; i < n; ++i) {
        const QString what = QStringLiteral("definition %1").arg(i + 1);
        TFldDef def;
        readRecord(r, def, what, false);
        const qint32 subs = readCount(r, 66, what + QStringLiteral("'s number of sub entries"));
        for (qint32 s = 0; s < subs; ++s) {
            // 66 bytes are two slots of 33, each a length byte and room for 32 characters.
            const char* p = r.take(66, what);
            def.SubFlds.append({shortFieldString(p, what + QStringLiteral("'s sub entry")),
                                shortFieldString(p + 33, what + QStringLiteral("'s sub entry"))});
        }
        const qint32 kids = readCount(r, TKidFld::RecordSize, what + QStringLiteral("'s number of buttons"));
        for (qint32 k = 0; k < kids; ++k) {
            TKidFld kid;
            readRecord(r, kid, what + QStringLiteral(" button %1").arg(k + 1), true);
            def.KidFlds.append(kid);
        }
        defs.append(std::move(def));
    }
    swap(defs);
}
