// The deal entry window as a clerk meets it in the running program on the
// demonstration company: each hook of the deal switch changes the screen,
// the demonstration clerks are offered their deal types, New lands on the
// deal's first visible page with nothing of the deal before, Escape never
// closes the window, and Transmit with nothing ready says so and names what
// is missing. Pictures of the window are kept beside the test program
// (screens/).
#include "core/config/TGlobal.h"
#include "core/data/TRegDataModule.h"
#include "core/forms/controls/TMapComboBox.h"
#include "entry/model/actions/RegEntryController.h"
#include "entry/model/fields/ControlRegistry.h"
#include "entry/model/pages/DealSession.h"
#include "entry/ui/FieldBinder.h"
#include "entry/ui/RegEntryActionList.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/workflow/newreg/RegNewRules.h"
#include "host/workflow/newreg/TRegNewForm.h"
#include "host/workflow/reglist/TfrmReglist.h"
#include "tests/common/ClerkTyping.h"
#include "tests/shell/program/EntryWindowKeys.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRadioButton>
#include <QScrollArea>
#include <QSet>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>
#include <string>

using testing_support::pressAsClerk;
using testing_support::typeAsClerk;
using testing_support::settle;

using F = FieldId;

namespace {

void shoot(QWidget* window, const QString& name) {
    const QString folder = QCoreApplication::applicationDirPath() + "/screens/";
    QDir().mkpath(folder);
    window->grab().save(folder + QString("%1-%2.png").arg(name, QGuiApplication::platformName()));
}

// A deal of the demonstration company in status I.
void addDeal(const QString& control, const QString& plateTagCode, const QString& transType,
             QList<std::pair<QString, QString>> more = {}) {
    using Pair = std::pair<QString, QString>;
    more.prepend(Pair(QStringLiteral("Control"), control));
    more.append(Pair(QStringLiteral("TransactionStatus"), QStringLiteral("I")));
    more.append(Pair(QStringLiteral("TransType"), transType));
    more.append(Pair(QStringLiteral("PlateTagCode"), plateTagCode));
    RunningProgram::addDeal(more);
}

// The page the window shows: its tab is the current one.
EntryPage shownPage(RegEntryWindow* entry) {
    QWidget* current = entry->RegEntryPageControl->currentWidget();
    for (int p = int(EntryPage::Owner); p <= int(EntryPage::AddressChange); ++p)
        if (QWidget* sheet = entry->sheet(EntryPage(p)); sheet && sheet->parentWidget()->parentWidget() == current)
            return EntryPage(p);
    return EntryPage::Shell;
}

DealHook hookNamed(const QString& name) {
    for (int h = 0; h < int(DealHook::Count); ++h)
        if (DealPageHooks::nameOf(DealHook(h)) == name)
            return DealHook(h);
    return DealHook::Count;
}

// What the clerk sees of the shown deal: the page in front, every box of the
// form (text, list, caption, on, shown, enabled), the deal's messages and
// whether its documents are loading.
QStringList shownDeal(RegEntryWindow* entry) {
    const FieldModel& m = entry->session().model();
    QStringList out{QStringLiteral("page %1").arg(entry->RegEntryPageControl->currentIndex())};
    for (int i = 0; i < int(FieldId::Count); ++i) {
        const auto id = FieldId(i);
        out << ControlRegistry::nameOf(id) + '\t' + m.text(id) + '\t' + m.items(id).join('|') + '\t' +
                   m.caption(id) + '\t' + (m.checked(id) ? "on" : "") + (m.visible(id) ? "V" : "-") +
                   (m.enabled(id) ? "E" : "-");
    }
    out << "messages " + entry->controller().messages().join('|');
    out << QStringLiteral("documents %1 %2").arg(entry->controller().ImagesLoading.load()).arg(bool(entry->controller().ImagesLoaded));
    return out;
}

// The clerk's click on the last tab the window shows.
void clickLastTab(RegEntryWindow* entry) {
    QTabBar* bar = entry->RegEntryPageControl->tabBar();
    for (int i = bar->count() - 1; i >= 0; --i)
        if (bar->isTabVisible(i) && bar->isTabEnabled(i)) {
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(i).center());
            return;
        }
}

