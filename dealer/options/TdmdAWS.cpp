/*
 * Keeps three company tables open together for the web-suite page and gives access to the settings
 * row by field name. Opening first closes what was open, creates missing tables, empties the
 * request list and then opens each table; closing settles open edits and empties the list again.
 * Secret fields are sealed on every write and opened on reading through Value, so callers of Value
 * and SetValues handle clear text while the raw table holds sealed text.
 */
#include "dealer/options/TdmdAWS.h"

#include "core/config/SecretCipher.h"
#include "core/config/TGlobal.h"
#include "core/data/TGenTable.h"
#include "platform/db/Database.h"
#include "platform/db/SchemaOps.h"

namespace {

using db::FieldType;

bool isSecret(const QString& field)
{
    return field.compare("LoginPassword", Qt::CaseInsensitive) == 0 ||
           field.compare("ProductServerPassword", Qt::CaseInsensitive) == 0;
}

void emptyGetDeal(db::Database& d)
{
    if (d.tableExists("AdpGetDeal")) d.execSql("delete from AdpGetDeal");
}

} // namespace

TdmdAWS::TdmdAWS() = default;

TdmdAWS::~TdmdAWS()
{
    // Closing runs database statements that can throw, and an exception must not leave a
    // destructor.
    try {
        CloseWebSuiteTables();
    } catch (...) {
    }
}

db::TableDef TdmdAWS::WebSuiteDef()
{
    db::TableDef def;
    def.name = "AdpWebSuite";
    // The password columns hold sealed texts, hence their width.
    def.fields = {{"Enabled", FieldType::Logical, 0},          {"LoginName", FieldType::Alpha, 35},
                  {"LoginPassword", FieldType::Alpha, 120},    {"HostDmsIpAddress", FieldType::Alpha, 35},
                  {"TimeOut", FieldType::Integer, 0},          {"ProductName", FieldType::Alpha, 15},
                  {"ProductServerName", FieldType::Alpha, 15}, {"ProductServerPassword", FieldType::Alpha, 200},
                  {"PortNumber", FieldType::Alpha, 10}};
    return def;
}

db::TableDef TdmdAWS::GroupsDef()
{
    db::TableDef def;
    def.name = "AdpGroups";
    def.fields = {{"GroupCode", FieldType::AutoInc, 0}, {"GroupName", FieldType::Alpha, 35}};
    def.indexes = {{"", {"GroupCode"}, true, true, false, false}};
    return def;
}

db::TableDef TdmdAWS::GetDealDef()
{
    db::TableDef def;
    def.name = "AdpGetDeal";
    def.fields = {{"DealNumber", FieldType::Alpha, 15}, {"Status", FieldType::Alpha, 50}};
    return def;
}

void TdmdAWS::RegisterTables()
{
    RegisterExtraTable({"AdpWebSuite.DB", TableDefs::Home::Company, &TdmdAWS::WebSuiteDef, 0});
    RegisterExtraTable({"AdpGroups.DB", TableDefs::Home::Company, &TdmdAWS::GroupsDef, 0});
    RegisterExtraTable({"AdpGetDeal.db", TableDefs::Home::Company, &TdmdAWS::GetDealDef, 0});
}

void TdmdAWS::UnregisterTables()
{
    // These names must stay the same as those given to RegisterExtraTable above.
    for (const char* f : {"AdpWebSuite.DB", "AdpGroups.DB", "AdpGetDeal.db"}) UnregisterExtraTable(f);
}

void TdmdAWS::ensure(const db::TableDef& def)
{
    db::Database& d = db::Database::dbCompany();
    if (!d.tableExists(def.name)) {
        try {
            db::SchemaOps::createTable(d, def);
        } catch (const db::Error&) {
            // Another station made it meanwhile.
            if (!d.tableExists(def.name)) throw;
        }
    }
}

void TdmdAWS::OpenWebSuiteTables()
{
    CloseWebSuiteTables();
    db::Database& d = db::Database::dbCompany();
    // The definitions are ensured before any table is opened, and the request list is emptied
    // before its own table object exists.
    ensure(GetDealDef());
    ensure(WebSuiteDef());
    ensure(GroupsDef());
    emptyGetDeal(d);
    getDeal_ = std::make_unique<db::Table>(d, "AdpGetDeal");
    getDeal_->onNewRecord = [](db::DataSet& ds) { ds.setValue("Status", "Unsent"); };
    getDeal_->open();
    webSuite_ = std::make_unique<db::Table>(d, "AdpWebSuite");
    // Fills in a new row as it is appended, before SetValues writes the caller's fields, so a
    // given value replaces its default. The password default is sealed here because this handler
    // writes to the table directly.
    webSuite_->onNewRecord = [](db::DataSet& ds) {
        ds.setValue("Enabled", false);
        ds.setValue("TimeOut", 30);
        ds.setValue("ProductName", "QEL");
        ds.setValue("ProductServerName", "TFOUW");
        ds.setValue("ProductServerPassword",
                    SecretCipher::Seal(Settings ? Settings->AdpProductServerPassword() : QString()));
        ds.setValue("PortNumber", "10224");
    };
    webSuite_->open();
    groups_ = std::make_unique<db::Table>(d, "AdpGroups");
    groups_->open();
}

void TdmdAWS::CloseWebSuiteTables()
{
    for (auto* t : {getDeal_.get(), webSuite_.get(), groups_.get()}) {
        if (!t || !t->active()) continue;
        try {
            // An edit that cannot be posted is cancelled, so one refused row does not keep the
            // remaining tables from being closed.
            t->post();
        } catch (...) {
            t->cancel();
        }
        t->close();
    }
    // Only when the tables had been opened: a close without an earlier open, such as the first one
    // from OpenWebSuiteTables, touches no database.
    if (getDeal_) emptyGetDeal(db::Database::dbCompany());
    getDeal_.reset();
    webSuite_.reset();
    groups_.reset();
}

QString TdmdAWS::Value(const QString& field)
{
    if (!webSuite_ || !webSuite_->active() || webSuite_->isEmpty()) return {};
    webSuite_->first();
    const QString v = webSuite_->fieldByName(field).asString();
    if (!isSecret(field)) return v;
    try {
        return SecretCipher::Open(v);
    } catch (const std::exception&) {
        // A password that cannot be opened reads as empty, the same as one that was never set.
        return {};
    }
}

void TdmdAWS::SetValues(const QList<std::pair<QString, QString>>& values)
{
    // With the tables closed the values are dropped silently, so OpenWebSuiteTables has to come
    // first.
    if (!webSuite_ || !webSuite_->active()) return;
    webSuite_->first();
    if (webSuite_->isEmpty())
        webSuite_->append();
    else
        webSuite_->edit();
    try {
        for (const auto& [field, text] : values) {
            const QString v = isSecret(field) ? SecretCipher::Seal(text) : text;
            if (v.isEmpty())
                webSuite_->setValue(field, QVariant());
            else
                webSuite_->fieldByName(field).setAsString(v);
        }
        webSuite_->post();
    } catch (...) {
        // The row leaves edit state before the error goes on to the caller, so the next Value or
        // SetValues starts from the stored row.
        webSuite_->cancel();
        throw;
    }
}
