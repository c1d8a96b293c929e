/*
 * Gathers a folder's report files into one entry per day and converts between a day's date and its
 * list text. ItemText and DateOfItem rely on the same character positions, so they must change
 * together.
 */
#include "shell/daily/BundleDates.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <map>

QString BundleDates::Day::ItemText() const {
    QString mark;
    if (complete)
        mark += 'C';
    if (eft)
        mark += 'D';
    // "20240305" with both marks becomes "03/05/2024 CD", exactly the 13 characters kept below.
    const QString text = date.mid(4, 2) + '/' + date.mid(6, 2) + '/' + date.left(4) +
                         (mark.isEmpty() ? QString() : QStringLiteral(" ") + mark);
    return text.left(13);
}

QList<BundleDates::Day> BundleDates::Read(const QString& printerFolder) {
    std::map<QString, Day> days;
    const QDir folder(printerFolder);
    const QFileInfoList files = folder.entryInfoList({QStringLiteral("*.rpt")}, QDir::Files, QDir::Name);
    for (const QFileInfo& file : files) {
        const QString name = file.fileName();
        if (!name.endsWith(QStringLiteral(".rpt"), Qt::CaseInsensitive))
            continue;
        const QString date = name.left(8);
        if (!QDate::fromString(date, QStringLiteral("yyyyMMdd")).isValid())
            continue;
        // The day is created at its first file; later files of that date can add a mark but not
        // clear one.
        Day& day = days[date];
        day.date = date;
        day.complete = day.complete || name.contains(QStringLiteral("Complete."));
        day.eft = day.eft || name.contains(QStringLiteral("EFT."));
    }
    QList<Day> list;
    // Text order of "yyyymmdd" is date order, so the reverse walk starts at the newest day.
    for (auto it = days.rbegin(); it != days.rend(); ++it)
        list.append(it->second);
    return list;
}

QString BundleDates::DateOfItem(const QString& itemText) {
    return itemText.mid(6, 4) + itemText.mid(0, 2) + itemText.mid(3, 2);
}
