/*
 * Runs the loader against a table created in a temporary directory. One row is posted, loaded into
 * four controls, changed and saved twice, and after each save the table's own fields are read
 * back. The table must have an open row before Load, and the databases are closed only after the
 * table is gone.
 */
#include "core/forms/controls/TDateMaskEdit.h"
#include "core/forms/loader/TLoader.h"
#include "core/forms/controls/TMapComboBox.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/SchemaOps.h"
#include "platform/db/Table.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The loader on a real table row: values travel as the fields' texts, blank
// text is NULL, only changed fields are written and the row is posted.
TEST(LoaderTable, LoadAndSaveARow) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    db::Database& database = db::Database::atPath(dir.path());
    db::TableDef def;
    def.name = "Regt";
    def.fields = {{"Control", db::FieldType::Alpha, 8},
                  {"OwnState", db::FieldType::Alpha, 2},
                  {"NotaryDate", db::FieldType::Alpha, 8},
                  {"OwnCity", db::FieldType::Alpha, 20}};
    db::SchemaOps::createTable(database, def);
    {
        db::Table table(database, "Regt");
        table.open();
        table.append();
        table.fieldByName("Control").setAsString("A0000001");
        table.fieldByName("OwnState").setAsString("MD");
        // Stored as year, month and day without separators, so the date box has to show 20240105
        // as 01/05/2024. OwnCity is never set and stays NULL.
        table.fieldByName("NotaryDate").setAsString("20240105");
        table.post();

        QLineEdit control, city;
        TMapComboBox state;
        // Each item is description|code; the field holds the code, and the description is what
        // gets selected.
        state.addItems({"Maryland|MD", "Virginia|VA"});
        TDateMaskEdit notary;
        TLoader loader;
        loader.setDataSet(&table);
        loader.Add(&control, "Control");
        loader.Add(&state, "OwnState");
        loader.Add(&notary, "NotaryDate");
        loader.Add(&city, "OwnCity");
        loader.Load();
        EXPECT_EQ(state.SelectedDescription(), "Maryland");
        EXPECT_EQ(notary.displayText(), "01/05/2024");
        EXPECT_EQ(city.text(), ""); // NULL reads as blank

        state.SelectCode("VA");
        // 30 characters for a field of 20: the cut falls after the T of THAN.
        city.setText("A CITY NAME LONGER THAN TWENTY");
        loader.Save();
        EXPECT_EQ(table.state(), db::DataSetState::Browse);
        EXPECT_EQ(table.fieldByName("OwnState").asString(), "VA");
        EXPECT_EQ(table.fieldByName("OwnCity").asString(), "A CITY NAME LONGER T"); // cut to the width
        // Index 3 is the city, the fourth control added. Its remembered original is the text as
        // stored, not as typed.
        EXPECT_EQ(loader.LoaderControls().at(3)->OriValue, "A CITY NAME LONGER T");

        notary.Clear();
        loader.Save();
        EXPECT_TRUE(table.fieldByName("NotaryDate").isNull());

        TLoader missing;
        missing.setDataSet(&table);
        // Add accepts an unknown field name; the error comes only when Load looks the field up.
        missing.Add(&control, "NoSuchField");
        EXPECT_THROW(missing.Load(), db::Error);
        table.close();
    }
    db::Database::closeAll();
}
