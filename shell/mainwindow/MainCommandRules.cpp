/*
 * Turns settings, tags, titles and sizes into the addresses, texts, paths and rectangles the main
 * window's commands use, keeping nothing between calls. ChatHostSetting supplies a host in the
 * form ChatAddress takes, though neither calls the other. The log file and the log title are
 * chosen by two separate switches over the same tags, so a further log needs a case in both.
 */
#include "shell/mainwindow/MainCommandRules.h"

#include "core/config/TQELApplication.h"
#include "core/config/TQELIniFile.h"
#include "platform/CiPath.h"

#include <QUrl>
#include <cmath>

namespace {
// Percent-encoded; `keep` lists characters left as they are (the name's "+"
// separators mean blanks in the address).
QString encoded(const QString& text, const QByteArray& keep = QByteArray()) {
    // The encoded result is pure ASCII, so reading it as Latin-1 loses nothing; a CMF of "A&B"
    // becomes "A%26B".
    return QString::fromLatin1(QUrl::toPercentEncoding(text.trimmed(), keep));
}
} // namespace

QString ChatAddress(const QString& chatHost, const QString& custName, const QString& cmf) {
    QString host = chatHost.trimmed();
    while (host.endsWith('/'))
        host.chop(1);
    return host +
           QStringLiteral("/ChatNoSC/servlet/AppMain?__lFILE=LaunchNoSC.jsp&OriginalQueue=NA+DIV-QEL+SPT-") +
           QStringLiteral("MD") + QStringLiteral("+1+EN+CH&custName=") + encoded(custName, "+") +
           QStringLiteral("&ChatNotAvailableURI=InternalChatNotAvailable.html&CRM=Vision&customerCMF=") +
           encoded(cmf);
}

QString PasswordUpdateText(int result) {
    switch (result) {
    case 0:
        return QStringLiteral("Password update successful.");
    case 3:
        return QStringLiteral("Password update aborted by user.");
    case 4:
        return QStringLiteral("Password update returned a failure.");
    default:
        return QStringLiteral("Password update returned an unrecognized error.");
    }
}

QString LogFileOfTag(int tag, const QString& logsDir, bool verbose) {
    QString dir = logsDir;
    // An empty folder gets no slash, which would otherwise turn a relative file name into one at
    // the root.
    if (!dir.isEmpty() && !dir.endsWith('/')) dir += '/';
    switch (tag) {
    case 1:
        return plat::ciPath(dir + QStringLiteral("Restore.Log"));
    case 2:
        return plat::ciPath(dir + QStringLiteral("OvrNight.Log"));
    case 3:
        return plat::ciPath(dir +
                            (verbose ? QStringLiteral("Verbose_error.log") : QStringLiteral("Error.Log")));
    default:
        return QString();
    }
}

QString WindowListItemText(int position, const QString& title) {
    QString shown = title;
    shown.replace(QLatin1Char('&'), QLatin1String("&&"));
    // The number is filled in before the title is joined on, so a "%1" within a title stays as it
    // is. "A&B" at position 2 gives "&2 A&&B".
    return (position >= 1 && position <= 9 ? QStringLiteral("&%1 ") : QStringLiteral("%1 ")).arg(position) + shown;
}

QString LogTitleOfTag(int tag) {
    switch (tag) {
    case 1:
        return QStringLiteral("Restore Log");
    case 2:
        return QStringLiteral("Daily Log");
    case 3:
        return QStringLiteral("Error Log");
    default:
        return QString();
    }
}

QRect ScreenPrintRect(const QSize& window, const QSize& page) {
    // Also keeps the divisions below from dividing by zero.
    if (window.isEmpty() || page.isEmpty()) return QRect();
    if (page.width() < page.height()) {
        // A 1000 by 800 window on a 2000 by 3000 page is drawn 2000 by 1600.
        const int height = int(std::lround(double(page.width()) / window.width() * window.height()));
        return QRect(0, 0, page.width(), height);
    }
    // Square pages come here too. The same window on a 3000 by 2000 page is drawn 2500 by 2000.
    const int width = int(std::lround(double(page.height()) / window.height() * window.width()));
    return QRect(0, 0, width, page.height());
}

QString ChatHostSetting() {
    QString host;
    try {
        // Before the folders are known there is no settings file to read.
        if (TQELIniFile* ini = (AppPaths || ConfigIni) ? ConfigIniFile() : nullptr)
            host = ini->ReadString(QStringLiteral("APPLICATION"), QStringLiteral("ChatHost"), QString())
                       .trimmed();
    } catch (const std::exception&) {
    }
    // No settings file, a blank entry and a failed read all arrive here as an empty host.
    return host.isEmpty() ? QStringLiteral("https://chat.plovan.example") : host;
}
