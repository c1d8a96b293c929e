// The Tag/Sticker page in the running program on the demonstration company,
// logged on as CLERK: a new Title Registration deal made from the
// registration list gets its type of registration from the keyboard, its
// tab turns ready only once the page holds what the type needs, and after
// Exit the stored row has the type and the page's values. A deal holding a
// plate asks before its type changes. Pictures of the page are kept beside
// the test program (screens/).
#include "entry/model/pages/DealSession.h"
#include "entry/ui/FieldBinder.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/workflow/newreg/RegNewRules.h"
#include "host/workflow/newreg/TRegNewForm.h"
#include "host/workflow/reglist/TfrmReglist.h"
#include "platform/db/Database.h"
#include "tests/shell/program/EntryWindowKeys.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"

#include <QRadioButton>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>


using F = FieldId;

namespace {

// The clerk of these tests: a title registration chosen in the new-deal
// dialog; message boxes are answered by ProgramClerk (their default button).
struct PlateClerk {
    ProgramClerk clerk{[](QWidget* modal, QStringList&) { return ProgramClerk::NewTitleRegistration(modal); }};
};

// The colour of the dot on the Tag/Sticker tab: green when the page is ready.
bool plateTabReady(RegEntryWindow* entry) {
    QTabWidget* tabs = entry->RegEntryPageControl;
    const int tab = tabs->indexOf(entry_keys::pageArea(entry, EntryPage::TagSticker));
    const QImage dot = tabs->tabIcon(tab).pixmap(12, 12).toImage();
    const QColor c = dot.pixelColor(6, 6);
    return c.green() > 100 && c.red() < 100;
}

QString plateStored(const QString& table, const QString& control, const QString& field) {
    if (table == QLatin1String("Regt"))
        return RunningProgram::regt(control, field);
    return db::Database::dbCompany()
        .scalar(QString("select %1 from Regt2 where Control = ?").arg(field), {control})
        .toString();
}

} // namespace

