/*
 * Feeds short comma-separated definition texts through the reader, the field list and the tree
 * built from them, and compares the resulting rows, groups and check states. Most texts are put
 * together in memory from a shared header line plus data rows, so a row's values depend on that
 * header's column order. Messages raised while loading land in a scripted UI object that is set up
 * before the load and read back afterwards. Two further tests pin the length limit of key/value
 * pairs and the numbering of the field codes.
 */
#include "platform/UiServices.h"
#include "printing/dmv/FieldCodes.h"
#include "printing/dmv/TCSVReader.h"
#include "printing/dmv/TKVList.h"
#include "printing/dmv/TReportDef.h"
#include "tests/common/TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Ends in a newline so that data rows can be appended directly. Rows are written by position
// against it: the eighth value is FieldCode, the ninth Checked.
const QByteArray kHeader = "GroupName,EFormFieldName,SubGroupName,Caption,TableName,DataName,StaticVal,FieldCode,Checked\n";

// One row as "group|key|sub|caption|T|D|S|code|checked".
QString describeDef(const TRptFieldRecord& r) {
    // Empty values stay as adjacent bars, so each column keeps its place: G|A||A||||Normal|0 has
    // no sub-group, the caption A and three empty values before the code.
    return QStringList{r.GroupName(), r.EFormFieldName(), r.SubGroupName(), r.Caption(),
                       r.TableName(), r.DataName(),       r.StaticVal(),    FieldCodeName(r.FieldCode()),
                       r.Checked() ? "1" : "0"}
        .join('|');
}

QStringList rowsOf(const QByteArray& text) {
    TReportFields fields;
    fields.LoadFromCSV(TCSVReader::FromBytes(text));
    QStringList rows;
    for (int i = 0; i < fields.Count(); ++i)
        rows << describeDef(*fields.Items(i));
    return rows;
}

} // namespace

