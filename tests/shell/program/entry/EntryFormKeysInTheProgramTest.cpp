// The entry form of the running program driven only by the clerk's keys and
// clicks: every tab's Alt key with every kind of box focused brings the page
// up and changes nothing the deal holds; a deal without a type shown after a
// 60-day deal takes no kind of the deal before it, is never ready and is not
// sent; Correction is offered by the status rule and, where it is not, no
// key or click makes the deal a correction. Pictures are kept beside the
// test program (screens/).
#include "core/forms/validation/TValGroup.h"
#include "entry/model/actions/RegEntryController.h"
#include "entry/model/fields/EntryValidation.h"
#include "entry/model/pages/DealSession.h"
#include "entry/model/rules/DealPredicates.h"
#include "entry/ui/FieldBinder.h"
#include "entry/ui/RegEntryActionList.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/workflow/newreg/TRegNewForm.h"
#include "platform/Clock.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "tests/common/ClerkTyping.h"
#include "tests/shell/program/EntryWindowKeys.h"
#include "tests/support/FixtureDates.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

using testing_support::pressAsClerk;
using F = FieldId;

namespace {

// Every stored field of a deal's Regt row, "name=value", in table order.
QStringList keysStoredRow(const QString& control) {
    db::Query q(QString::fromLatin1(db::Database::CompanyAlias));
    q.addSql(QStringLiteral("select * from Regt where Control = :c"));
    q.setParam(QStringLiteral("c"), control);
    q.open();
    QStringList row;
    if (!q.isEmpty())
        for (const QString& name : q.fieldNames())
            row << name + u'=' + q[name].asString();
    q.close();
    return row;
}

// What every box of the form shows and holds.
QStringList keysShownValues(RegEntryWindow* entry) {
    const FieldModel& m = entry->session().model();
    QStringList values;
    for (const ControlDef& def : ControlRegistry::all())
        if (def.page != EntryPage::Shell && ControlRegistry::holdsValue(def.type))
            values << def.name + u'=' + m.text(def.id) + u'|' + m.storage(def.id) + u'|'
                          + (m.checked(def.id) ? u'X' : u'-');
    return values;
}

// The fields in the two lists whose values differ.
QString keysDifferences(const QStringList& before, const QStringList& after) {
    QStringList out;
    for (int i = 0; i < qMin(before.size(), after.size()); ++i)
        if (before[i] != after[i])
            out << before[i] + " -> " + after[i].section(u'=', 1);
    return out.join("; ");
}

EntryPage keysShownPage(RegEntryWindow* entry) {
    QWidget* current = entry->RegEntryPageControl->currentWidget();
    for (EntryPage page : {EntryPage::Owner, EntryPage::Lessee, EntryPage::Vehicle, EntryPage::Lien,
                           EntryPage::TagSticker, EntryPage::Beneficiary})
        if (entry_keys::pageArea(entry, page) == current)
            return page;
    return EntryPage::Shell;
}

// A title-and-registration deal of a new car of this year, owner and
// vehicle filled in.
void keysAddTitleDeal(const QString& control) {
    RunningProgram::addDeal({{"Control", control},          {"TransactionStatus", "I"},
                             {"TransType", "REGT"},         {"PlateTagCode", "N"},
                             {"VehVIN", "1HGCM82633A004352"}, {"VehYear", QString::number(plat::clock().today().year())},
                             {"VehType", "A"},              {"VehMake", "HOND"},
                             {"VehicleStatus", "N"},        {"VehRecallInd", "Y"},
                             {"VehBody", "4D"},             {"Own1Type", "I"},
                             {"OwnNames", "1"},             {"Own1FirstName", "ANNA"},
                             {"Own1LastName", "BELL"},      {"OwnAddress1", "5 ELM ST"},
                             {"OwnCity", "TOWSON"},         {"OwnState", "MD"},
                             {"OwnZIP", "21204"},           {"OwnCounty", "BALTIMORE COUNTY"},
                             {"Own1ID", "19800101"},        {"LienNames", "N"},
                             {"Cost", "2450000"},           {"Lien1Chg", "N"}});
}

// A 60-day deal as the stand-in takes it.
void keysAddSixtyDayDeal(const QString& control, const QList<std::pair<QString, QString>>& more) {
    QList<std::pair<QString, QString>> values{
        {"Control", control},        {"StateCode", "MD01"},      {"TransactionStatus", "N"}, {"TransType", "REGT"},
        {"PlateTagCode", "X"},       {"RegMonths", "24"},        {"VehEmptyWeight", "3200"}, {"VehVIN", "2T1BURHE0JC012345"},
        {"VehYear", "2018"},         {"VehMake", "TOYT"},        {"VehType", "P"},           {"Lease2Character", "BLK"},
        {"Own1Type", "I"},           {"Own1LastName", "BELL"},   {"Own1FirstName", "JANE"},  {"OwnAddress1", "5 ELM ST"},
        {"OwnCity", "TOWSON"},       {"OwnState", "MD"},         {"OwnZIP", "21204"},        {"LienNames", "N"},
        {"Own1TimeState", "MD"},     {"LeaseMailState", "MD"},   {"PlateExpDate", "20270212"}};
    for (const auto& v : more) {
        values.removeIf([&](const auto& p) { return p.first == v.first; });
        values.append(v);
    }
    RunningProgram::addDeal(values);
}


// The kinds of box a clerk can leave the focus in, on the deal shown.
struct KeysBox {
    const char* kind;
    QWidget* widget;
};

// Every tab's Alt key pressed with each box of `boxes` focused: the page of
// the key comes up (a hidden tab's key changes neither the page nor anything
// else) and nothing any box shows changes; the deal stored at Exit is the
// one stored before the keys.
void keysPressEveryTabKey(RunningProgram& program, ProgramClerk& clerk, const QString& control,
                          const std::function<QList<KeysBox>(RegEntryWindow*)>& boxesOf, const QString& pictures) {
    // The deal as stored before it was first shown.
    const QStringList storedBefore = keysStoredRow(control);
    ASSERT_FALSE(storedBefore.isEmpty());

    RegEntryWindow* entry = entry_keys::openDeals(program, {control});
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    const std::pair<Qt::Key, EntryPage> keys[] = {{Qt::Key_L, EntryPage::Lien},
                                                  {Qt::Key_K, EntryPage::TagSticker},
                                                  {Qt::Key_V, EntryPage::Vehicle},
                                                  {Qt::Key_O, EntryPage::Owner},
                                                  {Qt::Key_S, EntryPage::Lessee}};
    int picture = 0;
    for (const KeysBox& box : boxesOf(entry)) {
        ASSERT_TRUE(box.widget) << box.kind;
        SCOPED_TRACE(std::string(box.kind) + " " + box.widget->objectName().toStdString());
        for (const auto& [key, page] : keys) {
            const std::string what = std::string("Alt+") + char(key);
            entry_keys::focus(entry, box.widget);
            ASSERT_FALSE(testing::Test::HasFatalFailure()) << what;
            const EntryPage before = keysShownPage(entry);
            const QStringList shown = keysShownValues(entry);
            entry_keys::press(entry, key, Qt::AltModifier);
            const EntryPage expected = entry_keys::tabShown(entry, page) ? page : before;
            EXPECT_TRUE(waitFor([&] { return keysShownPage(entry) == expected; }))
                << what << ": page " << int(keysShownPage(entry)) << " instead of " << int(expected);
            QCoreApplication::processEvents();
            EXPECT_EQ(keysShownValues(entry), shown)
                << what << ": " << keysDifferences(shown, keysShownValues(entry)).toStdString();
            if (picture < 5 && std::string(box.kind) == "list box")
                entry_keys::shoot(entry->window(), QStringLiteral("%1-%2").arg(pictures).arg(++picture));
        }
    }
    ASSERT_TRUE(entry_keys::exitDeal(entry));
    const QStringList storedAfter = keysStoredRow(control);
    EXPECT_EQ(storedAfter, storedBefore) << keysDifferences(storedBefore, storedAfter).toStdString();
}

} // namespace

