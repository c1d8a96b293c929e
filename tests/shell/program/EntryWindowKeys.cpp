#include "tests/shell/program/EntryWindowKeys.h"

#include "core/forms/controls/TMapComboBox.h"
#include "entry/model/actions/RegEntryController.h"
#include "entry/model/pages/DealSession.h"
#include "entry/ui/FieldBinder.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/workflow/reglist/TfrmReglist.h"
#include "shell/mainwindow/TMainForm.h"
#include "tests/common/ClerkTyping.h"
#include "tests/common/ListClicks.h"
#include "tests/common/TestSupport.h"
#include "tests/support/RunningProgram.h"
#include "tests/support/StatusLineWatch.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QHash>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QWheelEvent>
#include <functional>
#include <gtest/gtest.h>
#include <string>

using testing_support::waitFor;

namespace entry_keys {

namespace {

// The window the clerk works in made the active one, as the window manager
// makes it on the clerk's click into it, and the work its activation posts
// (the entry window shows its deal again) done before the clerk goes on.
void activate(QWidget* window) {
    if (window->isActiveWindow())
        return;
    clicks::activate(window);
    for (int pass = 0; pass < 3; ++pass)
        QCoreApplication::processEvents();
}

// When keys last reached each drop-down (itself or its open list), as every
// key of the test process passes by: the type-ahead of a list joins the
// letters typed within the keyboard interval.
class TypeAheadClock : public QObject {
public:
    static TypeAheadClock& instance() {
        static TypeAheadClock* clock = [] {
            auto* made = new TypeAheadClock;
            QCoreApplication::instance()->installEventFilter(made);
            return made;
        }();
        return *clock;
    }
    // The milliseconds since a key reached `box`, or at most since keys
    // were first looked at (one before that went by unseen).
    qint64 sinceLastKey(QComboBox* box) const {
        const auto at = lastKey_.constFind(box);
        return at == lastKey_.cend() ? watching_.elapsed() : at->elapsed();
    }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (event->type() == QEvent::KeyPress)
            for (QObject* o = receiver; o; o = o->parent())
                if (auto* box = qobject_cast<QComboBox*>(o)) {
                    lastKey_[box].start();
                    break;
                }
        return false;
    }

private:
    TypeAheadClock() { watching_.start(); }
    QElapsedTimer watching_;
    QHash<QComboBox*, QElapsedTimer> lastKey_;
};

// The mouse wheel turned over `area` until `rectOf` (in the viewport's
// coordinates) lies within the viewport, or the area scrolls no further.
void scrollIntoView(QAbstractScrollArea* area, const std::function<QRect()>& rectOf) {
    QWidget* viewport = area->viewport();
    for (int turn = 0; turn < 400; ++turn) {
        const QRect r = rectOf();
        const QRect v = viewport->rect();
        int dx = 0, dy = 0;
        if (r.top() < v.top())
            dy = 120;
        else if (r.bottom() > v.bottom() && r.top() > v.top())
            dy = -120;
        if (r.left() < v.left())
            dx = 120;
        else if (r.right() > v.right() && r.left() > v.left())
            dx = -120;
        if (!dx && !dy)
            return;
        const int before = area->verticalScrollBar()->value() * 100000 + area->horizontalScrollBar()->value();
        const QPoint at = v.center();
        QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(dx, dy), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
        QCoreApplication::processEvents();
        if (area->verticalScrollBar()->value() * 100000 + area->horizontalScrollBar()->value() == before)
            return;
    }
}

// The page a widget of the window lies on; Shell for the frame.
EntryPage pageOf(RegEntryWindow* entry, QWidget* w) {
    for (const ControlDef& def : ControlRegistry::all())
        if (def.type == ControlType::Sheet)
            if (QWidget* sheet = entry->sheet(def.page); sheet && (sheet == w || sheet->isAncestorOf(w)))
                return def.page;
    return EntryPage::Shell;
}

// `w`'s page brought up and `w` scrolled into view, in the window made the
// active one first (its activation shows the deal again).
void bringIntoView(RegEntryWindow* entry, QWidget* w) {
    activate(entry->window());
    const EntryPage page = pageOf(entry, w);
    if (page == EntryPage::Shell)
        return;
    showPage(entry, page);
    if (testing::Test::HasFatalFailure())
        return;
    QScrollArea* area = pageArea(entry, page);
    QWidget* viewport = area->viewport();
    scrollIntoView(area, [w, viewport] { return QRect(w->mapTo(viewport, QPoint(0, 0)), w->size()); });
}

} // namespace

QScrollArea* pageArea(RegEntryWindow* entry, EntryPage page) {
    QWidget* sheet = entry->sheet(page);
    return sheet ? qobject_cast<QScrollArea*>(sheet->parentWidget()->parentWidget()) : nullptr;
}

