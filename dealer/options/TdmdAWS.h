#pragma once

#include "platform/db/Schema.h"
#include "platform/db/Table.h"

#include <QString>
#include <memory>

// The company's ADP web-suite settings: the one settings row of
// AdpWebSuite.DB (log-on, DMS host, time-out, the four product values), the
// groups whose deals may be imported (AdpGroups.DB) and the deal request list
// AdpGetDeal.db, which is emptied at every opening and closing. Passwords are
// stored sealed (SecretCipher). The start-up passes create the three tables in
// every company folder (RegisterTables); opening also creates a missing one.
class TdmdAWS {
public:
    TdmdAWS();
    ~TdmdAWS();
    TdmdAWS(const TdmdAWS&) = delete;
    TdmdAWS& operator=(const TdmdAWS&) = delete;

    static db::TableDef WebSuiteDef();
    static db::TableDef GroupsDef();
    static db::TableDef GetDealDef();
    // Adds the three tables to the start-up passes (and takes them out).
    static void RegisterTables();
    static void UnregisterTables();

    // Opens AdpGetDeal, AdpWebSuite and AdpGroups of the active company in
    // that order; CloseWebSuiteTables posts or cancels pending edits first.
    void OpenWebSuiteTables();
    void CloseWebSuiteTables();

    db::Table& tblAdpWebSuite() { return *webSuite_; }
    db::Table& tblAdpGroups() { return *groups_; }
    db::Table& tblAdpGetDeal() { return *getDeal_; }

    // The settings row's text (passwords clear); empty without a row.
    QString Value(const QString& field);
    // Writes fields of the settings row (appending it with its defaults when
    // the table is empty), passwords sealed, through the conflict check.
    void SetValues(const QList<std::pair<QString, QString>>& values);

    static constexpr int HelpContextRecover = 120;

private:
    void ensure(const db::TableDef& def);
    std::unique_ptr<db::Table> webSuite_, groups_, getDeal_;
};