// On a title deal: a line box, a date box, a list box, a list box that
// takes typing, a money box, the CAL LEV box, the class,
// lienholder and registration-type boxes and the control-number box; the
// Lessee tab is hidden on an individual's deal.
TEST(EntryFormKeysInTheProgram, EveryTabsAltKeyChangesThePageAndNoBoxOfATitleDeal) {
    const plat::ScopedFixedClock fixedToday(fixture_dates::shippedStickersDay());
    ProgramClerk clerk;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    program.form().showMaximized();
    keysAddTitleDeal("K0000001");
    keysPressEveryTabKey(program, clerk, "K0000001", [](RegEntryWindow* entry) {
        FieldBinder& b = entry->binder();
        return QList<KeysBox>{
            {"line box", b.widget(F::edOwn1Street)},
            {"date box", b.widget(F::deOwn1DateOfBirth)},
            {"list box", b.widget(F::mcbOwnType)},
            {"typed list box", b.widget(F::cbOwn1County)},
            {"money box", b.widget(F::ceVehSalesPrice)},
            {"CAL LEV box", b.widget(F::mcbCALLEV)},
            {"vehicle class box", b.widget(F::mcbVehicleClass)},
            {"lienholders box", b.widget(F::mcbLienNames)},
            {"registration type box", b.widget(F::mcbPlateTagCode)},
            {"control-number box", entry->ControlCombo},
        };
    }, QStringLiteral("alt-key-title-deal"));
}

