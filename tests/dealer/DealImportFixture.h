/*
 * Sets up a complete deal import under root_ and gives tests the steps to drive it. SetUp lays
 * folders, settings and a string library over what InquiryFixture prepared, all through shared
 * globals such as AppPaths, Settings and StringLib. A test then writes deal files or stages
 * RegtImport rows and calls run, which builds a DealImportDriver, gives it the fixture's decoder,
 * lets prepare_ adjust it and starts ImportDeals. Results are read back through the table, file
 * and log helpers.
 */
#pragma once

#include "core/config/TStringLibrary.h"
#include "dealer/import/DealImportDriver.h"
#include "tests/support/InquiryFixture.h"

#include <QDir>
#include <QFile>

// A company with its tables, the stand-in host, a program folder whose IMPORT
// folder holds the plug-ins a test puts there, an import folder for deal
// files, and a decoder that knows the fixture VINs.
class DealImportFixture : public InquiryFixture {
protected:
    void SetUp() override {
        // The base goes first so that the paths and settings below are laid over its own and are
        // not overwritten by it.
        InquiryFixture::SetUp();
        // The shipped string library (version, replace texts).
        lib_ = TStringLibrary::load(testing_support::programDir() + "/WOXSR.txt");
        // StringLib is a plain pointer to an object that lib_ owns, so the previous value is kept
        // here for TearDown to put back.
        oldLib_ = StringLib;
        StringLib = lib_.get();
        program_ = root_.path() + "/prog/";
        QDir().mkpath(program_ + "IMPORT");
        // Folder paths here end in a slash because file names are appended to them directly, as
        // installPlugin does.
        AppPaths->AppDir = program_;
        AppPaths->AppImportDir = program_ + "IMPORT/";
        importDir_ = root_.path() + "/deals/";
        QDir().mkpath(importDir_);
        Settings->SetImportDir(importDir_);
        Settings->SetImportType("F");
        Settings->SetDefaultImportTransType_New("T");
        Settings->SetWeightImport(2);
        log_ = root_.path() + "/kvd_tst.log";
        // The log path is passed through the process environment, and pluginLog reads the same
        // file.
        qputenv("KVD_TST_LOG", log_.toLocal8Bit());
        for (const char* table : {"Body", "Make"}) db::Table(db::Database::TblsAlias, table).open();
        addBody("4D", "A", "4 DOOR SEDAN");
        addBody("PK", "T", "PICKUP");
    }
    void TearDown() override {
        qunsetenv("KVD_TST_LOG");
        // Must happen while lib_ is still alive; otherwise the global would point at a library
        // destroyed with the fixture.
        StringLib = oldLib_;
        InquiryFixture::TearDown();
    }

    static void addBody(const QString& code, const QString& vehClass, const QString& desc) {
        db::Table body(db::Database::TblsAlias, "Body");
        body.open();
        body.append();
        body["POLKBodyCode"].setAsString(code);
        body["VehClass"].setAsString(vehClass);
        body["DMVBodyDesc"].setAsString(desc);
        body["QELBodyCode"].setAsString(code);
        body.post();
    }

    // Puts a built plug-in into the program's IMPORT folder as kvd_<ext>.so.
    void installPlugin(const QString& builtPath, const QString& extension) {
        const QString target = AppPaths->AppImportDir + "kvd_" + extension.toLower() + ".so";
        // QFile::copy refuses to overwrite an existing file, so a plug-in installed earlier under
        // this name has to go first.
        QFile::remove(target);
        ASSERT_TRUE(QFile::copy(builtPath, target)) << builtPath.toStdString();
    }
    void installTestPlugin() { installPlugin(testing_support::testProgramDir() + "/dealer_plugins/kvd_tst.so", "TST"); }

    void writeDeal(const QString& name, const QByteArray& text) { testing_support::writeFile(importDir_ + name, text); }
    QStringList importFiles() const { return QDir(importDir_).entryList(QDir::Files, QDir::Name); }
    QStringList pluginLog() const {
        return QString::fromLatin1(testing_support::readFile(log_)).split('\n', Qt::SkipEmptyParts);
    }

    // Keeps the table's own row order and any duplicates, and uses a separate table object so that
    // a caller's cursor does not move.
    static QStringList controlsOf(const QString& table) {
        db::Table t(db::Database::CompanyAlias, table);
        t.open();
        QStringList list;
        for (t.first(); !t.eof(); t.next()) list << t["Control"].asString();
        return list;
    }
    static void stage(const QList<std::pair<QString, QString>>& values) {
        db::Table t(db::Database::CompanyAlias, "RegtImport");
        addDeal(t, values);
    }

    // Decodes the fixture VINs: a sedan and a pick-up.
    static DecodedVehicle decode(const QString& vin) {
        // An unknown VIN falls through and returns this default value. The body codes given below,
        // 4D and PK, match the Body rows that SetUp adds.
        DecodedVehicle v;
        if (vin == "1FAHP2E86GG100247") {
            v = {true, "16", "FORD", "4D", "G", "TAURUS", 3650, true};
        } else if (vin == "1FTEW1EP4JFA23456") {
            v = {true, "18", "FORD", "PK", "G", "F150", 12345, true};
        }
        return v;
    }

    int run(QStringList& controls) {
        DealImportDriver driver(controls);
        driver.Decoder = decode;
        // Runs after Decoder is set, so a test can replace it too. The check matters because
        // calling an empty std::function throws.
        if (prepare_) prepare_(driver);
        return driver.ImportDeals();
    }

    QString companyFolder() const { return company_->Folder + "/"; }

    std::unique_ptr<TStringLibrary> lib_;
    StringModule oldLib_ = nullptr;
    std::function<void(DealImportDriver&)> prepare_;
    QString program_;
    QString importDir_;
    QString log_;
};
