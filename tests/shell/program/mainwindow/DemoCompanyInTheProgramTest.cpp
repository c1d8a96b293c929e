// The demonstration company as a new user meets it: started with the
// demonstration set-up on a fresh data root, Get Deals on the registration
// list brings the demonstration deal file in (its leased deal with its
// lessees' types), and the posting template it
// posts its day with passes the template editor's own rules; it starts with a
// stock its first new issue takes a plate from.
#include "core/config/TGlobal.h"
#include "core/config/TQELApplication.h"
#include "dealer/import/DealImportDriver.h"
#include "dealer/accounting/PostTmpltModel.h"
#include "dealer/accounting/TdmdAI.h"
#include "entry/model/pages/DealSession.h"
#include "entry/ui/FieldBinder.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/standin/InventoryStateRecords.h"
#include "host/workflow/newreg/RegNewRules.h"
#include "host/workflow/newreg/TRegNewForm.h"
#include "host/workflow/reglist/TfrmReglist.h"
#include "platform/db/Database.h"
#include "tests/shell/program/EntryWindowKeys.h"
#include "tests/shell/program/PrinterChoiceClicks.h"
#include "tests/support/FixtureDates.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"
#include "tests/common/ListClicks.h"

#include <QAbstractButton>
#include <QRadioButton>
#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

using testing_support::waitFor;

TEST(DemoCompanyInTheProgram, GetDealsBringsTheDemonstrationDealsIn) {
    printer_clicks::OptionsAnswer options;
    ProgramClerk clerk([&options](QWidget* modal, QStringList&) { return options(modal); });
    RunningProgram program;
    ASSERT_TRUE(program.start());
    // Set up although the import folder setting always has a value.
    const QString deals = AppPaths->DataRoot + "DEMODEALS/";
    EXPECT_EQ(Settings->ImportDir(), deals);
    EXPECT_EQ(Settings->ImportExtension(), "ADP");
    EXPECT_TRUE(Settings->FnIImport());
    ASSERT_TRUE(QFileInfo::exists(deals + "DEMO1.ADP"));

    TfrmReglist* list = program.registrationList();
    ASSERT_TRUE(list) << clerk.boxes.join('|').toStdString();
    ASSERT_TRUE(list->actGetDeals->isVisible());
    ASSERT_TRUE(list->actGetDeals->isEnabled());
    clicks::press(list->lvRegListGrid, Qt::Key_G, Qt::AltModifier); // Get Deals
    ASSERT_TRUE(waitFor([] {
        return db::Database::dbCompany().scalar("select count(*) from Regt where Control like 'A000000%'").toInt() >= 3;
    })) << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(RunningProgram::regt("A0000001", "VehVIN"), "1HGCM82633A004352");
    EXPECT_EQ(RunningProgram::regt("A0000001", "Own1LastName"), "SMITH JR");
    EXPECT_FALSE(QFileInfo::exists(deals + "DEMO1.ADP")); // converted, so gone
    // The leased deal: the lessor owns it, the customer and co-owner are its
    // lessees, the first of them an individual, kept where its Lessee page
    // shows them.
    EXPECT_EQ(RunningProgram::regt("A0000002", "Own1Type"), "L");
    EXPECT_EQ(RunningProgram::regt("A0000002", "Own1LastName"), "TOYOTA LEASE TRUST");
    EXPECT_EQ(RunningProgram::regt("A0000002", "LeaseNames"), "2");
    EXPECT_EQ(RunningProgram::regt("A0000002", "LeaseNameType"), "I");
    EXPECT_EQ(RunningProgram::regt("A0000002", "LeaseName"), "Mary JONES#Paul JONES SR");
    EXPECT_EQ(RunningProgram::regt("A0000002", "Lease2Name"), "");
    // Get Deals shows the first deal brought in; the clerk leaves it and
    // opens the leased one from the list.
    ASSERT_TRUE(waitFor([] { return RegEntryWindow::Instance() && RegEntryWindow::Instance()->activations() >= 1; }))
        << clerk.boxes.join('|').toStdString();
    ASSERT_TRUE(entry_keys::exitDeal(RegEntryWindow::Instance()));
    RegEntryWindow* entry = entry_keys::openDeals(program, {"A0000002"});
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    auto* lesseeType = qobject_cast<QComboBox*>(entry->binder().widget(FieldId::mcbLesseeType));
    ASSERT_TRUE(lesseeType);
    // A list box's item is "description|code"; the box draws the description.
    EXPECT_TRUE(waitFor([lesseeType] {
        return lesseeType->isVisible() && lesseeType->currentText().section(u'|', 0, 0) == "INDIVIDUAL";
    }))
        << lesseeType->isVisible() << " " << lesseeType->currentText().toStdString();
    entry_keys::shoot(entry->window(), "demo-lease-deal-lessee");
    ASSERT_TRUE(entry_keys::exitDeal(entry));

    // A second start keeps the clerk's import settings (the folder typed in
    // the options) and brings no file back.
    options.texts = {{"edtFnIDirectory", AppPaths->DataRoot}};
    printer_clicks::openOptions(program.form());
    ASSERT_EQ(options.answered, 1);
    ASSERT_EQ(options.failed, 0);
    ASSERT_EQ(Settings->ImportDir(), AppPaths->DataRoot);
    program.stop();
    ASSERT_TRUE(program.start());
    EXPECT_EQ(Settings->ImportDir(), AppPaths->DataRoot);
    EXPECT_FALSE(QFileInfo::exists(deals + "DEMO1.ADP"));
}