// On a 60-day deal: its check box (New Address), its licence-state box and
// its tag-number line box; the Lien tab is hidden on a 60-day deal.
TEST(EntryFormKeysInTheProgram, EveryTabsAltKeyChangesThePageAndNoBoxOfASixtyDayDeal) {
    const plat::ScopedFixedClock fixedToday(fixture_dates::shippedStickersDay());
    ProgramClerk clerk;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    program.form().showMaximized();
    keysAddSixtyDayDeal("K0000003", {{"TransactionStatus", "I"}});
    keysPressEveryTabKey(program, clerk, "K0000003", [](RegEntryWindow* entry) {
        FieldBinder& b = entry->binder();
        return QList<KeysBox>{
            {"check box", b.widget(F::cbxTempTagAddrChange)},
            {"list box", b.widget(F::mcb60dayOwn1License)},
            {"line box", b.widget(F::edOwn1Zip)},
        };
    }, QStringLiteral("alt-key-sixty-day-deal"));
}

// A deal's own keys still work while it has the focus: the owner type box
// takes LEASE by its letter, and the date box steps with the Up key.
TEST(EntryFormKeysInTheProgram, ABoxsOwnKeysStillWork) {
    const plat::ScopedFixedClock fixedToday(fixture_dates::shippedStickersDay());
    ProgramClerk clerk;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    keysAddTitleDeal("K0000002");
    RegEntryWindow* entry = entry_keys::openDeals(program, {"K0000002"});
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    FieldModel& m = entry->session().model();
    entry_keys::typeKeys(entry, F::mcbOwnType, "L");
    EXPECT_EQ(m.code(F::mcbOwnType), "L");
    EXPECT_TRUE(entry_keys::tabShown(entry, EntryPage::Lessee)) << "a lease shows its Lessee tab";
    // On a lease the Lessee tab's own key brings its page up.
    entry_keys::focus(entry, entry->binder().widget(F::mcbOwnType));
    entry_keys::press(entry, Qt::Key_S, Qt::AltModifier);
    EXPECT_TRUE(waitFor([&] { return keysShownPage(entry) == EntryPage::Lessee; }));
    ASSERT_TRUE(entry_keys::exitDeal(entry));
    EXPECT_EQ(RunningProgram::regt("K0000002", "Own1Type"), "L");
}

