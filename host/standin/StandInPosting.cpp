/*
 * Keeps accounting tables as text records per company and tag, and hands them back as files. Both
 * directions run through one routine that seals the password columns on the way into the store and
 * opens them on the way out. A scripted fault is looked up before any file or record is touched,
 * so a forced result leaves both as they were. The posting call checks its date and leaves the
 * work to PostingGenerator, which reads the same store with the same key.
 */
#include "host/standin/StandInPosting.h"

#include "core/config/SecretCipher.h"
#include "host/standin/HostStore.h"
#include "host/standin/StandInFaults.h"
#include "host/standin/StandInState.h"

#include <QFile>
#include <QList>
#include <QSaveFile>
#include <QStringList>

namespace {

// The password columns of the settings tables by their place in a row of the
// one-line format (ADP: LoginPassword, ProductServerPassword; R&R:
// LoginPassword). The host keeps them sealed, as the stations do.
QList<int> acctSecretPlaces(const QString& tag) {
    // Places count from 0, so 6 and 12 are the seventh and thirteenth fields.
    if (tag == QLatin1String("ADP")) return {6, 12};
    if (tag == QLatin1String("RR")) return {7};
    return {};
}

// Rows are parted by "^" and fields by "@". For RR, "a@b@c@d@e@f@g@pw^" splits into a row of eight
// fields and an empty one; place 7, "pw", is sealed and the joins put every separator back.
QString mapAcctSecrets(const QString& tag, const QString& text, bool seal, const QByteArray& givenKey) {
    const QList<int> places = acctSecretPlaces(tag);
    // A tag without password columns returns before the key is looked up, so such tables need no
    // key.
    if (places.isEmpty() || text.isEmpty()) return text;
    const QByteArray key = givenKey.isEmpty() ? SecretCipher::Key() : givenKey;
    QStringList rows = text.split(QLatin1Char('^'));
    for (QString& row : rows) {
        // The empty row stays in the list, which keeps a closing "^" in the joined text.
        if (row.isEmpty()) continue;
        QStringList parts = row.split(QLatin1Char('@'));
        for (int i : places) {
            if (i >= parts.size() || parts[i].isEmpty()) continue;
            // The IsSealed test makes both directions repeatable: a value that arrives sealed is
            // not sealed twice, and a plain one is passed through when opening.
            if (seal && !SecretCipher::IsSealed(parts[i])) parts[i] = SecretCipher::SealWith(key, parts[i]);
            else if (!seal && SecretCipher::IsSealed(parts[i])) parts[i] = SecretCipher::OpenWith(key, parts[i]);
        }
        row = parts.join(QLatin1Char('@'));
    }
    return rows.join(QLatin1Char('^'));
}

} // namespace

int StandInPosting::forcedTableResult(const QString& tag, QString& errorText) {
    // Each tag has its own fault, named by the AcctTableResult prefix followed by the tag.
    const int forced = faults_.number(QLatin1String(standin_fault::AcctTableResult) + tag);
    if (forced != 0)
        errorText = faults_.value(QLatin1String(standin_fault::AcctTableError) + tag);
    return forced;
}

int StandInPosting::sendTable(const QString& companyCode, const QString& tag, const QString& file,
                              QString& errorText) {
    if (const int forced = forcedTableResult(tag, errorText); forced != 0) {
        state_.log(QStringLiteral("Accounting table %1 of %2: scripted result %3").arg(tag, companyCode).arg(forced));
        return forced;
    }
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        errorText = QStringLiteral("The table file could not be read.");
        return 1;
    }
    QString kept;
    try {
        // Latin-1 turns each byte into one character and getTable turns it back, so the conversion
        // loses nothing.
        kept = mapAcctSecrets(tag, QString::fromLatin1(in.readAll()), true, secretKey_);
    } catch (const std::exception&) {
        errorText = QStringLiteral("The table's passwords could not be kept.");
        return 1;
    }
    // Reached only when sealing succeeded, so a failure leaves the earlier record in place. The
    // code is trimmed here and in getTable, so a padded code finds the same record.
    store_.setRecord(companyCode.trimmed(), kStandInAcctTables, tag, kept);
    state_.log(QStringLiteral("Accounting table %1 of %2 kept").arg(tag, companyCode));
    return 0;
}

int StandInPosting::getTable(const QString& companyCode, const QString& tag, const QString& file,
                             QString& errorText) {
    if (const int forced = forcedTableResult(tag, errorText); forced != 0)
        return forced;
    const std::optional<QString> text = store_.record(companyCode.trimmed(), kStandInAcctTables, tag);
    if (!text) {
        errorText = QStringLiteral("No %1 table is on file for %2.").arg(tag, companyCode);
        return 2;
    }
    QString sent;
    try {
        sent = mapAcctSecrets(tag, *text, false, secretKey_);
    } catch (const std::exception&) {
        errorText = QStringLiteral("The table's passwords could not be read.");
        return 1;
    }
    // QSaveFile replaces the target only on commit, so a failed write leaves an existing file as
    // it was.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(sent.toLatin1()) < 0 || !out.commit()) {
        errorText = QStringLiteral("The table file could not be written.");
        return 1;
    }
    return 0;
}

int StandInPosting::generate(const QString& companyCode, const QString& date, const QString& system,
                             const PostingGenerator::Files& files, QString& errorText) {
    const int forced = faults_.number(standin_fault::GeneratePostingResult);
    if (forced != 0) {
        errorText = faults_.value(standin_fault::GeneratePostingError);
        state_.log(QStringLiteral("Posting of %1 for %2: scripted result %3").arg(companyCode, date).arg(forced));
        return forced;
    }
    const QDate day = QDate::fromString(date, QStringLiteral("yyyyMMdd"));
    if (!day.isValid()) {
        errorText = QStringLiteral("The posting date %1 is not a date.").arg(date);
        return 3;
    }
    const int result = PostingGenerator::Generate(store_, companyCode, day, system, files, errorText, secretKey_);
    state_.log(QStringLiteral("Posting of %1 for %2 (%3): result %4").arg(companyCode, date, system).arg(result));
    return result;
}
