// The options dialog's settings, import group, station list and printer
// slots, driven without a screen.
#include "core/config/OptionsRegistry.h"
#include "core/config/TQELIniFile.h"
#include "platform/db/Error.h"
#include "tests/common/FakePrinterCatalogue.h"
#include "printing/printers/PrinterCatalogue.h"
#include "printing/printers/TWOXPrinterSetting.h"
#include "shell/admin/options/ImportOptions.h"
#include "shell/admin/options/OptionsModel.h"
#include "shell/admin/AccountingServices.h"
#include "shell/admin/options/PrinterSlotOptions.h"
#include "shell/admin/options/StationList.h"
#include "tests/common/RegFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Each test starts from the settings and company database that RegFixture provides, drives the
// options classes directly, and then checks what reached the ini file, the tables and the message
// list. The helpers read the ini file raw, because a getter on Settings can hide the difference
// between a stored value and a default. Dialog answers come from ui_, which also collects every
// text shown, so a test can check both the wording and that no question was asked.
class OptionsModelTest : public RegFixture {
protected:
    // Printer settings and the options registry are reached through free functions and outlive a
    // single test, so they are reset here. The registry matters most: the last test registers
    // lambdas that capture a local variable by reference, and a later call through them would
    // touch a dead variable. The base teardown runs last.
    void TearDown() override {
        FreePrinterSettings();
        OptionsRegistry() = OptionsEntries();
        RegFixture::TearDown();
    }
    TQELIniFile* ini() { return ConfigIniFile(); }
    // Tests for presence, not value: a key written with its default value counts as stored, an
    // absent key does not. The tests on keys that OK must leave unwritten depend on this.
    bool stored(const char* key) { return ini()->KeyExists("APPLICATION", key); }
    QString read(const char* key, const QString& section = "APPLICATION") {
        return ini()->ReadString(section, key, "<none>");
    }
    db::Database& company() { return db::Database::alias(db::Database::CompanyAlias); }
    plat::ScopedScriptedUi ui_;
};

TEST_F(OptionsModelTest, LoadAndOkRoundTripOverTheTable) {
    // 45 and 7 are picked because the combo boxes do not offer them, 90 because one does.
    // LogsPurgeDays is left out on purpose, so that its default goes through the same item check.
    ini()->WriteInteger("APPLICATION", "FilePurgeDays", 45);
    ini()->WriteInteger("APPLICATION", "InventoryPurgeDays", 7);
    ini()->WriteInteger("APPLICATION", "RegPurgeDays", 90);
    ini()->WriteInteger("APPLICATION", "InquiryPurgeDays", 60);
    ini()->WriteBool("APPLICATION", "ReportPrinterPrintVR9", true);
    ini()->WriteBool("APPLICATION", "ReportPrinterPrintVR18", true);
    ini()->WriteBool("APPLICATION", "ImportFlushAfter", true);

    OptionsModel m;
    m.Load();
    const struct {
        const char* control;
        QVariant shown;
    } loaded[] = {
        {"BackupCombo", 60},         // 45 is no item: the second item
        {"InventoryCombo", 5},       // 7 is no item
        {"CompletedCombo", 90},      // an item: kept
        {"LogPurgeCombo", 15},       // no key: default 50 is no item
        {"InquiryCombo", 60},        // shown as stored, not the clerk's to change
        {"edMaxLogSize", 5},         // default
        {"cbRetainDeals", false},    // the negation of ImportFlushAfter
        {"cbxHoverHelp", true},      // default
        {"TypeGroup", 0},            //
        {"RegProcGroup", 1},         //
        {"mcbImportBy", "SN"},       // default
        {"cbFnIExtension", "REY"},   // default
    };
    // The control name is streamed into the message because all rows share this one assertion;
    // without it a failure would not tell which control was wrong.
    for (const auto& c : loaded) EXPECT_EQ(m.Value(c.control), c.shown) << c.control;

    // One plain switch and one negated switch are changed. Ticking cbRetainDeals has to turn the
    // stored ImportFlushAfter from 1 to 0, while hover help goes through as it is.
    m.SetValue("cbxHoverHelp", false);
    m.SetValue("cbRetainDeals", true);
    m.WriteOk();
    // OK writes what the controls show, not what was loaded. FilePurgeDays held 45, the box fell
    // back to 60, and 60 is now stored although nobody touched the box. Both ReportPrinterPrint
    // keys were stored as true and come out as 0 without any control being changed here.
    const struct {
        const char* key;
        const char* value;
    } written[] = {
        {"FilePurgeDays", "60"},        {"InventoryPurgeDays", "5"}, {"RegPurgeDays", "90"},
        {"LogsPurgeDays", "15"},        {"InquiryPurgeDays", "60"},  {"ReportPrinterPrintVR9", "0"},
        {"ReportPrinterPrintVR18", "0"}, {"HoverHelp", "0"},         {"ImportFlushAfter", "0"},
    };
    for (const auto& w : written) EXPECT_EQ(read(w.key), w.value) << w.key;
    EXPECT_EQ(Settings->ImportDialogSelection(),
              "Control,Own1Type,Own1LastName,Own1FirstName,Own2LastName,Own2FirstName,VehVin,PlateTagCode");
    // Changed-only keys stay unwritten; the temporary-tag switches only for station type 1.
    for (const char* key : {"StationType", "RegProcType_New", "FnIImport", "ImportExtension", "ImportDir",
                            "TempTagExtension", "TempTagFeeEstimate", "FWFWS", "LeaseRegPeriod"})
        EXPECT_FALSE(stored(key)) << key;

    // A fresh model loads what the first one wrote, so a change is measured against the stored
    // state. Only TypeGroup and the directory are altered: the directory gains its closing slash,
    // and the untouched RegProcGroup still leaves RegProcType_New absent.
    OptionsModel again;
    again.Load();
    again.SetValue("TypeGroup", 2);
    again.SetValue("edtFnIDirectory", "/srv/deals");
    again.WriteOk();
    EXPECT_EQ(Settings->StationType(), 2);
    EXPECT_EQ(Settings->ImportDir(), "/srv/deals/");
    EXPECT_FALSE(stored("RegProcType_New"));
}