// The deals shown one after the other by the clerk's Page Down, from the
// first, each left on the last page; what each showed.
QList<QStringList> showEachDeal(RegEntryWindow* entry, const QStringList& controls) {
    QList<QStringList> shown;
    for (int i = 1; i < controls.size(); ++i)
        pressAsClerk(entry->ControlCombo, Qt::Key_PageUp);
    const auto dealShown = [entry] {
        return "the window shows " + entry->session().currentControl().toStdString();
    };
    if (!testing_support::waitForStep(
            "the first deal " + controls.first().toStdString() + " shown by Page Up",
            [&] { return entry->session().currentControl() == controls.first(); }, dealShown))
        return shown;
    shown << shownDeal(entry);
    for (int i = 1; i < controls.size(); ++i) {
        clickLastTab(entry);
        pressAsClerk(entry->ControlCombo, Qt::Key_PageDown);
        if (!testing_support::waitForStep(
                "the deal " + controls[i].toStdString() + " shown by Page Down",
                [&] { return entry->session().currentControl() == controls[i]; }, dealShown))
            return shown;
        shown << shownDeal(entry);
    }
    return shown;
}

// The first line two screens differ in ("" when none).
QString firstDifference(const QStringList& with, const QStringList& without) {
    for (int i = 0; i < qMin(with.size(), without.size()); ++i)
        if (with[i] != without[i])
            return with[i] + "  /without:  " + without[i];
    return with.size() == without.size() ? QString() : QStringLiteral("(length)");
}

} // namespace

