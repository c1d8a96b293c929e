// The Tag/Sticker page in the running program on the demonstration company,
// logged on as CLERK: a new Title Registration deal made from the
// registration list gets its type of registration from the keyboard, its
// tab turns ready only once the page holds what the type needs, and after
// Exit the stored row has the type and the page's values. A deal holding a
// plate asks before its type changes. Pictures of the page are kept beside
// the test program (screens/).
#include "core/forms/validation/TValControlItem.h"
#include "entry/model/pages/DealSession.h"
#include "entry/ui/FieldBinder.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/workflow/newreg/RegNewRules.h"
#include "host/workflow/newreg/TRegNewForm.h"
#include "host/workflow/reglist/TfrmReglist.h"
#include "platform/Clock.h"
#include "platform/db/Database.h"
#include "tests/common/ClerkTyping.h"
#include "tests/shell/program/EntryWindowKeys.h"
#include "tests/support/FixtureDates.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"

#include <QAbstractItemView>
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

using testing_support::pressAsClerk;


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

// The clerk's pick of the item captioned `caption` in a list box: the box
// reached, its list opened with Alt+Down, the arrow keys moved from the top
// to the item and Return pressed; the box left with Tab.
void pickByCaption(RegEntryWindow* entry, FieldId field, const QString& caption) {
    auto* box = qobject_cast<QComboBox*>(entry->binder().widget(field));
    ASSERT_TRUE(box) << ControlRegistry::nameOf(field).toStdString();
    entry_keys::focus(entry, box);
    pressAsClerk(box, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(waitFor([box] { return box->view()->isVisible(); })) << ControlRegistry::nameOf(field).toStdString();
    QAbstractItemView* list = box->view();
    const auto shown = [list] { return list->currentIndex().data().toString().section(u'|', 0, 0); };
    pressAsClerk(list, Qt::Key_Home);
    for (int i = 0; i < box->count() && !shown().endsWith(u' ' + caption); ++i)
        pressAsClerk(list, Qt::Key_Down);
    ASSERT_TRUE(shown().endsWith(u' ' + caption)) << shown().toStdString();
    pressAsClerk(list, Qt::Key_Return);
    ASSERT_TRUE(waitFor([box] { return !box->view()->isVisible(); }));
    pressAsClerk(box, Qt::Key_Tab);
    QCoreApplication::processEvents();
}

// A renewal transfer of a registration that runs 14 more months.
void addRenewalTransfer(const QString& control) {
    RunningProgram::addDeal({{"Control", control}, {"TransactionStatus", "I"}, {"TransType", "REGT"},
                             {"Own1Type", "I"}, {"OwnNames", "1"}, {"VehType", "M"}});
}

} // namespace

