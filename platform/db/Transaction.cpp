#include "platform/db/Transaction.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"

namespace db {

Transaction::Transaction(Database& database) : db_(&database)
{
    conn_ = &database.connection();
    conn_->begin();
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
}

void Transaction::commit()
{
    if (!active_)
        throw Error(QStringLiteral("The transaction is no longer active."), ErrorCode::State);
    if (conn_->depth() != depth_)
        throw Error(QStringLiteral("An inner transaction is still active."), ErrorCode::State);
    active_ = false;
    conn_->commit();
}

void Transaction::rollback()
{
    if (!active_)
        return;
    active_ = false;
    // Inner transactions left open are rolled back with this one.
    while (conn_->depth() > depth_)
        conn_->rollback();
    if (conn_->depth() == depth_)
        conn_->rollback();
}

} // namespace db
