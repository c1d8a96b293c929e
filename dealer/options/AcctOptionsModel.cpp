/*
 * Edits one settings row through a map of pending texts kept beside the open table. Setting a
 * value only fills the map, reading looks in the map before the row, and posting writes the whole
 * map in one table edit, sealing the secret fields on the way. A successful post raises a changed
 * flag, which leaving the page turns into a version stamp and the follow-up writes. The flag for a
 * changed transaction code is kept apart, because its clean-up touches another table.
 */
#include "dealer/options/AcctOptionsModel.h"

#include "core/config/SecretCipher.h"
#include "host/exchange/AcctTableCodec.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"

namespace {

bool isSecret(TdmdAI::Tbl t, const QString& field)
{
    return TdmdAI::SecretFields(t).contains(field, Qt::CaseInsensitive);
}

} // namespace

AcctOptionsModel::AcctOptionsModel(TdmdAI& module, TdmdAI::Tbl system) : ai_(module), system_(system) {}

AcctOptionsModel::~AcctOptionsModel()
{
    Close();
}

bool AcctOptionsModel::Open()
{
    // Close leaves pending_ alone, so Post can reopen the table through here without losing the
    // texts it is about to write.
    Close();
    db::Database& d = db::Database::dbCompany();
    if (d.path().isEmpty()) return false;
    const QString name = TdmdAI::TableName(system_);
    if (!d.tableExists(name)) {
        if (system_ == TdmdAI::Tbl::Adp) return false;
        ai_.CreateMissingTable(system_);
        if (!d.tableExists(name)) return false;
    }
    table_ = std::make_unique<db::Table>(d, name);
    table_->open();
    table_->first();
    return true;
}

bool AcctOptionsModel::IsOpen() const
{
    return table_ && table_->active();
}

void AcctOptionsModel::Refresh()
{
    if (!IsOpen()) {
        Open();
        return;
    }
    // Re-reading an open table drops unposted texts; the path through Open above keeps them.
    pending_.clear();
    table_->refresh();
    table_->first();
}

void AcctOptionsModel::Close()
{
    if (table_) {
        // The destructor also comes through here, so a failing close must not throw; the table
        // object is released either way.
        try {
            if (table_->active()) table_->close();
        } catch (const std::exception&) {
        }
        table_.reset();
    }
}

QString AcctOptionsModel::Value(const QString& field) const
{
    // Pending texts are held clear, so they skip the cipher. The map compares keys with case, so a
    // field must be spelled the same here as in SetValue.
    if (pending_.contains(field)) return pending_.value(field);
    if (!IsOpen() || table_->isEmpty()) return {};
    const QString stored = table_->fieldByName(field).asString();
    if (!isSecret(system_, field)) return stored;
    try {
        return SecretCipher::Open(stored);
    } catch (const std::exception&) {
        // A password that no longer opens is shown empty and typed again.
        return {};
    }
}

bool AcctOptionsModel::SetValue(const QString& field, const QString& text, QString* error)
{
    if (!Carriable(text)) {
        if (error)
            *error = QStringLiteral("The characters @ and ^ and line breaks cannot be sent to the host; "
                                    "please remove them.");
        return false;
    }
    // The comparison is with the pending text first. With "A" in the row and "B" pending, setting
    // "A" again is a change and replaces "B"; setting "B" again does nothing.
    if (Value(field) == text) return true;
    // Raised for a change in either direction; CdjCleanUp looks at the current value to tell which
    // way it went.
    if (field.compare("TransCode", Qt::CaseInsensitive) == 0 && text != Value(field)) transCodeChanged_ = true;
    pending_.insert(field, text);
    return true;
}

bool AcctOptionsModel::Post(QString* error)
{
    // Success without raising settingsChanged_, so a visit that changed nothing causes no version
    // stamp.
    if (pending_.isEmpty()) return true;
    if (!IsOpen() && !Open()) {
        if (error) *error = QStringLiteral("The accounting settings table cannot be opened.");
        return false;
    }
    try {
        if (table_->isEmpty()) {
            table_->append();
            // Defaults go in before the pending texts, so a typed value wins over the default of
            // the same field. Default secrets arrive clear and are sealed here.
            for (const auto& [n, v] : ai_.DefaultRow(system_)) {
                if (v.toString().isEmpty()) continue;
                table_->setValue(n, isSecret(system_, n) ? QVariant(SecretCipher::Seal(v.toString())) : v);
            }
        } else {
            table_->edit();
        }
        for (auto it = pending_.cbegin(); it != pending_.cend(); ++it) {
            db::Field& f = table_->fieldByName(it.key());
            const QString v = isSecret(system_, it.key()) ? SecretCipher::Seal(it.value()) : it.value();
            if (v.isEmpty())
                f.setValue(QVariant());
            else
                f.setAsString(v);
        }
        table_->post();
    } catch (const db::Error& e) {
        // A failing cancel is swallowed so that the message of the first error still reaches the
        // caller.
        try {
            table_->cancel();
        } catch (...) {
        }
        if (error) *error = e.message();
        pending_.clear();
        Refresh();
        return false;
    }
    pending_.clear();
    settingsChanged_ = true;
    return true;
}

