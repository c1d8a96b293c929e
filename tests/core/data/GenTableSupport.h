#pragma once

// Shared set-up of the table registry and migration tests: a temporary data
// root with the shipped seed files in TBLS, the error log captured, and
// helpers to make companies and read tables.

#include "core/data/TGenTable.h"
#include "core/config/TQELApplication.h"
#include "core/data/TableDefs.h"
#include "platform/UiServices.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/SchemaOps.h"
#include "platform/db/Table.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace gentable_test {

// The seed files as the program ships them.
inline QString shippedSeeds() {
    return testing_support::testDataPath("../../core/data/seeds");
}

// Lines of a seed file minus its header.
inline int seedRows(const QString& seedName) {
    QFile f(shippedSeeds() + "/" + seedName);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    int n = 0;
    while (!f.atEnd())
        if (!f.readLine().trimmed().isEmpty()) ++n;
    return n - 1;
}

inline int rowCount(const QString& folder, const QString& table) {
    db::Database& d = db::Database::atPath(folder);
    return d.scalar("select count(*) from " + db::Database::tableNameOf(table)).toInt();
}

inline QStringList columnNames(const QString& folder, const QString& table) {
    QStringList names;
    for (const db::FieldDef& f :
         db::SchemaOps::columns(db::Database::atPath(folder), db::Database::tableNameOf(table)))
        names << f.name;
    return names;
}

class DataRootTest : public ::testing::Test {
protected:
    void SetUp() override {
        paths_ = std::make_unique<TQELApplication>("/opt/prog/plovan", root_.path());
        AppPaths = paths_.get();
        ASSERT_EQ(TGenTable::InstallSeedFiles(shippedSeeds()),
                  QDir(shippedSeeds()).entryList({"*.txt"}).size());
        TableUpkeepHooks h;
        h.logError = [this](const QString& t) { errors_ << t; };
        h.enterCompany = [this](int id) { entered_ << id; };
        SetTableUpkeepHooks(h);
    }
    void TearDown() override {
        db::Database::closeAll();
        SetTableUpkeepHooks({});
        AppPaths = nullptr;
    }

    // Adds a company row to DATA/Company and makes its folder.
    void addCompany(int id, const QString& qelCode, bool makeFolder = true) {
        db::Table t(db::Database::atPath(AppPaths->DataDir), "Company");
        t.open();
        t.append();
        t["CompanyId"].setAsInteger(id);
        t["QELCode"].setAsString(qelCode);
        t["Name1"].setAsString("COMPANY " + QString::number(id));
        t.post();
        t.close();
        if (makeFolder) QDir().mkpath(TGenTable::CompanyFolder(id));
    }

    // A fresh data root with the shared tables and two companies with their tables.
    void buildDataRoot() {
        TGenTable::CreateSharedTables(false);
        addCompany(1, "QEL00001");
        addCompany(2, "QEL00002");
        TGenTable::CreateCompanyTables(false);
    }

    QString tbls() const { return AppPaths->TblsDir; }
    QString data() const { return AppPaths->DataDir; }
    QString base() const { return AppPaths->DataBaseDir; }
    QString company(int id) const { return TGenTable::CompanyFolder(id); }

    testing_support::TempDataRoot root_;
    plat::ScopedScriptedUi ui_;
    std::unique_ptr<TQELApplication> paths_;
    QStringList errors_;
    QList<int> entered_;
};

} // namespace gentable_test
