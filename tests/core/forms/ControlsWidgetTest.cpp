/*
 * Drives the drop-down boxes, the date and currency edits and the focus label with real keys,
 * clicks and focus changes, then checks the text, value and signals that result. Apart from the
 * first test, each test fills a Window with the widgets it needs and calls show() before it
 * touches the focus. leaveTo() then moves the focus on, which is the moment the edits check and
 * reformat what was typed. Where today's date or a message matters, a fixed clock or a scripted UI
 * is put in place first and lasts as long as the test.
 */
#include "core/config/EConvertError.h"
#include "core/forms/controls/TCombo2Box.h"
#include "core/forms/controls/TCurrencyEdit.h"
#include "core/forms/controls/TDateMaskEdit.h"
#include "core/forms/controls/TFocusLabel.h"
#include "core/forms/controls/TMapComboBox.h"
#include "platform/Clock.h"
#include "platform/UiServices.h"
#include "tests/common/TestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A shown, active window with a few fields, so focus moves for real.
struct Window {
    QWidget w;
    // Must stay below w, since members are built in order and the layout takes w as its parent.
    // Widgets put in the layout become children of w and are destroyed with it, so the tests
    // delete none of them.
    QVBoxLayout* layout = new QVBoxLayout(&w);
    QLineEdit* other = new QLineEdit;

    template <class T>
    T* add(T* widget) {
        layout->addWidget(widget);
        return widget;
    }
    // Call once, after the widgets under test are added: other has no parent until now, and
    // joining last puts it behind them in the tab order. The wait is needed because a widget gets
    // the keyboard focus only while its window is active.
    void show() {
        layout->addWidget(other);
        w.show();
        w.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
    }
    void leaveTo(QWidget* target) {
        target->setFocus(Qt::TabFocusReason);
        // Runs what the focus change has queued, so the checks that follow see the result of
        // leaving. A refused box takes the focus back later still, which is why the tests wait for
        // that separately.
        QCoreApplication::processEvents();
    }
};

} // namespace

TEST(MapComboBox, CodesDescriptionsAndClosedText) {
    TMapComboBox box;
    // An item is a description and a code split by a bar; NONE has no bar and serves as both.
    box.addItems({"Maryland|MD", "Virginia|VA", "NONE"});
    // This switch changes the closed box alone: with MD selected it shows MD, while the list still
    // reads Maryland. Switched off, the closed box shows Maryland too.
    box.setDisplayMappedCode(true);
    box.SelectCode("MD");
    EXPECT_EQ(box.closedText(), "MD");
    EXPECT_EQ(box.listText(0), "Maryland");
    EXPECT_EQ(box.SelectedDescription(), "Maryland");
    EXPECT_EQ(box.CodeOfDescription("Virginia"), "VA");
    box.setDisplayMappedCode(false);
    EXPECT_EQ(box.closedText(), "Maryland");

    box.SelectDescription("Texas"); // unknown description: selection kept
    EXPECT_EQ(box.currentIndex(), 0);
    box.SelectDescription("NONE");
    EXPECT_EQ(box.currentIndex(), 2);
    box.SelectCode("TX"); // unknown code: no selection
    EXPECT_EQ(box.currentIndex(), -1);
    EXPECT_EQ(box.SelectedDescription(), "");
    box.SelectCode("VA");
    box.ClearSelection();
    EXPECT_EQ(box.currentIndex(), -1);
    EXPECT_EQ(box.currentText(), "");

    // With the map off, CodeOfDescription pays no heed to its argument, so NONE has to be selected
    // first for the last check to hold.
    box.setMapList(false);
    box.SelectCode("NONE");
    EXPECT_EQ(box.currentIndex(), 2);
    EXPECT_EQ(box.CodeOfDescription("whatever"), "NONE"); // the box's text
}

