#include "host/standin/StandInRulesFile.h"

#include "host/standin/StandInFaults.h"
#include "host/standin/StandInRules.h"
#include "host/standin/StandInState.h"
#include "platform/db/Transaction.h"

#include <QCryptographicHash>
#include <QFile>
#include <QStringList>

namespace {

// The payload of a rule line: "\n" a line break, "\x" the character x.
QString unescapedPayload(const QString& raw) {
    QString payload;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] == u'\\' && i + 1 < raw.size()) {
            ++i;
            payload += raw[i] == u'n' ? QChar(u'\n') : raw[i];
        } else {
            payload += raw[i];
        }
    }
    return payload;
}

// One "key=value" field of a rule line into `rule`; false when not understood.
bool readRuleField(const QString& key, const QString& value, StandInRule& rule) {
    static const QStringList actions{"RawText", "Overlay", "ErrorText", "ResultCode", "Silence"};
    bool ok = true;
    if (key == "kind")
        rule.kind = value.toInt(&ok);
    else if (key == "trans")
        rule.transType = value;
    else if (key == "control")
        rule.control = value;
    else if (key == "nth")
        rule.nth = value.toInt(&ok);
    else if (key == "result")
        rule.result = value.toInt(&ok);
    else if (key == "action") {
        const qsizetype a = actions.indexOf(value);
        ok = a >= 0;
        if (ok)
            rule.action = StandInRule::Action(a);
    } else
        ok = false;
    return ok;
}

// "rule ..." line of the rules file into a rule; false when it cannot be
// read, with the field not understood in `problem`.
bool parseRuleLine(const QString& line, StandInRule& rule, QString& problem) {
    QString rest = line.mid(4).trimmed();
    const qsizetype p = rest.indexOf(QLatin1String("payload="));
    if (p >= 0) {
        rule.payload = unescapedPayload(rest.mid(p + 8));
        rest = rest.left(p);
    }
    for (const QString& token : rest.split(u' ', Qt::SkipEmptyParts)) {
        if (!readRuleField(token.section(u'=', 0, 0).trimmed().toLower(), token.section(u'=', 1).trimmed(), rule)) {
            problem = token;
            return false;
        }
    }
    return true;
}

// The password the file's last "password-dialog" line types (empty: cancel).
std::optional<QString> passwordDialogOf(const QStringList& lines) {
    std::optional<QString> typed;
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (!line.startsWith(QLatin1String("password-dialog"), Qt::CaseInsensitive))
            continue;
        const QString what = line.mid(15).trimmed();
        typed = what.startsWith(QLatin1String("set "), Qt::CaseInsensitive) ? what.mid(4).trimmed() : QString();
    }
    return typed;
}

// The rules and faults of the file's lines in place of those of its
// previous version.
void replaceFileRules(StandInState& state, StandInRules& rules, StandInFaults& faults, const QStringList& lines) {
    const QString fileName = QLatin1String(StandInRulesFile::FileName);
    rules.clearFileRules();
    QList<QPair<QString, QString>> fileFaults;
    int lineNo = 0;
    for (const QString& raw : lines) {
        ++lineNo;
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(QLatin1String("password-dialog")))
            continue;
        if (line.startsWith(QLatin1String("rule "))) {
            StandInRule r;
            QString problem;
            if (!parseRuleLine(line, r, problem)) {
                state.log(QStringLiteral("%1 line %2: \"%3\" not understood; the rule is skipped")
                              .arg(fileName).arg(lineNo).arg(problem));
                continue;
            }
            rules.add(r, true);
        } else if (line.startsWith(QLatin1String("fault "))) {
            const QString setting = line.mid(6).trimmed();
            const QString name = setting.section(u'=', 0, 0).trimmed();
            if (name.isEmpty() || name.contains(u',')) {
                state.log(QStringLiteral("%1 line %2 not understood").arg(fileName).arg(lineNo));
                continue;
            }
            fileFaults.append({name, setting.section(u'=', 1).trimmed()});
        } else {
            state.log(QStringLiteral("%1 line %2 not understood").arg(fileName).arg(lineNo));
        }
    }
    faults.replaceFileFaults(fileFaults);
}

} // namespace

std::optional<QString> StandInRulesFile::Read(StandInState& state, StandInRules& rules, StandInFaults& faults) {
    QFile file(state.folder() + "/" + FileName);
    // A file that is gone takes its rules and faults with it: its "hash" is
    // empty, so the rules read from its last version are removed below.
    const bool present = file.open(QIODevice::ReadOnly);
    const QByteArray content = present ? file.readAll() : QByteArray();
    file.close();
    const QStringList lines = present ? QString::fromUtf8(content).split(u'\n') : QStringList();
    // The password-change dialog is this process's library: read every time.
    const std::optional<QString> typed = passwordDialogOf(lines);
    const QString hash =
        present ? QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex()) : QString();
    if (state.value("RulesFileHash") == hash)
        return typed;
    db::Transaction t(state.db());
    replaceFileRules(state, rules, faults, lines);
    state.setValue("RulesFileHash", hash);
    t.commit();
    state.log(present ? QStringLiteral("Rules read from %1").arg(FileName)
                      : QStringLiteral("%1 is gone: its rules and faults were removed").arg(FileName));
    return typed;
}