// The deal switch of every deal kind calls into the pages through hooks;
// each hook's handler, as the running program registers it, shows on the
// screen: the same Page Downs through the same deals show every deal alike
// twice, and with the handler taken out at least one deal otherwise than
// just before (a hook whose handler did nothing the clerk can see, or that
// nobody registered, fails here).
TEST(EntryFormInTheProgram, EveryHookTheDealSwitchCallsChangesWhatTheClerkSees) {
    ProgramClerk clerk;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    const QList<std::pair<const char*, const char*>> kinds{
        {"N", "REGT"}, {"X", "REGT"}, {"SR", "RENC"}, {"ST", "RENC"}, {"LR", "REGT"}, {"AF", "REGT"},
        {"MA", "REGT"}, {"SI", "REGT"}, {"CP", "REGT"}, {"GT", "REGT"}, {"L", "REGT"}};
    QStringList controls;
    for (int i = 0; i < kinds.size(); ++i) {
        const QString control = QStringLiteral("H%1").arg(i, 7, 10, QLatin1Char('0'));
        // Neighbours differ in what the hooks show: the owner's town, the
        // host's message, the insurer, the previous gross weight, a plate.
        addDeal(control, kinds[i].first, kinds[i].second,
                {{"Own1Type", "I"},
                 {"OwnNames", "1"},
                 {"OwnZIP", i % 2 ? "21740" : "21204"},
                 {"Msg1", QStringLiteral("HOST MESSAGE %1").arg(i)},
                 {"InsCo", QStringLiteral("INSURER %1").arg(i)},
                 {"PrevVehGrossWeight", QString::number(5000 + 100 * i)},
                 {"Plate", i % 2 ? "" : "1AB2345"}});
        controls << control;
    }
    RegEntryWindow* entry = entry_keys::openDeals(program, controls);
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    DealPageHooks& hooks = entry->session().pageHooks();
    hooks.setRecording(true);
    // The deals as the program keeps them once shown and left (the rows
    // written here lack what it stores of a deal), then shown twice alike:
    // a screen depends on the deal and the handlers alone.
    showEachDeal(entry, controls);
    const QList<QStringList> first = showEachDeal(entry, controls);
    ASSERT_EQ(first.size(), controls.size());
    const QList<QStringList> second = showEachDeal(entry, controls);
    ASSERT_EQ(second.size(), controls.size());
    for (int i = 0; i < controls.size(); ++i)
        ASSERT_EQ(firstDifference(first[i], second[i]), "") << controls[i].toStdString();
    QSet<QString> called;
    for (const QString& call : hooks.recorded())
        called << call.section(u'(', 0, 0);
    hooks.setRecording(false);

    // Called by the switch, with handlers whose work these screens cannot
    // show: the pages of the shown deal load in the background (shown by
    // DocumentLoadInTheProgram), every box the plate page's clearing empties
    // the deal's row fills again (PlatePageTest), the state to be titled
    // follows a temporary tag's owner (TempTagDealsInTheProgram), and the
    // deal-type list is built once more by the Tag/Sticker page's showing,
    // which every switch to a deal other than a renewal runs
    // (PlatePageInTheProgram shows the list).
    for (const char* elsewhere :
         {"StartDocumentLoad", "ClearPlatePage", "RefreshStateToBeTitled", "BuildRegistrationTypeList"}) {
        EXPECT_TRUE(called.contains(QString::fromLatin1(elsewhere))) << elsewhere;
        EXPECT_TRUE(hooks.has(hookNamed(QString::fromLatin1(elsewhere)))) << elsewhere;
    }
    for (const char* mine : {"ShowFirstOpenPage", "ApplyComboDefault", "SetRenewalCaptions", "ShowMessages",
                             "FillFromZip", "FillInsurers", "RefreshOwnerPage",
                             "PlateGvwChange", "TagStickerSheetShow", "RebuildPlateTypeList",
                             "SetPrintButtonState"}) {
        SCOPED_TRACE(mine);
        EXPECT_TRUE(called.contains(QString::fromLatin1(mine))) << "not called by the deal switch";
        const DealHook hook = hookNamed(QString::fromLatin1(mine));
        ASSERT_NE(hook, DealHook::Count);
        const DealPageHooks::Handler handler = hooks.handler(hook);
        ASSERT_TRUE(handler) << "no handler";
        const QList<QStringList> withAll = showEachDeal(entry, controls);
        hooks.set(hook, [](const DealHookCall&) {});
        const QList<QStringList> without = showEachDeal(entry, controls);
        hooks.set(hook, handler);
        ASSERT_EQ(withAll.size(), controls.size());
        ASSERT_EQ(without.size(), controls.size());
        QStringList differences;
        for (int i = 0; i < controls.size(); ++i)
            if (const QString d = firstDifference(withAll[i], without[i]); !d.isEmpty())
                differences << controls[i] + ": " + d;
        EXPECT_FALSE(differences.isEmpty()) << "its handler changes nothing the clerk sees on any deal";
    }
}

// CLERK has the full title-and-registration role and is offered every deal
// type of a dealer; TEMPTAG, the temporary-tag-only role "YN", sees only the
// temporary-tag types.
TEST(EntryFormInTheProgram, TheDemonstrationClerksAreOfferedTheirDealTypes) {
    using namespace RegNew;
    struct Offer {
        QSet<int> shown;
        QSet<int> enabled;
        QString role;
    };
    const auto offeredTo = [](const QString& user) {
        Offer offer;
        ProgramClerk clerk([&offer](QWidget* modal, QStringList&) {
            auto* dialog = qobject_cast<TRegNewForm*>(modal);
            if (!dialog)
                return false;
            for (auto it = dialog->typeButtons.cbegin(); it != dialog->typeButtons.cend(); ++it) {
                if (it.value()->isVisibleTo(dialog))
                    offer.shown << it.key();
                if (it.value()->isVisibleTo(dialog) && it.value()->isEnabled())
                    offer.enabled << it.key();
            }
            QTest::mouseClick(dialog->btnCancel, Qt::LeftButton);
            return true;
        });
        clerk.userId = user;
        RunningProgram program;
        if (!program.start())
            return offer;
        offer.role = Settings->Role;
        if (TfrmReglist* list = program.registrationList()) {
            QTest::mouseClick(list->tbRegToolBar->widgetForAction(list->actNew), Qt::LeftButton);
            testing_support::waitForStep("the new-deal dialog shown to " + user.toStdString() + " on New",
                                         [&offer] { return !offer.shown.isEmpty(); });
        }
        return offer;
    };

    const Offer clerk = offeredTo("CLERK");
    EXPECT_EQ(clerk.role, "YY");
    EXPECT_EQ(clerk.enabled, (QSet<int>{dtTitleRegistration, dtDuplicateTitle, dtRenewal, dtSubstituteTag,
                                        dtSubstituteSticker, dtDuplicateRegistration, dtTitleOnly, dtTempTag60,
                                        dtTagOnly, dtAdminFlags, dtTagReturn, dtTagTransfer, dtAddressChange}));
    const Offer tempTag = offeredTo("TEMPTAG");
    EXPECT_EQ(tempTag.role, "YN");
    EXPECT_EQ(tempTag.shown, (QSet<int>{dtTempTag60, dtInTransit, dtTagReturn}));
    EXPECT_EQ(tempTag.enabled, (QSet<int>{dtTempTag60, dtTagReturn}));
}

