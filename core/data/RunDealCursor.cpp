/*
 * Keeps a deal row and its detail row together under one key: a find moves the deal cursor, the
 * detail follows it as its master, and posting the deal posts a detail row still being edited. The
 * cursors open at the first find.
 */
#include "core/data/RunDealCursor.h"

#include "core/data/TRegDataModule.h"
#include "platform/db/Database.h"

RunDealCursor::RunDealCursor()
    : deal_(db::Database::CompanyAlias, QStringLiteral("Regt")),
      detail_(db::Database::CompanyAlias, QStringLiteral("Regt2")) {
    // Without the data module the two tables are still joined on Control, so the detail row
    // follows the deal; the module's own wiring is then absent.
    if (RegDataModule)
        RegDataModule->WireDealCursor(deal_, detail_);
    else
        detail_.setMasterSource(&deal_, QStringLiteral("Control"), QStringLiteral("Control"));
    // The detail row an edit of the deal started goes with the deal.
    deal_.afterPost = [this](db::DataSet&) {
        if (detail_.active() && detail_.state() != db::DataSetState::Browse)
            detail_.post();
    };
}

RunDealCursor::RunDealCursor(const QString& control) : RunDealCursor() { Find(control); }

RunDealCursor::~RunDealCursor() = default;

bool RunDealCursor::Find(const QString& control) {
    if (control.isEmpty())
        return false;
    // The master opens before the detail that follows it.
    if (!deal_.active())
        deal_.open();
    if (!detail_.active())
        detail_.open();
    return !deal_.isEmpty() && deal_.locate(QStringLiteral("Control"), control);
}

// A deal still being inserted does not count, even with this number typed in: it has not been
// posted yet.
bool RunDealCursor::Found(const QString& control) const {
    return deal_.active() && !control.isEmpty() && deal_.state() != db::DataSetState::Insert &&
           deal_[QStringLiteral("Control")].asString() == control;
}