bool tabShown(RegEntryWindow* entry, EntryPage page) {
    QTabWidget* tabs = entry->RegEntryPageControl;
    QScrollArea* area = pageArea(entry, page);
    return area && tabs->isTabVisible(tabs->indexOf(area));
}

void clickTabOnly(RegEntryWindow* entry, EntryPage page) {
    QScrollArea* area = pageArea(entry, page);
    ASSERT_TRUE(area && tabShown(entry, page)) << "page " << int(page);
    QTabWidget* tabs = entry->RegEntryPageControl;
    activate(entry->window());
    QTabBar* bar = tabs->tabBar();
    const QRect tab = bar->tabRect(tabs->indexOf(area));
    ASSERT_TRUE(bar->rect().contains(tab.center())) << "the tab of page " << int(page) << " is out of sight";
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, tab.center());
}

void clickTab(RegEntryWindow* entry, EntryPage page) {
    clickTabOnly(entry, page);
    if (testing::Test::HasFatalFailure())
        return;
    QTabWidget* tabs = entry->RegEntryPageControl;
    QScrollArea* area = pageArea(entry, page);
    ASSERT_TRUE(waitFor([tabs, area] { return tabs->currentWidget() == area; })) << "page " << int(page);
}

void showPage(RegEntryWindow* entry, EntryPage page) {
    QScrollArea* area = pageArea(entry, page);
    ASSERT_TRUE(area && tabShown(entry, page)) << "page " << int(page);
    activate(entry->window());
    QTabWidget* tabs = entry->RegEntryPageControl;
    if (tabs->currentWidget() == area)
        return;
    const QKeySequence altKey = QKeySequence::mnemonic(tabs->tabText(tabs->indexOf(area)));
    QWidget* focused = QApplication::focusWidget();
    if (altKey.isEmpty() || !focused || !entry->isAncestorOf(focused)) {
        clickTab(entry, page);
        return;
    }
    testing_support::pressAsClerk(focused, altKey[0].key(), Qt::AltModifier);
    ASSERT_TRUE(waitFor([tabs, area] { return tabs->currentWidget() == area; }))
        << "page " << int(page) << " did not come up on its Alt key";
}

void showField(RegEntryWindow* entry, FieldId field) {
    const EntryPage page = ControlRegistry::def(field).page;
    ASSERT_TRUE(pageArea(entry, page) && tabShown(entry, page)) << ControlRegistry::nameOf(field).toStdString();
    if (QWidget* w = entry->binder().widget(field))
        bringIntoView(entry, w);
    else
        showPage(entry, page);
    QCoreApplication::processEvents();
}

void focus(RegEntryWindow* entry, QWidget* w) {
    TypeAheadClock::instance(); // from the clerk's first keys on
    bringIntoView(entry, w);
    if (testing::Test::HasFatalFailure())
        return;
    activate(entry->window());
    ASSERT_TRUE(w->isVisible() && w->isEnabled()) << w->objectName().toStdString() << (w->isVisible() ? " is disabled" : " is hidden") << " on the page "
                                               << entry->RegEntryPageControl->tabText(entry->RegEntryPageControl->currentIndex()).toStdString();
    ASSERT_TRUE(clicks::clickToFocus(w)) << w->objectName().toStdString();
}

void click(RegEntryWindow* entry, QWidget* w) {
    bringIntoView(entry, w);
    if (testing::Test::HasFatalFailure())
        return;
    activate(entry->window());
    ASSERT_TRUE(w->isVisible()) << w->objectName().toStdString();
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
}

bool clickWhileBusy(RegEntryWindow* entry, FieldId field) {
    QWidget* box = entry ? entry->binder().widget(field) : nullptr;
    if (!box || !box->isVisible())
        return false;
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, box->rect().center());
    return true;
}

void backToWindow(RegEntryWindow* entry) { activate(entry->window()); }

void press(RegEntryWindow* entry, int key, Qt::KeyboardModifiers modifiers) {
    testing_support::pressAsClerk(entry, Qt::Key(key), modifiers);
}

