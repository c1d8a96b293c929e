// The Tag/Sticker page in the running program on the demonstration company,
// logged on as CLERK: a new Title Registration deal made from the
// registration list gets its type of registration from the keyboard, its
// tab turns ready only once the page holds what the type needs, and after
// Exit the stored row has the type and the page's values. A deal holding a
// plate asks before its type changes. Pictures of the page are kept beside
// the test program (screens/).
#include "entry/model/DealSession.h"
#include "entry/ui/FieldBinder.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/RegNewRules.h"
#include "host/TRegNewForm.h"
#include "host/TfrmReglist.h"
#include "platform/db/Database.h"
#include "tests/shell/ProgramClerk.h"
#include "tests/shell/RunningProgram.h"

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using F = FieldId;

namespace {

// The clerk of these tests: a title registration chosen in the new-deal
// dialog; message boxes are answered by ProgramClerk (their default button).
struct PlateClerk {
    ProgramClerk clerk{[](QWidget* modal, QStringList&) {
        if (auto* newDeal = qobject_cast<TRegNewForm*>(modal)) {
            newDeal->typeButtons.value(RegNew::dtTitleRegistration)->click();
            newDeal->btnDone->click();
            return true;
        }
        return false;
    }};
};

QScrollArea* platePageArea(RegEntryWindow* entry) {
    QWidget* sheet = entry->sheet(EntryPage::TagSticker);
    return sheet ? qobject_cast<QScrollArea*>(sheet->parentWidget()->parentWidget()) : nullptr;
}

// The colour of the dot on the Tag/Sticker tab: green when the page is ready.
bool plateTabReady(RegEntryWindow* entry) {
    QTabWidget* tabs = entry->RegEntryPageControl;
    const QImage dot = tabs->tabIcon(tabs->indexOf(platePageArea(entry))).pixmap(12, 12).toImage();
    const QColor c = dot.pixelColor(6, 6);
    return c.green() > 100 && c.red() < 100;
}

void showPlatePage(RegEntryWindow* entry) {
    entry->RegEntryPageControl->setCurrentWidget(platePageArea(entry));
    QTest::qWait(50);
}

// Focuses the field's box, types the keys one at a time and leaves it with Tab.
void typeIntoPlate(RegEntryWindow* entry, FieldId field, const QString& keys) {
    showPlatePage(entry);
    QWidget* w = entry->binder().widget(field);
    ASSERT_TRUE(w && w->isVisible() && w->isEnabled()) << ControlRegistry::nameOf(field).toStdString();
    platePageArea(entry)->ensureWidgetVisible(w);
    QApplication::setActiveWindow(entry->window());
    w->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitFor([w] { return w->hasFocus() || w->isAncestorOf(QApplication::focusWidget()); }))
        << ControlRegistry::nameOf(field).toStdString();
    QWidget* target = QApplication::focusWidget();
    if (qobject_cast<QComboBox*>(target))
        QTest::qWait(QApplication::keyboardInputInterval() + 50);
    if (auto* edit = qobject_cast<QLineEdit*>(target)) {
        edit->selectAll();
        edit->setCursorPosition(0);
        edit->selectAll();
    }
    // A question a key brings up takes the focus while it is open; the
    // keys after it go to the field again.
    const auto focused = [w] {
        QWidget* f = QApplication::focusWidget();
        return f && (f == w || w->isAncestorOf(f)) ? f : w;
    };
    for (QChar c : keys)
        QTest::keyClick(focused(), c.toLatin1());
    QTest::keyClick(focused(), Qt::Key_Tab);
    QTest::qWait(50);
}

void shootPlate(RegEntryWindow* entry, const QString& name) {
    showPlatePage(entry);
    const QString folder = QCoreApplication::applicationDirPath() + "/screens/";
    QDir().mkpath(folder);
    entry->window()->grab().save(folder + QString("%1-%2.png").arg(name, QGuiApplication::platformName()));
}

RegEntryWindow* newPlateDeal(RunningProgram& program) {
    TfrmReglist* list = program.registrationList();
    if (!list)
        return nullptr;
    list->actNewExecute();
    if (!waitFor([] {
            return RegEntryWindow::Instance() && !RegEntryWindow::Instance()->session().currentControl().isEmpty();
        }))
        return nullptr;
    return RegEntryWindow::Instance();
}