// Each definition text against the rows it gives: the reading rules of the
// file format (used flag, code names, quotes, comments, control characters,
// caption precedence) in one table.
TEST(ReportDefinition, TextsGiveTheseRows) {
    plat::ScopedScriptedUi ui;
    // One character over the 512 at which TKVList cuts, to show that reading a definition does not
    // apply that limit.
    const QString key513(513, 'K');
    const struct {
        const char* what;
        QByteArray text;
        QStringList rows;
    } cases[] = {
        {"Checked 0, TRUE, t, 1, Y",
         kHeader + "G,A,,A,,,,Normal,0\nG,B,,B,,,,Normal,TRUE\nG,C,,C,,,,Normal,t\nG,D,,D,,,,Normal, 1 \nG,E,,E,,,,Normal,Y\n",
         {"G|A||A||||Normal|0", "G|B||B||||Normal|1", "G|C||C||||Normal|1", "G|D||D||||Normal|1",
          "G|E||E||||Normal|0"}},
        {"Checked column absent means used", "GroupName,EFormFieldName,FieldCode\nG,A,Static\n",
         {"G|A||A||||Static|1"}},
        {"code names compare exactly; unknown is Normal",
         kHeader + "G,A,,A,,,,checkbox,1\nG,B,,B,,,,CheckBox,1\nG,C,,C,,,,NoSuchCode,1\nG,D,,D,,,,,1\n",
         {"G|A||A||||Normal|1", "G|B||B||||CheckBox|1", "G|C||C||||Normal|1", "G|D||D||||Normal|1"}},
        {"a quoted comma still splits, quotes vanish", kHeader + "G,\"A,B\",C,,,,Normal,1\n",
         {"G|A|B|C||||Normal|1"}},
        {"comments: a note-only line is skipped, values before // kept",
         kHeader + "    // a note\nG,A,,Cap,T,D,S,Static,1 // the rest, more\n",
         {"G|A||Cap|T|D|S|Static|1"}},
        {"the line ,,,,,,, and empty lines are skipped", kHeader + ",,,,,,,\n\r\n\nG,A,,A,,,,Normal,1\r\n",
         {"G|A||A||||Normal|1"}},
        {"control characters become blanks", kHeader + "G,A\tB,,X\x01Y,,,,Normal,1\n", {"G|A B||X Y||||Normal|1"}},
        {"values are not trimmed", kHeader + "G , A ,,,,,,Normal,1\n", {"G | A ||||||Normal|1"}},
        {"a long key is read whole (the pair cuts it)", kHeader + "G," + key513.toLatin1() + ",,C,,,,Normal,1\n",
         {"G|" + key513 + "||C||||Normal|1"}},
        {"Caption after EFormFieldName wins, even empty", "GroupName,EFormFieldName,Caption\nG,Key,\n",
         {"G|Key||||||Normal|1"}},
        {"EFormFieldName after Caption wins", "GroupName,Caption,EFormFieldName\nG,Cap,Key\n",
         {"G|Key||Key||||Normal|1"}},
        {"an unknown column aborts the load", "GroupName,EFormField,FieldCode\nG,A,Normal\n", {}},
        {"Windows-1252 text", kHeader + "G,Stra\xdf" "e \x80,,,,,,Normal,1\n", {QString::fromUtf8("G|Straße €||||||Normal|1")}},
        {"a UTF-8 byte-order mark before the header", "\xEF\xBB\xBF" + kHeader + "G,A,,A,,,,Normal,1\n",
         {"G|A||A||||Normal|1"}},
        {"UTF-8 text", kHeader + "G,Stra\xc3\x9f" "e,,,,,,Normal,1\n", {QString::fromUtf8("G|Straße||||||Normal|1")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rowsOf(c.text), c.rows) << c.what;
    // One UI object serves the whole table, so this also proves that no other case raised a
    // message; an unknown field code, for instance, falls back to Normal silently.
    EXPECT_EQ(ui->texts(), QStringList{"Unknown report field name: EFormField\rLoad aborted."});
}

TEST(ReportDefinition, MissingFileIsReportedAndEmpty) {
    plat::ScopedScriptedUi ui;
    QTemporaryDir dir;
    const QString path = dir.filePath("VR-005.rptd");
    TCSVReader reader(path);
    EXPECT_TRUE(reader.Header().isEmpty());
    EXPECT_TRUE(reader.Rows().isEmpty());
    EXPECT_EQ(ui->texts(), QStringList{"No such file: " + path});
    TReportDef def;
    // A missing file leaves the reader empty instead of throwing, and Load answers an empty reader
    // with false.
    EXPECT_FALSE(def.Load(reader));
}

TEST(ReportDefinition, ReaderKeepsDistinctFirstValues) {
    // Rows may be shorter than the header: two values under nine columns still count. The second A
    // adds no first value but its row is kept, hence two values and three rows.
    const TCSVReader reader = TCSVReader::FromBytes(kHeader + "A,1\nB,2\nA,3\n");
    EXPECT_EQ(reader.FirstValues(), (QStringList{"A", "B"}));
    EXPECT_EQ(reader.Rows().size(), 3);
}

TEST(ReportDefinition, PairsAreCutAt512Characters) {
    TKVList list;
    // Add returns the position of the new pair; a key or value that is too long is shortened, not
    // refused.
    EXPECT_EQ(list.Add(QString(513, 'k'), QString(600, 'v')), 0);
    EXPECT_EQ(list.Add("Short", "x"), 1);
    EXPECT_EQ(list.Items(0).KeyLength(), 512);
    EXPECT_EQ(list.Items(0).ValueLength(), 512);
    EXPECT_EQ(list.Items(1).Key, "Short");
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

// The tree: groups by first appearance ignoring case, top-level rows before
// sub-rows (a sub-row may stand before its parent), a sub-row of a sub-row
// dropped, and the check state of each node's children.
TEST(ReportDefinition, TreeGroupsRowsAndSubRows) {
    plat::ScopedScriptedUi ui;
    const QByteArray text = kHeader +
                            "Vin,VIN.1,VIN,1,,,,ParseVIN,1\n"     // sub-row before its parent
                            "Owner,Name,,Name,,Own1LastName,,Normal,1\n"
                            "Vin,VIN,,VIN,,VehVIN,,ParseVIN,1\n"
                            "OWNER,Addr,,Addr,,OwnAddress1,,Normal,0\n"
                            "vin,VIN.2,VIN,2,,,,ParseVIN,0\n"
                            "Vin,VIN.2.a,VIN.2,x,,,,Normal,1\n"  // sub-row of a sub-row
                            "Vin,Orphan.1,NoParent,x,,,,Normal,1\n"
                            "Plate,P,,P,,,,Normal,0\n";
    TReportDef def;
    ASSERT_TRUE(def.Load(TCSVReader::FromBytes(text)));
    const TReportFields& fields = def.Fields();
    // Rows count from 0: Vin starts at row 0 and Owner at row 1. OWNER in row 3 and vin in row 4
    // join those groups, which keep the spelling of their first row.
    ASSERT_EQ(fields.Groups().Count(), 3);
    EXPECT_EQ(fields.Groups().Items(0).Name, "Vin");
    EXPECT_EQ(fields.Groups().Items(0).FirstIndex, 0);
    EXPECT_EQ(fields.Groups().Items(1).Name, "Owner");
    EXPECT_EQ(fields.Groups().Items(1).FirstIndex, 1);
    EXPECT_EQ(fields.Groups().Items(2).Name, "Plate");

    const TTreeList& root = fields.Root();
    ASSERT_EQ(root.Count(), 3);
    const TTreeList* vin = root.Child(0);
    // VIN alone stands directly under the group. VIN.1 and VIN.2 hang below it, and Orphan.1 is
    // left out because no row has the key NoParent.
    ASSERT_EQ(vin->Count(), 1);
    const TTreeList* vinRow = vin->Child(0);
    EXPECT_EQ(static_cast<const TRptFieldRecord*>(vinRow->Data())->EFormFieldName(), "VIN");
    ASSERT_EQ(vinRow->Count(), 2);
    EXPECT_EQ(static_cast<const TRptFieldRecord*>(vinRow->Child(0)->Data())->EFormFieldName(), "VIN.1");
    EXPECT_EQ(static_cast<const TRptFieldRecord*>(vinRow->Child(1)->Data())->EFormFieldName(), "VIN.2");
    EXPECT_EQ(vinRow->Child(1)->Count(), 0) << "a sub-row of a sub-row is dropped";
    // State 0 means no child is checked, 1 some, 2 all. VIN has VIN.1 checked and VIN.2 not,
    // giving 1, while the group gives 2 because its one child VIN is itself checked; the mixed
    // state below VIN does not count.
    EXPECT_EQ(vinRow->CheckState(), 1);
    EXPECT_EQ(vin->CheckState(), 2);
    EXPECT_EQ(root.Child(1)->Count(), 2);
    EXPECT_EQ(root.Child(1)->CheckState(), 1);
    EXPECT_EQ(root.Child(2)->CheckState(), 0);
    EXPECT_EQ(root.IndexOf("OWNER"), 1);
    EXPECT_EQ(root.IndexOf("none"), -1);

    // A record in the tree no longer changes.
    TRptFieldRecord* name = fields.Items(1);
    EXPECT_TRUE(name->Attached());
    // The setters drop the change without an error. Row 1 starts with Own1LastName and checked, so
    // either write would show.
    name->SetDataName("Changed");
    name->SetChecked(false);
    EXPECT_EQ(name->DataName(), "Own1LastName");
    EXPECT_TRUE(name->Checked());
}

TEST(ReportDefinition, FieldCodeTableHas87Names) {
    EXPECT_EQ(FieldCodeCount, 87);
    EXPECT_EQ(FieldCodeIndex("Normal"), 0);
    EXPECT_EQ(FieldCodeIndex("CheckBox"), 48);
    EXPECT_EQ(FieldCodeIndex("County"), 67);
    EXPECT_EQ(FieldCodeIndex("MaxTradeAmount"), 86);
    EXPECT_EQ(FieldCodeIndex("maxtradeamount"), -1);
    EXPECT_EQ(FieldCodeName(87), QString());
    // The round trip also proves the names distinct: a name used twice would give one index for
    // both codes and fail for one of them.
    for (int i = 0; i < FieldCodeCount; ++i)
        EXPECT_EQ(FieldCodeIndex(FieldCodeName(i)), i);
}
