#pragma once

#include <QRect>
#include <QSize>
#include <QString>

// Rules of the main window's commands that need no window: the live-chat
// address, the password-update texts, the log files of View Logs, the screen
// print's page placement, and the settings of our own that the commands read.

// The live-chat address: the launch address on `chatHost` (scheme and host,
// e.g. "https://chat.example"), "MD", the customer name (LogonRules::ChatQueryName)
// and the CMF. The name
// and the CMF are percent-encoded, so a CMF holding "&" or "#" cannot add or
// cut parameters.
QString ChatAddress(const QString& chatHost, const QString& custName, const QString& cmf);

// The text the password update shows for the library's result.
QString PasswordUpdateText(int result);

// The log file of a View Logs item (Tags 1 to 3) in `logsDir`; `verbose`:
// enhanced exception handling is on (the Errors item shows the verbose log).
// Resolved without regard to case, so the writer's "Error.log" is found.
// Empty for any other tag.
QString LogFileOfTag(int tag, const QString& logsDir, bool verbose);
// The viewer's title of a View Logs item.
QString LogTitleOfTag(int tag);

// The Window menu's entry of the `position`-th open window (from 1), titled
// `title`: "&1 Inventory List" (the digit its key for the first nine, the
// later ones without), an "&" of the title shown as itself.
QString WindowListItemText(int position, const QString& title);

// Where the screen print draws a window of `window` size on a page of `page`
// size: at the top left, the full page width on a portrait page (height in
// proportion), else the full page height (width in proportion), rounded to
// the nearest pixel. An empty window gives an empty rectangle.
QRect ScreenPrintRect(const QSize& window, const QSize& page);

// Settings of the commands (program settings file, section APPLICATION).
// The live-chat server: "ChatHost", default "https://chat.plovan.example".
QString ChatHostSetting();