TEST_F(OptionsModelTest, NowRowsWriteAtOnceAndLaserCannotBeTurnedOff) {
    OptionsModel m;
    m.Load();
    // These three controls go straight to the settings inside SetValue. Anyone adding a row of
    // this kind must accept that Cancel cannot take it back.
    m.SetValue("chkbxFWWS", true);
    m.SetValue("chkbxEnCorr", false);
    m.SetValue("mcbTagStickerCurrentRegistrationPeriod", "24");
    // No WriteOk (Cancel): the writes stay.
    EXPECT_TRUE(Settings->FWFWS());
    EXPECT_FALSE(Settings->RemoveUnusedCorrection());
    EXPECT_EQ(Settings->LeaseRegPeriod(), "24");
    // HoverHelp belongs to the rows that wait for WriteOk, so its absence shows that the immediate
    // writes did not drag the rest of the table along.
    EXPECT_FALSE(stored("HoverHelp"));

    // The switch is on before the model loads; clearing the box and pressing OK must still leave
    // it on. It works in one direction only from this dialog.
    Settings->SetLaserRegCert(true);
    OptionsModel laser;
    laser.Load();
    laser.SetValue("cbxLaserRegCert", false);
    laser.WriteOk();
    EXPECT_TRUE(Settings->LaserRegCert());
}

// The inquiry box is off: it shows how long the night keeps answered
// inquiries (30 days when nothing is stored), and OK, whatever else it
// writes, leaves that as it is rather than purging every inquiry at night.
TEST_F(OptionsModelTest, TheInquiryBoxShowsTheNightsDaysAndOkLeavesThem) {
    OptionsModel m;
    m.Load();
    EXPECT_EQ(m.Value("InquiryCombo"), 30);
    // Changes an unrelated box, so that WriteOk has real work to do while the inquiry key has to
    // stay absent.
    m.SetValue("cbxHoverHelp", false);
    m.WriteOk();
    EXPECT_FALSE(stored("InquiryPurgeDays"));
    // The key is still missing, so this 30 is the getter's default, the same number the box
    // showed. The two have to agree, or the dialog would show a period that is not in force.
    EXPECT_EQ(Settings->InquiryPurgeDays(), 30);
}

TEST_F(OptionsModelTest, TemporaryTagSwitchesNeedTheFixedUserPassword) {
    // The temporary-tag switches apply to station type 1, so the type is set before the model
    // loads.
    Settings->SetStationType(1);
    OptionsModel m;
    m.Load();
    int asked = 0;
    // The callback stands for the password question: it counts the call and, through the comma
    // operator, returns whether the password was accepted. On a refusal the method returns false,
    // and both the setting and the shown value stay as they were.
    EXPECT_FALSE(m.SetTempTagSwitch("cbkAllowTempTagExtn", true, [&] { return ++asked, false; }));
    EXPECT_FALSE(Settings->TempTagExtension());
    EXPECT_EQ(m.Value("cbkAllowTempTagExtn"), false);
    EXPECT_TRUE(m.SetTempTagSwitch("cbkAllowTempTagExtn", true, [&] { return ++asked, true; }));
    EXPECT_TRUE(Settings->TempTagExtension()); // written at once, Cancel keeps it
    EXPECT_EQ(asked, 2);
    // Back to the stored value: no question.
    EXPECT_TRUE(m.SetTempTagSwitch("cbkTmpTagFeeEst", false, [&] { return ++asked, true; }));
    EXPECT_EQ(asked, 2);
}