// NEW ISSUE and TRANSFER typed into the type box of a new deal. A new
// issue needs a plate from stock, so its tab stays not ready with a class
// picked and nothing reserved; a transfer is ready once its current
// expiration, tag number, VIN and both plate classes are in.
TEST(PlatePageInTheProgram, ANewTitleRegistrationGetsItsTypeFromTheKeyboard) {
    PlateClerk clerk;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    const int noticesAtStart = clerk.clerk.boxes.size();
    RegEntryWindow* entry = entry_keys::newDeal(program);
    ASSERT_TRUE(entry) << clerk.clerk.boxes.join('|').toStdString();
    const QString control = entry->session().currentControl();
    FieldModel& model = entry->session().model();
    DealSession& session = entry->session();

    entry_keys::showPage(entry, EntryPage::TagSticker);
    EXPECT_EQ(model.items(F::mcbPlateTagCode), (QStringList{"NEW ISSUE|N", "TRANSFER|T", "RENEWAL TRANSFER|W"}));
    EXPECT_EQ(model.code(F::mcbPlateTagCode), "");
    EXPECT_FALSE(plateTabReady(entry)) << "nothing chosen";
    EXPECT_EQ(model.code(F::mcbTagStickerCurrentRegistrationPeriod), "") << "no period before the type";
    EXPECT_EQ(model.storage(F::deTagStickerNewExpirationDate), "");
    entry_keys::showPage(entry, EntryPage::TagSticker);
    entry_keys::shoot(entry->window(), "plate-page-new-deal");

    entry_keys::typeKeys(entry, F::mcbPlateTagCode, "N");
    EXPECT_EQ(session.snapshot().PlateTagCode.str(), "N");
    EXPECT_EQ(model.code(F::mcbTagStickerCurrentRegistrationPeriod), "12");
    const QDate today = QDate::currentDate();
    const QDate yearAhead = today.addMonths(12);
    EXPECT_EQ(model.storage(F::deTagStickerNewExpirationDate),
              QDate(yearAhead.year(), yearAhead.month(), yearAhead.daysInMonth()).toString("yyyyMMdd"));
    EXPECT_TRUE(model.effectivelyEnabled(F::mcbTagStickerNewVehicleClass));
    EXPECT_FALSE(plateTabReady(entry)) << "a new issue without a plate";
    entry_keys::showPage(entry, EntryPage::TagSticker);
    entry_keys::shoot(entry->window(), "plate-page-new-issue");

    entry_keys::typeKeys(entry, F::mcbPlateTagCode, "T");
    ASSERT_EQ(session.snapshot().PlateTagCode.str(), "T");
    EXPECT_EQ(model.caption(F::dePlateIssueDate), "Transfer Date:");
    EXPECT_EQ(model.text(F::mcbTagStickerCurrentRegistrationPeriod), "CURRENT");
    EXPECT_FALSE(plateTabReady(entry));

    // Five months ahead: neither expired nor due for renewal.
    const QDate ahead = today.addMonths(5);
    const QDate current(ahead.year(), ahead.month(), 12);
    entry_keys::typeKeys(entry, F::deTagStickerCurrentExpirationDate, current.toString("MMddyyyy"));
    const QString currentEnd = QDate(ahead.year(), ahead.month(), ahead.daysInMonth()).toString("yyyyMMdd");
    EXPECT_EQ(model.storage(F::deTagStickerCurrentExpirationDate), currentEnd) << "the month's last day";
    EXPECT_EQ(model.storage(F::deTagStickerNewExpirationDate), currentEnd) << "a transfer keeps its expiration";
    entry_keys::typeKeys(entry, F::edTagStickerCurrentTagNumber, "1AB2345");
    entry_keys::typeKeys(entry, F::edVINOriginal, "1FTFW1E50JFA12345");
    entry_keys::typeKeys(entry, F::mcbTagStickerPreviousVehicleClass, "PAS");
    EXPECT_FALSE(plateTabReady(entry)) << "no new plate class yet";
    entry_keys::typeKeys(entry, F::mcbTagStickerNewVehicleClass, "PAS");
    EXPECT_EQ(model.code(F::mcbTagStickerPreviousVehicleClass), "PASSENGER");
    EXPECT_EQ(model.code(F::mcbTagStickerNewVehicleClass), "PASSENGER");
    EXPECT_TRUE(plateTabReady(entry)) << entry->session().groups().invalidFields().size();
    entry_keys::showPage(entry, EntryPage::TagSticker);
    entry_keys::shoot(entry->window(), "plate-page-transfer");
    // On a clerk's 1366x768 screen (the size the program starts with) the
    // page's groups show uncut, side by side.
    QScrollArea* area = entry_keys::pageArea(entry, EntryPage::TagSticker);
    for (const char* group : {"gbTagStickerCurrent", "gbTagStickerPrevious", "gbTagStickerNew"}) {
        QWidget* box = entry->findChild<QWidget*>(group);
        ASSERT_TRUE(box) << group;
        const QRect shown(box->mapTo(area->viewport(), QPoint()), box->size());
        EXPECT_TRUE(area->viewport()->rect().contains(shown)) << group;
    }
    entry_keys::showPage(entry, EntryPage::TagSticker);
    entry_keys::shoot(entry->window(), "plate-page-transfer-1366x768");

    ASSERT_TRUE(entry_keys::exitDeal(entry)) << clerk.clerk.boxes.join('|').toStdString();
    EXPECT_EQ(plateStored("Regt", control, "PlateTagCode"), "T");
    EXPECT_EQ(plateStored("Regt", control, "MultiExpDate"), currentEnd);
    EXPECT_EQ(plateStored("Regt", control, "PlateExpDate"), currentEnd);
    EXPECT_EQ(plateStored("Regt", control, "RegMonths"), "0");
    EXPECT_EQ(plateStored("Regt", control, "Plate"), "1AB2345");
    EXPECT_EQ(plateStored("Regt", control, "Lien2FirstName"), "1FTFW1E50JFA12345");
    EXPECT_EQ(plateStored("Regt", control, "PlateIssueDate"), today.toString("yyyyMMdd"));
    EXPECT_EQ(plateStored("Regt2", control, "OldPlateType"), "PASSENGER");
    EXPECT_EQ(plateStored("Regt2", control, "PlateType"), "PASSENGER");
    EXPECT_EQ(clerk.clerk.boxes.size(), noticesAtStart) << "no message on the way: "
                                                        << clerk.clerk.boxes.join('|').toStdString();
}

// A deal holding a plate: choosing another type asks first; No (the
// default) keeps the new issue and its plate.
TEST(PlatePageInTheProgram, ChangingTheTypeOfADealHoldingAPlateAsksFirst) {
    PlateClerk clerk;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    clerk.clerk.boxes.clear();
    RunningProgram::addDeal({{"Control", "P0000001"}, {"TransactionStatus", "I"}, {"TransType", "REGT"},
                             {"PlateTagCode", "N"}, {"Own1Type", "I"}, {"OwnNames", "1"}, {"PlateId", "12"},
                             {"Plate", "1AB2345"}});
    RegEntryWindow* entry = entry_keys::openDeals(program, {"P0000001"});
    ASSERT_TRUE(entry);
    entry_keys::typeKeys(entry, F::mcbPlateTagCode, "T");
    EXPECT_EQ(clerk.clerk.boxes,
              QStringList{"Do you wish to change the Type of Registration?\n(This will return current inventory)"});
    EXPECT_EQ(entry->session().model().code(F::mcbPlateTagCode), "N");
    EXPECT_EQ(entry->session().snapshot().PlateTagCode.str(), "N");
    EXPECT_EQ(entry->session().snapshot().PlateId, 12);
    ASSERT_TRUE(entry_keys::exitDeal(entry));
    EXPECT_EQ(RunningProgram::regt("P0000001", "PlateTagCode"), "N");
    EXPECT_EQ(RunningProgram::regt("P0000001", "PlateId"), "12");
}
