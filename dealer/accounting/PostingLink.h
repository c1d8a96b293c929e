#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// The outside calls a posting run makes: the host library's generation of the
// day's requests, its connection to an ADP dealer system and the R&R
// posting service. Default() binds the installed host link and web services.
struct PostingLink {
    std::function<int(const QString& companyCode, const QString& date, const QString& system,
                      const QStringList& requestFiles, QString& errorText)>
        generate;
    std::function<bool(const QString& ip, const QString& port)> socketOpen;
    std::function<bool(const QString& file, const QString& delimiter)> socketWrite;
    std::function<bool(const QString& file, const QString& delimiter, int timeoutSeconds)> socketRead;
    std::function<void()> socketClose;
    // From another thread: ends the socket call in progress at once, and
    // fails every later one but socketClose (until socketClose).
    std::function<void()> socketAbort;
    // Posts the R&R journal of the request file; the reply goes to the reply file.
    std::function<bool(const QString& requestFile, const QString& replyFile)> postKux;
    // Called before an ADP run reads the dealer system's address: where the
    // dealer system is a stand-in, it is brought up (and the address made its
    // own) here. Unset: nothing.
    std::function<void()> beforeConnect;

    // Default() calls this for beforeConnect; the program registers it at
    // start-up (unset: nothing).
    static std::function<void()>& BeforeConnectHook();
    static PostingLink Default();
};