void typeKeys(RegEntryWindow* entry, FieldId field, const QString& keys, bool leave) {
    showField(entry, field);
    if (testing::Test::HasFatalFailure())
        return;
    QWidget* w = entry->binder().widget(field);
    ASSERT_TRUE(w && w->isVisible() && w->isEnabled()) << ControlRegistry::nameOf(field).toStdString();
    focus(entry, w);
    if (testing::Test::HasFatalFailure())
        return;
    QWidget* target = QApplication::focusWidget();
    auto* box = qobject_cast<QComboBox*>(target);
    if (!box)
        box = qobject_cast<QComboBox*>(w);
    if (box) {
        pauseBeforeTypingInto(box);
        // The list closed on reaching the box may have left no window active.
        if (!QApplication::focusWidget())
            activate(entry->window());
        target = QApplication::focusWidget();
    }
    if (auto* edit = qobject_cast<QLineEdit*>(target))
        testing_support::pressAsClerk(edit, Qt::Key_A, Qt::ControlModifier);
    QWidget* window = entry->window();
    // A key that opened the box's list sends the keys after it to the open
    // list, as the clerk's keys go.
    testing_support::typeAsClerk(w, keys);
    const bool listOpen = box && box->view()->isVisible();
    if (!leave && !listOpen)
        return;
    testing_support::pressAsClerk(w, leave ? Qt::Key_Tab : Qt::Key_Return);
    // The key's work done: the list it closed gone, what it posted handled.
    if (listOpen)
        testing_support::waitForStep(
            "the list of " + ControlRegistry::nameOf(field).toStdString() + " closed on " +
                (leave ? "Tab" : "Return"),
            [box] { return !box->view()->isVisible(); }, 5000);
    QCoreApplication::processEvents();
    // A list closed by the Tab leaves no window active; the window manager
    // gives the window its activation back.
    if (!QApplication::focusWidget())
        activate(window);
}

bool pickFromOpenedList(RegEntryWindow* entry, FieldId field, const QString& letters) {
    const std::string name = ControlRegistry::nameOf(field).toStdString();
    showField(entry, field);
    auto* box = qobject_cast<QComboBox*>(entry->binder().widget(field));
    if (!box || !box->isVisible() || !box->isEnabled()) {
        ADD_FAILURE() << name << " is no list box the clerk can reach";
        return false;
    }
    focus(entry, box);
    if (testing::Test::HasFatalFailure())
        return false;
    testing_support::pressAsClerk(box, Qt::Key_Down, Qt::AltModifier);
    if (!testing_support::waitForStep("the list of " + name + " opened by Alt+Down",
                                      [box] { return box->view()->isVisible(); }, 5000))
        return false;
    pauseBeforeTypingInto(box);
    testing_support::typeAsClerk(box->view(), letters);
    testing_support::pressAsClerk(box->view(), Qt::Key_Return);
    if (!testing_support::waitForStep("the list of " + name + " closed on Return",
                                      [box] { return !box->view()->isVisible(); }, 5000))
        return false;
    testing_support::runQueuedWork();
    return true;
}

void pauseBeforeTypingInto(QComboBox* box) {
    const qint64 since = TypeAheadClock::instance().sinceLastKey(box);
    const qint64 interval = QApplication::keyboardInputInterval() + 50;
    if (since < interval)
        QTest::qWait(int(interval - since));
}

void typeOn(RegEntryWindow* entry, const QString& keys) {
    QWidget* window = entry->window();
    const auto focusInWindow = [window] {
        QWidget* focused = QApplication::focusWidget();
        return focused && window->isAncestorOf(focused) ? focused : nullptr;
    };
    for (QChar c : keys) {
        // A dialog's late leave may hold the window's activation back a
        // while: the key waits until a box of the window has the focus
        // again, and fails, naming the key, when none comes.
        if (!testing_support::waitForStep(
                "a box of " + testing_support::describedWidget(window) + " holding the focus for the key '" +
                    c.toLatin1() + "'",
                [&focusInWindow] { return focusInWindow() != nullptr; },
                [] { return testing_support::windowSystemSeen(); }))
            return;
        testing_support::typeAsClerk(focusInWindow(), QString(c));
    }
}

QString shownText(RegEntryWindow* entry, FieldId field) {
    showField(entry, field);
    QWidget* box = entry->binder().widget(field);
    if (!box || !box->isVisible()) return QStringLiteral("<not shown>");
    if (auto* list = qobject_cast<TMapComboBox*>(box)) return list->closedText();
    if (auto* edit = qobject_cast<QLineEdit*>(box)) return edit->text();
    if (auto* combo = qobject_cast<QComboBox*>(box)) return combo->currentText();
    return QStringLiteral("<no box the clerk reads>");
}

QString screensFolder() {
    const QString folder = QCoreApplication::applicationDirPath() + "/screens/";
    QDir().mkpath(folder);
    return folder;
}

QString screenFile(const QString& name) {
    return screensFolder() + QString("%1-%2.png").arg(name, QGuiApplication::platformName());
}

void shoot(QWidget* window, const QString& name) {
    // What the last step posted (a layout, a repaint) done first.
    QCoreApplication::processEvents();
    window->grab().save(screenFile(name));
}

void shootField(RegEntryWindow* entry, FieldId field, const QString& name) {
    showField(entry, field);
    shoot(entry->window(), name);
}