// New of each deal kind lands on the deal's first visible page, and a deal
// made after one with a trade-in shows and stores no trade-in.
TEST(EntryFormInTheProgram, NewLandsOnTheFirstVisiblePageWithNothingOfTheDealBefore) {
    int chosen = RegNew::dtTitleRegistration;
    QPointer<QWidget> answered; // the dialog whose button is pressed
    ProgramClerk clerk([&chosen, &answered](QWidget* modal, QStringList& boxes) {
        if (modal == answered)
            return true;
        auto* dialog = qobject_cast<TRegNewForm*>(modal);
        if (!dialog) {
            // Nothing else is expected: named and closed.
            boxes << QString::fromLatin1(modal->metaObject()->className()) + ": " + modal->windowTitle();
            pressAsClerk(modal, Qt::Key_Escape);
            return true;
        }
        QRadioButton* type = dialog->typeButtons.value(chosen);
        if (!type || !type->isEnabled()) {
            boxes << QStringLiteral("type %1 not offered").arg(chosen);
            clicks::clickButton(dialog->btnCancel);
            return true;
        }
        clicks::clickButton(type);
        // Clicked once the clerk is back, so that he answers the boxes the
        // button opens.
        QPointer<QPushButton> button = dialog->btnDone;
        if (!button->isEnabled()) {
            // The deal comes from the state's answer for a tag.
            QTest::mouseClick(dialog->edPlateBox, Qt::LeftButton);
            typeAsClerk(QApplication::focusWidget(), "2DX4817");
            clicks::clickButton(dialog->rbSkip); // the answer is not printed
            button = dialog->btnPreload;
        }
        answered = dialog;
        QTimer::singleShot(0, dialog, [button] {
            if (button)
                clicks::clickButton(button);
        });
        return true;
    });
    RunningProgram program;
    ASSERT_TRUE(program.start());
    addDeal("T0000001", "N", "REGT",
            {{"Own1Type", "I"}, {"OwnNames", "1"}, {"Own1FirstName", "ANNA"}, {"Own1LastName", "BELL"},
             {"VehicleStatus", "U"}, {"TradeVIN", "1FAHP2E86GG100247"}, {"InsExpDate", "20260105"},
             {"LienNames", "N"}});
    RegEntryWindow* entry = entry_keys::openDeals(program, {"T0000001"});
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    clerk.boxes.clear(); // the log-on's notice
    FieldModel& model = entry->session().model();
    ASSERT_EQ(model.code(F::mcbNumOfTradeIn), "1") << "the deal's trade-in counts";

    struct Case {
        int type;
        EntryPage page;
    };
    const QList<Case> cases{{RegNew::dtTitleRegistration, EntryPage::Owner},
                            {RegNew::dtTempTag60, EntryPage::Owner},
                            {RegNew::dtRenewal, EntryPage::Renewal},
                            {RegNew::dtDuplicateTitle, EntryPage::Duplicate},
                            {RegNew::dtAdminFlags, EntryPage::AdminFlags},
                            {RegNew::dtAddressChange, EntryPage::AddressChange}};
    for (const Case& c : cases) {
        SCOPED_TRACE(RegNew::CaptionOf(c.type).toStdString());
        chosen = c.type;
        const QString before = entry->session().currentControl();
        entry_keys::click(entry, entry->actionList().NewBtn);
        ASSERT_TRUE(waitFor([&] { return entry->session().currentControl() != before; }))
            << clerk.boxes.join('|').toStdString();
        EXPECT_TRUE(clerk.boxes.isEmpty()) << clerk.boxes.join('|').toStdString();
        clerk.boxes.clear();
        waitFor([&] { return shownPage(entry) == c.page; }, 5000);
        EXPECT_EQ(shownPage(entry), c.page);
        EXPECT_EQ(model.activePage(), c.page);
        const int tab = entry->RegEntryPageControl->currentIndex();
        EXPECT_TRUE(entry->RegEntryPageControl->isTabVisible(tab));
        EXPECT_TRUE(entry->RegEntryPageControl->isTabEnabled(tab));
        shoot(entry->window(), QStringLiteral("new-%1").arg(c.type));
        if (c.type == RegNew::dtTitleRegistration) {
            const QString made = entry->session().currentControl();
            EXPECT_EQ(model.code(F::mcbNumOfTradeIn), "0") << "the trade-in of the deal before";
            // Saved by the switch to the deal before and back.
            const bool beforeIsAbove = entry->session().list().indexOf("T0000001") < entry->session().currentIndex();
            pressAsClerk(entry->ControlCombo, beforeIsAbove ? Qt::Key_PageUp : Qt::Key_PageDown);
            ASSERT_TRUE(waitFor([entry] { return entry->session().currentControl() == "T0000001"; }));
            pressAsClerk(entry->ControlCombo, beforeIsAbove ? Qt::Key_PageDown : Qt::Key_PageUp);
            ASSERT_TRUE(waitFor([entry, made] { return entry->session().currentControl() == made; }));
            EXPECT_EQ(model.code(F::mcbNumOfTradeIn), "0");
            EXPECT_EQ(RunningProgram::regt(made, "TradeVIN"), "");
            EXPECT_EQ(RunningProgram::regt(made, "InsExpDate"), "") << "no trade-in date on a deal without one";
            EXPECT_EQ(RunningProgram::regt("T0000001", "TradeVIN"), "1FAHP2E86GG100247");
        }
    }
}

