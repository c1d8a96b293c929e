#pragma once

#include <QChar>
#include <QString>

// The input rules of the log-on dialog.
namespace LogonRules {

// The Logon button may be pressed: CMF 2 to 30 characters, user ID 2 to 8,
// password 3 to 8.
bool CanLogon(const QString& cmf, const QString& userId, const QString& password);
// A typed character is kept: outside the password field only letters,
// digits, "#" and "&" of the printable characters pass; control characters
// and characters above 127 always pass.
bool KeepsCharacter(QChar c, bool inPasswordField);

// The user's display name in the form the Live Chat address carries: runs of
// letters kept, each with its first letter upper-cased and the rest
// lower-cased; every run of other characters one "+" (none before the first
// letter); a final "+" removed. "JOHN Q. SMITH" gives "John+Q+Smith".
QString ChatQueryName(const QString& userName);

// The caption of a station type (0 Single ... 4 Counter S/C) the status bar
// shows once a clerk may log on; empty for another number.
QString StationCaption(int stationType);

} // namespace LogonRules
