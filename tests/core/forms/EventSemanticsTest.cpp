/*
 * Pins down when a change in a control reaches its handler. The table ControlEvents::Rules is the
 * reference: each rule's kind goes through programChangeCount, which sets values from code on a
 * fresh control and counts the signals, and the result must agree with the rule. Other tests do
 * the same with key presses, with a TLoader filling controls and with handlers connected through
 * ControlEvents. SlotGuard belongs here because an exception thrown in a handler has to end as a
 * message and not leave the slot.
 */
#include "core/forms/controls/ControlEvents.h"
#include "core/forms/controls/SlotGuard.h"
#include "core/forms/controls/TCombo2Box.h"
#include "core/forms/controls/TCurrencyEdit.h"
#include "core/forms/controls/TDateMaskEdit.h"
#include "core/forms/loader/TLoader.h"
#include "core/forms/controls/TMapComboBox.h"
#include "core/forms/controls/TQELListView.h"
#include "platform/UiServices.h"
#include "platform/db/Error.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using Kind = ControlEvents::Kind;

namespace {

// Counts the change event of a control kind while the program sets a value.
int programChangeCount(Kind kind) {
    // Qt's change signals stay silent when the value remains the same, so each case has to set
    // something that differs from the control's starting state.
    switch (kind) {
    case Kind::Edit: {
        QLineEdit e;
        QSignalSpy spy(&e, &QLineEdit::textChanged);
        e.setText("X");
        return int(spy.count());
    }
    case Kind::DateEdit: {
        TDateMaskEdit d;
        QSignalSpy spy(&d, &QLineEdit::textChanged);
        d.SetStorageText("20240105");
        return int(spy.count());
    }
    case Kind::CurrencyEdit: {
        TCurrencyEdit m;
        QSignalSpy spy(&m, &QLineEdit::textChanged);
        m.SetCents(1250);
        return int(spy.count());
    }
    case Kind::MapCombo: {
        TMapComboBox c;
        c.addItems({"A|1", "B|2"});
        // Connected after the items are added, so that filling the list cannot count as a change.
        QSignalSpy spy(&c, &TMapComboBox::changed);
        // Tries four ways of changing the selection from code under one count, so a signal from
        // any of them would show.
        c.SelectCode("2");
        c.SelectDescription("A");
        c.ClearSelection();
        c.setCurrentIndex(1);
        return int(spy.count());
    }
    case Kind::Combo2: {
        TCombo2Box c;
        c.addItems({"A", "B"});
        QSignalSpy spy(&c, &TCombo2Box::changed);
        c.setCurrentIndex(1);
        c.setEditText("Z");
        return int(spy.count());
    }
    case Kind::Combo: {
        QComboBox c;
        c.addItems({"A", "B"});
        // QComboBox sends activated only for a choice made by the user, so setting the index from
        // code leaves the count at zero.
        QSignalSpy spy(&c, &QComboBox::activated);
        c.setCurrentIndex(1);
        return int(spy.count());
    }
    case Kind::CheckBox: {
        QCheckBox b;
        QSignalSpy spy(&b, &QCheckBox::toggled);
        b.setChecked(true);
        return int(spy.count());
    }
    case Kind::RadioButton: {
        QRadioButton b;
        QSignalSpy spy(&b, &QRadioButton::toggled);
        b.setChecked(true);
        return int(spy.count());
    }
    case Kind::PageControl: {
        QTabWidget t;
        t.addTab(new QWidget, "1");
        t.addTab(new QWidget, "2");
        // tabBarClicked comes from the mouse, so changing the page from code does not raise it.
        QSignalSpy spy(t.tabBar(), &QTabBar::tabBarClicked);
        t.setCurrentIndex(1);
        return int(spy.count());
    }
    case Kind::ListView: {
        TQELListView v;
        v.rows()->setHeaderLabels({"Name"});
        // The row has to exist before it can be made current below.
        v.rows()->addRow({"x"});
        QSignalSpy spy(&v, &TQELListView::selectedRowsChanged);
        v.setCurrentRow(0);
        return int(spy.count());
    }
    }
    return -1;
}

} // namespace

TEST(EventSemantics, ProgramChangesFireAsDocumented) {
    for (const ControlEvents::Rule& rule : ControlEvents::Rules) {
        const int count = programChangeCount(rule.kind);
        // Compares only whether the signal came, not how often, as one case may make several
        // changes.
        EXPECT_EQ(count > 0, rule.firesOnProgramChange)
            << std::string(rule.qtSignal) << " fired " << count << " times";
    }
}

