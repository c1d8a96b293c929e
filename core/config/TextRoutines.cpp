/*
 * Stateless helpers that pick out, strip and format text.
 */
#include "core/config/TextRoutines.h"

#include <QStringList>

QString ExtractField(const QString& text, int n, QChar delimiter) {
    if (n < 1)
        return QString();
    // Empty fields count: in "a,,c" field 2 is empty and field 3 is "c".
    const QStringList fields = text.split(delimiter);
    return n <= fields.size() ? fields[n - 1] : QString();
}

void RemoveChars(QString& text, const QString& chars) {
    for (const QChar c : chars)
        text.remove(c);
}

void RemoveSubstring(QString& text, const QString& sub) {
    // An empty sub would be found at 0 forever and the loop would never end.
    if (sub.isEmpty())
        return;
    for (int at = text.indexOf(sub); at >= 0; at = text.indexOf(sub))
        text.remove(at, sub.size());
}

QString FormatDollars(double value) { return QString::asprintf("$%.2f", value); }

QString ShownLineBreaks(QString text) {
    // Pairs go first; otherwise each CR LF would become two line feeds.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}
