/*
 * Trims each part before testing it, so one of blanks alone is dropped; three such parts give an
 * empty text.
 */
#include "plugins/ImportedName.h"

#include <QStringList>

QString ImportedFullName(const QString& first, const QString& middle, const QString& last) {
    QStringList parts;
    for (const QString& part : {first, middle, last})
        if (const QString trimmed = part.trimmed(); !trimmed.isEmpty())
            parts << trimmed;
    return parts.join(QLatin1Char(' '));
}
