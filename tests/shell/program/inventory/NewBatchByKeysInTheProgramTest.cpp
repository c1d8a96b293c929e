// A batch entered in New Inventory by the keyboard alone: the series picked
// in its list, then Enter from box to box with the serials typed in lower
// case as a clerk types them, and the last Enter pressing OK. Each serial
// lands in its own box and the batch is stored whole.
#include "core/MainWindowServices.h"
#include "inventory/windows/TInvListForm.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "tests/support/CommandKeys.h"
#include "tests/support/InventoryWindowKeys.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"
#include "tests/support/SupportPasswordKeys.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace {

// The stored batch of the range and its items, "field=value" joined by "|".
QStringList newBatchStored(const QString& low) {
    db::Query batch(db::Database::inventory());
    batch.setSql("select MasterIdCode, IvDescription, IvTagCode, IvSerialLow, IvSerialHigh, IvCount, IvAvailable, "
                 "IvUnassigned, IvAssigned from IvMaster where IvSerialLow = ?");
    batch.setParam(0, low);
    batch.open();
    QStringList rows;
    for (; !batch.eof(); batch.next()) {
        QStringList values;
        for (int i = 1; i < batch.fieldCount(); ++i)
            values << batch.field(i).name() + '=' + batch.field(i).asString();
        rows << values.join('|');
        db::Query items(db::Database::inventory());
        items.setSql("select IvSerial, IvStat from IvDetail where IvMasterId = ? order by IvSerial");
        items.setParam(0, batch.field(0).asInteger());
        items.open();
        for (; !items.eof(); items.next())
            rows << items.field(0).asString() + '=' + items.field(1).asString();
    }
    return rows;
}

} // namespace

TEST(NewBatchByKeysInTheProgram, EnterMovesFromSerialToSerialAndTheLastOnePressesOk) {
    std::optional<inventory_keys::NewBatch> batch;
    ProgramClerk clerk([&batch](QWidget* modal, QStringList&) {
        return support_password::answer(modal) || inventory_keys::answerNewInventory(modal, batch);
    });
    RunningProgram program;
    ASSERT_TRUE(program.start());
    support_password::setUpSiteKeys();
    clerk.boxes.clear(); // the log-on's notices

    typeCommandKey(program.form(), "actInventory");
    ASSERT_TRUE(waitFor([] { return TInvListForm::Instance() != nullptr; })) << "the inventory window did not open";
    TInvListForm& window = *TInvListForm::Instance();
    ASSERT_TRUE(newBatchStored("2DM1021").isEmpty());

    // Passenger plates after the demonstration's 2DM1001-2DM1010.
    inventory_keys::NewBatch typed{"PASSENGER PLATES", "2dm1021", "2dm1023", "3"};
    typed.byEnter = std::make_shared<inventory_keys::NewBatch::EnterTrail>();
    const bool listed = inventory_keys::addBatch(window, batch, typed);
    EXPECT_EQ(typed.byEnter->focusAfterEnter, QStringList({"BegSerial", "EndSerial", "BatchCount"}));
    EXPECT_EQ(typed.byEnter->typedSerials, "2DM1021/2DM1023");
    ASSERT_TRUE(listed) << "no batch 2DM1021-2DM1023 listed; boxes: " << clerk.boxes.join('|').toStdString();
    // No serial was refused on the way, nor the batch at OK.
    EXPECT_TRUE(clerk.boxes.isEmpty()) << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(newBatchStored("2DM1021"),
              QStringList({"IvDescription=PASSENGER PLATES|IvTagCode=PASB|IvSerialLow=2DM1021|IvSerialHigh=2DM1023|"
                           "IvCount=3|IvAvailable=3|IvUnassigned=0|IvAssigned=0",
                           "2DM1021=A", "2DM1022=A", "2DM1023=A"}));
}