// A title deal whose type was never chosen, shown after a 60-day deal, is a
// title deal without a type: the 60-day boxes stay shut, the type box is
// open and is what the deal still needs, the deal is never ready, and
// Transmit sends nothing (the stand-in hears of neither deal).
TEST(EntryFormKeysInTheProgram, AnUntypedDealAfterASixtyDayDealIsNeverReadyNorSent) {
    const plat::ScopedFixedClock fixedToday(fixture_dates::shippedStickersDay());
    ProgramClerk clerk;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    program.form().showMaximized();
    // The 60-day deal lacks its VIN: it is not ready either.
    keysAddSixtyDayDeal("A0000001", {{"TransactionStatus", "I"}, {"VehVIN", ""}});
    keysAddSixtyDayDeal("B0000001", {{"TransactionStatus", "J"}, {"PlateTagCode", ""}});
    RegEntryWindow* entry = entry_keys::openDeals(program, {"A0000001", "B0000001"});
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    DealSession& session = entry->session();
    FieldModel& m = session.model();
    ASSERT_EQ(session.currentControl(), "A0000001");
    EXPECT_EQ(session.snapshot().DealKind, DealPredicates::KindX);

    entry_keys::press(entry, Qt::Key_PageDown);
    ASSERT_TRUE(waitFor([&] { return session.currentControl() == "B0000001"; }));
    EXPECT_EQ(session.snapshot().DealKind, DealPredicates::KindNone);
    EXPECT_FALSE(m.effectivelyEnabled(F::gb60dayTempTag) && m.visible(F::gb60dayTempTag))
        << "the 60-day boxes of the deal before";
    EXPECT_TRUE(m.enabled(F::mcbPlateTagCode));
    EXPECT_TRUE(session.groups().invalidFields().contains(F::mcbPlateTagCode));
    EXPECT_EQ(session.snapshot().TransactionStatus.str(), "J");
    entry_keys::shootField(entry, F::mcbPlateTagCode, "untyped-deal-after-a-sixty-day-deal");

    // Transmit: nothing is ready; the form names what is missing.
    program.host().clearRequests();
    clerk.boxes.clear();
    entry_keys::focus(entry, entry->binder().widget(F::edOwn1Street));
    entry_keys::press(entry, Qt::Key_T, Qt::AltModifier);
    ASSERT_TRUE(waitFor([&clerk] { return !clerk.boxes.isEmpty(); }));
    EXPECT_EQ(clerk.boxes, QStringList{"No registrations are ready to send"});
    EXPECT_TRUE(program.form().statusBar()->currentMessage().startsWith("Still needed: "));
    for (const StandInRequest& r : program.host().requests())
        EXPECT_NE(r.control, "B0000001");

    ASSERT_TRUE(entry_keys::exitDeal(entry));
    EXPECT_EQ(RunningProgram::regt("B0000001", "TransactionStatus"), "J");
    EXPECT_EQ(RunningProgram::regt("B0000001", "PlateTagCode"), "");
    EXPECT_EQ(RunningProgram::regt("A0000001", "PlateTagCode"), "X");
}

