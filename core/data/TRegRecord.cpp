/*
 * Fills new deal, renewal and inquiry rows with fixed starting values, and moves stored defaults
 * and repeat values into or out of a row. Field names are read from the Default and RegRepeats
 * tables at run time, so the rows there decide which columns are touched. Both tables are searched
 * by the upper-case table file name that upperFileName builds. The New functions insert and post
 * their rows themselves; ApplyDefaults and ApplyRepeatData only write into a row already being
 * edited and leave posting to the caller.
 */
#include "core/data/TRegRecord.h"

#include "core/data/TCompany.h"
#include "core/config/TGlobal.h"
#include "core/data/TRegDataModule.h"
#include "platform/Clock.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"

namespace {

QString today() { return plat::clock().today().toString("yyyyMMdd"); }

bool editing(const db::DataSet& ds) {
    return ds.state() == db::DataSetState::Edit || ds.state() == db::DataSetState::Insert;
}

// The table file name of a dataset as the defaults and repeats tables keep it ("REGT.DB").
QString upperFileName(const db::DataSet& ds) {
    // Only a db::Table has a table name to put ".DB" after; other datasets are looked up by their
    // display name in upper case.
    if (const auto* table = dynamic_cast<const db::Table*>(&ds))
        return table->tableName().toUpper() + ".DB";
    return ds.displayName().toUpper();
}

// The repeat-data rows of one category of the deal table.
void filterRepeats(db::Table& repeats, const QString& tableFile, int category) {
    repeats.setFilter("TableName = ? AND FieldCategory = ?", {tableFile, category});
    repeats.first();
}

// The header values every new deal carries.
void setDealHeader(db::Table& table, const QString& control) {
    table["Control"].setAsString(control);
    table["DMVDate"].setAsString(today());
    table["Version"].setAsString(Settings->ProgramVersion());
    table["StateCode"].setAsString("MD01");
    table["Dealer"].setAsString(ActiveCompany->DMVLicense);
    table["CompanyCode"].setAsString(ActiveCompany->QELCode);
}

} // namespace

void TRegRecord::NewRegistration(db::Table& table, const QString& control, bool noDefaults) {
    // The transaction opens on the table's own database, and Regt2 is opened there too, so one
    // commit covers both rows.
    db::Transaction tx(table.database());
    table.insert();
    if (Settings->RegProcType_New() == 1) {
        table["TransactionStatus"].setAsString("I");
        table["TransType"].setAsString("PEND");
    } else {
        table["TransactionStatus"].setAsString("J");
        table["TransType"].setAsString("REGT");
    }
    setDealHeader(table, control);
    table["OwnA1MiddleName"].setAsString(ActiveCompany->Name2);
    table["LienNames"].clear();
    table["VehOdomStatus"].setAsString("A");
    table["QelLevel"].setAsString("3");
    if (ActiveCompany->CompType == ctSalvage) {
        table["VehicleStatus"].setAsString("U");
        table["LienNames"].setAsString("N");
    }
    // Runs after the fixed values and with overwrite on, so the template wins: a default for
    // VehOdomStatus replaces the "A" set above.
    if (!noDefaults)
        ApplyDefaults(table, false, true);
    table.post();

    db::Table regt2(table.database(), "Regt2");
    regt2.open();
    regt2.insert();
    regt2["Control"].setAsString(control);
    regt2.post();
    regt2.close();
    tx.commit();
    // Comes after the commit, so the reread finds both rows stored.
    if (RegDataModule)
        RegDataModule->RereadShownDeal();
}

void TRegRecord::NewRenewal(db::Table& table, const QString& control) {
    table.insert();
    table["TransactionStatus"].setAsString("J");
    table["TransType"].setAsString("RENC");
    setDealHeader(table, control);
    table["QelLevel"].setAsString("3");
    table.post();
}

