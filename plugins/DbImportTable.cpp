/*
 * Carries an import's rows into a db::Table, working on the table's current row. Nothing reaches
 * the database until open() has found it; after that each row goes through append(), the field
 * setters and post() or cancel(). One optional Transaction, held between beginBulk() and
 * endBulk(), spans a whole run.
 */
#include "plugins/DbImportTable.h"

#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"

#include <QFileInfo>

DbImportTable::DbImportTable(const QString& tablePath) : path_(tablePath), table_(std::make_unique<db::Table>()) {}

// Commits a bulk run still open, so that rows posted before an error stay; left to its own
// destructor the Transaction would roll them back.
DbImportTable::~DbImportTable() {
    try {
        if (bulk_ && bulk_->active())
            bulk_->commit();
    } catch (...) {
    }
    // A commit() refused over an inner transaction leaves this one active; the reset rolls it back
    // before the table closes.
    bulk_.reset();
    try {
        close();
    } catch (...) {
    }
}

bool DbImportTable::isOpen() const { return table_->active(); }

void DbImportTable::open() {
    QString folder;
    const QString name = db::Database::tableNameOf(path_, &folder);
    if (name.isEmpty() || folder.isEmpty())
        throw db::Error(QStringLiteral("Table '%1' not found.").arg(path_), db::ErrorCode::NotFound);
    // Tested before atPath(), so that a folder without a database ends here as NotFound.
    if (!QFileInfo::exists(folder + QLatin1Char('/') + QLatin1String(db::Database::FileName)))
        throw db::Error(QStringLiteral("Table '%1' not found.").arg(path_), db::ErrorCode::NotFound);
    db::Database& database = db::Database::atPath(folder);
    if (!database.tableExists(name))
        throw db::Error(QStringLiteral("Table '%1' not found.").arg(path_), db::ErrorCode::NotFound);
    table_->setDatabase(database);
    table_->setTableName(name);
    table_->open();
}

void DbImportTable::close() {
    if (table_->active())
        table_->close();
}

void DbImportTable::append() { table_->append(); }

void DbImportTable::post() { table_->post(); }

void DbImportTable::cancel() {
    const db::DataSetState state = table_->state();
    if (state == db::DataSetState::Insert || state == db::DataSetState::Edit)
        table_->cancel();
}

QString DbImportTable::fieldText(const QString& field) const { return table_->fieldByName(field).asString(); }

void DbImportTable::setFieldText(const QString& field, const QString& value) {
    table_->fieldByName(field).setAsString(value);
}

bool DbImportTable::fieldIsNull(const QString& field) const { return table_->fieldByName(field).isNull(); }

bool DbImportTable::hasField(const QString& field) const { return table_->findField(field) != nullptr; }

void DbImportTable::beginBulk() {
    if (!bulk_ && table_->active())
        bulk_ = std::make_unique<db::Transaction>(table_->database());
}

void DbImportTable::endBulk() {
    if (!bulk_)
        return;
    // Moved out first, so that bulk_ is empty even when commit() throws and a later beginBulk()
    // can start anew.
    std::unique_ptr<db::Transaction> tx = std::move(bulk_);
    if (tx->active())
        tx->commit();
}