TEST_F(OptionsModelTest, DailyTimeTwelveHourEntry) {
    // An invalid QTime marks the texts that must be refused. Twelve is the special hour: 12:00 AM
    // becomes 0:00 and 12:15 PM stays 12:15, while 01:05 PM gains twelve hours and becomes 13:05.
    // A leading blank, a one-digit hour and lower-case "pm" are accepted; hour 13 and minute 75
    // are not.
    const struct {
        const char* text;
        QTime time;
    } cases[] = {
        {"09:30 AM", QTime(9, 30)}, {"12:00 AM", QTime(0, 0)},   {"12:15 PM", QTime(12, 15)},
        {"01:05 PM", QTime(13, 5)}, {" 7:45 pm", QTime(19, 45)}, {"13:00 PM", QTime()},
        {"10:75 AM", QTime()},      {"", QTime()},
    };
    for (const auto& c : cases) {
        // ParseTime12 returns an optional. value_or turns "no time" into an invalid QTime, which
        // lets good and refused texts share one comparison.
        const auto t = OptionsModel::ParseTime12(c.text);
        EXPECT_EQ(t.value_or(QTime()), c.time) << c.text;
    }
    // The way back: hour 0 is written as 12 AM and hour 15 as 03 PM, with two digits for the hour.
    EXPECT_EQ(OptionsModel::FormatTime12(QTime(0, 5)), "12:05 AM");
    EXPECT_EQ(OptionsModel::FormatTime12(QTime(15, 40)), "03:40 PM");

    const QDate shown(2026, 4, 2);
    EXPECT_TRUE(OptionsModel::StoreDailyTime(shown, QTime(2, 30)));
    const QDateTime storedTime = Settings->NextDailyProcessingTime();
    EXPECT_EQ(storedTime.date(), shown);
    // Only hour and minute are compared, because the stored time may carry an offset below the
    // minute.
    EXPECT_EQ(storedTime.time().hour(), 2);
    EXPECT_EQ(storedTime.time().minute(), 30);
    // The same time again leaves the setting (and its offset) alone.
    EXPECT_FALSE(OptionsModel::StoreDailyTime(shown, QTime(2, 30)));
    // Compares the complete value, so a second call that drew a new offset would be noticed even
    // with the same hour and minute.
    EXPECT_EQ(Settings->NextDailyProcessingTime(), storedTime);
}

TEST_F(OptionsModelTest, AccountingNoneSwitchesTheInterfaceTablesOff) {
    int updates = 0;
    // The hook only counts. The expected 2 at the end means one call for each SetAccountingChoice,
    // for choosing a system as well as for choosing none.
    Accounting().UpdateEnabled = [&] { ++updates; };
    company().execSql("insert into AdpAcctgIntrfc (CMF, Enabled) values ('C1', 1)");
    OptionsModel::SetAccountingChoice("ADP");
    EXPECT_EQ(OptionsModel::AccountingChoice(), "ADP");
    OptionsModel::SetAccountingChoice("");
    EXPECT_EQ(OptionsModel::AccountingChoice(), "");
    // The existing row is switched off in place. A count of 1 rules out both a deleted row and a
    // second one inserted beside it.
    EXPECT_EQ(company().scalar("select count(*) from AdpAcctgIntrfc").toInt(), 1);
    EXPECT_FALSE(company().scalar("select Enabled from AdpAcctgIntrfc").toBool());
    // An empty table gets its row.
    if (company().tableExists("RrAcctgIntrfc")) {
        EXPECT_EQ(company().scalar("select count(*) from RrAcctgIntrfc").toInt(), 1);
        EXPECT_FALSE(company().scalar("select Enabled from RrAcctgIntrfc").toBool());
    }
    EXPECT_EQ(updates, 2);
    // Keyed by station type.
    Settings->SetStationType(2);
    EXPECT_EQ(OptionsModel::AccountingChoice(), "");
    // The lambda holds a reference to the local counter, so it has to be removed before this
    // function returns.
    Accounting().UpdateEnabled = {};
}