void TRegRecord::NewInquiry(db::Table& table, const QString& reference, const QString& requestor) {
    // The inquiry layout names its columns differently (TranType, CompCode) and has no Control or
    // Dealer, so setDealHeader cannot serve here.
    table.insert();
    table["Reference"].setAsString(reference);
    table["Requestor"].setAsString(requestor);
    table["Version"].setAsString(Settings->ProgramVersion());
    table["TranType"].setAsString("TINQ");
    table["StateCode"].setAsString("MD02");
    table["TransferOption"].setAsString("N");
    table["QEL8"].setAsString("3");
    table["UserId"].setAsString(Settings->UserID());
    table["QELRef"].setAsString(ActiveCompany->Name2);
    table["QEL1"].setAsString("MANM");
    table.post();
}

void ApplyDefaults(db::DataSet& dataSet, bool useTemplate1, bool overwrite) {
    if (!editing(dataSet))
        throw db::Error("Table must be in Edit or Insert mode to get defaults.");
    db::Table defaults(db::Database::CompanyAlias, "Default");
    defaults.open();
    // Template 1 is read from its REGT.DB rows, whatever table dataSet belongs to.
    if (useTemplate1) {
        defaults.setFilter("TemplateID = ? AND TableName = ?", {1, "REGT.DB"});
    } else {
        const int templateId =
            RegDataModule && RegDataModule->DefTemplateTbl.active() ? RegDataModule->CurrentTemplateId() : 0;
        defaults.setFilter("TemplateID = ? AND TableName = ?", {templateId, upperFileName(dataSet)});
    }
    for (defaults.first(); !defaults.eof(); defaults.next()) {
        db::Field& target = dataSet[defaults["FieldName"].asString()];
        if (!overwrite && !target.isNull())
            continue;
        target.setAsString(defaults["DefaultValue"].asString());
    }
}

void ApplyRepeatData(db::DataSet& deal, const QList<int>& categories) {
    if (!editing(deal))
        throw db::Error("Table must be in Edit or Insert mode to get repeats");
    db::Table repeats(db::Database::CompanyAlias, "RegRepeats");
    repeats.open();
    const QString tableFile = upperFileName(deal);
    bool noDataYet = true;
    for (const int category : categories) {
        filterRepeats(repeats, tableFile, category);
        // The scan stops at the first stored value. From then on noDataYet stays false, so later
        // categories are copied without a scan, null values included.
        for (; noDataYet && !repeats.eof(); repeats.next())
            if (!repeats["RepeatValue"].isNull())
                noDataYet = false;
        if (noDataYet)
            continue;
        for (repeats.first(); !repeats.eof(); repeats.next())
            deal[repeats["FieldName"].asString()].setAsString(repeats["RepeatValue"].asString());
    }
    if (noDataYet)
        throw ENoRepeatData("There is no repeat data stored for this screen.  No action will be performed.");
}

void SaveRepeatData(const db::DataSet& deal) {
    db::Table repeats(db::Database::CompanyAlias, "RegRepeats");
    repeats.open();
    const QString tableFile = upperFileName(deal);
    for (int category = 1; category <= 6; ++category) {
        filterRepeats(repeats, tableFile, category);
        for (; !repeats.eof(); repeats.next()) {
            const QString fieldName = repeats["FieldName"].asString();
            QString text = deal[fieldName].asString().trimmed();
            if (text == "0/0/00")
                text.clear();
            else if (text.startsWith('$'))
                text.remove(0, 1);
            else if (fieldName == "OwnExempt" && text.isEmpty())
                text = "N";
            else if (fieldName == "VehVIN" && text.size() == 17)
                text = text.left(8) + "?" + text.mid(9, 2) + "??????";
            // Rows are only edited, so a field without a RegRepeats row is not saved. RepeatValue
            // is not part of the filter, so the row stays in the filtered set while next() moves
            // on.
            repeats.edit();
            repeats["RepeatValue"].setAsString(text);
            repeats.post();
        }
    }
}
