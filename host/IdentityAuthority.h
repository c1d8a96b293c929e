#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <mutex>

// The issuer of web-service tokens and service tickets on the stand-in side:
// the host library stand-in issues them (GetToken, GetTicket) and the
// web-service stand-in checks them, so expiry and re-authentication run for
// real. Each token and ticket carries its own expiry on the program's clock
// (plat::clock()). Safe to use from any thread.
class IdentityAuthority {
public:
    enum class Check { Valid, Unknown, Expired };

    // What a token was issued for.
    struct TokenInfo {
        QString cmf;
        QString appCredential;
        QString userId;
    };

    // The one authority of the process.
    static IdentityAuthority& instance();

    // A new token for the account, valid TokenLifetimeSeconds from now.
    QString IssueToken(const QString& cmf, const QString& appCredential, const QString& userId);
    // A new ticket for the service ("POLK", "NMVTIS"), valid TicketLifetimeSeconds.
    QString IssueTicket(const QString& serviceName);

    Check CheckToken(const QString& token) const;
    // Valid only for the service the ticket was issued for.
    Check CheckTicket(const QString& ticket, const QString& serviceName) const;
    // Empty values for a token that was never issued.
    TokenInfo TokenOf(const QString& token) const;

    // Test controls: expire now what was issued so far.
    void ExpireToken(const QString& token);
    void ExpireAllTokens();
    void ExpireTicket(const QString& ticket);
    void ExpireAllTickets();

    void SetTokenLifetimeSeconds(int seconds);
    void SetTicketLifetimeSeconds(int seconds);
    int TokenLifetimeSeconds() const;
    int TicketLifetimeSeconds() const;

    int TokensIssued() const;
    int TicketsIssued() const;
    // Forgets everything issued and restores the default lifetimes.
    void Reset();

private:
    IdentityAuthority() = default;

    struct Token {
        TokenInfo info;
        QDateTime expires;
    };
    struct Ticket {
        QString service;
        QDateTime expires;
    };

    mutable std::mutex mutex_;
    QHash<QString, Token> tokens_;
    QHash<QString, Ticket> tickets_;
    int tokenLifetime_ = 1800;
    int ticketLifetime_ = 3600;
    int tokensIssued_ = 0;
    int ticketsIssued_ = 0;
};