bool exitPlate(RegEntryWindow* entry) {
    QPointer<RegEntryWindow> alive(entry);
    entry->ExitBtn->click();
    return waitFor([&alive] { return !alive; });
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
    RegEntryWindow* entry = newPlateDeal(program);
    ASSERT_TRUE(entry) << clerk.clerk.boxes.join('|').toStdString();
    const QString control = entry->session().currentControl();
    FieldModel& model = entry->session().model();
    DealSession& session = entry->session();

    showPlatePage(entry);
    EXPECT_EQ(model.items(F::mcbPlateTagCode), (QStringList{"NEW ISSUE|N", "TRANSFER|T", "RENEWAL TRANSFER|W"}));
    EXPECT_EQ(model.code(F::mcbPlateTagCode), "");
    EXPECT_FALSE(plateTabReady(entry)) << "nothing chosen";
    EXPECT_EQ(model.code(F::mcbTagStickerCurrentRegistrationPeriod), "") << "no period before the type";
    EXPECT_EQ(model.storage(F::deTagStickerNewExpirationDate), "");
    shootPlate(entry, "plate-page-new-deal");

    typeIntoPlate(entry, F::mcbPlateTagCode, "N");
    EXPECT_EQ(session.snapshot().PlateTagCode.str(), "N");
    EXPECT_EQ(model.code(F::mcbTagStickerCurrentRegistrationPeriod), "12");
    const QDate today = QDate::currentDate();
    const QDate yearAhead = today.addMonths(12);
    EXPECT_EQ(model.storage(F::deTagStickerNewExpirationDate),
              QDate(yearAhead.year(), yearAhead.month(), yearAhead.daysInMonth()).toString("yyyyMMdd"));
    EXPECT_TRUE(model.effectivelyEnabled(F::mcbTagStickerNewVehicleClass));
    EXPECT_FALSE(plateTabReady(entry)) << "a new issue without a plate";
    shootPlate(entry, "plate-page-new-issue");

    typeIntoPlate(entry, F::mcbPlateTagCode, "T");
    ASSERT_EQ(session.snapshot().PlateTagCode.str(), "T");
    EXPECT_EQ(model.caption(F::dePlateIssueDate), "Transfer Date:");
    EXPECT_EQ(model.text(F::mcbTagStickerCurrentRegistrationPeriod), "CURRENT");
    EXPECT_FALSE(plateTabReady(entry));

    // Five months ahead: neither expired nor due for renewal.
    const QDate ahead = today.addMonths(5);
    const QDate current(ahead.year(), ahead.month(), 12);
    typeIntoPlate(entry, F::deTagStickerCurrentExpirationDate, current.toString("MMddyyyy"));
    const QString currentEnd = QDate(ahead.year(), ahead.month(), ahead.daysInMonth()).toString("yyyyMMdd");
    EXPECT_EQ(model.storage(F::deTagStickerCurrentExpirationDate), currentEnd) << "the month's last day";
    EXPECT_EQ(model.storage(F::deTagStickerNewExpirationDate), currentEnd) << "a transfer keeps its expiration";
    typeIntoPlate(entry, F::edTagStickerCurrentTagNumber, "1AB2345");
    typeIntoPlate(entry, F::edVINOriginal, "1FTFW1E50JFA12345");
    typeIntoPlate(entry, F::mcbTagStickerPreviousVehicleClass, "PAS");
    EXPECT_FALSE(plateTabReady(entry)) << "no new plate class yet";
    typeIntoPlate(entry, F::mcbTagStickerNewVehicleClass, "PAS");
    EXPECT_EQ(model.code(F::mcbTagStickerPreviousVehicleClass), "PASSENGER");
    EXPECT_EQ(model.code(F::mcbTagStickerNewVehicleClass), "PASSENGER");
    EXPECT_TRUE(plateTabReady(entry)) << entry->session().groups().invalidFields().size();
    shootPlate(entry, "plate-page-transfer");
    // On a clerk's 1366x768 screen the page's groups show uncut, side by side.
    entry->window()->resize(1366, 768);
    QTest::qWait(100);
    QScrollArea* area = platePageArea(entry);
    for (const char* group : {"gbTagStickerCurrent", "gbTagStickerPrevious", "gbTagStickerNew"}) {
        QWidget* box = entry->findChild<QWidget*>(group);
        ASSERT_TRUE(box) << group;
        const QRect shown(box->mapTo(area->viewport(), QPoint()), box->size());
        EXPECT_TRUE(area->viewport()->rect().contains(shown)) << group;
    }
    shootPlate(entry, "plate-page-transfer-1366x768");

    ASSERT_TRUE(exitPlate(entry)) << clerk.clerk.boxes.join('|').toStdString();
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
    TfrmReglist* list = program.registrationList();
    ASSERT_TRUE(list);
    list->RefreshList();
    list->SelectControls({"P0000001"});
    list->actOpenExecute();
    ASSERT_TRUE(waitFor([] { return RegEntryWindow::Instance() && RegEntryWindow::Instance()->activations() >= 1; }));
    RegEntryWindow* entry = RegEntryWindow::Instance();
    typeIntoPlate(entry, F::mcbPlateTagCode, "T");
    EXPECT_EQ(clerk.clerk.boxes,
              QStringList{"Do you wish to change the Type of Registration?\n(This will return current inventory)"});
    EXPECT_EQ(entry->session().model().code(F::mcbPlateTagCode), "N");
    EXPECT_EQ(entry->session().snapshot().PlateTagCode.str(), "N");
    EXPECT_EQ(entry->session().snapshot().PlateId, 12);
    ASSERT_TRUE(exitPlate(entry));
    EXPECT_EQ(RunningProgram::regt("P0000001", "PlateTagCode"), "N");
    EXPECT_EQ(RunningProgram::regt("P0000001", "PlateId"), "12");
}