TEST_F(OptionsModelTest, ImportTypeLoadAndClose) {
    // A stored "0" does not name a radio by itself: the flag decides, true giving F and false
    // giving N. The letters N, F and D select their own radio whatever the flag says, an empty
    // text gives N, and "False" or an unknown letter selects none.
    const struct {
        const char* stored;
        bool fni;
        const char* radio;
    } cases[] = {
        {"0", true, "F"}, {"0", false, "N"}, {"", false, "N"},       {"N", true, "N"},
        {"F", false, "F"}, {"D", false, "D"}, {"False", false, ""}, {"X", false, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImportOptions::RadioOfImportType(c.stored, c.fni), c.radio) << c.stored << c.fni;
    // An absent key reads as "False": no radio, and closing writes nothing.
    EXPECT_EQ(ImportOptions::RadioOfImportType(Settings->ImportType(), false), "");
    Settings->SetImportExtension("LSD");
    ImportOptions::CloseStep("");
    EXPECT_FALSE(stored("ImportType"));
    ImportOptions::CloseStep("D");
    EXPECT_EQ(Settings->ImportType(), "D");

    // The REY folder is made on every close; one that cannot be made is reported.
    Settings->SetImportExtension("REY");
    ImportOptions::CloseStep("F");
    EXPECT_TRUE(QDir(AppPaths->DataRoot + "MARYLAND").exists());
    // A plain file now occupies the name "blocked". No folder can be created beneath a file, so
    // the failure is certain without depending on access rights.
    QFile blocker(AppPaths->DataRoot + "blocked");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ConfigIniFile()->WriteValue("ReyImportFolder", AppPaths->DataRoot + "blocked/REY/", ivString);
    ImportOptions::CloseStep("N");
    EXPECT_EQ(ui_->texts(), QStringList({"Cannot create REY import folder under " +
                                         QDir::toNativeSeparators(AppPaths->DataRoot + "blocked/REY/") +
                                         ", Please contact your administrator."}));
    // The type is stored although the folder could not be made; the message does not undo or
    // prevent the rest of the closing step.
    EXPECT_EQ(Settings->ImportType(), "N");
}

TEST_F(OptionsModelTest, DefaultImportTypesByCompanyStationAndRole) {
    // Reduces the list to its codes in list order, so one short string checks both content and
    // sorting. Items have the form "description|code".
    const auto codes = [](int company, int station, const char* role) {
        QStringList out;
        for (const QString& item : ImportOptions::DefaultImportTypes(company, station, role))
            out << ImportOptions::CodeOf(item);
        return out.join(',');
    };
    // The order follows the descriptions, not the codes: LR comes before LG because "Duplicate
    // Title" sorts before "Salvage Certificate". Station type 1 loses SS, ST and L in each company
    // type tried with it, but NR stays for the out-of-state company. Role NA costs the dealer the
    // X entry.
    const struct {
        int company, station;
        const char* role;
        const char* expected; // sorted by description
    } cases[] = {
        {ctSalvage, 0, "YA", "LR,LG"},
        {ctDealer, 0, "YA", "X,D,LR,SR,SS,ST,NR,N,L"},
        {ctDealer, 0, "NA", "D,LR,SR,SS,ST,NR,N,L"},
        {ctDealer, 1, "YA", "X,D,LR,SR,N"},
        {ctOutOfState, 1, "YA", "X,D,LR,SR,NR,N"},
        {ctOutOfState, 0, "YA", "D,LR,SR,SS,ST,NR,N,L"},
        {ctTitleService, 0, "YA", "D,LR,XI,SR,SS,ST,NR,N,L"},
        {ctTitleService, 1, "YA", "D,LR,XI,SR,N"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(codes(c.company, c.station, c.role), c.expected) << c.company << " " << c.station << " " << c.role;
    // A stored type the list does not offer is added where its description sorts.
    const auto items = [](int company, const char* role, const char* stored) {
        return ImportOptions::DefaultImportTypes(company, 0, role, stored).join(',');
    };
    // X has a known description and lands first, since a digit sorts before letters. T has none,
    // so its code serves as the description and sorts last. A stored LR is already offered and is
    // not doubled, and an empty stored type adds nothing.
    EXPECT_EQ(items(ctSalvage, "YA", "X"), "60 Day Temp Tag|X,Duplicate Title|LR,Salvage Certificate|LG");
    EXPECT_EQ(items(ctSalvage, "YA", "T"), "Duplicate Title|LR,Salvage Certificate|LG,T|T");
    EXPECT_EQ(items(ctSalvage, "YA", "LR"), "Duplicate Title|LR,Salvage Certificate|LG");
    EXPECT_EQ(items(ctSalvage, "YA", ""), "Duplicate Title|LR,Salvage Certificate|LG");
}

TEST_F(OptionsModelTest, ExtensionListAndXmlChain) {
    QTemporaryDir dir;
    // Three names qualify and three do not. The prefix and file ending match in either case, and
    // "rey" is listed as REY. Kvd_ADPx has four characters after the underscore, Other lacks the
    // prefix, and Kvd_a.txt has the wrong file type.
    for (const char* f : {"Kvd_rey.XSLT", "kvd_ADP.csv", "Kvd_LSD.csv", "Kvd_ADPx.xslt", "Other.xslt", "Kvd_a.txt"})
        testing_support::writeFile(dir.path() + "/" + f, "x");
    EXPECT_EQ(ImportOptions::Extensions(dir.path(), ""), QStringList({"ADP", "LSD", "REY"}));
    EXPECT_EQ(ImportOptions::Extensions(dir.path(), "ADP"), QStringList({"ADP", "LSD", "REY"}));
    // The stored extension is offered although no file names it, so OK keeps it.
    EXPECT_EQ(ImportOptions::Extensions(dir.path(), "KAR"), QStringList({"ADP", "KAR", "LSD", "REY"}));
    // A folder that does not exist is not an error: the list shrinks to the stored extension, so
    // the box still has something to show.
    EXPECT_EQ(ImportOptions::Extensions(dir.path() + "/none", "ADP"), QStringList({"ADP"}));

    // The saved settings have the whole chain on, so whatever is off in the later results comes
    // from the arguments. ImportFlushAfter is false because "Retain Deals" shows its negation and
    // should come out ticked.
    Settings->SetImportXMLLogging(true);
    Settings->SetImportDialogSetting(true);
    Settings->SetImportFlushAfter(false);
    auto o = ImportOptions::XmlOptionsOf(true, "/x/Kvd_REY.xslt", true, false);
    EXPECT_TRUE(o.loggingEnabled && o.loggingChecked && o.listEnabled && o.listChecked && o.retainEnabled &&
                o.retainChecked);
    o = ImportOptions::XmlOptionsOf(true, "", true, true);
    // Without a stylesheet path the boxes are disabled and the logging and list boxes are unticked
    // too, even though the settings still say on.
    EXPECT_FALSE(o.loggingEnabled || o.loggingChecked || o.listEnabled || o.listChecked || o.retainEnabled);
    o = ImportOptions::XmlOptionsOf(false, "/x/Kvd_REY.xslt", true, true);
    EXPECT_FALSE(o.loggingEnabled);
    // Clicking the list box off disables "Retain Deals".
    o = ImportOptions::XmlOptionsOf(true, "/x/Kvd_REY.xslt", false, false);
    EXPECT_FALSE(o.retainEnabled);
}

TEST_F(OptionsModelTest, DirectImportPerCompany) {
    ImportOptions::DirectImport d;
    // A missing list file leaves the list empty, so a station without it can still open the
    // options.
    d.LoadList(AppPaths->TblsDir + "missing.txt");
    EXPECT_TRUE(d.List().isEmpty());
    const QString file = AppPaths->TblsDir + "QuzDirectImportExtn.txt";
    testing_support::writeFile(file, "; comment\n"
                                     "QuzDealImportDesc=ADP,QuzDealImportType=ADP,Extn=ADP\n"
                                     "QuzDealImportDesc=Reynolds & Reynolds,QuzDealImportType=ReynoldsDirect,Extn=REY\n");
    d.LoadList(file);
    // An assertion that stops the test, because the next line indexes the list. The comment line
    // in the file is skipped, which leaves ADP at index 0 and ReynoldsDirect at index 1; these
    // indexes are what the dms values below refer to.
    ASSERT_EQ(d.List().size(), 2);
    EXPECT_EQ(d.List()[1].item(), "Reynolds & Reynolds|ReynoldsDirect");

    // A blank DMSExtn with a DMS set is filled on selection.
    Settings->SetQuzImpDms("QEL00001", "ReynoldsDirect");
    Settings->SetEnterpriseID("QEL00001", "ENT1");
    // Select finds the stored type ReynoldsDirect at index 1 and stores that entry's extension
    // REY, so merely showing a company can write a setting. An empty company code gives index -1.
    ImportOptions::DirectShown shown = d.Select("QEL00001");
    EXPECT_EQ(shown.dms, 1);
    EXPECT_EQ(Settings->DMSExtn("QEL00001"), "REY");
    EXPECT_EQ(shown.enterpriseId, "ENT1");
    EXPECT_EQ(d.Select("").dms, -1);

    // Save: incomplete refused; multi-store without a store id accepted.
    EXPECT_FALSE(d.Save("QEL00001", 0, "E9", "", false));
    EXPECT_EQ(ui_->texts().last(), "Please Enter all the configuaration data for Direct Import");
    // An enterprise id made of blanks counts as missing, even with a store id present.
    EXPECT_FALSE(d.Save("QEL00001", 0, "  ", "S1", false));
    EXPECT_TRUE(d.Save("QEL00001", 0, "E9", "", true));
    EXPECT_EQ(ui_->texts().last(), "Direct Import Configuration is Saved!");
    EXPECT_EQ(Settings->DMSExtn("QEL00001"), "ADP");
    shown = d.Select("QEL00001");
    EXPECT_EQ(shown.dms, 0);
    EXPECT_EQ(shown.enterpriseId, "E9");
    EXPECT_TRUE(shown.multiStore);

    // Changing the DMS stores it and loads that system's side-file values.
    shown = d.ChangeDms("QEL00001", 1);
    EXPECT_EQ(Settings->QuzImpDms("QEL00001"), "ReynoldsDirect");
    EXPECT_EQ(shown.enterpriseId, "ENT1");

    // Delete empties the set and erases the side-file section.
    EXPECT_TRUE(d.Delete("QEL00001", 0));
    EXPECT_EQ(ui_->texts().last(), "Direct Import Configuration is Deleted!");
    EXPECT_EQ(Settings->QuzImpDms("QEL00001"), "");
    TQELIniFile quz(0, QString(), TGlobal::QuzIniFileName());
    EXPECT_FALSE(quz.SectionExists("QEL00001ADP"));
    EXPECT_TRUE(quz.SectionExists("QEL00001REY"));

    // OK with a set typed and not saved: the clerk is asked. No leaves it
    // unsaved, Yes saves it as Save does; an incomplete one keeps the
    // options open; nothing typed asks nothing.
    const ImportOptions::DirectShown stored = d.Select("QEL00001");
    // Starts from a copy of the shown state, so that the two differ only in the fields a clerk
    // would have typed. KeepTypedOnOk compares them to decide whether there is anything to ask
    // about.
    ImportOptions::DirectShown typed = stored;
    typed.dms = 0;
    typed.enterpriseId = "E77";
    typed.storeId = "S5";
    const int asked = int(ui_->texts().size());
    EXPECT_TRUE(d.KeepTypedOnOk("QEL00001", "Demo Motors", stored, stored));
    EXPECT_EQ(int(ui_->texts().size()), asked);
    // Answers are queued before the call, because the question is asked and answered inside it.
    ui_->queueAnswer(plat::BtnNo);
    EXPECT_TRUE(d.KeepTypedOnOk("QEL00001", "Demo Motors", typed, stored));
    EXPECT_EQ(ui_->texts().last(), "The Direct Import configuration typed for Demo Motors is not saved. Save it now?");
    EXPECT_EQ(Settings->EnterpriseID("QEL00001"), "");
    typed.storeId.clear();
    ui_->queueAnswer(plat::BtnYes);
    // False tells the dialog to stay open. Yes alone is not enough: the save applies the same
    // completeness check, and the store id was just cleared.
    EXPECT_FALSE(d.KeepTypedOnOk("QEL00001", "Demo Motors", typed, stored));
    EXPECT_EQ(ui_->texts().last(), "Please Enter all the configuaration data for Direct Import");
    typed.storeId = "S5";
    ui_->queueAnswer(plat::BtnYes);
    EXPECT_TRUE(d.KeepTypedOnOk("QEL00001", "Demo Motors", typed, stored));
    EXPECT_EQ(ui_->texts().last(), "Direct Import Configuration is Saved!");
    EXPECT_EQ(Settings->EnterpriseID("QEL00001"), "E77");
    EXPECT_EQ(Settings->StoreID("QEL00001"), "S5");
    // Reading the company back gives exactly the typed set, so the save and the display agree on
    // every compared field.
    EXPECT_EQ(d.Select("QEL00001"), typed);
}

TEST_F(OptionsModelTest, ShippedDirectImportListReads) {
    ImportOptions::DirectImport d;
    d.LoadList(testing_support::programDir() + "/TBLS/QuzDirectImportExtn.txt");
    EXPECT_GE(d.List().size(), 2);
    // An entry's extension is stored as DMSExtn and ends the side-file section name, so an entry
    // without one could not keep its values apart.
    for (const ImportOptions::Dms& dms : d.List()) EXPECT_FALSE(dms.extension.isEmpty()) << dms.description.toStdString();
}

TEST_F(OptionsModelTest, StationListRules) {
    company().execSql("insert into Stations (IvStationIdCode, Name, IvSecurityCode) values (1, 'THIS STATION', 'OLD')");
    company().execSql(
        "insert into Stations (IvStationIdCode, Name, IvSecurityCode, IvTerminalId) values (2, 'BACK', 'S2', 'T2')");
    company().execSql(
        "insert into Stations (IvStationIdCode, Name, IvSecurityCode, IvTerminalId) values (3, 'FRONT', 'S3', 'T3')");
    // An inventory record that refers to station 2 is what later blocks the deletion of BACK.
    company().execSql("insert into IvDetail (IvMasterID, StationID, IvSerial) values (1, 2, 'A1')");

    StationList list("PC123456");
    bool active = true;
    list.rowChecksActive = [&] { return active; };
    ASSERT_TRUE(list.Open());
    // Replaces the first row's old security code with the one given to the constructor.
    list.ApplyFirstRowRule();
    EXPECT_EQ(company().scalar("select IvSecurityCode from Stations where IvStationIdCode = 1").toString(), "PC123456");
    // The empty terminal id is filled with it.
    EXPECT_EQ(company().scalar("select IvTerminalId from Stations where IvStationIdCode = 1").toString(), "PC123456");

    // The first row's name and code are put back.
    list.Table().first();
    list.Table().edit();
    list.Table().setValue("Name", "MINE");
    list.Table().setValue("IvSecurityCode", "X");
    // Returns true because the post goes through: the forbidden edits are reverted with a message
    // each, instead of the whole row being refused.
    EXPECT_TRUE(list.PostOrCancel());
    EXPECT_EQ(company().scalar("select Name from Stations where IvStationIdCode = 1").toString(), "THIS STATION");
    EXPECT_EQ(company().scalar("select IvSecurityCode from Stations where IvStationIdCode = 1").toString(), "PC123456");
    EXPECT_EQ(ui_->texts(), QStringList({"This station name must be THIS STATION and cannot be edited.",
                                         "This station security code cannot be edited."}));
    ui_->clear();

    // Each row breaks one rule: the name of station 3, the terminal id of station 3, then no
    // terminal id at all. The other fields are unique, so the message can only come from the rule
    // meant.
    const struct {
        const char *name, *terminal, *message;
    } refused[] = {
        {"FRONT", "T9", "A station with this name already exists."},
        {"SIDE", "T3", "A station with this terminal ID already exists."},
        {"SIDE", "", "A terminal ID is required for the purchase order system."},
    };
    for (const auto& r : refused) {
        list.Table().append();
        list.Table().setValue("Name", r.name);
        list.Table().setValue("IvSecurityCode", "S9");
        list.Table().setValue("IvTerminalId", r.terminal);
        EXPECT_FALSE(list.PostOrCancel()) << r.message;
        EXPECT_EQ(ui_->texts().value(0), r.message);
        // A refused row stays in insert state with its values, so the clerk can correct it. That
        // is why the test has to cancel it before appending the next one.
        EXPECT_EQ(list.Table().state(), db::DataSetState::Insert);
        list.Table().cancel();
        ui_->clear();
    }
    // A row without a name is cancelled, not posted.
    list.Table().append();
    EXPECT_TRUE(list.PostOrCancel());
    EXPECT_EQ(company().scalar("select count(*) from Stations").toInt(), 3);

    // Station 1 and a referenced station stay; another is deleted after the question.
    ui_->clear();
    // Walks the rows in order: station 1 is protected, station 2 is referenced, station 3 is free.
    // The first two are refused without a question, so they use up no queued answer; station 3 is
    // asked about twice, once cancelled and once confirmed.
    list.Table().first();
    EXPECT_FALSE(list.DeleteCurrent());
    list.Table().next();
    EXPECT_FALSE(list.DeleteCurrent());
    list.Table().next();
    ui_->queueAnswer(plat::BtnCancel);
    EXPECT_FALSE(list.DeleteCurrent());
    ui_->queueAnswer(plat::BtnOk);
    EXPECT_TRUE(list.DeleteCurrent());
    EXPECT_EQ(ui_->texts(), QStringList({"The title clerk station cannot be deleted.",
                                         "This record cannot be deleted.  There are inventory records which "
                                         "reference this station.",
                                         "Delete Record?", "Delete Record?"}));
    EXPECT_EQ(company().scalar("select count(*) from Stations").toInt(), 2);
}

TEST_F(OptionsModelTest, StationPostsNeverOverwriteAnotherStation) {
    company().execSql(
        "insert into Stations (IvStationIdCode, Name, IvSecurityCode, IvTerminalId) values (2, 'BACK', 'S2', 'T2')");
    StationList list("");
    ASSERT_TRUE(list.Open());
    list.Table().first();
    list.Table().edit();
    list.Table().setValue("Name", "BACK OFFICE");
    // Another station renames the row meanwhile.
    db::Database::atPath(TCompany::FolderOf(1)).execSql("update Stations set Name = 'YARD' where IvStationIdCode = 2");
    // The row in the table no longer matches the one that was read, so the post must fail and
    // leave the other station's YARD in place instead of writing BACK OFFICE over it.
    EXPECT_FALSE(list.PostOrCancel());
    EXPECT_EQ(company().scalar("select Name from Stations where IvStationIdCode = 2").toString(), "YARD");
}

TEST_F(OptionsModelTest, PrinterSlotsMoveOldKeys) {
    FakePrinterCatalogue printers;
    printers.addPrinter("Front Laser", {{"Tray 1", 1}, {"Manual", 4}});
    printers.addPrinter("Back Laser", {{"Tray 1", 1}});
    printers.setDefaultPrinter("Front Laser");
    setPrinterCatalogue(&printers);
    // The slot's values are split over two places: printer name and top margin under the old
    // APPLICATION keys, left margin and paper bin in slot 2 itself. Load has to merge them into
    // one set.
    ini()->WriteString("APPLICATION", "RegCertPrinterName", "Back Laser");
    ini()->WriteInteger("APPLICATION", "RegCertPrinterAdjTop", 12);
    GetPrinterSetting(2)->SetLeftMargin(-4);
    GetPrinterSetting(2)->SetPaperIndex(4);

    PrinterSlotOptions::Values v = PrinterSlotOptions::Load(2);
    EXPECT_EQ(v.printer, "Back Laser");
    EXPECT_EQ(v.top, 12);
    EXPECT_EQ(v.left, -4);
    EXPECT_EQ(v.paperBin, 4);
    // Storing completes the move: the merged values go to the slot and the old keys are removed. A
    // key left behind could override the slot on the next load.
    PrinterSlotOptions::Store(2, v);
    EXPECT_FALSE(stored("RegCertPrinterName"));
    EXPECT_FALSE(stored("RegCertPrinterAdjTop"));
    EXPECT_EQ(GetPrinterSetting(2)->PrinterName(), "Back Laser");
    EXPECT_EQ(GetPrinterSetting(2)->TopMargin(), 12);
    // Read again: from the slot.
    EXPECT_EQ(PrinterSlotOptions::Load(2).top, 12);
    // An empty name means that this slot and field never had an old key, so there is nothing to
    // move.
    EXPECT_EQ(PrinterSlotOptions::OldKey(1, 1), "");
    EXPECT_EQ(PrinterSlotOptions::OldKey(6, 3), "RegSalvCertPrinterAdjHeight");
    // The catalogue is a local object installed by pointer, so it has to be taken out again before
    // it goes out of scope.
    setPrinterCatalogue(nullptr);
}

TEST_F(OptionsModelTest, StateFormOptionsUseTheFileUntilRegistered) {
    EXPECT_FALSE(StateFormPrintOnCompletion());
    SetStateFormPrintOnCompletion(true);
    SetStateFormShowConfigOnPrint(true);
    // Opens the file separately, to show that with nothing registered the setter really wrote to
    // the Options section on disk.
    TQELIniFile file(0, QString(), AppPaths->DataRoot + "DMVFormsCfg.Ini");
    EXPECT_TRUE(file.ReadBool("Options", "PrintOnCompletion", false));
    EXPECT_TRUE(StateFormShowConfigOnPrint());
    bool registered = false;
    OptionsRegistry().printOnCompletion = [&] { return registered; };
    OptionsRegistry().setPrintOnCompletion = [&](bool v) { registered = v; };
    // The file still says true, but the registered function answers false and wins. From here on
    // the setter also goes to the registered function, as the changed local shows.
    EXPECT_FALSE(StateFormPrintOnCompletion());
    SetStateFormPrintOnCompletion(true);
    EXPECT_TRUE(registered);
}

} // namespace
