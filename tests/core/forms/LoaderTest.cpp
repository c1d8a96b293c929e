#include "FakeControl.h"

#include "core/forms/controls/TCurrencyEdit.h"
#include "core/forms/controls/TDateMaskEdit.h"
#include "core/forms/loader/TLoader.h"
#include "core/forms/controls/TMapComboBox.h"

#include <QLineEdit>
#include <gtest/gtest.h>

TEST(Loader, LoadsAndSavesOnlyChangedFields) {
    FakeRow row;
    row.fields = {{"Name", "SMITH"}, {"City", "BALTIMORE"}, {"Zip", "21201"}};
    FakeControl name("edName"), city("edCity"), zip("edZip");
    TLoader loader;
    loader.setRow(&row);
    loader.Add(&name, "Name");
    loader.Add(&city, "City");
    loader.Add(&zip, "Zip");
    QStringList events;
    loader.OnBeforeLoad = [&](TLoader* l) { events << QString("beforeLoad:%1").arg(l->State()); };
    loader.OnAfterLoad = [&](TLoader* l) { events << QString("afterLoad:%1").arg(l->State()); };
    loader.OnBeforeSave = [&](TLoader*) { events << "beforeSave"; };
    loader.OnAfterSave = [&](TLoader*) { events << QString("afterSave:posts=%1").arg(row.posts); };

    EXPECT_EQ(loader.State(), lsIdle);
    loader.Load();
    EXPECT_EQ(loader.State(), lsLoaded);
    EXPECT_EQ(name.text(), "SMITH");
    EXPECT_EQ(zip.text(), "21201");

    city.setText("TOWSON");
    loader.Save();
    EXPECT_EQ(loader.State(), lsSaved);
    EXPECT_EQ(row.writes, QStringList{"City"});
    EXPECT_EQ(row.fields["City"], "TOWSON");
    EXPECT_EQ(row.edits, 1); // the browsing row was put in edit state
    EXPECT_EQ(row.posts, 1);
    EXPECT_EQ(events, (QStringList{"beforeLoad:1", "afterLoad:1", "beforeSave", "afterSave:posts=1"}));

    // Saved values become the new originals; an unchanged save still posts.
    row.writes.clear();
    row.editing = true;
    loader.Save();
    EXPECT_TRUE(row.writes.isEmpty());
    EXPECT_EQ(row.edits, 1);
    EXPECT_EQ(row.posts, 2);
    // Comparison is exact: a change of case is written.
    name.setText("Smith");
    loader.Save();
    EXPECT_EQ(row.writes, QStringList{"Name"});
}

TEST(Loader, ItemHandlersAndSwitches) {
    FakeRow row;
    row.fields = {{"A", "1"}, {"B", "2"}, {"C", "3"}, {"D", "4"}};
    FakeControl a("a"), b("b"), c("c"), d("d");
    TLoader loader;
    loader.setRow(&row);
    TLoaderControlItem* ia = loader.Add(&a, "A");
    TLoaderControlItem* ib = loader.Add(&b, "B");
    TLoaderControlItem* ic = loader.Add(&c, "C");
    TLoaderControlItem* id = loader.Add(&d, "D");
    QStringList calls;
    ia->OnLoad = [&](TLoader*, EntryControl* ctl, const QString& f) { calls << "load " + f + " " + ctl->controlName(); };
    ib->DoEvents = false;
    ic->OnSaveEx = [](TLoader*, EntryControl*, QString& v, bool& save) {
        v = "changed";
        save = false;
    };
    id->OnSaveEx = [](TLoader*, EntryControl*, QString& v, bool&) { v = "40"; };
    ia->OnSave = [&](TLoader*, EntryControl*, const QString& f) { calls << "save " + f; };

    loader.Load();
    EXPECT_EQ(a.displaySets, 0); // left to the handler
    EXPECT_EQ(b.displaySets, 0); // DoEvents off
    EXPECT_EQ(ib->OriValue, "2"); // ...but its original is remembered
    EXPECT_EQ(c.text(), "3");

    b.setText("changed");
    c.setText("changed");
    row.fields["B"] = "22";
    loader.Save();
    EXPECT_EQ(row.writes, QStringList{"D"});
    EXPECT_EQ(row.fields["B"], "22");
    EXPECT_EQ(row.fields["D"], "40");
    EXPECT_EQ(ib->OriValue, "22"); // refreshed after the save
    EXPECT_EQ(calls, (QStringList{"load A a", "save A"}));
}

TEST(Loader, MissingFieldAndFailuresPropagate) {
    FakeRow row;
    row.fields = {{"A", "1"}};
    FakeControl a("a");
    TLoader loader;
    loader.setRow(&row);
    TLoaderControlItem* item = loader.Add(&a, "Missing");
    EXPECT_EQ(item->Name(), "Missing");
    EXPECT_EQ(item->displayName(), "Missing <-> a");
    EXPECT_THROW(loader.Load(), db::Error);
    EXPECT_EQ(loader.State(), lsLoading);
    EXPECT_THROW(loader.Save(), db::Error);
    EXPECT_EQ(loader.State(), lsSaving);
    EXPECT_TRUE(row.editing); // a save that fails before posting leaves the row in edit state
    EXPECT_EQ(row.posts, 0);

    TLoader noRow;
    EXPECT_THROW(noRow.Load(), db::Error);
}

// The value adapters of the real controls.
TEST(LoaderWidgets, DateMoneyAndCodeConversions) {
    FakeRow row;
    row.fields = {{"Date", "20240105"}, {"Fee", "1250"}, {"State", "ZZ"}, {"Name", "JONES"}};
    TDateMaskEdit date;
    TCurrencyEdit fee;
    TMapComboBox state;
    state.addItems({"Maryland|MD", "Virginia|VA"});
    QLineEdit name;
    TLoader loader;
    loader.setRow(&row);
    loader.Add(&date, "Date");
    loader.Add(&fee, "Fee");
    loader.Add(&state, "State");
    loader.Add(&name, "Name");

    loader.Load();
    EXPECT_EQ(date.displayText(), "01/05/2024");
    EXPECT_EQ(fee.text(), "$12.50");
    EXPECT_EQ(state.currentIndex(), -1); // a code not in the list loads as no selection
    EXPECT_EQ(name.text(), "JONES");

    loader.Save();
    EXPECT_EQ(row.writes, QStringList{"State"}); // the unknown code is replaced by an empty value
    EXPECT_EQ(row.fields["State"], "");

    row.writes.clear();
    date.setText("02/05/2024");
    fee.setText("13");
    state.SelectCode("VA");
    loader.Save();
    EXPECT_EQ(row.writes, (QStringList{"Date", "Fee", "State"}));
    EXPECT_EQ(row.fields["Date"], "20240205");
    EXPECT_EQ(row.fields["Fee"], "1300");
    EXPECT_EQ(fee.text(), "$13.00"); // redisplayed on the way
    EXPECT_EQ(row.fields["State"], "VA");

    // Empty values clear date and money boxes.
    row.fields["Date"] = "";
    row.fields["Fee"] = "";
    loader.Load();
    EXPECT_TRUE(date.IsEmpty());
    EXPECT_EQ(fee.Value(), 0.0);

    // A date box whose text is not a date makes Save fail.
    date.setText("02/30/2024");
    EXPECT_THROW(loader.Save(), std::exception);
}
