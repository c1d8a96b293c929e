/*
 * Edits the company's station table, with the row rules in a hook that runs before a post, whether
 * the grid or a method here starts it. Open must come first, as it installs the hook and opens the
 * table; the other public actions return early while the table is not active. Refusals are shown
 * to the user where they arise and then thrown, so the callers only turn them into a result.
 */
#include "shell/admin/options/StationList.h"

#include "platform/UiServices.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"

namespace {
db::Database& companyDb() { return db::Database::alias(QLatin1String(db::Database::CompanyAlias)); }
// Trimmed, so a field of blanks counts as empty in the checks below.
QString text(const db::DataSet& ds, const char* field) { return ds.value(QLatin1String(field)).toString().trimmed(); }
} // namespace

// The identifier is cut to 8 characters once, here, so that comparing it with IvSecurityCode and
// writing it there use the same form.
StationList::StationList(QString hostPcId)
    : hostPcId_(hostPcId.left(8)), table_(QLatin1String(db::Database::CompanyAlias), QStringLiteral("Stations")) {}

bool StationList::Open() {
    if (!table_.exists()) return false;
    // Installed before the table opens, so no row can be posted unchecked. The hook keeps a
    // pointer to this object, which must therefore stay where it is while the table is in use.
    table_.beforePost = [this](db::DataSet& ds) { checkBeforePost(ds); };
    table_.open();
    return true;
}

void StationList::refuse(const QString& message) {
    plat::ui().showMessage(message, plat::MsgIcon::Error);
    // Told already: the grid's row post ends silently and keeps the row.
    throw db::Abort(message);
}

void StationList::checkBeforePost(db::DataSet& ds) {
    const QVariant idValue = ds.value(QStringLiteral("IvStationIdCode"));
    // A row without an id yet gets -1. A null would make the "<> ?" comparisons below match no row
    // in SQL, and a duplicate would pass.
    const qint64 id = idValue.isNull() ? -1 : idValue.toLongLong();
    // With no callback set the row checks run.
    if (!rowChecksActive || rowChecksActive()) {
        if (id == 1) {
            // Wrong values in the first station's row are put right and the post goes on; the
            // missing fields further down refuse the post instead.
            if (text(ds, "Name") != QLatin1String(FirstStationName)) {
                plat::ui().showMessage(QStringLiteral("This station name must be THIS STATION and cannot be edited."),
                                       plat::MsgIcon::Warning);
                ds.setValue(QStringLiteral("Name"), QLatin1String(FirstStationName));
            }
            if (!hostPcId_.isEmpty() && text(ds, "IvSecurityCode") != hostPcId_) {
                plat::ui().showMessage(QStringLiteral("This station security code cannot be edited."),
                                       plat::MsgIcon::Warning);
                ds.setValue(QStringLiteral("IvSecurityCode"), hostPcId_);
            }
        }
        if (text(ds, "Name").isEmpty()) refuse(QStringLiteral("A station name is required, use Delete to delete a station."));
        if (text(ds, "IvTerminalId").isEmpty()) {
            // The security code is filled in before the refusal, so the row stays in edit showing
            // a proposed terminal ID. If that is not empty, the next post gets past this check.
            ds.setValue(QStringLiteral("IvTerminalId"), ds.value(QStringLiteral("IvSecurityCode")));
            refuse(QStringLiteral("A terminal ID is required for the purchase order system."));
        }
    }
    // Read only now, since the name may have been rewritten above. The query leaves out the row's
    // own id, or saving an existing station under its own name would be refused.
    const QString name = text(ds, "Name");
    if (companyDb()
            .scalar(QStringLiteral("select count(*) from Stations where Name = ? and IvStationIdCode <> ?"),
                    {name, id})
            .toInt() > 0)
        refuse(QStringLiteral("A station with this name already exists."));
    const QString terminal = text(ds, "IvTerminalId");
    // Several stations may lack a terminal ID when the row checks are off, so empty ones are not
    // compared.
    if (!terminal.isEmpty() &&
        companyDb()
                .scalar(QStringLiteral("select count(*) from Stations where IvTerminalId = ? and IvStationIdCode <> ?"),
                        {terminal, id})
                .toInt() > 0)
        refuse(QStringLiteral("A station with this terminal ID already exists."));
}

void StationList::ApplyFirstRowRule() {
    if (!table_.active()) return;
    table_.first();
    if (table_.eof()) return;
    // Without a workstation identifier the stored security code is left alone.
    const bool code = !hostPcId_.isEmpty() && text(table_, "IvSecurityCode") != hostPcId_;
    const bool terminal = text(table_, "IvTerminalId").isEmpty();
    if (!code && !terminal) return;
    table_.edit();
    if (code) table_.setValue(QStringLiteral("IvSecurityCode"), hostPcId_);
    // Must follow the line that sets the security code, so that an empty terminal ID receives the
    // new code and not the old one.
    if (terminal) table_.setValue(QStringLiteral("IvTerminalId"), table_.value(QStringLiteral("IvSecurityCode")));
    // Both are posted at once, so the first row never waits in edit.
    try {
        table_.post();
    } catch (const db::Error&) {
        table_.cancel();
    }
}

bool StationList::PostOrCancel() {
    if (!table_.active()) return true;
    const auto state = table_.state();
    if (state != db::DataSetState::Edit && state != db::DataSetState::Insert) return true;
    // A row without a name is dropped before the post, which spares the user the message that a
    // name is required. This counts as success, as nothing is left pending.
    if (text(table_, "Name").isEmpty()) {
        table_.cancel();
        return true;
    }
    try {
        table_.post();
        return true;
    } catch (const db::RecordChanged& e) {
        // This conflict comes from the table layer and not from checkBeforePost, so its message
        // has to be shown here.
        plat::ui().showMessage(e.message(), plat::MsgIcon::Warning);
        return false;
    } catch (const db::Error&) {
        return false; // the check has shown its message; the row stays in edit
    } catch (const db::Abort&) {
        return false;
    }
}

bool StationList::DeleteCurrent() {
    if (!table_.active() || table_.eof()) return false;
    const qint64 id = table_.value(QStringLiteral("IvStationIdCode")).toLongLong();
    if (id == 1) {
        plat::ui().showMessage(QStringLiteral("The title clerk station cannot be deleted."), plat::MsgIcon::Warning);
        return false;
    }
    try {
        // A company without the inventory table has no rows that could reference the station. The
        // check comes before the question, so the user is not asked to confirm a delete that would
        // then be refused.
        if (companyDb().tableExists(QStringLiteral("IvDetail")) &&
            companyDb().scalar(QStringLiteral("select count(*) from IvDetail where StationID = ?"), {id}).toInt() > 0) {
            plat::ui().showMessage(
                QStringLiteral("This record cannot be deleted.  There are inventory records which reference this station."),
                plat::MsgIcon::Warning);
            return false;
        }
        if (plat::ui().ask(QStringLiteral("Delete Record?"), plat::MsgIcon::Confirmation,
                           plat::BtnOk | plat::BtnCancel, plat::BtnOk) != plat::BtnOk)
            return false;
        table_.deleteRecord();
        return true;
    } catch (const db::Error& e) {
        plat::ui().showMessage(QStringLiteral("There was an error deleting this station.\r%1.").arg(e.message()),
                               plat::MsgIcon::Error);
        return false;
    }
}
