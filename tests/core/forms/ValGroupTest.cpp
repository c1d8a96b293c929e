/*
 * Tests how validity travels from a control to an item, from the items to their group and from the
 * groups to a master group. FakeControl supplies the text and the enabled state, and CheckValid on
 * an item judges them. The first argument of CheckValid asks for a fresh check; the tests that
 * expect events pass true as the second as well. Events fire when a stored validity changes, so
 * the order of the checks before an expectation decides what the log holds.
 */
#include "FakeControl.h"

#include "core/forms/validation/TValControlItem.h"
#include "core/forms/validation/TValGroup.h"
#include "core/forms/validation/TValGroupItem.h"
#include "core/forms/validation/TValMasterGroup.h"

#include <gtest/gtest.h>

namespace {

// One shared log for several handlers, so a test can compare which of them fired and in what
// order.
struct Events {
    QStringList log;
    TValChgEvent recorder(const QString& who) {
        // The handler keeps a pointer to this object, which must be alive whenever the handler
        // fires.
        return [this, who](QObject*, bool valid) { log << who + (valid ? ":valid" : ":invalid"); };
    }
};

} // namespace

TEST(BlankStatus, BlankTexts) {
    // In these cases a text made only of spaces, zeros and the signs $ , . / counts as blank and
    // so as invalid. One other character is enough to make it valid: the 1 in "0001", the letters
    // in "00N/A".
    struct Case {
        const char* text;
        TValStatus status;
    } cases[] = {
        {"", vsInvalid},       {"   ", vsInvalid},    {"0", vsInvalid},      {"$0.00", vsInvalid},
        {"00/00/0000", vsInvalid}, {"$1,000.00", vsValid}, {"0001", vsValid}, {"10", vsValid},
        {"A", vsValid},        {"$,0.00", vsInvalid}, {"0/0/0", vsInvalid}, {"00N/A", vsValid},
    };
    for (const Case& c : cases) {
        FakeControl control("c", c.text);
        EXPECT_EQ(TValControlItem::BlankStatus(&control), c.status) << c.text;
    }
    // With failRead set the text ABC does not count, and the status is the one a blank control
    // gets.
    FakeControl broken("c", "ABC");
    broken.failRead = true;
    EXPECT_EQ(TValControlItem::BlankStatus(&broken), vsInvalid);
}

TEST(CheckValid, StatusRules) {
    TValGroup group;
    FakeControl filled("filled", "X"), blank("blank", ""), disabled("disabled", "");
    disabled.enabled = false;

    TValControlItem* a = group.Controls().Add(&filled);
    TValControlItem* b = group.Controls().Add(&blank);
    TValControlItem* c = group.Controls().Add(&disabled);
    // The same blank control as b, with Validate off: the different result below comes from the
    // item's flag, not from the control.
    TValControlItem* d = group.Controls().Add(&blank);
    d->Validate = false;
    TValControlItem* noControl = group.Controls().Add();

    EXPECT_FALSE(a->Valid()); // False until checked
    // Without a fresh check the answer is the stored validity, still false although the control
    // holds a text.
    EXPECT_FALSE(a->CheckValid(false, false));
    EXPECT_TRUE(a->CheckValid(true, false));
    EXPECT_EQ(a->lastStatus(), vsValid);
    EXPECT_FALSE(b->CheckValid(true, false));
    EXPECT_TRUE(c->CheckValid(true, false));
    EXPECT_EQ(c->lastStatus(), vsDisabled);
    c->ForceCheck = true;
    EXPECT_FALSE(c->CheckValid(true, false)); // forced: the blank test runs
    EXPECT_TRUE(d->CheckValid(true, false));
    EXPECT_EQ(d->lastStatus(), vsOptional);
    EXPECT_TRUE(noControl->CheckValid(true, false));
    EXPECT_EQ(noControl->lastStatus(), vsValid);
    EXPECT_EQ(filled.valItem(), a);
}

TEST(CheckValid, HandlerDecidesAndUnsetHandlerLeavesInvalid) {
    TValGroup group;
    FakeControl control("c", "X");
    TValControlItem* item = group.Controls().Add(&control);
    // The handler leaves the status untouched. The item is then invalid although the control holds
    // X, so the blank test does not stand in for a handler.
    item->OnValidate = [](TValControlItem*, EntryControl*, TValStatus&) {};
    EXPECT_FALSE(item->CheckValid(true, false));
    item->OnValidate = [](TValControlItem*, EntryControl*, TValStatus& s) { s = 7; };
    EXPECT_TRUE(item->CheckValid(true, false)); // any status but 1 counts as valid
    // An exception from a handler is not swallowed: it reaches the caller of CheckValid.
    item->OnValidate = [](TValControlItem*, EntryControl*, TValStatus&) { throw std::runtime_error("boom"); };
    EXPECT_THROW(item->CheckValid(true, false), std::runtime_error);
}

TEST(CheckValid, ValChangeOnlyWhenValidityChanges) {
    TValGroup group;
    FakeControl control("c", "");
    TValControlItem* item = group.Controls().Add(&control);
    Events ev;
    item->OnValChange = ev.recorder("item");
    item->CheckValid(true, true); // still invalid: no event
    // The first check after this turns the item valid and logs once; the second finds the same
    // validity and adds nothing.
    control.setText("X");
    item->CheckValid(true, true);
    item->CheckValid(true, true);
    EXPECT_EQ(ev.log, QStringList{"item:valid"});
}