// NEW ISSUE and TRANSFER typed into the type box of a new deal. A new
// issue needs a plate from stock, so its tab stays not ready with a class
// picked and nothing reserved; a transfer is ready once its current
// expiration, tag number, VIN and both plate classes are in.
TEST(PlatePageInTheProgram, ANewTitleRegistrationGetsItsTypeFromTheKeyboard) {
    // A new issue runs out in a year whose stickers the shipped stock holds.
    const plat::ScopedFixedClock day(fixture_dates::shippedStickersDay());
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
    const QDate today = plat::clock().today();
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
    // The plate classes by their codes, shown with their captions.
    entry_keys::typeKeys(entry, F::mcbTagStickerPreviousVehicleClass, "A");
    EXPECT_FALSE(plateTabReady(entry)) << "no new plate class yet";
    entry_keys::typeKeys(entry, F::mcbTagStickerNewVehicleClass, "A");
    EXPECT_EQ(model.code(F::mcbTagStickerPreviousVehicleClass), "A");
    EXPECT_EQ(model.code(F::mcbTagStickerNewVehicleClass), "A");
    EXPECT_TRUE(model.text(F::mcbTagStickerNewVehicleClass).endsWith(" PASSENGER"))
        << model.text(F::mcbTagStickerNewVehicleClass).toStdString();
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
    EXPECT_EQ(plateStored("Regt2", control, "OldPlateType"), "A");
    EXPECT_EQ(plateStored("Regt2", control, "PlateType"), "A");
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

// A renewal transfer whose registration runs 14 more months may change its
// plate class only as the class rules allow: from a passenger plate (A) to a
// multipurpose one (M) it may, so the current expiration date is valid after
// the notice that the date lies more than 11 months ahead. The same whether
// the clerk types the classes' codes or picks the items captioned
// PASSENGER and MULTIPURPOSE with the arrow keys; both deals store the codes.
TEST(PlatePageInTheProgram, ARenewalTransferFromAPassengerToAMultipurposePlateIsValid) {
    const plat::ScopedFixedClock day(fixture_dates::shippedStickersDay());
    PlateClerk clerk;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    addRenewalTransfer("W0000001");
    addRenewalTransfer("W0000002");
    const QDate ahead = fixture_dates::fromToday(0).addMonths(14);
    const QDate current(ahead.year(), ahead.month(), 12);
    const QString currentEnd = QDate(ahead.year(), ahead.month(), ahead.daysInMonth()).toString("yyyyMMdd");
    for (const QString control : {"W0000001", "W0000002"}) {
        SCOPED_TRACE(control.toStdString());
        const bool byCaption = control == QLatin1String("W0000002");
        RegEntryWindow* entry = entry_keys::openDeals(program, {control});
        ASSERT_TRUE(entry) << clerk.clerk.boxes.join('|').toStdString();
        FieldModel& model = entry->session().model();
        entry_keys::typeKeys(entry, F::mcbPlateTagCode, "R");
        ASSERT_EQ(entry->session().snapshot().PlateTagCode.str(), "W");
        clerk.clerk.boxes.clear();
        entry_keys::typeKeys(entry, F::deTagStickerCurrentExpirationDate, current.toString("MMddyyyy"));
        EXPECT_EQ(clerk.clerk.boxes, QStringList{"Current expiration date cannot be more than 11 months in the "
                                                 "future.\nChange Type of Registration to Transfer."});
        EXPECT_EQ(model.storage(F::deTagStickerCurrentExpirationDate), currentEnd) << "the date stays";
        if (byCaption) {
            pickByCaption(entry, F::mcbTagStickerPreviousVehicleClass, "PASSENGER");
            pickByCaption(entry, F::mcbTagStickerNewVehicleClass, "MULTIPURPOSE");
        } else {
            entry_keys::typeKeys(entry, F::mcbTagStickerPreviousVehicleClass, "A");
            entry_keys::typeKeys(entry, F::mcbTagStickerNewVehicleClass, "M");
        }
        TValControlItem* expiration = entry->session().groups().item(F::deTagStickerCurrentExpirationDate);
        ASSERT_TRUE(expiration);
        EXPECT_TRUE(expiration->Valid()) << "the class change is one the rules allow";
        EXPECT_FALSE(entry->session().groups().invalidFields().contains(F::deTagStickerCurrentExpirationDate));
        ASSERT_EQ(model.code(F::mcbTagStickerPreviousVehicleClass), "A");
        ASSERT_EQ(model.code(F::mcbTagStickerNewVehicleClass), "M");
        entry_keys::shootField(entry, F::deTagStickerCurrentExpirationDate,
                               byCaption ? "plate-page-renewal-transfer-by-caption" : "plate-page-renewal-transfer");
        ASSERT_TRUE(entry_keys::exitDeal(entry)) << clerk.clerk.boxes.join('|').toStdString();
        EXPECT_EQ(plateStored("Regt", control, "PlateTagCode"), "W");
        EXPECT_EQ(plateStored("Regt", control, "MultiExpDate"), currentEnd);
        EXPECT_EQ(plateStored("Regt2", control, "OldPlateType"), "A");
        EXPECT_EQ(plateStored("Regt2", control, "PlateType"), "M");
    }
}
