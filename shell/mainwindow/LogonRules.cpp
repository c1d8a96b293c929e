/*
 * Checks and reshapes what is typed or shown around the log-on, each function working from its
 * arguments alone.
 */
#include "shell/mainwindow/LogonRules.h"

namespace LogonRules {

bool CanLogon(const QString& cmf, const QString& userId, const QString& password) {
    // Lengths are taken untrimmed, so blanks count towards them.
    const auto within = [](const QString& s, int low, int high) { return s.size() >= low && s.size() <= high; };
    return within(cmf, 2, 30) && within(userId, 2, 8) && within(password, 3, 8);
}

bool KeepsCharacter(QChar c, bool inPasswordField) {
    // Backspace (8) and delete (127) pass here along with the other control characters.
    if (inPasswordField || c.unicode() < 32 || c.unicode() >= 127)
        return true;
    const char ch = char(c.unicode());
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '#' || ch == '&';
}

QString ChatQueryName(const QString& userName) {
    QString out;
    bool inWord = false;
    // Only A to Z count as letters, so an accented one separates: "José Díaz" gives "Jos+D+Az".
    const auto isLetter = [](QChar c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    for (const QChar c : userName) {
        if (isLetter(c)) {
            out += inWord ? c.toLower() : c.toUpper();
            inWord = true;
        } else {
            // Only the first character after a word adds "+"; in "Q. Smith" the full stop does and
            // the blank does not.
            if (inWord)
                out += '+';
            inWord = false;
        }
    }
    out = out.trimmed();
    if (out.endsWith('+'))
        out.chop(1);
    return out;
}

QString StationCaption(int stationType) {
    static const char* const captions[] = {"Single", "F & I", "Title Clerk", "Remote T/C", "Counter S/C"};
    return stationType >= 0 && stationType < 5 ? QString(captions[stationType]) : QString();
}

} // namespace LogonRules