// Correction over the statuses of a deal: offered for the deals the host
// holds (P, R) and those in correction (Y, Z), and for a complete 60-day tag
// while it may be reprinted (fewer than five reprints stored in Lease2Sex,
// and not reported stolen); elsewhere its button is off, and neither a click
// on it, its Alt key nor a click on "Title #:" changes what is stored. Where
// it is offered, its click makes the deal a correction (a title deal stored
// as Y/PNDR with its row kept to go back to; a 60-day tag with "Correction"
// as its new status) and a second click ends it with the deal as before.
TEST(EntryFormKeysInTheProgram, CorrectionIsOfferedByTheStatusRuleAndRefusedElsewhere) {
    const plat::ScopedFixedClock fixedToday(fixture_dates::shippedStickersDay());
    ProgramClerk clerk;
    // A complete 60-day tag opened from the list asks whether to convert it
    // or correct it: the clerk keeps it and corrects it (No).
    clerk.answerNo = QStringLiteral("convert this 60 Day Temp Tag");
    RunningProgram program;
    ASSERT_TRUE(program.start());
    struct Case {
        const char* status;
        const char* type;
        const char* reprints;  // Lease2Sex
        const char* tagStatus; // EmisOdom
        bool offered;
    };
    const Case cases[] = {{"I", "N", "", "", false},  {"J", "N", "", "", false},  {"N", "N", "", "", false},
                          {"O", "N", "", "", false},  {"P", "N", "", "", true},   {"R", "N", "", "", true},
                          {"T", "N", "", "", false},  {"X", "N", "", "", false},  {"Y", "N", "", "", true},
                          {"Z", "N", "", "", true},   {"O", "X", "", "", false},  {"P", "X", "", "", true},
                          {"T", "X", "", "", true},   {"T", "X", "4", "", true},  {"T", "X", "5", "", false},
                          {"T", "X", "7", "", false}, {"T", "X", "1", "5", false}};
    int n = 0;
    for (const Case& c : cases) {
        const QString control = QStringLiteral("C%1").arg(++n, 7, 10, QLatin1Char('0'));
        const bool tempTag = QByteArray(c.type) == "X";
        const std::string what = std::string(c.status) + " " + c.type + " reprints '" + c.reprints + "' tag status '"
                                 + c.tagStatus + "'";
        SCOPED_TRACE(what);
        if (tempTag)
            keysAddSixtyDayDeal(control, {});
        else
            keysAddTitleDeal(control);
        db::Database::dbCompany().execSql(
            QStringLiteral("update Regt set TransactionStatus = ?, PlateTagCode = ?, Lease2Sex = ?, "
                           "EmisOdom = ?, TransType = ? where Control = ?"),
            {QString::fromLatin1(c.status), QString::fromLatin1(c.type), QString::fromLatin1(c.reprints),
             QString::fromLatin1(c.tagStatus), QString::fromLatin1(QByteArray(c.status) == "X" ? "BACK" : "REGT"),
             control});
        // The deal as stored before it was first shown.
        clerk.boxes.clear();
        const QStringList before = keysStoredRow(control);
        RegEntryWindow* entry = entry_keys::openDeals(program, {control});
        ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
        ASSERT_EQ(entry->session().currentControl(), control);
        EXPECT_EQ(clerk.boxes.filter(clerk.answerNo).size(), tempTag && QByteArray(c.status) == "T" ? 1 : 0)
            << clerk.boxes.join('|').toStdString();
        RegEntryActionList& actions = entry->actionList();
        QToolButton* button = actions.CorrectionBtn;
        EXPECT_EQ(button->isEnabled() && button->isVisible(), c.offered);
        const auto corrections = [] {
            return db::Database::dbCompany().scalar(QStringLiteral("select count(*) from RegtCorr")).toInt();
        };
        if (c.offered) {
            FieldModel& m = entry->session().model();
            entry_keys::click(entry, button);
            EXPECT_TRUE(waitFor([&] { return button->isChecked(); }));
            if (tempTag) {
                EXPECT_EQ(m.code(F::mcb60dayNewStatus), "8");
                EXPECT_TRUE(m.effectivelyEnabled(F::mcb60dayNewStatus));
                EXPECT_EQ(keysStoredRow(control), before) << "nothing stored until the tag is sent";
            } else {
                EXPECT_TRUE(entry->controller().inCorrection());
                EXPECT_EQ(RunningProgram::regt(control, "TransactionStatus"), "Y");
                EXPECT_EQ(RunningProgram::regt(control, "TransType"), "PNDR");
                EXPECT_EQ(db::Database::dbCompany()
                              .scalar(QStringLiteral("select count(*) from RegtCorr where Control = ?"), {control})
                              .toInt(),
                          1)
                    << "the deal as it was, kept to go back to";
            }
            entry_keys::click(entry, button);
            EXPECT_TRUE(waitFor([&] { return !button->isChecked(); }));
            EXPECT_FALSE(entry->controller().inCorrection());
            if (tempTag) {
                EXPECT_NE(m.code(F::mcb60dayNewStatus), "8");
            }
        } else {
            QTest::mouseClick(button, Qt::LeftButton);
            entry_keys::press(entry, Qt::Key_C, Qt::AltModifier);
            if (QWidget* title = entry->findChild<QLabel*>(ControlRegistry::nameOf(F::lblTrade1TitleNo));
                title && title->isVisible())
                QTest::mouseClick(title, Qt::LeftButton);
            // What the keys and clicks posted runs before the checks.
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            EXPECT_FALSE(entry->controller().inCorrection());
            EXPECT_FALSE(button->isChecked());
        }
        EXPECT_EQ(corrections(), 0);
        ASSERT_TRUE(entry_keys::exitDeal(entry));
        EXPECT_EQ(keysStoredRow(control), before) << keysDifferences(before, keysStoredRow(control)).toStdString();
    }
}

