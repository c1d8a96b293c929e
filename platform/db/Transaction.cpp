#include "platform/db/Transaction.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"

#include <QFileInfo>

#include <algorithm>
#include <vector>

namespace db {

namespace {

// The calling thread's transactions still open, innermost last.
thread_local std::vector<const Transaction*> openTransactions;

} // namespace

Transaction::Transaction(Database& database, const char* begunIn, int begunAt, const char* begunBy)
    : db_(&database),
      caller_(QStringLiteral("%1 (%2:%3)")
                  .arg(QString::fromUtf8(begunBy), QFileInfo(QString::fromUtf8(begunIn)).fileName())
                  .arg(begunAt))
{
    conn_ = &database.connection();
    // Named as the caller while its BEGIN waits too.
    openTransactions.push_back(this);
    try {
        conn_->begin();
    } catch (...) {
        leave();
        throw;
    }
    active_ = true;
    depth_ = conn_->depth();
}

Transaction::~Transaction()
{
    if (active_) {
        try {
            rollback();
        } catch (...) {
        }
    }
    leave();
}

void Transaction::leave()
{
    const auto self = std::find(openTransactions.begin(), openTransactions.end(), this);
    if (self != openTransactions.end())
        openTransactions.erase(self);
}

void Transaction::commit()
{
    if (!active_)
        throw Error(QStringLiteral("The transaction is no longer active."), ErrorCode::State);
    if (conn_->depth() != depth_)
        throw Error(QStringLiteral("An inner transaction is still active."), ErrorCode::State);
    active_ = false;
    // Named as the caller while its COMMIT runs.
    try {
        conn_->commit();
    } catch (...) {
        leave();
        throw;
    }
    leave();
}

void Transaction::rollback()
{
    if (!active_)
        return;
    active_ = false;
    leave();
    // Inner transactions left open are rolled back with this one.
    while (conn_->depth() > depth_)
        conn_->rollback();
    if (conn_->depth() == depth_)
        conn_->rollback();
}

QString Transaction::callerOnThisThread()
{
    return openTransactions.empty() ? QString() : openTransactions.back()->caller_;
}

} // namespace db
