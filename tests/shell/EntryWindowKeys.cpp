/*
 * Drives the deal entry window through its real widgets, with key events, focus changes and
 * clicks, so a test passes through the same handlers as a user. Deals are opened or created from
 * the registration list, fields are found through the control registry and the window's binder,
 * and typing builds on the page and focus helpers. Those helpers report trouble with fatal
 * assertions, which leave only the function they stand in, so a caller has to check for a failure
 * before going on. The waits between steps let the event loop deliver what the last step caused.
 */
#include "tests/shell/EntryWindowKeys.h"

#include "entry/model/DealSession.h"
#include "entry/ui/FieldBinder.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/workflow/TfrmReglist.h"
#include "tests/common/TestSupport.h"
#include "tests/shell/RunningProgram.h"

#include <QToolButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using testing_support::waitFor;

namespace entry_keys {

QScrollArea* pageArea(RegEntryWindow* entry, EntryPage page) {
    // A scroll area's widget is a child of its viewport, and the viewport a child of the area,
    // hence two parents up. The cast gives nullptr if the sheet is placed any other way.
    QWidget* sheet = entry->sheet(page);
    return sheet ? qobject_cast<QScrollArea*>(sheet->parentWidget()->parentWidget()) : nullptr;
}

bool tabShown(RegEntryWindow* entry, EntryPage page) {
    QTabWidget* tabs = entry->RegEntryPageControl;
    QScrollArea* area = pageArea(entry, page);
    return area && tabs->isTabVisible(tabs->indexOf(area));
}

void showPage(RegEntryWindow* entry, EntryPage page) {
    QScrollArea* area = pageArea(entry, page);
    ASSERT_TRUE(area && tabShown(entry, page)) << "page " << int(page);
    entry->RegEntryPageControl->setCurrentWidget(area);
    QTest::qWait(50);
}

void showField(RegEntryWindow* entry, FieldId field) {
    // The registry says which page the field is on, so callers name only the field.
    const EntryPage page = ControlRegistry::def(field).page;
    QScrollArea* area = pageArea(entry, page);
    ASSERT_TRUE(area && tabShown(entry, page)) << ControlRegistry::nameOf(field).toStdString();
    entry->RegEntryPageControl->setCurrentWidget(area);
    if (QWidget* w = entry->binder().widget(field))
        area->ensureWidgetVisible(w);
    QTest::qWait(50);
}

void focus(RegEntryWindow* entry, QWidget* w) {
    QApplication::setActiveWindow(entry->window());
    w->setFocus(Qt::TabFocusReason);
    // Focus may land on an inner child, such as the edit of a composite control, so that counts
    // too. With no focus widget the ancestor test is simply false.
    ASSERT_TRUE(waitFor([w] { return w->hasFocus() || w->isAncestorOf(QApplication::focusWidget()); }))
        << w->objectName().toStdString() << " (focus in "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none") << ")";
}

void typeKeys(RegEntryWindow* entry, FieldId field, const QString& keys) {
    showField(entry, field);
    // A fatal assertion in showField ends only showField; without this check the typing would go
    // on with a field that was never reached.
    if (testing::Test::HasFatalFailure())
        return;
    QWidget* w = entry->binder().widget(field);
    ASSERT_TRUE(w && w->isVisible() && w->isEnabled()) << ControlRegistry::nameOf(field).toStdString();
    focus(entry, w);
    if (testing::Test::HasFatalFailure())
        return;
    // The widget that really has the focus may be a child of `w`, so the combo box is looked for
    // there first and then in `w` itself.
    QWidget* target = QApplication::focusWidget();
    auto* box = qobject_cast<QComboBox*>(target);
    if (!box)
        box = qobject_cast<QComboBox*>(w);
    // Letters typed within the input interval are joined into one search. With an interval of 400
    // ms this waits 450, so the first letter starts a new search.
    if (box)
        QTest::qWait(QApplication::keyboardInputInterval() + 50);
    // With the old text selected, the first key replaces it; if `keys` is empty, nothing is typed
    // over it and the text stays.
    if (auto* edit = qobject_cast<QLineEdit*>(target))
        edit->selectAll();
    QWidget* window = entry->window();
    // A key that opened the box's list sends the keys after it to the open
    // list, as the clerk's keys go.
    const auto keyTarget = [w, window, box] {
        if (box && box->view()->isVisible())
            return static_cast<QWidget*>(box->view());
        QWidget* f = QApplication::focusWidget();
        return f && (f == window || window->isAncestorOf(f)) ? f : w;
    };
    // The target is worked out anew for every key, since one key can open a list or move the
    // focus. Characters outside Latin-1 turn into 0, so `keys` must keep to Latin-1.
    for (QChar c : keys)
        QTest::keyClick(keyTarget(), c.toLatin1());
    QTest::keyClick(keyTarget(), Qt::Key_Tab);
    QTest::qWait(50);
    // A list closed by the Tab leaves no window active; the window gets its
    // activation back, as the window manager of a screen gives it.
    if (!QApplication::focusWidget()) {
        QApplication::setActiveWindow(window);
        QTest::qWait(20);
    }
}

QString screensFolder() {
    const QString folder = QCoreApplication::applicationDirPath() + "/screens/";
    QDir().mkpath(folder);
    return folder;
}

QString screenFile(const QString& name) {
    // The two-argument arg fills both places in one pass: "deal" on the offscreen platform gives
    // "deal-offscreen.png".
    return screensFolder() + QString("%1-%2.png").arg(name, QGuiApplication::platformName());
}

void shoot(QWidget* window, const QString& name) {
    QTest::qWait(50);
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
    list->actNewExecute();
    // The window can exist before its deal does, so the wait also asks for a control number.
    if (!waitFor([] {
            return RegEntryWindow::Instance() && !RegEntryWindow::Instance()->session().currentControl().isEmpty();
        }))
        return nullptr;
    return RegEntryWindow::Instance();
}

RegEntryWindow* openDeals(RunningProgram& program, const QStringList& controls) {
    TfrmReglist* list = program.registrationList();
    if (!list)
        return nullptr;
    // The list is refreshed before the selection so that deals just added to the tables can be
    // found.
    list->RefreshList();
    list->SelectControls(controls);
    list->actOpenExecute();
    if (!waitFor([] { return RegEntryWindow::Instance() && RegEntryWindow::Instance()->activations() >= 1; }))
        return nullptr;
    return RegEntryWindow::Instance();
}

bool exitDeal(RegEntryWindow* entry) {
    // The QPointer turns null when the window is destroyed, so a window merely hidden does not
    // count. After true, `entry` must not be used again.
    QPointer<RegEntryWindow> alive(entry);
    entry->ExitBtn->click();
    return waitFor([&alive] { return !alive; });
}

} // namespace entry_keys