// A click on the first trade-in's "Title #:" on the Vehicle page of a
// pending deal makes it a correction, as the Correction button does (stored
// as Y/PNDR, the deal as it was kept to go back to); a second click ends the
// correction with the stored row as before.
TEST(EntryFormKeysInTheProgram, AClickOnTheTradeInsTitleNumberStartsAndEndsTheCorrection) {
    const plat::ScopedFixedClock fixedToday(fixture_dates::shippedStickersDay());
    ProgramClerk clerk;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    const QString control = QStringLiteral("C0000101");
    keysAddTitleDeal(control);
    db::Database::dbCompany().execSql(
        QStringLiteral("update Regt set TransactionStatus = 'P', TradeVIN = ? where Control = ?"),
        {QStringLiteral("1FAHP2E86GG100247"), control});
    const QStringList before = keysStoredRow(control);
    RegEntryWindow* entry = entry_keys::openDeals(program, {control});
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    entry_keys::showPage(entry, EntryPage::Vehicle);
    auto* title = entry->findChild<QLabel*>(ControlRegistry::nameOf(F::lblTrade1TitleNo));
    ASSERT_TRUE(title);
    ASSERT_TRUE(waitFor([title] { return title->isVisible(); })) << "the trade-in's title number is not shown";
    EXPECT_EQ(title->text(), "Title #:");
    QToolButton* button = entry->actionList().CorrectionBtn;
    const auto corrections = [&control] {
        return db::Database::dbCompany()
            .scalar(QStringLiteral("select count(*) from RegtCorr where Control = ?"), {control})
            .toInt();
    };

    entry_keys::click(entry, title);
    ASSERT_TRUE(waitFor([&] { return entry->controller().inCorrection(); })) << clerk.boxes.join('|').toStdString();
    EXPECT_TRUE(button->isChecked());
    EXPECT_EQ(RunningProgram::regt(control, "TransactionStatus"), "Y");
    EXPECT_EQ(RunningProgram::regt(control, "TransType"), "PNDR");
    EXPECT_EQ(corrections(), 1) << "the deal as it was, kept to go back to";
    entry_keys::shootField(entry, F::edtTrade1Title, "title-number-click-correction");

    entry_keys::click(entry, title);
    ASSERT_TRUE(waitFor([&] { return !entry->controller().inCorrection(); }));
    EXPECT_FALSE(button->isChecked());
    EXPECT_EQ(corrections(), 0);
    ASSERT_TRUE(entry_keys::exitDeal(entry));
    EXPECT_EQ(keysStoredRow(control), before) << keysDifferences(before, keysStoredRow(control)).toStdString();
}

// Keys typed in the new-deal dialog over a deal are the dialog's: Alt+D
// (the deal's Delete) asks nothing, Alt+K (a tab's key) leaves the page
// behind as it was, and Done makes the new deal.
TEST(EntryFormKeysInTheProgram, KeysInTheNewDealDialogNeverReachTheDealBehind) {
    const plat::ScopedFixedClock fixedToday(fixture_dates::shippedStickersDay());
    bool answered = false;
    EntryPage pageWhileUp = EntryPage::Shell;
    ProgramClerk clerk([&](QWidget* modal, QStringList&) {
        auto* newDeal = qobject_cast<TRegNewForm*>(modal);
        if (!newDeal || answered)
            return newDeal != nullptr;
        answered = true;
        QPointer<TRegNewForm> form(newDeal);
        // Its own timer: a key wrongly taken may bring up another modal window.
        QTimer::singleShot(0, form, [&, form] {
            // The clerk types once the dialog is the active window: until
            // then the display sends every key to the window behind it.
            ASSERT_TRUE(QTest::qWaitForWindowActive(form));
            pressAsClerk(form->ControlNumberBox, Qt::Key_D, Qt::AltModifier);
            pressAsClerk(form->ControlNumberBox, Qt::Key_K, Qt::AltModifier);
            if (RegEntryWindow* entry = RegEntryWindow::Instance())
                pageWhileUp = keysShownPage(entry);
            if (form)
                QTest::mouseClick(form->btnDone, Qt::LeftButton);
        });
        return true;
    });
    RunningProgram program;
    ASSERT_TRUE(program.start());
    keysAddSixtyDayDeal("D0000001", {{"TransactionStatus", "I"}});
    RegEntryWindow* entry = entry_keys::openDeals(program, {"D0000001"});
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    DealSession& session = entry->session();
    const EntryPage before = keysShownPage(entry);
    ASSERT_NE(before, EntryPage::TagSticker);
    entry_keys::click(entry, entry->actionList().NewBtn);
    ASSERT_TRUE(waitFor([&] { return answered && !QApplication::activeModalWidget(); }, 10000))
        << clerk.boxes.join('|').toStdString();
    EXPECT_TRUE(waitFor([&] { return entry->ControlCombo->count() == 2; }));
    EXPECT_NE(session.currentControl(), "D0000001");
    EXPECT_EQ(pageWhileUp, before);
    for (const QString& box : clerk.boxes)
        EXPECT_FALSE(box.contains("delete", Qt::CaseInsensitive)) << box.toStdString();
    ASSERT_TRUE(entry_keys::exitDeal(entry));
    EXPECT_EQ(RunningProgram::regt("D0000001", "TransactionStatus"), "I");
}