TEST(MapComboBox, ChangedFiresForClerkOnly) {
    Window win;
    auto* box = win.add(new TMapComboBox);
    box->addItems({"Maryland|MD", "Virginia|VA"});
    QSignalSpy changed(box, &TMapComboBox::changed);
    int builds = 0;
    box->OnBuildList = [&builds](TMapComboBox*) { ++builds; };
    win.show();
    // Showing the window has built the list once. The Loaded() call that follows must not build it
    // a second time.
    EXPECT_EQ(builds, 1);
    box->Loaded();
    EXPECT_EQ(builds, 1);

    // Three ways for the program to change the selection, by code, by clearing and by index, and
    // none of them may emit changed.
    box->SelectCode("VA");
    box->ClearSelection();
    box->setCurrentIndex(0);
    EXPECT_EQ(changed.count(), 0);

    box->setFocus();
    QTest::keyClick(box, Qt::Key_Delete);
    EXPECT_EQ(box->currentIndex(), -1);
    EXPECT_EQ(changed.count(), 1);

    // Putting the index back is again the program's doing and leaves the count at 1, so the second
    // signal can come only from the Down key.
    box->setCurrentIndex(0);
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(box->currentIndex(), 1);
    EXPECT_EQ(changed.count(), 2);

    // With the clear key off, Backspace must neither empty the box nor emit, so index 1 and count
    // 2 both stand.
    box->setAllowClearKey(false);
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_EQ(box->currentIndex(), 1);
    EXPECT_EQ(changed.count(), 2);
}

// A letter typed into an empty box opens its list on the first item with
// that letter; Tab (and Shift+Tab) then keeps that item, closes the list and
// moves on, so the keys that follow go into the next field.
TEST(MapComboBox, TabInTheOpenListKeepsTheItemAndMovesOn) {
    // The tab order is before, box, other. Tab must therefore end in other and Shift+Tab in
    // before, each pass in a window of its own.
    for (const bool backwards : {false, true}) {
        SCOPED_TRACE(backwards ? "Shift+Tab" : "Tab");
        Window win;
        auto* before = win.add(new QLineEdit);
        auto* box = win.add(new TMapComboBox);
        box->addItems({"AMETHYST|AME", "BEIGE|BGE", "BLACK|BLK"});
        box->setCurrentIndex(-1);
        QSignalSpy changed(box, &TMapComboBox::changed);
        win.show();
        box->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(testing_support::waitFor([box] { return box->hasFocus(); }));
        // B lands on BEIGE, the first of two items with that letter. The Down key after it moves
        // to BLACK, so the test can tell the item highlighted last from the one the letter found.
        QTest::keyClick(box, Qt::Key_B);
        ASSERT_TRUE(testing_support::waitFor([box] { return box->view()->isVisible(); }));
        // The open list takes the keys.
        QTest::keyClick(box->view(), Qt::Key_Down);
        // Qt reports Shift+Tab as a key of its own, Key_Backtab, with the Shift modifier still
        // set.
        QTest::keyClick(box->view(), backwards ? Qt::Key_Backtab : Qt::Key_Tab,
                        backwards ? Qt::ShiftModifier : Qt::NoModifier);
        ASSERT_TRUE(testing_support::waitFor([box] { return !box->view()->isVisible(); }));
        EXPECT_EQ(box->closedText(), "BLACK");
        // The exact number of signals is left open, as the letter, the Down key and the closing of
        // the list are separate steps; the clerk's choice must be reported at least once.
        EXPECT_GE(changed.count(), 1);
        QWidget* next = backwards ? static_cast<QWidget*>(before) : win.other;
        ASSERT_TRUE(testing_support::waitFor([next] { return next->hasFocus(); }));
        // The keys go to whichever widget holds the focus, not straight to next, so the text
        // arrives there only if the focus has truly moved.
        QTest::keyClicks(QApplication::focusWidget(), "3000");
        EXPECT_EQ(qobject_cast<QLineEdit*>(next)->text(), "3000");
    }
}

