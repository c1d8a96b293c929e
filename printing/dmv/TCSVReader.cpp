#include "printing/dmv/TCSVReader.h"

#include "platform/UiServices.h"

#include <QFile>
#include <QStringDecoder>

namespace {

// Windows-1252 characters of 0x80 to 0x9F (0 where the code page has none;
// those bytes keep their Latin-1 meaning).
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

QString fromCp1252(const QByteArray& bytes) {
    QString text;
    text.reserve(bytes.size());
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x80 && b <= 0x9F && kCp1252High[b - 0x80] != 0)
            text += QChar(kCp1252High[b - 0x80]);
        else
            text += QChar(b);
    }
    return text;
}

} // namespace

QString TCSVReader::DecodeText(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return fromCp1252(bytes);
}

TCSVReader::TCSVReader(const QString& path) {
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) {
        plat::ui().showMessage(QStringLiteral("No such file: ") + path);
        return;
    }
    *this = FromBytes(file.readAll());
}

TCSVReader TCSVReader::FromBytes(const QByteArray& bytes) {
    TCSVReader reader;
    reader.parse(DecodeText(bytes));
    return reader;
}

void TCSVReader::parse(const QString& text) {
    QStringList lines = text.split(QLatin1Char('\n'));
    bool headerRead = false;
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        line.remove(QLatin1Char('"'));
        if (!headerRead) {
            headerRead = true;
            if (!line.isEmpty())
                header_ = line.split(QLatin1Char(','));
            continue;
        }
        for (QChar& c : line)
            if (c.unicode() < 32)
                c = QLatin1Char(' ');
        const qsizetype comment = line.indexOf(QLatin1String("//"));
        if (comment >= 0) {
            line.truncate(comment);
            line = line.trimmed();
        }
        // A line of nothing but blanks is skipped like an empty one.
        if (line.trimmed().isEmpty() || line == QLatin1String(",,,,,,,"))
            continue;
        const QStringList values = line.split(QLatin1Char(','));
        rows_.append(values);
        if (!firstValues_.contains(values.first()))
            firstValues_.append(values.first());
    }
}