TEST(EventSemantics, ClerkChangesFire) {
    QWidget w;
    auto* map = new TMapComboBox(&w);
    map->addItems({"A|1", "B|2"});
    auto* combo2 = new TCombo2Box(&w);
    combo2->addItems({"A", "B"});
    w.show();
    QSignalSpy mapSpy(map, &TMapComboBox::changed);
    QSignalSpy comboSpy(combo2, &TCombo2Box::changed);
    map->setFocus();
    // Moves the selection with the keyboard, as a clerk would. The same control stays silent when
    // code selects an item.
    QTest::keyClick(map, Qt::Key_Down);
    EXPECT_EQ(mapSpy.count(), 1);
    combo2->setFocus();
    QTest::keyClicks(combo2, "Q");
    EXPECT_EQ(comboSpy.count(), 1);
}

TEST(EventSemantics, LoaderFiresEditChangesButNotComboChanges) {
    // A row that can only be read: field S gives the code 2 and other names give TEXT. Loading
    // needs no more, so the writing methods do nothing.
    struct Row : LoaderRow {
        QString fieldText(const QString& f) const override { return f == "S" ? "2" : "TEXT"; }
        void setFieldText(const QString&, const QString&) override {}
        bool isEditing() const override { return true; }
        void edit() override {}
        void post() override {}
    } row;
    QLineEdit edit;
    TMapComboBox map;
    map.addItems({"A|1", "B|2"});
    QSignalSpy editSpy(&edit, &QLineEdit::textChanged);
    QSignalSpy mapSpy(&map, &TMapComboBox::changed);
    TLoader loader;
    loader.setRow(&row);
    loader.Add(&edit, "E");
    loader.Add(&map, "S");
    loader.Load();
    EXPECT_EQ(editSpy.count(), 1);
    EXPECT_EQ(mapSpy.count(), 0);
    // The selection did move, as code 2 belongs to the second item, index 1. The zero count above
    // therefore means a silent change, not a missing one.
    EXPECT_EQ(map.currentIndex(), 1);
}

TEST(SlotGuard, ReportsWithoutLettingTheExceptionOut) {
    plat::ScopedScriptedUi ui;
    SlotGuard::run([] { throw db::Error("Key violation."); });
    // An Abort ends the action without a message, which is why three runs leave only two texts.
    SlotGuard::run([] { throw db::Abort(); });
    SlotGuard::run([] { throw std::runtime_error("broken"); });
    EXPECT_EQ(ui->texts(), (QStringList{"Key violation.", "broken"}));

    std::exception_ptr seen;
    // An installed handler gets the exception itself, even an Abort that would otherwise pass in
    // silence.
    SlotGuard::setHandler([&seen](std::exception_ptr e) { seen = e; });
    SlotGuard::run([] { throw db::Abort(); });
    // The handler refers to a local variable, so it is removed before the test ends.
    SlotGuard::setHandler({});
    EXPECT_TRUE(bool(seen));
}

TEST(EventSemantics, OnChangeConnectsTheDocumentedSignal) {
    plat::ScopedScriptedUi ui;
    QWidget owner;
    QStringList fired;
    auto record = [&fired](QWidget* w) { fired << w->objectName(); };
    auto* edit = new QLineEdit(&owner);
    edit->setObjectName("edit");
    auto* map = new TMapComboBox(&owner);
    map->setObjectName("map");
    map->addItems({"A|1", "B|2"});
    auto* check = new QCheckBox(&owner);
    check->setObjectName("check");
    auto* radio = new QRadioButton(&owner);
    radio->setObjectName("radio");
    auto* failing = new QLineEdit(&owner);
    for (QWidget* w : std::initializer_list<QWidget*>{edit, map, check, radio})
        EXPECT_TRUE(ControlEvents::onChange(w, &owner, record));
    EXPECT_TRUE(ControlEvents::onChange(failing, &owner, [](QWidget*) { throw std::runtime_error("bad value"); }));
    // A plain QWidget has no change event to connect, and the result says so.
    EXPECT_FALSE(ControlEvents::onChange(new QWidget(&owner), &owner, record));

    edit->setText("X");
    map->SelectCode("2"); // program change: no OnChange
    check->setChecked(true);
    radio->setChecked(true);
    failing->setText("Y"); // reported, not thrown
    EXPECT_EQ(fired, (QStringList{"edit", "check", "radio"}));
    EXPECT_EQ(ui->texts(), QStringList{"bad value"});

    QStringList focus;
    ControlEvents::onEnter(edit, [&focus](QWidget*) { focus << "enter"; });
    ControlEvents::onExit(edit, [&focus](QWidget*) { focus << "exit"; });
    // Focus events need an active window, so the owner is shown and activated before the focus
    // moves.
    owner.show();
    owner.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));
    edit->setFocus();
    // Moving the focus to the check box is what makes the edit field report its exit.
    check->setFocus();
    EXPECT_EQ(focus, (QStringList{"enter", "exit"}));
}