int AcctOptionsModel::CodeIndex(const QString& code, const QString& letters)
{
    // Spaces and case do not matter: " post" in "SPV" is trimmed, its first letter becomes "P",
    // and the result is 1.
    const QString c = code.trimmed();
    if (c.isEmpty()) return -1;
    return letters.indexOf(c.at(0).toUpper());
}

QString AcctOptionsModel::ItemCode(const QString& item, bool whole)
{
    if (item.isEmpty()) return {};
    return whole ? item : item.left(1);
}

const QStringList& AcctOptionsModel::PostingOptionItems()
{
    static const QStringList items{"SAVE TO WIP", "POST TO ACCOUNTING", "VALIDATION ONLY"};
    return items;
}

const QStringList& AcctOptionsModel::PostingTriggerItems()
{
    static const QStringList items{"OVERNIGHT PROCESSING", "MANUAL PROCESSING"};
    return items;
}

const QStringList& AcctOptionsModel::TransCodeItems()
{
    static const QStringList items{"GEJ", "CDJ"};
    return items;
}

QString AcctOptionsModel::LoginNameOnExit(const QString& text)
{
    // "ABC" becomes "ABC*QEL" and stays so on later exits; an empty name stays empty instead of
    // becoming a bare suffix.
    if (text.isEmpty() || text.right(4) == QLatin1String("*QEL")) return text;
    return text + QStringLiteral("*QEL");
}

bool AcctOptionsModel::Carriable(const QString& text)
{
    return AcctTableCodec::IsCarriable(text);
}

QStringList AcctOptionsModel::ProductFields()
{
    return {"ProductName", "ProductServerName", "ProductServerPassword", "PortNumber"};
}

QStringList AcctOptionsModel::ToggleProductValues(const QString& shownProductName) const
{
    QStringList out;
    // No toggle state is kept: the values count as shown when the page's product name equals the
    // stored one. An empty name counts as masked.
    const bool shown = !shownProductName.isEmpty() && shownProductName == Value("ProductName");
    for (const QString& f : ProductFields()) out << (shown ? MaskText(true) : Value(f));
    return out;
}

void AcctOptionsModel::CdjCleanUp()
{
    if (!transCodeChanged_ || Value("TransCode").trimmed() == QLatin1String("CDJ")) return;
    db::Database& d = db::Database::dbCompany();
    if (!d.path().isEmpty() && d.tableExists(TdmdAI::TableName(TdmdAI::Tbl::Hdr))) {
        db::Table hdr(d, TdmdAI::TableName(TdmdAI::Tbl::Hdr));
        hdr.open();
        hdr.first();
        // An empty header table gets no row here, but is still stamped below.
        if (!hdr.isEmpty()) {
            hdr.edit();
            for (const char* f : {"BankCode", "JournalNo", "VendorNo"}) hdr.setValue(QLatin1String(f), QVariant());
            hdr.post();
        }
        hdr.close();
        ai_.StampVersion(TdmdAI::Tbl::Hdr);
    }
    transCodeChanged_ = false;
}

void AcctOptionsModel::Exit()
{
    Post();
    if (system_ == TdmdAI::Tbl::Adp) {
        if (!settingsChanged_ || !IsOpen()) return;
        ai_.StampVersion(system_);
        settingsChanged_ = false;
        bool all = true;
        // Value opens the sealed password, so one that cannot be opened counts as empty and leaves
        // Enabled false.
        for (const char* f : {"UserID", "LoginPassword", "HostDmsIpAddress", "GroupName"})
            all = all && !Value(QLatin1String(f)).isEmpty();
        Refresh();
        // Written straight to the table, not through Post, so settingsChanged_ stays lowered and
        // the next exit does not stamp again.
        table_->edit();
        table_->setValue("Enabled", all);
        table_->post();
        return;
    }
    if (settingsChanged_) {
        ai_.StampVersion(system_);
        settingsChanged_ = false;
        CdjCleanUp();
    }
    // Runs on every R&R exit, changed or not.
    ai_.UpdateEnabled();
    if (IsOpen()) Refresh();
}
