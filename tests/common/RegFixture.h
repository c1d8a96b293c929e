#pragma once

#include "core/CoreHooks.h"
#include "core/data/TCompany.h"
#include "core/config/TGlobal.h"
#include "core/config/TQELApplication.h"
#include "core/config/TQELIniFile.h"
#include "core/data/TRegDataModule.h"
#include "core/data/TableDefs.h"
#include "platform/UiServices.h"
#include "platform/db/Database.h"
#include "platform/db/SchemaOps.h"
#include "tests/common/RecordingMainWindow.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>
#include <memory>

// A data root with the shared, reference and company tables created empty,
// two companies (1: a dealer, 2: a salvage company) and the settings,
// the active company and the registration data module made as at start-up.
// A suite including it links the core library.
class RegFixture : public ::testing::Test {
protected:
    // The company made active at start-up.
    virtual int activeCompanyId() const { return 1; }
    // Adds what a test needs on the data root before the company is loaded.
    virtual void prepareDataRoot() {}

    void SetUp() override {
        paths_ = std::make_unique<TQELApplication>("/opt/prog/plovan", root_.path());
        AppPaths = paths_.get();
        FreeIniFiles();
        settings_ = std::make_unique<TGlobal>();
        Settings = settings_.get();

        using namespace TableDefs;
        createAll(AppPaths->DataDir, {Definition(tiCompany), Definition(tiOwner), Definition(tiLien),
                                      Definition(tiInsco), Definition(tiLookup)});
        QList<db::TableDef> reference{ExtraDefinition(ExtraTable::ZipCity)};
        for (int id : {tiMake, tiBody, tiPlate, tiPlateXfr, tiVehicleClass, tiBodyUseClassWeightMapping})
            reference << Definition(id);
        createAll(AppPaths->TblsDir, reference);
        QList<db::TableDef> companyTables;
        for (int id = FirstCompanyId; id <= LastCompanyId; ++id)
            if (HasDefinition(id))
                companyTables << Definition(id);
        for (int company : {1, 2}) {
            const QString folder = TCompany::FolderOf(company);
            QDir().mkpath(folder);
            createAll(folder, companyTables);
        }
        addCompany(1, "D", "QEL00001", "First Motors");
        addCompany(2, "S", "QEL00002", "Salvage Yard");
        prepareDataRoot();
        Settings->SetActiveCompanyId(activeCompanyId());
        company_.reset(CreateActiveCompany());
        module_ = std::make_unique<TRegDataModule>();
    }

    void TearDown() override {
        module_.reset();
        company_.reset();
        db::Database::closeAll();
        Hooks() = CoreHooks();
        Settings = nullptr;
        settings_.reset();
        FreeIniFiles();
        AppPaths = nullptr;
    }

    // Creates the tables of a folder in one transaction.
    static void createAll(const QString& folder, const QList<db::TableDef>& defs) {
        db::Database& database = db::Database::atPath(folder);
        db::Transaction tx(database);
        for (const db::TableDef& def : defs)
            db::SchemaOps::createTable(database, def);
        tx.commit();
    }

    static void addCompany(int id, const QString& type, const QString& qelCode, const QString& name) {
        db::Table t(AppPaths->DataDir, "Company");
        t.open();
        t.append();
        t["CompanyId"].setAsInteger(id);
        t["CompType"].setAsString(type);
        t["QELCode"].setAsString(qelCode);
        t["Name1"].setAsString(name);
        t["Name2"].setAsString(name + " Inc");
        t["DMVLicense"].setAsString(QString("LIC%1").arg(id));
        t["CompM1"].setAsString("A0000009");
        t.post();
    }

    // Appends a deal to a table of the company with the given fields.
    static void addDeal(db::Table& t, const QList<std::pair<QString, QString>>& values) {
        if (!t.active())
            t.open();
        t.append();
        for (const auto& [field, value] : values)
            t[field].setAsString(value);
        t.post();
    }

    testing_support::TempDataRoot root_;
    plat::ScopedScriptedUi ui_;
    std::unique_ptr<TQELApplication> paths_;
    std::unique_ptr<TGlobal> settings_;
    std::unique_ptr<TCompany> company_;
    std::unique_ptr<TRegDataModule> module_;
};
