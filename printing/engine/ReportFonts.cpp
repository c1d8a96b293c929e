#include "printing/engine/ReportFonts.h"

#include <QFontDatabase>
#include <QHash>
#include <QMutex>

namespace rpt {

namespace {

// Each named family and the installed families that print it, first choice
// first. Names compare without regard to case.
const QHash<QString, QStringList>& equivalents() {
    static const QHash<QString, QStringList> table = {
        {QStringLiteral("arial"), {QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("Arimo")}},
        {QStringLiteral("helvetica"),
         {QStringLiteral("Helvetica"), QStringLiteral("Nimbus Sans"), QStringLiteral("Liberation Sans")}},
        {QStringLiteral("courier new"),
         {QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"), QStringLiteral("Cousine")}},
        {QStringLiteral("courier"),
         {QStringLiteral("Courier"), QStringLiteral("Nimbus Mono PS"), QStringLiteral("Liberation Mono")}},
        {QStringLiteral("times new roman"),
         {QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"), QStringLiteral("Tinos")}},
        {QStringLiteral("ocr a extended"),
         {QStringLiteral("OCR A Extended"), QStringLiteral("OCRA"), QStringLiteral("OCR A"), QStringLiteral("OCR-A")}},
        {QStringLiteral("ocr-a"), {QStringLiteral("OCR-A"), QStringLiteral("OCRA"), QStringLiteral("OCR A")}},
    };
    return table;
}

// Font look-ups are cached: QFontDatabase is asked once a family.
QMutex cacheLock;
QHash<QString, QString>& cache() {
    static QHash<QString, QString> c;
    return c;
}

} // namespace

QString ReportFonts::installedFamily(const QString& family) {
    const QString key = family.trimmed().toLower();
    if (key.isEmpty())
        return QString();
    {
        QMutexLocker lock(&cacheLock);
        const auto it = cache().constFind(key);
        if (it != cache().cend())
            return *it;
    }
    const QStringList candidates = equivalents().value(key, QStringList{family.trimmed()});
    const QStringList installed = QFontDatabase::families();
    QString found;
    for (const QString& c : candidates) {
        for (const QString& i : installed)
            if (i.compare(c, Qt::CaseInsensitive) == 0) {
                found = i;
                break;
            }
        if (!found.isEmpty())
            break;
    }
    QMutexLocker lock(&cacheLock);
    cache().insert(key, found);
    return found;
}

QStringList ReportFonts::missing(const QStringList& families) {
    QStringList out;
    for (const QString& f : families)
        if (installedFamily(f).isEmpty() && !out.contains(f, Qt::CaseInsensitive))
            out.push_back(f);
    return out;
}

QFont ReportFonts::resolved(const QFont& font) {
    const QString family = installedFamily(font.family());
    if (family.isEmpty() || family == font.family())
        return font;
    QFont f(font);
    f.setFamilies({family});
    return f;
}

} // namespace rpt