// Alt+G with no deal file in the folder (the demonstration file already
// taken in) tells the clerk that nothing waits and where it looked.
TEST(DemoCompanyInTheProgram, GetDealsWithNoFileSaysNothingIsWaiting) {
    ProgramClerk clerk;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    const QString deals = AppPaths->DataRoot + "DEMODEALS/";
    ASSERT_TRUE(QFile::remove(deals + "DEMO1.ADP"));

    TfrmReglist* list = program.registrationList();
    ASSERT_TRUE(list) << clerk.boxes.join('|').toStdString();
    ASSERT_TRUE(clicks::clickToFocus(list->lvRegListGrid));
    clerk.boxes.clear();
    QTest::keyClick(list->window()->windowHandle(), Qt::Key_G, Qt::AltModifier);
    ASSERT_TRUE(waitFor([&clerk] { return !clerk.boxes.isEmpty(); }));
    EXPECT_EQ(clerk.boxes, QStringList({QString::fromLatin1(DealImportDriver::NoDealsWaitingText).arg(deals, "ADP")}));
    EXPECT_EQ(db::Database::dbCompany().scalar("select count(*) from Regt where Control like 'A000000%'").toInt(), 0);
}

TEST(DemoCompanyInTheProgram, PostingTemplatePassesTheEditorsRules) {
    ProgramClerk clerk;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    ASSERT_NE(dmdAI, nullptr);
    PostTmpltModel model(*dmdAI, PostTmpltModel::System::Adp);
    model.Open();
    db::Table& detail = model.detail();
    ASSERT_EQ(detail.recordCount(), 2);
    QStringList accounts, signs;
    const QHash<QString, QString> described = model.Descriptions();
    for (detail.first(); !detail.eof(); detail.next()) {
        model.LoadGroups();
        model.EnableFormControls();
        EXPECT_EQ(model.RequiredMissing(), "") << "line " << detail.recNo();
        EXPECT_FALSE(model.value("TargetCo").isEmpty());
        accounts << db::Database::dbCompany()
                        .scalar("select ConstantText from AIPostTmpltDef where SeqNo = ?", {model.value("AccountNo")})
                        .toString();
        signs << described.value(model.value("Sign1"));
    }
    model.detail().first();
    model.LoadGroups();
    model.EnableFormControls();
    EXPECT_EQ(model.RequiredMissing(), "");
    EXPECT_EQ(signs, (QStringList{"Debit", "Credit"}));
    ASSERT_EQ(accounts.size(), 2);
    EXPECT_NE(accounts[0], accounts[1]);
    EXPECT_FALSE(accounts[0].isEmpty());
    model.Close();
}

