/*
 * Issues random token and ticket strings and later judges whether one presented back is known and
 * still current. Issuing stores each string as a hash key beside its expiry, and the checks look
 * it up and compare that expiry with plat::clock(). Expired entries stay in the tables until
 * Reset, which is how a check can tell Expired from Unknown. One mutex guards the tables,
 * lifetimes and counters; it is not recursive, so a public method must not call another while
 * holding it.
 */
#include "host/IdentityAuthority.h"

#include "platform/Clock.h"

#include <QRandomGenerator>

namespace {

// Pads each of the four words to eight hex digits, so 0x1A2B gives "00001A2B" and a two-letter
// prefix always makes 34 characters.
QString randomText(const char* prefix) {
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words, 4);
    QString text = QString::fromLatin1(prefix);
    for (quint32 w : words)
        text += QStringLiteral("%1").arg(w, 8, 16, QLatin1Char('0')).toUpper();
    return text;
}

} // namespace

IdentityAuthority& IdentityAuthority::instance() {
    static IdentityAuthority authority;
    return authority;
}

QString IdentityAuthority::IssueToken(const QString& cmf, const QString& appCredential, const QString& userId) {
    std::lock_guard lock(mutex_);
    const QString token = randomText("TK");
    // The expiry is fixed here, so a later change of lifetime affects new tokens only.
    tokens_.insert(token, Token{TokenInfo{cmf.trimmed(), appCredential.trimmed(), userId.trimmed()},
                                plat::clock().now().addSecs(tokenLifetime_)});
    ++tokensIssued_;
    return token;
}

QString IdentityAuthority::IssueTicket(const QString& serviceName) {
    std::lock_guard lock(mutex_);
    const QString ticket = randomText("TI");
    tickets_.insert(ticket, Ticket{serviceName.trimmed().toUpper(), plat::clock().now().addSecs(ticketLifetime_)});
    ++ticketsIssued_;
    return ticket;
}

IdentityAuthority::Check IdentityAuthority::CheckToken(const QString& token) const {
    std::lock_guard lock(mutex_);
    const auto it = tokens_.constFind(token.trimmed());
    if (it == tokens_.constEnd())
        return Check::Unknown;
    // The expiry instant itself counts as expired: with 1800 seconds, a token issued at 10:00:00
    // fails from 10:30:00 on. ExpireToken relies on this when it sets the expiry to now.
    return plat::clock().now() < it->expires ? Check::Valid : Check::Expired;
}

IdentityAuthority::Check IdentityAuthority::CheckTicket(const QString& ticket, const QString& serviceName) const {
    std::lock_guard lock(mutex_);
    const auto it = tickets_.constFind(ticket.trimmed());
    // A ticket presented for another service is Unknown even if it has also expired. Names are
    // compared trimmed and in upper case, as stored, so " polk" matches "POLK".
    if (it == tickets_.constEnd() || it->service != serviceName.trimmed().toUpper())
        return Check::Unknown;
    return plat::clock().now() < it->expires ? Check::Valid : Check::Expired;
}

IdentityAuthority::TokenInfo IdentityAuthority::TokenOf(const QString& token) const {
    std::lock_guard lock(mutex_);
    // Expiry is not looked at, so an expired token still yields its account.
    return tokens_.value(token.trimmed()).info;
}

void IdentityAuthority::ExpireToken(const QString& token) {
    std::lock_guard lock(mutex_);
    auto it = tokens_.find(token.trimmed());
    if (it != tokens_.end())
        it->expires = plat::clock().now();
}

void IdentityAuthority::ExpireAllTokens() {
    std::lock_guard lock(mutex_);
    const QDateTime now = plat::clock().now();
    for (auto& t : tokens_)
        t.expires = now;
}

void IdentityAuthority::ExpireTicket(const QString& ticket) {
    std::lock_guard lock(mutex_);
    auto it = tickets_.find(ticket.trimmed());
    if (it != tickets_.end())
        it->expires = plat::clock().now();
}

void IdentityAuthority::ExpireAllTickets() {
    std::lock_guard lock(mutex_);
    const QDateTime now = plat::clock().now();
    for (auto& t : tickets_)
        t.expires = now;
}

void IdentityAuthority::SetTokenLifetimeSeconds(int seconds) {
    std::lock_guard lock(mutex_);
    tokenLifetime_ = seconds;
}

void IdentityAuthority::SetTicketLifetimeSeconds(int seconds) {
    std::lock_guard lock(mutex_);
    ticketLifetime_ = seconds;
}

int IdentityAuthority::TokenLifetimeSeconds() const {
    std::lock_guard lock(mutex_);
    return tokenLifetime_;
}

int IdentityAuthority::TicketLifetimeSeconds() const {
    std::lock_guard lock(mutex_);
    return ticketLifetime_;
}

int IdentityAuthority::TokensIssued() const {
    std::lock_guard lock(mutex_);
    return tokensIssued_;
}

int IdentityAuthority::TicketsIssued() const {
    std::lock_guard lock(mutex_);
    return ticketsIssued_;
}

// Strings issued earlier become Unknown, not Expired. The lifetimes repeat the header's initial
// values and must change together with them.
void IdentityAuthority::Reset() {
    std::lock_guard lock(mutex_);
    tokens_.clear();
    tickets_.clear();
    tokenLifetime_ = 1800;
    ticketLifetime_ = 3600;
    tokensIssued_ = 0;
    ticketsIssued_ = 0;
}