RegEntryWindow* newDeal(RunningProgram& program) {
    TfrmReglist* list = program.registrationList();
    if (!list)
        return nullptr;
    QWidget* button = list->tbRegToolBar->widgetForAction(list->actNew);
    if (!button || !button->isVisible() || !button->isEnabled()) {
        ADD_FAILURE() << "the registration list's New button is "
                      << (button && button->isVisible() ? "disabled" : "not shown");
        return nullptr;
    }
    activate(list->window());
    QTest::mouseClick(button, Qt::LeftButton);
    if (!testing_support::waitForStep("a new deal in the entry window after New", [] {
            return RegEntryWindow::Instance() && !RegEntryWindow::Instance()->session().currentControl().isEmpty();
        }))
        return nullptr;
    return RegEntryWindow::Instance();
}

RegEntryWindow* openDeals(RunningProgram& program, const QStringList& controls) {
    // The deals were written behind the list's back: the clerk closes the
    // list and opens it again, and it reads them afresh. It comes up in the
    // order of its first column (the status); a click on the Control header
    // puts it in the order of the deals' numbers, the order in which the
    // entry window then shows the deals picked.
    TfrmReglist* list = program.freshRegistrationList();
    if (!list)
        return nullptr;
    clicks::clickHeader(list, rcControl);
    if (list->sortColumn() != rcControl || list->sortDirection() != 1) {
        ADD_FAILURE() << "the list did not sort by its Control column on the header's click";
        return nullptr;
    }
    QTreeView* grid = list->lvRegListGrid;
    QAbstractItemModel* rows = grid->model();
    activate(list->window());
    bool first = true;
    for (const QString& control : controls) {
        QModelIndex found;
        for (int r = 0; r < rows->rowCount() && !found.isValid(); ++r)
            for (int c = 0; c < rows->columnCount() && !found.isValid(); ++c)
                if (!grid->isColumnHidden(c) && rows->index(r, c).data().toString().trimmed() == control)
                    found = rows->index(r, c);
        if (!found.isValid()) {
            ADD_FAILURE() << "the registration list does not show " << control.toStdString();
            return nullptr;
        }
        scrollIntoView(grid, [grid, found] { return grid->visualRect(found); });
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, first ? Qt::NoModifier : Qt::ControlModifier,
                          grid->visualRect(found).center());
        first = false;
    }
    if (!testing_support::waitForStep(
            "the deals " + controls.join(',').toStdString() + " selected by their clicks",
            [list, &controls] { return list->SelectedCount() == controls.size(); },
            [grid] { return clicks::selectedRowsSeen(grid, rcControl); }, 5000))
        return nullptr;
    QWidget* open = list->tbRegToolBar->widgetForAction(list->actOpen);
    if (!open || !open->isVisible() || !open->isEnabled()) {
        ADD_FAILURE() << "the registration list's Open button is "
                      << (open && open->isVisible() ? "disabled" : "not shown");
        return nullptr;
    }
    QTest::mouseClick(open, Qt::LeftButton);
    if (!testing_support::waitForStep("the entry window shown and activated after Open", [] {
            return RegEntryWindow::Instance() && RegEntryWindow::Instance()->activations() >= 1;
        }))
        return nullptr;
    return RegEntryWindow::Instance();
}

bool exitDeal(RegEntryWindow* entry) {
    QPointer<RegEntryWindow> alive(entry);
    // A window that closed itself meanwhile (its list sent and emptied) is gone already.
    if (alive)
        activate(alive->window());
    if (alive)
        QTest::mouseClick(alive->ExitBtn, Qt::LeftButton);
    return testing_support::waitForStep("the entry window closed by Exit", [&alive] { return !alive; });
}

bool exitByAltX(RegEntryWindow* entry) {
    press(entry, Qt::Key_X, Qt::AltModifier);
    return testing_support::waitForStep("the entry window closed by Alt+X",
                                        [] { return RegEntryWindow::Instance() == nullptr; });
}

QString transmitByAltT(RunningProgram& program, RegEntryWindow* entry) {
    QStatusBar* status = program.form().statusBar();
    const StatusLineWatch statusLine(status);
    backToWindow(entry);
    const QPointer<RegEntryWindow> alive(entry);
    press(entry, Qt::Key_T, Qt::AltModifier);
    if (testing_support::waitForStep(
            "the summary of the Transmit by Alt+T in the status line",
            [&statusLine] { return statusLine.shownStartingWith("Transmit"); },
            [&statusLine] { return "the status line showed: " + statusLine.seen().toStdString(); }, 60000))
        testing_support::waitForStep("the entry window done with the host after the Transmit",
                                     [&alive] { return !alive || !alive->controller().hostBusy(); });
    return status->currentMessage();
}

} // namespace entry_keys