// The demonstration company starts with a small stock, received as a receipt
// without an order is and known to the stand-in host as the dealership's:
// its first new issue takes a plate of an ordered plate box and a sticker by
// keys, each reserved for the deal. A second start receives nothing again.
TEST(DemoCompanyInTheProgram, TheFirstNewIssueTakesAPlateFromTheShippedStock) {
    ProgramClerk clerk{[](QWidget* modal, QStringList&) { return ProgramClerk::NewTitleRegistration(modal); }};
    const plat::ScopedFixedClock onShippedStock(fixture_dates::shippedStickersDay());
    RunningProgram program;
    ASSERT_TRUE(program.start());
    db::Database& stock = db::Database::inventory();
    const int year = plat::clock().today().year();
    const auto available = [&stock](const QString& tag) {
        return stock.scalar("select sum(IvAvailable) from IvMaster where IvTagCode = ?", {tag}).toInt();
    };
    EXPECT_EQ(available("PASB"), 10);
    EXPECT_EQ(available("TRKB"), 5);
    EXPECT_EQ(available(QString::number(year)), 10);
    EXPECT_EQ(available(QString::number(year + 1)), 10);
    EXPECT_EQ(available("VR1A"), 5);
    EXPECT_EQ(available("VRP"), 5);
    EXPECT_EQ(stock.scalar("select IvSerialLow || '-' || IvSerialHigh from IvMaster where IvTagCode = 'PASB'").toString(),
              "2DM1001-2DM1010");
    EXPECT_EQ(stock.scalar("select count(*) from IvMaster where IvRcvdDate = ?", {plat::clock().today()}).toInt(),
              6);
    for (const char* serial : {"2DM1001", "2DM1010"})
        EXPECT_EQ(InventoryStateRecords::ItemStatus(program.host().store(), "DEMO0001", "PASB", serial), "O") << serial;

    RegEntryWindow* entry = entry_keys::newDeal(program);
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    const QString control = entry->session().currentControl();
    FieldModel& model = entry->session().model();
    entry_keys::typeKeys(entry, FieldId::mcbPlateTagCode, "N");
    QStringList codes;
    for (const QString& item : model.items(FieldId::mcbTagStickerNewVehicleClass))
        codes << item.section('|', 1);
    EXPECT_EQ(codes, (QStringList{"PASB", "TRKB"})) << "the plate boxes; never stickers, unstickers or permits";
    entry_keys::typeKeys(entry, FieldId::mcbTagStickerNewVehicleClass, "PASB");
    EXPECT_EQ(model.text(FieldId::edTagStickerNewTagNumber), "2DM1001") << clerk.boxes.join('|').toStdString();
    const QString sticker = model.text(FieldId::edTagStickerSticker);
    EXPECT_FALSE(sticker.isEmpty()) << clerk.boxes.join('|').toStdString();
    for (const QString& serial : {QString("2DM1001"), sticker}) {
        EXPECT_EQ(stock.scalar("select IvStat from IvDetail where IvSerial = ?", {serial}).toString(), "V") << serial.toStdString();
        EXPECT_EQ(stock.scalar("select IvControlID from IvDetail where IvSerial = ?", {serial}).toString(), control)
            << serial.toStdString();
    }
    entry_keys::shootField(entry, FieldId::mcbTagStickerNewVehicleClass, "demo-company-first-new-issue");
    ASSERT_TRUE(entry_keys::exitDeal(entry));
    EXPECT_EQ(RunningProgram::regt(control, "Plate"), "2DM1001");

    program.stop();
    ASSERT_TRUE(program.start());
    EXPECT_EQ(db::Database::inventory().scalar("select count(*) from IvMaster").toInt(), 6);
    EXPECT_EQ(available("PASB"), 9);
}
