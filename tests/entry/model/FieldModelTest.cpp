/*
 * Checks how a FieldModel stores, shows and reports field values, setting writes by the program
 * (setStorage, selectCode, setItems) against those of the user (userText, userSelectCode,
 * userSelectIndex). The stored form and the shown text are read back separately, because a code, a
 * date or an amount differs between the two. The later tests attach an EntryHooks to the model, so
 * that focus moves and change events reach registered handlers. No model is shared between tests.
 */
#include "core/forms/loader/TLoader.h"
#include "entry/model/fields/EntryHooks.h"
#include "entry/model/fields/FieldModel.h"

#include <gtest/gtest.h>

namespace {

// Both signals are kept in order of arrival with their origin. A program set of a combo adds to
// values but not to events, which is why there are two lists.
struct Recorded {
    QList<std::pair<FieldId, ChangeOrigin>> values, events;
};

// The caller owns the result. The lambdas hold the bare pointer and stay connected as long as the
// model lives, so the model must not emit once the record is deleted.
Recorded* record(FieldModel& m) {
    auto* r = new Recorded;
    QObject::connect(&m, &FieldModel::valueChanged, [r](FieldId id, ChangeOrigin o) { r->values.append({id, o}); });
    QObject::connect(&m, &FieldModel::changeEvent, [r](FieldId id, ChangeOrigin o) { r->events.append({id, o}); });
    return r;
}

// Program sets raise the change event where the framework's control-kind
// rules say the control's event fires on a program set; user edits always.
TEST(FieldModel, ChangeEventsFollowTheControlKindRules) {
    struct Case {
        FieldId id;
        // Whether setStorage raises changeEvent besides valueChanged: the edit, date, amount and
        // check box rows do, the two combos do not.
        bool programFires;
    };
    const Case cases[] = {
        {FieldId::edOwn1Street, true},  {FieldId::deLien1Date, true},   {FieldId::ceVehSalesPrice, true},
        {FieldId::cbxBeneficiaryInd, true}, {FieldId::mcbOwnType, false}, {FieldId::cbOwn1County, false},
    };
    for (const Case& c : cases) {
        FieldModel m;
        std::unique_ptr<Recorded> r(record(m));
        const QString name = ControlRegistry::nameOf(c.id);
        // The value has to suit the kind of control, or nothing would change and no signal would
        // come. Amounts are stored in cents, so "100" is one dollar for the sales price.
        const QString value = c.id == FieldId::mcbOwnType ? "C" : c.id == FieldId::deLien1Date ? "20240101"
                              : c.id == FieldId::cbxBeneficiaryInd                          ? "Y"
                                                                                             : "100";
        m.setStorage(c.id, value);
        ASSERT_EQ(r->values.size(), 1) << name.toStdString();
        EXPECT_EQ(r->values[0].second, ChangeOrigin::Program);
        EXPECT_EQ(r->events.size(), c.programFires ? 1 : 0) << name.toStdString();
        m.setStorage(c.id, value); // no change: nothing at all
        EXPECT_EQ(r->values.size(), 1) << name.toStdString();
        // The field is emptied so that the user's pick is a real change. Clearing may raise a
        // program event of its own, so the events are dropped after it and the single one counted
        // below is the user's.
        m.clear(c.id);
        r->events.clear();
        m.userSelectCode(c.id, value);
        ASSERT_EQ(r->events.size(), 1) << name.toStdString();
        EXPECT_EQ(r->events[0].second, ChangeOrigin::User);
    }
}

TEST(FieldModel, OwnFlagsAreKeptInsideADisabledContainer) {
    FieldModel m;
    // A control's own flag and its container's are separate. Only the effective query takes the
    // containers into account, so enabling the group again needs no repair of the fields inside
    // it.
    m.setEnabled(FieldId::gbOwner, false);
    EXPECT_TRUE(m.enabled(FieldId::edOwn1Street));
    EXPECT_TRUE(m.control(FieldId::edOwn1Street)->isControlEnabled());
    EXPECT_FALSE(m.effectivelyEnabled(FieldId::edOwn1Street));
    m.setVisible(FieldId::OwnerSheet, false);
    EXPECT_TRUE(m.visible(FieldId::edOwn1Street));
    EXPECT_FALSE(m.effectivelyVisible(FieldId::edOwn1Street));
}

TEST(FieldModel, MapComboByCodeAndWithItsListOff) {
    FieldModel m;
    m.setStorage(FieldId::mcbOwnType, "G");
    EXPECT_EQ(m.text(FieldId::mcbOwnType), "GOVERNMENT");
    EXPECT_EQ(m.index(FieldId::mcbOwnType), 1);
    EXPECT_EQ(m.control(FieldId::mcbOwnType)->storageValue(), "G");
    // A code the list does not hold is shown as it is, as an item of its
    // own, and kept when the list is built again without it.
    const QStringList listed = m.items(FieldId::mcbOwnType);
    m.setStorage(FieldId::mcbOwnType, "Q");
    EXPECT_EQ(m.text(FieldId::mcbOwnType), "Q");
    EXPECT_EQ(m.storage(FieldId::mcbOwnType), "Q");
    // Items are written as text|code, so the extra item for an unknown code shows the code itself.
    EXPECT_EQ(m.items(FieldId::mcbOwnType), listed + QStringList{"Q|Q"});
    m.setItems(FieldId::mcbOwnType, listed);
    EXPECT_EQ(m.storage(FieldId::mcbOwnType), "Q");
    // A list that holds it takes its own item; another choice drops the extra one.
    m.setItems(FieldId::mcbOwnType, listed + QStringList{"QUALIFIED|Q"});
    EXPECT_EQ(m.text(FieldId::mcbOwnType), "QUALIFIED");
    m.setItems(FieldId::mcbOwnType, listed);
    // The plain list has no Q, so this set puts the extra item back and gives the user's pick
    // below something to drop.
    m.setStorage(FieldId::mcbOwnType, "Q");
    m.userSelectIndex(FieldId::mcbOwnType, 0);
    EXPECT_EQ(m.items(FieldId::mcbOwnType), listed);
    // The clerk's pick is not kept by a list without it.
    m.setItems(FieldId::mcbOwnType, listed.mid(1));
    EXPECT_EQ(m.storage(FieldId::mcbOwnType), "");
    m.setItems(FieldId::mcbOwnType, listed);

    // The steps below need a combo without a list: there the code serves as its own text, and D
    // shows as D until the items arrive.
    ASSERT_TRUE(m.mapListOff(FieldId::mcbVehFuel));
    m.setStorage(FieldId::mcbVehFuel, "D");
    EXPECT_EQ(m.text(FieldId::mcbVehFuel), "D");
    EXPECT_EQ(m.storage(FieldId::mcbVehFuel), "D");
    // A list arriving later selects the stored code.
    m.setItems(FieldId::mcbVehFuel, {"GAS|G", "DIESEL|D"});
    EXPECT_EQ(m.text(FieldId::mcbVehFuel), "DIESEL");
    EXPECT_EQ(m.storage(FieldId::mcbVehFuel), "D");
}

TEST(FieldModel, DateAndMoneyUseTheFrameworkConversions) {
    FieldModel m;
    m.setStorage(FieldId::deLien1Date, "20240315");
    EXPECT_EQ(m.text(FieldId::deLien1Date), "03/15/2024");
    // A two-digit year lands in this century here: 7/4/25 is stored as 20250704, with month and
    // day padded.
    m.userText(FieldId::deLien1Date, "7/4/25");
    EXPECT_EQ(m.storage(FieldId::deLien1Date), "20250704");
    // An empty date mask, slashes and blanks only, counts as no date.
    m.userText(FieldId::deLien1Date, "  /  /    ");
    EXPECT_EQ(m.storage(FieldId::deLien1Date), "");

    m.setStorage(FieldId::ceLien1Amt, "123456");
    EXPECT_EQ(m.text(FieldId::ceLien1Amt), "$1,234.56");
    // One decimal means tens of cents: $7.5 is stored as 750.
    m.userText(FieldId::ceLien1Amt, "$7.5");
    EXPECT_EQ(m.storage(FieldId::ceLien1Amt), "750");
    // An emptied amount stores "0", where an emptied date stores an empty string.
    m.clear(FieldId::ceLien1Amt);
    EXPECT_EQ(m.storage(FieldId::ceLien1Amt), "0");
}

TEST(FieldModel, EntryValueIsKeptOnEnteringAndExitHandlersSeeIt) {
    FieldModel m;
    EntryHooks hooks;
    hooks.attach(m);
    QStringList log;
    hooks.addExitHandler(FieldId::edOwn1Street, [&](FieldModel& model, FieldId id) {
        log << QString("exit %1 changed=%2").arg(model.entryValue()).arg(model.changedSinceEntry(id));
    });
    hooks.addEnterHandler(FieldId::mcbOwnType, [&](FieldModel& model, FieldId) { log << "enter " + model.entryValue(); });
    m.setStorage(FieldId::edOwn1Street, "1 MAIN ST");
    m.setStorage(FieldId::mcbOwnType, "I");
    m.focus(FieldId::edOwn1Street);
    EXPECT_EQ(m.entryValue(), "1 MAIN ST");
    m.userText(FieldId::edOwn1Street, "2 MAIN ST");
    // The exit handler runs before the entry value is replaced, so it still sees 1 MAIN ST and can
    // tell that the text changed. The enter handler runs after, and for this combo it gets the
    // shown text, not the code I.
    m.focus(FieldId::mcbOwnType);
    EXPECT_EQ(log, (QStringList{"exit 1 MAIN ST changed=1", "enter INDIVIDUAL"}));
    m.setStorage(FieldId::deLien1Date, "20240315");
    m.focus(FieldId::deLien1Date);
    // For a date the entry value is the stored form, not the text with slashes.
    EXPECT_EQ(m.entryValue(), "20240315");
    m.setText(FieldId::edOwn1Street, QString(60, 'A'));
    m.focus(FieldId::edOwn1Street);
    // Sixty characters were set, but the value kept on entering holds 45.
    EXPECT_EQ(m.entryValue().size(), 45);
}

TEST(FieldModel, ChangeHandlersRunOnTheChangeEvent) {
    FieldModel m;
    EntryHooks hooks;
    hooks.attach(m);
    int runs = 0;
    hooks.addChangeHandler(FieldId::mcbLienNames, [&](FieldModel&, FieldId) { ++runs; });
    m.selectCode(FieldId::mcbLienNames, "1"); // program set of a combo: no event
    EXPECT_EQ(runs, 0);
    m.userSelectCode(FieldId::mcbLienNames, "1"); // picking the shown item again fires
    EXPECT_EQ(runs, 1);
}

TEST(FieldModel, ListBuildersDefaultToTheFixedItemsAndTheTagTypeSlot) {
    FieldModel m;
    EntryHooks hooks;
    // Emptied first, so the three items counted below can only come from buildList.
    m.setItems(FieldId::mcbLienNames, {});
    hooks.buildList(m, FieldId::mcbLienNames);
    EXPECT_EQ(m.items(FieldId::mcbLienNames).size(), 3);
    m.setStorage(FieldId::mcbAFTagType, "PC");
    hooks.buildList(m, FieldId::mcbAFTagType);
    EXPECT_EQ(m.storage(FieldId::mcbAFTagType), "PC"); // no list yet: list off, code kept
    // Once the slot is filled, building again finds PC in the new list and the kept code gets its
    // text.
    hooks.tagTypeList = [] { return QStringList{"PASSENGER|PC", "TRUCK|TK"}; };
    hooks.buildList(m, FieldId::mcbAFTagType);
    EXPECT_EQ(m.text(FieldId::mcbAFTagType), "PASSENGER");
    EXPECT_FALSE(hooks.FeeEstimateRequired());
}

} // namespace
