/*
 * Binds each outside call of a posting run to the host library or the R&R web service, as plain
 * functions that a caller can replace one by one before handing the link to the posting.
 */
#include "dealer/accounting/PostingLink.h"

#include "host/exchange/TCacheValues.h"
#include "host/exchange/Vorcom32.h"
#include "services/web/TKuxParams.h"

std::function<void()>& PostingLink::BeforeConnectHook()
{
    static std::function<void()> hook;
    return hook;
}

PostingLink PostingLink::Default()
{
    PostingLink l;
    l.beforeConnect = [] {
        // The hook is looked up when the run calls it, so one registered after Default() still
        // takes effect.
        if (const auto& hook = BeforeConnectHook()) hook();
    };
    l.generate = [](const QString& company, const QString& date, const QString& system, const QStringList& files,
                    QString& errorText) {
        // The order of `files` is fixed: user, start, detail, document, commit, error. A missing
        // entry is passed as an empty name.
        return VorcomGeneratePosting(company, date, system, files.value(0), files.value(1), files.value(2),
                                     files.value(3), files.value(4), files.value(5), errorText);
    };
    l.socketOpen = [](const QString& ip, const QString& port) { return VorcomSocketOpen(ip, port); };
    l.socketWrite = [](const QString& file, const QString& delim) {
        return VorcomSocketWriteFromFileDelim(file, delim);
    };
    l.socketRead = [](const QString& file, const QString& delim, int timeout) {
        return VorcomSocketReadUntilToFileDelim(file, delim, timeout, delim);
    };
    l.socketClose = [] {
        try {
            VorcomSocketClose();
        } catch (...) {
            // Closing errors are of no consequence.
        }
    };
    // Not through the library's lock: the thread it stops holds that lock.
    l.socketAbort = [] { hostLink().SocketAbort(); };
    l.postKux = [](const QString& request, const QString& reply) {
        return PostJournalToRnR(CacheValues(), request, reply);
    };
    return l;
}
