/*
 * Requests centralized inventory and turns the lines of the result file into lists. Each request
 * uses one object: its constructor clears the old result and fills in the identity, then request()
 * makes the call, reports the outcome and reads the file. ExecuteCall keeps the object and the
 * credential cache on the same CMF and token, and renews a refused token once. The functions at
 * the end read and write the NAME=VALUE form of a result line.
 */
#include "services/web/TCIParams.h"

#include "host/exchange/TCacheValues.h"
#include "host/exchange/Vorcom32.h"
#include "platform/Clock.h"
#include "services/web/WebServices.h"

#include <QFile>

TCIParams::TCIParams(TCacheValues& cache) : cache_(cache) {
    std::lock_guard lock(WebServiceLock());
    busy_.take();
    // request() reads whatever result file exists after a code of "0", so a file left by an
    // earlier request must be gone first.
    QFile::remove(WebServiceResultFile(QLatin1String(ResultListFileName)));
    ShowXML() = QStringLiteral("0");
    RequestDate() = plat::clock().today().toString(QStringLiteral("yyyyMMdd"));
    ResultMessage().clear();
    // The two inventory functions hand back lines only when this flag has become true, so a call
    // that leaves it alone gives an empty list even with code "0".
    ResultListReady = false;
    RefreshIdentity(cache, IdentitySlotsOf(*this), false);
    FillProxyBlock(*this);
}

TCIParams::~TCIParams() {
    ResultList.clear();
    busy_.drop();
}

// Settles the CMF first and the token second, because a token is asked for with the CMF. The lock
// covers both service calls and the renewal between them.
void TCIParams::ExecuteCall() {
    std::lock_guard lock(WebServiceLock());
    TCacheValues& cache = cache_;
    auto currentToken = [&cache] {
        QString token;
        cache.GetToken(token);
        return token;
    };
    // A library error gives an empty token here, and the service is still called; the renewal
    // after a refused call stops instead.
    auto libraryToken = [this] {
        try {
            return VorcomGetToken(CMF(), AppCredential(), UserID()).trimmed();
        } catch (...) {
            return QString();
        }
    };
    // Runs on the normal exit and before an exception is passed on, so the object ends with the
    // cache's CMF and token either way.
    auto takeCacheValues = [&] {
        if (TextsDiffer(CMF(), cache.CMF))
            CMF() = cache.CMF;
        const QString token = currentToken();
        if (TextsDiffer(Token(), token))
            Token() = token;
    };

    // When the two disagree, neither the object nor the cache wins: the library's CMF goes into
    // the cache, or an empty one if the library fails.
    if (cache.CMF.isEmpty() || TextsDiffer(cache.CMF, CMF())) {
        QString libraryCmf;
        try {
            libraryCmf = VorcomGetCMF().trimmed();
        } catch (...) {
        }
        cache.SetCMF(libraryCmf);
    }
    if (TextsDiffer(CMF(), cache.CMF))
        CMF() = cache.CMF;
    // Without a CMF no token can be asked for, so the cached one is dropped.
    if (CMF().isEmpty())
        cache.SetToken(QString());
    else if (TextsDiffer(Token(), currentToken()))
        cache.SetToken(libraryToken());
    if (TextsDiffer(Token(), currentToken()))
        Token() = currentToken();

    const bool complete = !CMF().isEmpty() && !AppCredential().isEmpty() && !UserID().isEmpty();
    try {
        // If the first call is refused for authentication, the token is renewed and the second
        // call is made. If that is refused too, the cached token is cleared so that it is not
        // offered again.
        for (int call = 0; call < 2; ++call) {
            webServices().CentralizedInv(*this);
            // Without a complete identity no renewal can help; the result code
            // stays what the service gave.
            if (!complete || ResultCode() == QLatin1String("0") ||
                !ResultMessage().toUpper().contains(QLatin1String(TriggerAuthenticationError)))
                break;
            if (call == 0) {
                try {
                    cache.SetToken(VorcomGetToken(CMF(), AppCredential(), UserID()).trimmed());
                } catch (...) {
                    // There is no second call without a new token; the code and message of the
                    // first one stay for ShowResult.
                    cache.SetToken(QString());
                    break;
                }
                Token() = currentToken();
            } else {
                cache.SetToken(QString());
            }
        }
    } catch (...) {
        takeCacheValues();
        throw;
    }
    takeCacheValues();
}

// Code "0" clears the message even when silent. Otherwise only the no-records reply is shown in
// the service's own words; other failures get the general failure text.
void TCIParams::ShowResult(bool silent) {
    if (ResultCode() == QLatin1String("0")) {
        ResultMessage().clear();
        return;
    }
    if (silent)
        return;
    if (ResultMessage().trimmed().isEmpty())
        ShowWebServiceMessage(WebServiceFailureText(), WebBox::Error);
    else if (ResultMessage().toUpper().contains(QLatin1String(TriggerNoRecordsFound)))
        ShowWebServiceMessage(ResultMessage(), WebBox::Warning);
    else
        ShowWebServiceMessage(WebServiceFailureText(), WebBox::Error);
}

