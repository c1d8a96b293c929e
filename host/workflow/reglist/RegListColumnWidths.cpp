/*
 * Stores the column widths as one comma-separated text under the station code and reads them back
 * by position, so both functions must use the same section and key.
 */
#include "host/workflow/reglist/RegListColumnWidths.h"

#include "core/config/TQELApplication.h"
#include "core/config/TQELIniFile.h"

#include <QStringList>

namespace {

constexpr const char* WidthSection = "RegListColumns";

} // namespace

QList<int> RegListColumnWidths::Remembered() {
    QList<int> widths;
    if (!ConfigIniFile()) return widths;
    const QString text =
        ConfigIniFile()->ReadValue(MakeStationCode(), ivString, QString(), QLatin1String(WidthSection)).toString();
    // A part that is no number becomes 0 rather than being dropped, so later widths keep their
    // columns: "80,x,120" gives 80, 0, 120.
    for (const QString& part : text.split(u',')) widths << part.trimmed().toInt();
    return widths;
}

void RegListColumnWidths::Remember(const QList<int>& widths) {
    if (!ConfigIniFile()) return;
    QStringList parts;
    for (int w : widths) parts << QString::number(w);
    ConfigIniFile()->WriteValue(MakeStationCode(), parts.join(u','), ivString, QLatin1String(WidthSection));
}