TEST(RollUp, ItemChangesRollIntoGroupAndMaster) {
    TValMasterGroup master;
    TValGroup g1, g2;
    master.ValGroups().Add(&g1);
    master.ValGroups().Add(&g2);
    EXPECT_EQ(g1.masterGroup(), &master);
    FakeControl c1("c1", "X"), c2("c2", ""), c3("c3", "Y");
    TValControlItem* i1 = g1.Controls().Add(&c1);
    TValControlItem* i2 = g1.Controls().Add(&c2);
    g2.Controls().Add(&c3);
    Events ev;
    g1.OnValChange = ev.recorder("g1");
    g2.OnValChange = ev.recorder("g2");
    master.OnValChange = ev.recorder("master");

    // The groups report in the order they were added, then the master. The blank c2 makes g1
    // invalid, and one invalid group is enough to make the master invalid.
    EXPECT_FALSE(master.Validate());
    EXPECT_EQ(ev.log, (QStringList{"g1:invalid", "g2:valid", "master:invalid"}));
    ev.log.clear();

    // The blank field is filled and re-checked: group and master follow.
    c2.setText("Z");
    // Only c2 is read again. The roll-up uses the results Validate stored for c1 and c3, and g2
    // raises no event since its own validity stays the same.
    EXPECT_TRUE(i2->CheckValid(true, true));
    EXPECT_TRUE(g1.Valid());
    EXPECT_TRUE(master.Valid());
    EXPECT_EQ(ev.log, (QStringList{"g1:valid", "master:valid"}));
    ev.log.clear();

    // A change that keeps the group's validity tells nobody.
    i1->CheckValid(true, true);
    EXPECT_TRUE(ev.log.isEmpty());

    c1.setText("");
    i1->CheckValid(true, true);
    EXPECT_EQ(ev.log, (QStringList{"g1:invalid", "master:invalid"}));
}

TEST(RollUp, GroupValidateActionCanVetoRollUpButNotValidate) {
    TValGroup group;
    FakeControl c("c", "");
    TValControlItem* item = group.Controls().Add(&c);
    group.OnGroupValidateAction = [](QObject*, bool& valid) { valid = false; };
    // Stores the item as invalid first, so that filling the field below is a change that rolls up
    // and reaches the handler.
    group.Validate();
    c.setText("X");
    item->CheckValid(true, true);
    EXPECT_FALSE(group.Valid()); // the handler answered False
    EXPECT_TRUE(group.Validate()); // Validate ignores the handler
}

TEST(RollUp, DisablingAndEnablingGroups) {
    TValMasterGroup master;
    TValGroup group;
    master.ValGroups().Add(&group);
    FakeControl c("c", "");
    group.Controls().Add(&c);
    Events ev;
    group.OnValChange = ev.recorder("group");
    group.OnSetEnabled = [&ev](QObject*, bool on) { ev.log << (on ? "enabled" : "disabled"); };
    master.OnValChange = ev.recorder("master");
    EXPECT_FALSE(master.Validate());
    ev.log.clear();

    group.SetEnabled(false);
    EXPECT_TRUE(group.Valid());
    EXPECT_EQ(ev.log, QStringList{"disabled"}); // no OnValChange, master not told
    // The master still gives its earlier answer, as disabling the group did not roll up to it.
    EXPECT_FALSE(master.Valid());
    EXPECT_TRUE(group.Validate()); // a disabled group is valid and silent
    EXPECT_EQ(ev.log, QStringList{"disabled"});
    ev.log.clear();

    group.SetEnabled(true);
    // Enabling checks the group again before OnSetEnabled fires, so the blank field logs
    // group:invalid ahead of enabled. The master, invalid all along, adds no entry.
    EXPECT_EQ(ev.log, (QStringList{"group:invalid", "enabled"}));
    ev.log.clear();
    group.SetEnabled(true); // unchanged: nothing
    EXPECT_TRUE(ev.log.isEmpty());

    // A master whose only enabled group is disabled validates as valid.
    group.SetEnabled(false);
    EXPECT_TRUE(master.Validate());
}

TEST(RollUp, MasterItemEnabledWritesFlagOnly) {
    TValMasterGroup master;
    TValGroup group;
    group.setObjectName("OwnerValGroup");
    TValGroupItem* item = master.ValGroups().Add(&group);
    EXPECT_EQ(item->Name(), "OwnerValGroup");
    int events = 0;
    group.OnSetEnabled = [&events](QObject*, bool) { ++events; };
    // Unlike SetEnabled on the group itself, this raises no OnSetEnabled, which the event count of
    // 0 shows.
    item->setEnabled(false);
    EXPECT_FALSE(group.Enabled());
    EXPECT_EQ(events, 0);
    // Taking another group clears the link of the group taken before.
    TValGroup other;
    item->setValControlGroup(&other);
    EXPECT_EQ(group.masterGroup(), nullptr);
    EXPECT_EQ(other.masterGroup(), &master);
}

TEST(ItemLink, ControlAndItemForgetEachOther) {
    TValGroup group;
    auto* control = new FakeControl("c", "X");
    TValControlItem* item = group.Controls().Add(control);
    EXPECT_EQ(control->valItem(), item);
    FakeControl other("o", "Y");
    // Moving the item to another control clears the old control's link, so the old one can be
    // deleted next while the item lives on.
    item->setControl(&other);
    EXPECT_EQ(control->valItem(), nullptr);
    delete control;
    group.Controls().Delete(0);
    EXPECT_EQ(other.valItem(), nullptr);
    EXPECT_EQ(group.Controls().Count(), 0);

    // The control other is declared after group and so destroyed before it: at the end of the test
    // this item is still in the group when its control goes away.
    TValControlItem* gone = group.Controls().Add(&other);
    (void)gone;
    auto* temp = new FakeControl("t", "");
    TValControlItem* it2 = group.Controls().Add(temp);
    delete temp;
    EXPECT_EQ(it2->Control(), nullptr);
    EXPECT_TRUE(it2->CheckValid(true, false)); // no control: valid
}