void TCIParams::request(bool silent) {
    ExecuteCall();
    ShowResult(silent);
    const QString file = WebServiceResultFile(QLatin1String(ResultListFileName));
    // On a failure ResultList keeps what it held, which is nothing in a new object.
    if (ResultCode() == QLatin1String("0") && QFile::exists(file))
        ResultList = ReadResultLines(file);
}

// This and RequestChanges make the same call; RequestType, set beforehand, tells the service which
// list is wanted.
void TCIParams::RequestSerials(bool silent) { request(silent); }
void TCIParams::RequestChanges(bool silent) { request(silent); }

QStringList RequestInventoryChanges(TCacheValues& cache, const QDate& lastProcessed) {
    QStringList list;
    TCIParams params(cache);
    params.RequestType = 5;
    params.ResultCode().clear();
    params.Slot18().clear();
    params.FromDate() = lastProcessed.toString(QStringLiteral("yyyyMMdd"));
    params.ToDate() = plat::clock().today().toString(QStringLiteral("yyyyMMdd"));
    // Silent, so a failure shows no box here, and the caller cannot tell it from a period without
    // changes.
    params.RequestChanges(true);
    if (params.ResultListReady)
        list = params.ResultList;
    return list;
}

QStringList RequestInventorySerials(TCacheValues& cache, const QString& inventoryType, const QString& serialBegin,
                                    const QString& serialEnd, const QString& count, const QDate& lastProcessed) {
    QStringList list;
    TCIParams params(cache);
    params.RequestType = 4;
    params.ResultCode().clear();
    params.Slot18().clear();
    params.InventoryType() = inventoryType;
    params.SerialBegin() = serialBegin;
    params.SerialEnd() = serialEnd;
    params.Count() = count;
    // An invalid date, the default argument, sends a blank FromDate.
    params.FromDate() = lastProcessed.isValid() ? lastProcessed.toString(QStringLiteral("yyyyMMdd")) : QString();
    params.ToDate() = plat::clock().today().toString(QStringLiteral("yyyyMMdd"));
    params.RequestSerials(true);
    if (params.ResultListReady)
        list = params.ResultList;
    return list;
}

// Walks the line item by item. A=1,,B="X, ""Y""" gives A with 1 and B with X, "Y": the empty item
// is skipped, the quoted comma does not end the value, and each doubled quote becomes one. A quote
// left open runs to the end of the line.
QList<QPair<QString, QString>> ResultLinePairs(const QString& line) {
    QList<QPair<QString, QString>> pairs;
    const qsizetype n = line.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype eq = line.indexOf(QLatin1Char('='), i);
        const qsizetype comma = line.indexOf(QLatin1Char(','), i);
        if (eq < 0 || (comma >= 0 && comma < eq)) {
            // An item without a value: skipped.
            if (comma < 0)
                break;
            i = comma + 1;
            continue;
        }
        const QString name = line.mid(i, eq - i).trimmed();
        qsizetype j = eq + 1;
        // Blanks after the equals sign are passed over so that an opening quote behind them is
        // still seen.
        while (j < n && line.at(j) == QLatin1Char(' '))
            ++j;
        QString value;
        if (j < n && line.at(j) == QLatin1Char('"')) {
            ++j;
            while (j < n) {
                if (line.at(j) == QLatin1Char('"')) {
                    if (j + 1 < n && line.at(j + 1) == QLatin1Char('"')) {
                        value += QLatin1Char('"');
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                value += line.at(j++);
            }
            // Text between the closing quote and the next comma is dropped.
            const qsizetype next = line.indexOf(QLatin1Char(','), j);
            i = next < 0 ? n : next + 1;
        } else {
            const qsizetype next = line.indexOf(QLatin1Char(','), j);
            value = line.mid(j, next < 0 ? -1 : next - j).trimmed();
            i = next < 0 ? n : next + 1;
        }
        if (!name.isEmpty())
            pairs.append({name, value});
    }
    return pairs;
}

// When a name occurs twice, the first value counts.
QString ResultLineValue(const QString& line, const QString& name) {
    for (const auto& [key, value] : ResultLinePairs(line))
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return QString();
}

QString ResultLinePair(const QString& name, const QString& value) {
    // Outer blanks need quotes because the reader trims unquoted values. An equals sign needs
    // none: the reader ends the name at the first one and the value at the next comma.
    const bool quote = value.contains(QLatin1Char(',')) || value.contains(QLatin1Char('"')) ||
                       value != value.trimmed();
    if (!quote)
        return name + QLatin1Char('=') + value;
    QString escaped = value;
    escaped.replace(QLatin1String("\""), QLatin1String("\"\""));
    return name + QStringLiteral("=\"") + escaped + QLatin1Char('"');
}