// Escape closes an open list and leaves a box as it is; the window stays.
TEST(EntryFormInTheProgram, EscapeNeverClosesTheWindow) {
    ProgramClerk clerk;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    addDeal("S0000001", "N", "REGT",
            {{"Own1Type", "I"}, {"OwnNames", "1"}, {"Own1FirstName", "ANNA"}, {"Own1LastName", "BELL"},
             {"OwnAddress1", "5 ELM ST"}});
    RegEntryWindow* entry = entry_keys::openDeals(program, {"S0000001"});
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    QPointer<RegEntryWindow> alive(entry);

    auto* type = qobject_cast<TMapComboBox*>(entry->binder().widget(F::mcbOwnType));
    ASSERT_TRUE(type && type->isEnabled());
    entry_keys::focus(entry, type);
    pressAsClerk(type, Qt::Key_Down, Qt::AltModifier); // the clerk opens the list
    ASSERT_TRUE(waitFor([type] { return type->view()->isVisible(); }));
    pressAsClerk(type->view(), Qt::Key_Escape);
    EXPECT_TRUE(waitFor([type] { return !type->view()->isVisible(); }));
    ASSERT_TRUE(settle());
    ASSERT_TRUE(alive && alive->isVisible()) << "Escape in the open list";
    EXPECT_EQ(entry->session().model().code(F::mcbOwnType), "I");

    auto* street = qobject_cast<QLineEdit*>(entry->binder().widget(F::edOwn1Street));
    ASSERT_TRUE(street && street->isEnabled());
    entry_keys::focus(entry, street);
    pressAsClerk(street, Qt::Key_Escape);
    ASSERT_TRUE(settle());
    ASSERT_TRUE(alive && alive->isVisible()) << "Escape in a text box";
    EXPECT_EQ(street->text(), "5 ELM ST");
    EXPECT_TRUE(street->hasFocus());

    // Exit closes it through the close query, saving the deal.
    pressAsClerk(street, Qt::Key_End);
    typeAsClerk(street, "A");
    ASSERT_TRUE(entry_keys::exitDeal(entry));
    EXPECT_EQ(RunningProgram::regt("S0000001", "OwnAddress1"), "5 ELM STA");
}

