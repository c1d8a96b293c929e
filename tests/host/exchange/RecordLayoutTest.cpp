/*
 * Compares the field table of each message kind with the database tables its rows are stored in,
 * so that a field added to a message but not to its table is noticed. Transactions are checked
 * against three tables, and both inquiry kinds share one.
 */
#include "core/data/TableDefs.h"
#include "host/exchange/TParse.h"

#include <gtest/gtest.h>

// Every field a message kind reads or writes exists in the record layout that
// kind travels in, and its memo groups are memo fields there.
TEST(RecordLayouts, FieldTablesMatchTheTables) {
    struct Case {
        quint8 kind;
        int table;
    };
    for (const Case& c : {Case{hmkTransaction, TableDefs::tiRegt}, Case{hmkTransaction, TableDefs::tiRegtComm},
                          Case{hmkTransaction, TableDefs::tiRegtCorr}, Case{hmkInquiry, TableDefs::tiInquiry},
                          Case{hmkCustomerInquiry, TableDefs::tiInquiry}, Case{hmkRecoveryList, TableDefs::tiRlst},
                          Case{hmkInventory, TableDefs::tiInvPoComm}}) {
        const db::TableDef def = TableDefs::Definition(c.table);
        quint8 group = 0;
        for (const THostField& f : TParse::FieldTable(c.kind)) {
            const db::FieldDef* field = def.field(f.name);
            EXPECT_NE(field, nullptr) << def.name.toStdString() << " lacks " << f.name.toStdString();
            // The type is checked only where the group number changes, so the first field speaks
            // for its group. A missing field was already reported above and must not be
            // dereferenced.
            if (field && f.group != group) {
                const bool memoGroup = f.name == "Section9" || f.name == "ControlBlob" || f.name == "INVUList";
                EXPECT_EQ(field->type == db::FieldType::Memo, memoGroup)
                    << def.name.toStdString() << " " << f.name.toStdString();
            }
            group = f.group;
        }
    }
}
