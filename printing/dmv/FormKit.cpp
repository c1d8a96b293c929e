#include "printing/dmv/FormKit.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QtEndian>
#include <cstring>

namespace formkit {

namespace {

constexpr int kKitNameLength = 32;
constexpr double kPageWidth = 612, kPageHeight = 792;

// Windows-1252 code of a character; -1 when the code page has none.
int cp1252(QChar c) {
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    static const char16_t high[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
    };
    for (int i = 0; i < 32; ++i)
        if (high[i] != 0 && high[i] == u)
            return 0x80 + i;
    return -1;
}

QByteArray shortString(const QString& text, const QString& what) {
    if (text.size() > kKitNameLength)
        throw SheetError(QStringLiteral("%1 \"%2\" is longer than 32 characters").arg(what, text));
    QByteArray out(1 + kKitNameLength, '\0');
    out[0] = char(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const int code = cp1252(text[i]);
        if (code < 0)
            throw SheetError(QStringLiteral("%1 \"%2\" has a character outside Windows-1252").arg(what, text));
        out[1 + i] = char(code);
    }
    return out;
}

void putInt(QByteArray& out, qint32 value) {
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void putDouble(QByteArray& out, double value) {
    quint64 bits;
    std::memcpy(&bits, &value, 8);
    char bytes[8];
    qToLittleEndian(bits, bytes);
    out.append(bytes, 8);
}

QByteArray record(int kind, const Rect& r, const QString& fieldName, const QString& buttonName, double size) {
    QByteArray out;
    putInt(out, kind);
    putInt(out, r.page);
    out.append(16, '\0');
    out.append(shortString(fieldName, QStringLiteral("Field name")));
    out.append(shortString(buttonName, QStringLiteral("Button name")));
    out.append(38, '\0');
    putDouble(out, size);
    putDouble(out, r.left);
    putDouble(out, r.top);
    putDouble(out, r.width);
    putDouble(out, r.height);
    return out;
}

Rect rectOf(const QJsonObject& o, int pages, const QString& owner) {
    Rect r;
    r.page = o.value("page").toInt(1);
    r.left = o.value("left").toDouble();
    r.top = o.value("top").toDouble();
    r.width = o.value("width").toDouble();
    r.height = o.value("height").toDouble();
    if (r.page < 1 || r.page > pages)
        throw SheetError(QStringLiteral("%1 is on page %2 of a %3-page sheet").arg(owner).arg(r.page).arg(pages));
    return r;
}

// A rectangle in the picture's coordinates (points from the top left).
QRectF onPage(const Rect& r) { return QRectF(r.left, kPageHeight - r.top, r.width, r.height); }

} // namespace

Sheet ParseSheet(const QByteArray& json) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (!doc.isObject())
        throw SheetError(QStringLiteral("The sheet is no JSON object: ") + error.errorString());
    Sheet sheet;
    sheet.json = doc.object();
    sheet.name = sheet.json.value("name").toString();
    sheet.title = sheet.json.value("title").toString();
    sheet.pages = sheet.json.value("pages").toInt(1);
    if (sheet.name.isEmpty() || sheet.pages < 1)
        throw SheetError(QStringLiteral("The sheet needs a name and at least one page"));
    for (const QJsonValue& v : sheet.json.value("fields").toArray()) {
        const QJsonObject o = v.toObject();
        Field f;
        f.name = o.value("name").toString();
        shortString(f.name, QStringLiteral("Field name")); // checks length and characters
        const QString kind = o.value("kind").toString("text");
        static const QStringList kinds{"text", "button", "check", "radio"};
        f.kind = int(kinds.indexOf(kind)) + 1;
        if (f.kind == 0)
            throw SheetError(QStringLiteral("Field \"%1\" has the unknown kind \"%2\"").arg(f.name, kind));
        f.rect = rectOf(o, sheet.pages, QStringLiteral("Field \"%1\"").arg(f.name));
        f.textSize = o.value("size").toDouble(0);
        for (const QJsonValue& b : o.value("buttons").toArray()) {
            const QJsonObject bo = b.toObject();
            const QString state = bo.value("name").toString();
            shortString(state, QStringLiteral("Button name"));
            f.buttons.append({state, rectOf(bo, sheet.pages, QStringLiteral("Button \"%1\"").arg(state))});
        }
        sheet.fields.append(f);
    }
    return sheet;
}

QByteArray FieldDescriptors(const Sheet& sheet) {
    QByteArray out;
    putInt(out, qint32(sheet.fields.size()));
    for (const Field& f : sheet.fields) {
        out.append(record(f.kind, f.rect, f.name, QString(), f.textSize));
        putInt(out, 0); // no sub entries
        putInt(out, qint32(f.buttons.size()));
        for (const auto& [state, rect] : f.buttons)
            out.append(record(0, rect, QString(), state, 0));
    }
    return out;
}

void WritePicture(const Sheet& sheet, const QString& path) {
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::Letter));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(72); // one unit per point
    writer.setTitle(sheet.name + QStringLiteral(" ") + sheet.title + QStringLiteral(" (sample)"));
    writer.setCreator(QStringLiteral("stateformkit"));
    QPainter painter;
    if (!painter.begin(&writer))
        throw SheetError(QStringLiteral("Unable to write to ") + path);
    const QJsonArray captions = sheet.json.value("captions").toArray();
    const QJsonArray boxes = sheet.json.value("boxes").toArray();
    for (int page = 1; page <= sheet.pages; ++page) {
        if (page > 1)
            writer.newPage();
        painter.setPen(QPen(QColor(200, 200, 200), 0));
        QFont mark(QStringLiteral("DejaVu Sans"), 30, QFont::Bold);
        painter.setFont(mark);
        painter.save();
        painter.translate(kPageWidth / 2, kPageHeight / 2);
        painter.rotate(-40);
        painter.drawText(QRectF(-400, -30, 800, 60), Qt::AlignCenter, QStringLiteral("SAMPLE - NOT A STATE FORM"));
        painter.restore();
        painter.setPen(QPen(Qt::black, 0));
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 7));
        painter.drawText(QRectF(36, kPageHeight - 26, 540, 14), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("SAMPLE - NOT A STATE FORM   %1   page %2 of %3")
                             .arg(sheet.name).arg(page).arg(sheet.pages));
        for (const QJsonValue& v : boxes) {
            const QJsonObject o = v.toObject();
            if (o.value("page").toInt(1) == page)
                painter.drawRect(onPage(rectOf(o, sheet.pages, QStringLiteral("A box"))));
        }
        for (const QJsonValue& v : captions) {
            const QJsonObject o = v.toObject();
            if (o.value("page").toInt(1) != page)
                continue;
            QFont font(QStringLiteral("DejaVu Sans"), 1);
            font.setPointSizeF(o.value("size").toDouble(7));
            font.setBold(o.value("bold").toBool(false));
            painter.setFont(font);
            painter.drawText(QPointF(o.value("x").toDouble(), kPageHeight - o.value("y").toDouble()),
                             o.value("text").toString());
        }
        painter.setPen(QPen(QColor(150, 150, 150), 0, Qt::DotLine));
        for (const Field& f : sheet.fields) {
            if (f.rect.page == page && f.kind != 4)
                painter.drawRect(onPage(f.rect));
            for (const auto& button : f.buttons)
                if (button.second.page == page)
                    painter.drawRect(onPage(button.second));
        }
        painter.setPen(QPen(Qt::black, 0));
    }
    if (!painter.end())
        throw SheetError(QStringLiteral("Unable to write to ") + path);
}

} // namespace formkit