// Alt+T on a deal that is not ready: the message every time, the status bar
// names the first missing fields, the invalid boxes show the form's colour
// for them; the key runs the window's Transmit once, not the main menu.
TEST(EntryFormInTheProgram, TransmitWithNothingReadySaysSoAndNamesTheMissingFields) {
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
        warnings << m;
    });
    struct Restore {
        QtMessageHandler previous;
        ~Restore() { qInstallMessageHandler(previous); }
    } restore{previous};

    ProgramClerk clerk;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    addDeal("R0000001", "N", "REGT",
            {{"Own1Type", "I"}, {"OwnNames", "1"}, {"Own1FirstName", "ANNA"}, {"Own1LastName", "BELL"}});
    addDeal("R0000002", "N", "REGT", {{"Own1Type", "I"}, {"OwnNames", "1"}});
    RegEntryWindow* entry = entry_keys::openDeals(program, {"R0000001", "R0000002"});
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    ASSERT_TRUE(waitFor([entry] { return entry->session().currentControl() == "R0000001"; }));
    auto* street = qobject_cast<QLineEdit*>(entry->binder().widget(F::edOwn1Street));
    ASSERT_TRUE(street);

    for (int time = 1; time <= 2; ++time) {
        SCOPED_TRACE(time);
        clerk.boxes.clear();
        entry_keys::focus(entry, street); // back from the message
        pressAsClerk(street, Qt::Key_T, Qt::AltModifier);
        ASSERT_TRUE(waitFor([&clerk] { return !clerk.boxes.isEmpty(); }));
        EXPECT_EQ(clerk.boxes, QStringList{"No registrations are ready to send"});
        const QString status = program.form().statusBar()->currentMessage();
        EXPECT_TRUE(status.startsWith("Still needed: ")) << status.toStdString();
        EXPECT_TRUE(status.contains("(Owner)")) << status.toStdString();
    }
    for (const QString& w : warnings)
        EXPECT_FALSE(w.contains("Ambiguous shortcut")) << w.toStdString();
    // The street is missing: the form's colour for an invalid box; the
    // owner type is chosen: the colour of a valid one.
    EXPECT_EQ(street->palette().color(QPalette::Base), entry->ColorInvalid);
    QWidget* type = entry->binder().widget(F::mcbOwnType);
    EXPECT_EQ(type->palette().color(QPalette::Base), entry->ColorValid);
    // The invalid colour stands plainly apart from a valid box and from an
    // empty white one, in the red of the tabs' not-ready image.
    const auto apart = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    };
    EXPECT_GE(apart(entry->ColorInvalid, entry->ColorValid), 100);
    EXPECT_GE(apart(entry->ColorInvalid, QColor(Qt::white)), 100);
    EXPECT_EQ(entry->ColorInvalid.hue(), RegEntryWindow::notReadyColor().hue());
    shoot(entry->window(), QStringLiteral("not-ready"));

    // Another deal shown: the names of this one's fields go.
    pressAsClerk(entry->ControlCombo, Qt::Key_PageDown);
    ASSERT_TRUE(waitFor([entry] { return entry->session().currentControl() == "R0000002"; }));
    EXPECT_EQ(program.form().statusBar()->currentMessage(), "");
}