// The open list of either drop-down box, in a box narrower than its items,
// opened by the clerk's Alt+Down: every item shows whole (insurers' names
// are the longest), the list scrolling or not; a DroppedWidth wider still
// is kept, and a list of short items is as wide as the box.
TEST(DropDownList, TheOpenListIsAsWideAsItsWidestItem) {
    const QStringList insurers{"ALLSTATE FIRE AND CASUALTY", "GARRISON PROPERTY AND CASUALTY",
                               "SAFECO INSURANCE CO OF AMERICA", "USAA"};
    struct Case {
        const char* name;
        int rows;    // items in the list
        int dropped; // the form's DroppedWidth
    };
    for (const Case& c : {Case{"few", 4, -1}, Case{"scrolling", 40, -1}, Case{"dropped wider", 4, 600}}) {
        for (const bool map : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (map ? " map box" : " free box"));
            Window win;
            QComboBox* box = nullptr;
            QStringList shown;
            // Past the first four the names repeat with their index added, which keeps the items
            // distinct: item 5 is GARRISON PROPERTY AND CASUALTY 5.
            for (int i = 0; i < c.rows; ++i)
                shown << insurers.at(i % insurers.size()) + (i < insurers.size() ? QString() : QString(" %1").arg(i));
            if (map) {
                auto* m = win.add(new TMapComboBox);
                QStringList items;
                // Each map item also carries a code, 10000 for the first. The widths below are
                // measured from shown, without codes, because the open list displays descriptions
                // only.
                for (int i = 0; i < shown.size(); ++i)
                    items << shown.at(i) + QString("|%1").arg(10000 + i);
                m->addItems(items);
                m->SetDroppedWidth(c.dropped);
                box = m;
            } else {
                auto* free = win.add(new TCombo2Box);
                free->addItems(shown);
                free->SetDroppedWidth(c.dropped);
                box = free;
            }
            // Far narrower than the insurers' names, so a list that merely copied the box's width
            // would fail.
            box->setFixedWidth(120);
            win.show();
            box->setFocus();
            QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier);
            ASSERT_TRUE(testing_support::waitFor([box] { return box->view()->isVisible(); }));
            QAbstractItemView* list = box->view();
            const QFontMetrics metrics(list->font());
            int widest = 0;
            for (const QString& text : shown)
                widest = std::max(widest, metrics.horizontalAdvance(text));
            // The viewport is measured, not the window, because a scroll bar takes its room from
            // the window. The few pixels on top keep a list exactly as wide as the bare text from
            // passing.
            EXPECT_GE(list->viewport()->width(), widest + 4) << "the widest item whole";
            // With dropped at -1 the larger value is the box's own 120 pixels; with 600 it is the
            // form's width.
            EXPECT_GE(list->window()->width(), std::max(c.dropped, box->width()));
            // Closes the popup before the window that owns the box goes out of scope at the end of
            // the pass.
            QTest::keyClick(list, Qt::Key_Escape);
            EXPECT_TRUE(testing_support::waitFor([list] { return !list->isVisible(); }));
        }
    }
    // Short items: the list is the box's width.
    Window win;
    auto* box = win.add(new TMapComboBox);
    box->addItems({"NO|N", "YES|Y"});
    box->setFixedWidth(160);
    win.show();
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(testing_support::waitFor([box] { return box->view()->isVisible(); }));
    EXPECT_EQ(box->view()->window()->width(), box->width());
}

TEST(DateMaskEdit, KeysStepDaysMonthsAndToday) {
    // Fixes today at 10 March 2026, on which both the C key's date and the Epoch of 1931 checked
    // below depend.
    plat::ScopedFixedClock clock(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    Window win;
    auto* date = win.add(new TDateMaskEdit);
    win.show();
    date->setFocus();
    // 2024 is a leap year, so two steps up go through 29 February to 1 March, and one step down
    // comes back to the 29th. Alt+Up must then leave the date alone.
    date->SetDate(QDate(2024, 2, 28));
    QTest::keyClick(date, Qt::Key_Up);
    QTest::keyClick(date, Qt::Key_Up);
    EXPECT_EQ(date->GetDate(), QDate(2024, 3, 1));
    QTest::keyClick(date, Qt::Key_Down);
    EXPECT_EQ(date->displayText(), "02/29/2024");
    QTest::keyClick(date, Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(date->GetDate(), QDate(2024, 2, 29));

    QTest::keyClick(date, 'c');
    EXPECT_EQ(date->GetStorageText(), "20260310");
    date->setCurrentKeyEnabled(false);
    date->Clear();
    EXPECT_TRUE(date->IsEmpty());
    EXPECT_EQ(date->GetStorageText(), "");

    auto* month = win.add(new TDateMaskEdit);
    // Without days the arrow keys step by whole months and the date stays on the first: 1 January
    // goes to 1 February and back.
    month->setSuppressDays(true);
    month->SetDate(QDate(2026, 1, 1));
    EXPECT_EQ(month->displayText(), "01/2026");
    month->setFocus();
    QTest::keyClick(month, Qt::Key_Up);
    EXPECT_EQ(month->GetDate(), QDate(2026, 2, 1));
    QTest::keyClick(month, Qt::Key_Down);
    EXPECT_EQ(month->displayText(), "01/2026");
    EXPECT_EQ(date->Epoch(), 1931);
}

TEST(DateMaskEdit, SlashAddsLeadingZeroAndLeavingChecksTheDate) {
    plat::ScopedFixedClock clock(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    plat::ScopedScriptedUi ui;
    Window win;
    auto* date = win.add(new TDateMaskEdit);
    win.show();
    date->setFocus();
    date->setCursorPosition(0);
    // Each slash pads the lone digit before it, so 1/ becomes 01/ and 5/ becomes 05/. The year
    // keeps its two digits and two mask blanks until the box is left, and only then does 26 become
    // 2026.
    QTest::keyClicks(date, "1/5/26");
    EXPECT_EQ(date->displayText(), "01/05/26  ");
    win.leaveTo(win.other);
    EXPECT_EQ(date->displayText(), "01/05/2026");
    EXPECT_TRUE(ui->shown().isEmpty());

    date->setFocus();
    QCoreApplication::processEvents();
    date->setText("02/30/2026");
    // QLineEdit clears its modified flag in setText, so the flag is set by hand to make the text
    // count as typed by the clerk.
    date->setModified(true);
    win.leaveTo(win.other);
    ASSERT_EQ(ui->texts(), QStringList{"Invalid input value: 02/30/2026"});
    EXPECT_EQ(date->displayText(), "01/05/2026"); // the text from when the box was entered
    EXPECT_TRUE(testing_support::waitFor([date] { return date->hasFocus(); }));

    // A blank box is accepted as it is.
    ui->clear();
    date->setText("");
    date->setModified(true);
    win.leaveTo(win.other);
    EXPECT_TRUE(ui->shown().isEmpty());
    EXPECT_TRUE(date->IsEmpty());
}

// A box the clerk leaves with a date it cannot read whole (a digit of the
// year deleted) is refused with a message that names it: by the label it
// is the buddy of, or by its accessible name, which wins.
TEST(DateMaskEdit, ARefusalNamesTheBox) {
    plat::ScopedFixedClock clock(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    plat::ScopedScriptedUi ui;
    Window win;
    auto* label = win.add(new QLabel(QStringLiteral("&Delivery Date:")));
    auto* date = win.add(new TDateMaskEdit);
    label->setBuddy(date);
    win.show();
    // With no accessible name the label's text is used, stripped of its ampersand and colon:
    // &Delivery Date: is named as Delivery Date.
    const struct {
        const char* accessibleName;
        const char* named;
    } cases[] = {{"", "Delivery Date"}, {"Owner Date of Birth", "Owner Date of Birth"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        ui->clear();
        date->setAccessibleName(QString::fromLatin1(c.accessibleName));
        // The first refusal leaves the focus in the date box. Leaving before SetDate and entering
        // again afterwards makes 12/01/2026 the text a refusal restores.
        win.leaveTo(win.other);
        date->SetDate(QDate(2026, 12, 1));
        win.leaveTo(date);
        // End and Backspace take the last digit of 2026. The mask keeps a blank in its place,
        // which the message leaves out.
        QTest::keyClick(date, Qt::Key_End);
        QTest::keyClick(date, Qt::Key_Backspace);
        ASSERT_EQ(date->displayText(), "12/01/202 ");
        win.leaveTo(win.other);
        ASSERT_EQ(ui->texts(), QStringList{QStringLiteral("Invalid input value: 12/01/202\n%1 takes a whole date, as "
                                                          "mm/dd/yyyy.").arg(QLatin1String(c.named))});
        EXPECT_EQ(date->displayText(), "12/01/2026");
        EXPECT_TRUE(testing_support::waitFor([date] { return date->hasFocus(); }));
    }
    // Read by the program, the box throws the same words.
    date->setText("12/01/202");
    // The accessible name from the last case is still set, so it is the one named here. GetDate
    // reports by exception, where leaving the box showed a message.
    try {
        date->GetDate();
        ADD_FAILURE() << "12/01/202 read as a date";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.message(), "Invalid input value: 12/01/202\nOwner Date of Birth takes a whole date, as mm/dd/yyyy.");
    }
}

TEST(CurrencyEdit, KeysLeavingAndNegativeForms) {
    plat::ScopedScriptedUi ui;
    Window win;
    auto* money = win.add(new TCurrencyEdit);
    win.show();
    EXPECT_EQ(money->text(), "$0.00");
    EXPECT_TRUE(money->alignment() & Qt::AlignRight);

    // Leaving the box reads its text again, so the brackets of ($12.00) have to be understood as a
    // minus or the value would turn into 12.
    money->SetValue(-12);
    EXPECT_EQ(money->text(), "($12.00)");
    money->setFocus();
    win.leaveTo(win.other);
    EXPECT_DOUBLE_EQ(money->Value(), -12.0);
    EXPECT_EQ(money->GetCents(), -1200);

    money->setFocus();
    money->clear();
    // The box takes the minus and the digit and drops x, $ and a as they are typed.
    QTest::keyClicks(money, "-5x$a");
    EXPECT_EQ(money->text(), "-5");
    win.leaveTo(win.other);
    EXPECT_DOUBLE_EQ(money->Value(), -5.0);
    EXPECT_EQ(money->text(), "($5.00)");

    // Two points: the amount stays.
    money->setFocus();
    money->setText("1.2.3");
    win.leaveTo(win.other);
    EXPECT_DOUBLE_EQ(money->Value(), -5.0);

    // The text counts whole cents, so 1250 is $12.50; text that is no number gives zero.
    money->SetCentsText("1250");
    EXPECT_EQ(money->text(), "$12.50");
    money->SetCentsText("abc");
    EXPECT_EQ(money->text(), "$0.00");
}

TEST(CurrencyEdit, ImpliedDecimal) {
    Window win;
    auto* money = win.add(new TCurrencyEdit);
    money->setImpliedDecimal(true);
    win.show();
    money->setFocus();
    money->clear();
    // Digits without a point are read as cents on leaving, so 1234 becomes 12.34.
    QTest::keyClicks(money, "1234");
    win.leaveTo(win.other);
    EXPECT_EQ(money->text(), "$12.34");
    EXPECT_EQ(money->GetCentsText(), "1234");
    // Saved while the typed cents are still shown: stored as shown.
    money->setText("1999");
    EXPECT_EQ(money->GetCentsText(), "1999");
    EXPECT_EQ(money->text(), "$19.99");
    // A shown text without a point divides a new value by 100.
    money->setText("77");
    money->SetValue(500);
    EXPECT_DOUBLE_EQ(money->Value(), 5.0);
    EXPECT_EQ(money->text(), "$5.00");
}

TEST(FocusLabel, ClickFocusesAndLinksEnabledAndVisibility) {
    Window win;
    auto* label = win.add(new TFocusLabel("Name:"));
    auto* edit = win.add(new QLineEdit);
    label->setFocusControl(edit);
    win.show();
    QSignalSpy clicked(label, &TFocusLabel::clicked);
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(clicked.count(), 1);

    label->setEnabled(false);
    EXPECT_TRUE(edit->isEnabled()); // LinkEnabled off
    label->setLinkEnabled(true);
    // The label was disabled before the link was switched on. Enabling it first makes the next
    // call a real change, which the link then passes to the field.
    label->setEnabled(true);
    label->setEnabled(false);
    EXPECT_FALSE(edit->isEnabled());
    // Takes the focus off the field, so the check below shows that the click did not bring it
    // back. The click is still signalled, making the count 2.
    win.other->setFocus();
    label->click(); // a disabled field is not focused
    EXPECT_FALSE(edit->hasFocus());
    EXPECT_EQ(clicked.count(), 2);

    label->hide();
    // isHidden() tells whether the field itself was hidden, whatever the state of its window.
    EXPECT_TRUE(edit->isHidden());
    label->show();
    EXPECT_FALSE(edit->isHidden());
}

TEST(FocusLabel, LinkedEnablingFollowsOnlyTheLabelsOwnFlag) {
    Window win;
    auto* group = win.add(new QGroupBox("Owner"));
    auto* inner = new QVBoxLayout(group);
    auto* label = new TFocusLabel("ZIP:");
    auto* edit = new QLineEdit;
    inner->addWidget(label);
    inner->addWidget(edit);
    label->setFocusControl(edit);
    label->setLinkEnabled(true);
    win.show();

    // A group box that is disabled and enabled again changes the label's effective state as well.
    // The link must not take that for the label's own flag, or it would enable a field the program
    // had switched off.
    edit->setEnabled(false); // the program's own decision about the field
    group->setEnabled(false);
    group->setEnabled(true);
    EXPECT_TRUE(label->isEnabled());
    EXPECT_FALSE(edit->isEnabled());

    label->setEnabled(false); // the label's own flag still drives the field
    label->setEnabled(true);
    EXPECT_TRUE(edit->isEnabled());
    group->setEnabled(false);
    group->setEnabled(true);
    EXPECT_TRUE(edit->isEnabled());
}
