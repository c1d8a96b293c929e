// The deal type change and the conversion of a completed 60-day temporary tag
// on the registration list, against the stand-in host.
#include "host/workflow/recovery/TTempTagConversion.h"
#include "host/workflow/reglist/DealTypeRules.h"
#include "host/workflow/reglist/TRegListTypeChange.h"
#include "host/workflow/dialogs/TInqNewForm.h"
#include "host/workflow/reglist/TRegTypeForm.h"
#include "tests/common/ListClicks.h"
#include "tests/support/RegListHostFixture.h"
#include "platform/db/Query.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Checks how a deal's stored codes map to a type number, and the two operations the registration
// list runs on selected deals: giving them another type, and converting a completed temporary tag
// into a new title deal. A list test typically adds rows, opens the list, selects by control
// number, runs the operation and reads the tables and messages back. Dialog handlers are set
// before the call that shows the dialog, since they act while it runs. The conversion tests also
// count the RCVR messages sent, which tells a refusal made before the host was asked from one made
// after.
class RegListDealTypeTest : public RegListHostFixture {};

// Runs without the fixture, as these rules work on plain values. The emission columns are weighed
// before the kind: SR alone is type 4, with only emisTest "Y" it is 14, and with both at "Y" it is
// 13. With an empty kind the transaction type decides, so PEND gives 2.
TEST(DealTypeRules, CurrentType) {
    struct Case {
        QString emission, emisTest, kind, transType;
        int station, expected;
    } cases[] = {
        {"Y", "Y", "SR", "RENC", 0, 13}, {"", "Y", "SR", "", 0, 14}, {"", "", "LD", "", 0, 9},
        {"", "", "L", "", 0, 8},         {"", "", "SR", "", 0, 4},   {"", "", "XI", "", 1, 2},
        {"", "", "X", "", 0, 1},         {"", "", "AF", "", 0, 15},  {"", "", "GW", "", 0, 19},
        {"", "", "", "PEND", 0, 2},      {"", "", "N", "REGT", 0, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CurrentDealTypeOf(c.emission, c.emisTest, c.kind, c.transType, c.station), c.expected)
            << c.kind.toStdString();
    // Type 9, which the table above derives from kind LD, has no codes to write, so a caller must
    // test the result before using it as it is used for type 2.
    EXPECT_FALSE(DealTypeCodesOf(9));
    EXPECT_EQ(DealTypeCodesOf(2)->transType, "PEND");
    EXPECT_EQ(DealTypeCodesOf(2)->transactionStatus, "I");
    // A pending temporary tag can be changed in place. A completed deal cannot, and a completed
    // temporary tag is recognised separately because it goes to a new deal instead.
    EXPECT_TRUE(DealTypeRowQualifies(u'P', "X"));
    EXPECT_FALSE(DealTypeRowQualifies(u'T', "N"));
    EXPECT_TRUE(IsCompletedTempTag(u'T', "XI"));
}

TEST_F(RegListDealTypeTest, TwoIncompleteDealsBecomeStandardRenewals) {
    // The two deals start with different statuses and each carries one leftover field, so the
    // checks below show that both end up alike, with the leftovers cleared.
    addRegt({{"Control", "I1"}, {"TransactionStatus", "I"}, {"TransType", "PEND"}, {"LienA1MiddleName", "P1"}});
    addRegt({{"Control", "J1"}, {"TransactionStatus", "J"}, {"TransType", "REGT"}, {"PlateEmissionCode", "Y"}});
    addRegt({{"Control", "T1"}, {"TransactionStatus", "T"}, {"PlateTagCode", "N"}});
    TfrmReglist& list = open();
    select({"I1", "J1", "T1"});
    // The result is false although two deals are changed, so it must not be read as a success
    // flag.
    EXPECT_FALSE(list.typeChange->ApplyDealType(4));
    for (const char* c : {"I1", "J1"}) {
        EXPECT_EQ(dealValue(c, "PlateTagCode"), "SR");
        EXPECT_EQ(dealValue(c, "TransType"), "RENC");
        EXPECT_EQ(dealValue(c, "TransactionStatus"), "J");
        EXPECT_EQ(dealValue(c, "LienA1MiddleName"), "");
        EXPECT_EQ(dealValue(c, "PlateEmissionCode"), "");
        // The list's own row is checked as well as the table: the caption and tag code must follow
        // the change without the list being opened again.
        EXPECT_EQ(list.model->rowAt(rowOf(c)).caption().toString(), "RIncomplete");
        EXPECT_EQ(list.model->rowAt(rowOf(c)).plateTagCode(), "SR");
    }
    // A completed deal that is not a temporary tag is neither changed nor flagged.
    EXPECT_EQ(dealValue("T1", "PlateTagCode"), "N");
}

// A substitute tag's or a renewal with replacement's current tag is kept in
// TradeMake, a trade-in's make on every other type: it goes with a change to
// any other type, and stays between the two.
TEST_F(RegListDealTypeTest, TheSubstitutedTagGoesWithATypeThatHoldsNone) {
    // Both the old and the new type count. S2 and S6 go to the same type 4, but S2 comes from ST
    // and loses its value, while S6 comes from N and keeps HONDA. S4 and S5 both come from SW, and
    // only S5, going to type 5, keeps the tag.
    const struct {
        const char *control, *from, *tradeMake;
        int to;
        const char* kept;
    } cases[] = {
        {"S1", "ST", "2DX4817", 1, ""},        // to a title registration
        {"S2", "ST", "2DX4817", 4, ""},        // to a standard renewal
        {"S3", "ST", "2DX4817", 6, ""},        // to a substitute sticker
        {"S4", "SW", "2DX4817", 12, ""},       // to a tag only
        {"S5", "SW", "2DX4817", 5, "2DX4817"}, // to a substitute tag: still the tag handed in
        {"S6", "N", "HONDA", 4, "HONDA"},      // a title deal's trade-in make stays with it
    };
    for (const auto& c : cases)
        addRegt({{"Control", c.control}, {"TransactionStatus", "J"}, {"TransType", "RENC"}, {"PlateTagCode", c.from},
                 {"TradeMake", c.tradeMake}});
    TfrmReglist& list = open();
    for (const auto& c : cases) {
        // Each deal is selected and changed alone, because every case has its own target type.
        select({c.control});
        list.typeChange->ApplyDealType(c.to);
        // The expected code is looked up in the rules themselves, so this checks that the list
        // applies them, not what the codes are.
        EXPECT_EQ(dealValue(c.control, "PlateTagCode"), DealTypeCodesOf(c.to)->plateTagCode) << c.control;
        EXPECT_EQ(dealValue(c.control, "TradeMake"), c.kept) << c.control << " " << c.from << " to " << c.to;
    }
}

TEST_F(RegListDealTypeTest, PendingTempTagChangesInPlaceAndKeepsItsPlateUnlessTypeIsATag) {
    addRegt({{"Control", "P1"}, {"TransactionStatus", "P"}, {"PlateTagCode", "X"}, {"Plate", "T100001"},
             {"Lien1FirstName", "S1"}});
    TfrmReglist& list = open();
    select({"P1"});
    // Type 1 is no tag type, so the pending deal keeps plate T100001 while its transaction type
    // becomes REGT.
    EXPECT_FALSE(list.typeChange->ApplyDealType(1));
    EXPECT_EQ(dealValue("P1", "TransType"), "REGT");
    EXPECT_EQ(dealValue("P1", "Plate"), "T100001");
    select({"P1"});
    list.typeChange->ApplyDealType(10); // now "J" with kind X
    EXPECT_EQ(dealValue("P1", "PlateTagCode"), "X");
    // Type 10 is again a tag of kind X, so the old plate is dropped, and Lien1FirstName is cleared
    // with it.
    EXPECT_EQ(dealValue("P1", "Plate"), "");
    EXPECT_EQ(dealValue("P1", "Lien1FirstName"), "");
}

TEST_F(RegListDealTypeTest, ArchivedRowIsLeftAlone) {
    addRegt({{"Control", "A1"}, {"TransactionStatus", "P"}, {"PlateTagCode", "X"}});
    addRegt({{"Control", "B1"}, {"TransactionStatus", "I"}, {"TransType", "PEND"}});
    TfrmReglist& list = open();
    // The deal moves to the archive while the list shows it.
    addDeal(module_->RegPurgeTbl, {{"Control", "A1"}, {"TransactionStatus", "P"}, {"PlateTagCode", "X"}});
    // The row is deleted by direct SQL after the list was opened, so the list still offers A1
    // while only the archive holds it.
    db::Database::dbCompany().execSql("delete from Regt where Control = ?", {"A1"});
    select({"A1"});
    list.typeChange->ApplyDealType(4);
    // Type 4 would have written SR. The archived copy still has X, and the unselected B1 is
    // untouched, so the change neither follows the deal into the archive nor lands on another row.
    EXPECT_TRUE(module_->RegPurgeTbl.locate("Control", "A1"));
    EXPECT_EQ(module_->RegPurgeTbl["PlateTagCode"].asString(), "X");
    EXPECT_EQ(dealValue("B1", "TransType"), "PEND");
}

TEST_F(RegListDealTypeTest, CompletedTempTagIsMovedToANewDealAndOpened) {
    addRegt({{"Control", "T1"}, {"TransactionStatus", "T"}, {"PlateTagCode", "X"}, {"Plate", "T100001"}});
    // The hook stands in for asking the user for a number: it hands the new number back through
    // the reference, and true means go ahead.
    Hooks().changeControlNumber = [](const QString&, const QString&, QString& control) {
        control = "NEW1";
        return true;
    };
    TfrmReglist& list = open();
    select({"T1"});
    // The type is chosen inside the open dialog. Type 12 is applied to a new deal because a
    // completed tag itself may not change.
    onDialog([](QDialog* dialog) {
        static_cast<TRegTypeForm*>(dialog)->SetSelectedType(12); // "Tag Only"
        dialog->accept();
    });
    list.typeChange->ChangeDealType();
    EXPECT_EQ(dealValue("T1", "PlateTagCode"), "X"); // unchanged
    EXPECT_TRUE(deals().locate("Control", "NEW1"));
    // The new deal is the one marked and the one handed to the entry form.
    EXPECT_EQ(clicks::selectedDeals(&list), QStringList{"NEW1"});
    EXPECT_TRUE(main_.calls.contains("ShowRegEntryForm 1"));
    EXPECT_EQ(module_->EditList.keys(), QStringList{"NEW1"});
    EXPECT_TRUE(module_->EditListReady);
}

TEST_F(RegListDealTypeTest, AdminFeeDealPresetsNothingAndOkAppliesTitleRegistration) {
    addRegt({{"Control", "F1"}, {"TransactionStatus", "I"}, {"PlateTagCode", "AF"}});
    TfrmReglist& list = open();
    select({"F1"});
    EXPECT_EQ(list.typeChange->CurrentDealType(), 15);
    // Starts as false and is set to true only inside the handler, so the test also fails if the
    // dialog never appears. One checked button is enough to turn it back to false.
    bool noneChosen = false;
    onDialog([&noneChosen](QDialog* dialog) {
        noneChosen = true;
        for (QRadioButton* b : dialog->findChildren<QRadioButton*>())
            noneChosen = noneChosen && !b->isChecked();
        dialog->accept();
    });
    // Type 15 has no button to preset, and accepting with none checked applies type 1: transaction
    // type REGT with an empty tag code.
    list.typeChange->ChangeDealType();
    EXPECT_TRUE(noneChosen);
    EXPECT_EQ(dealValue("F1", "TransType"), "REGT");
    EXPECT_EQ(dealValue("F1", "PlateTagCode"), "");
}

TEST_F(RegListDealTypeTest, TempTagOnlyStationIsRefused) {
    addRegt({{"Control", "I1"}, {"TransactionStatus", "I"}});
    Settings->SetRole("YN");
    TfrmReglist& list = open();
    select({"I1"});
    list.typeChange->actDealTypeExecute();
    EXPECT_TRUE(ui_->texts().contains("Temp Tag only stations cannot change deal type"));
    // With no dialog open, the refusal came before the type choice was offered.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(RegListDealTypeTest, ConversionRecoversTheTagAndAddsATitleDeal) {
    addRegt({{"Control", "T1"}, {"TransactionStatus", "T"}, {"PlateTagCode", "X"}, {"Plate", "T100001"},
             {"Own1LastName", "DOE"}});
    // The tag is in the archive as well as in the live table, because the conversion has to mark
    // both copies.
    addDeal(module_->RegPurgeTbl, {{"Control", "T1"}, {"TransactionStatus", "T"}, {"PlateTagCode", "X"}});
    hostHas("T1", "R", {{"PlateTagCode", "X"}, {"Plate", "T100001"}, {"Own1LastName", "DOE"}});
    // With automatic numbering on, CompM1 is the next number to offer. Accepting A0000009 moves it
    // on to A0000010, the carry keeping the number's width.
    ActiveCompany->UseAutoControl = true;
    ActiveCompany->CompM1 = "A0000009";
    Settings->SetRegProcType_New(0);
    Settings->SetStationType(0);
    TfrmReglist& list = open();
    select({"T1"});
    QString preset;
    // The offered number is read before the dialog is accepted. Capturing preset by reference is
    // sound because the handler runs inside ConvertToMetalTag, while the variable still exists.
    onDialog([&preset](QDialog* dialog) {
        preset = static_cast<TInqNewForm*>(dialog)->ControlBox->text();
        EXPECT_EQ(dialog->windowTitle(), "Convert to Metal Tag");
        dialog->accept();
    });
    QString control;
    list.typeChange->ConvertToMetalTag(control);
    EXPECT_EQ(preset, "A0000009");
    EXPECT_EQ(control, "A0000009");
    EXPECT_EQ(ActiveCompany->CompM1, "A0000010");
    EXPECT_EQ(sentOf("RCVR"), 1);
    // The value "7" in LeaseCheck marks the tag as converted. The archive table is opened before
    // it is read, and its copy must carry the same mark.
    EXPECT_EQ(dealValue("T1", "LeaseCheck"), "7");
    module_->RegPurgeTbl.open();
    ASSERT_TRUE(module_->RegPurgeTbl.locate("Control", "T1"));
    EXPECT_EQ(module_->RegPurgeTbl["LeaseCheck"].asString(), "7");
    // The new deal points back to the tag's control number through RepPlate. The owner is carried
    // over, while the plate and tag code are left empty for the title deal.
    EXPECT_EQ(dealValue("A0000009", "RepPlate"), "T1");
    EXPECT_EQ(dealValue("A0000009", "TransactionStatus"), "J");
    EXPECT_EQ(dealValue("A0000009", "TransType"), "REGT");
    EXPECT_EQ(dealValue("A0000009", "PlateTagCode"), "");
    EXPECT_EQ(dealValue("A0000009", "Plate"), "");
    EXPECT_EQ(dealValue("A0000009", "Own1LastName"), "DOE");
    // The recovery works through the reply table, and the conversion must leave no row behind in
    // it.
    replies().open();
    EXPECT_TRUE(replies().isEmpty());
}

// Every stored field of a deal in `table`, "Name=value" (empty: no row).
QStringList storedDeal(const QString& table, const QString& control) {
    db::Query q(db::Database::dbCompany());
    // A table name cannot be bound as a parameter, so it is joined into the text; the control
    // number is bound.
    q.setSql("select * from " + table + " where Control = :c");
    q.setParam("c", control);
    q.open();
    QStringList fields;
    if (q.isEmpty()) return fields;
    // Each value is paired with its field name in column order, so two lists are equal only if the
    // whole row is, and a mismatch names the field.
    for (int i = 0; i < q.fieldCount(); ++i) fields << q.field(i).name() + "=" + q.field(i).asString();
    return fields;
}

// Another station takes the number while the host brings the tag back: the
// conversion is refused before it marks anything, and the tag, its detail
// row, its archived copy and the other station's deal are as they were (the
// host's copy the recovery wrote over the tag put back too).
TEST_F(RegListDealTypeTest, ConversionToANumberTakenMeanwhileChangesNothing) {
    addRegt({{"Control", "T1"}, {"TransactionStatus", "T"}, {"PlateTagCode", "X"}, {"Plate", "T100001"},
             {"Own1LastName", "DOE"}, {"Own1FirstName", "KEPT AT THIS STATION"}});
    addDeal(module_->RegPurgeTbl, {{"Control", "T1"}, {"TransactionStatus", "T"}, {"PlateTagCode", "X"}});
    hostHas("T1", "R", {{"PlateTagCode", "X"}, {"Plate", "T100001"}, {"Own1LastName", "DOE"}});
    ActiveCompany->UseAutoControl = true;
    ActiveCompany->CompM1 = "A0000009";
    // The snapshots are taken once all rows are in place and before the conversion starts, one for
    // each table it may write to.
    const QStringList tag = storedDeal("Regt", "T1"), details = storedDeal("Regt2", "T1"),
                      archived = storedDeal("RegtPurge", "T1");
    // The number is free when the dialog offers it and taken by the time the new deal would be
    // stored: the row of the other station is inserted as the RCVR message arrives. The usual
    // answerer then replies, so the recovery itself succeeds.
    HostStandIn::setDefaultAnswerer(hmkTransaction, [](StandInExchange& exchange, HostStore& store, QString& reply) {
        if (exchange.row.value("TransType").trimmed() == "RCVR")
            db::Database::dbCompany().execSql(
                "insert into Regt (Control, TransactionStatus, Own1LastName) values ('A0000009', 'I', 'OTHER')");
        return StandInDealAnswers::Answer(exchange, store, reply);
    });
    TfrmReglist& list = open();
    select({"T1"});
    onDialog([](QDialog* dialog) { dialog->accept(); });
    QString control;
    list.typeChange->ConvertToMetalTag(control);
    // Puts the usual answerer back, since the default was replaced through a static call and not
    // for this test alone.
    StandInDealAnswers::Install();
    EXPECT_EQ(sentOf("RCVR"), 1);
    // An empty number tells the caller that there is no deal to open.
    EXPECT_EQ(control, "");
    EXPECT_TRUE(ui_->texts().contains("Blank or duplicate control numbers not allowed"))
        << ui_->texts().join('|').toStdString();
    // The first name exists only at this station, so comparing whole rows shows whether the host's
    // copy was left lying over it.
    EXPECT_EQ(storedDeal("Regt", "T1"), tag);
    EXPECT_EQ(storedDeal("Regt2", "T1"), details);
    EXPECT_EQ(storedDeal("RegtPurge", "T1"), archived);
    EXPECT_EQ(dealValue("A0000009", "Own1LastName"), "OTHER");
    EXPECT_EQ(dealValue("A0000009", "RepPlate"), "");
    // Two rows are the tag and the other station's deal; a third would be a half-made conversion.
    EXPECT_EQ(db::Database::dbCompany().scalar("select count(*) from Regt").toInt(), 2);
}

TEST_F(RegListDealTypeTest, ConversionToAUsedNumberIsRefusedAndACorrectionSendsNothing) {
    addRegt({{"Control", "T1"}, {"TransactionStatus", "T"}, {"PlateTagCode", "X"}});
    addRegt({{"Control", "USED1"}, {"TransactionStatus", "I"}});
    TfrmReglist& list = open();
    select({"T1"});
    // USED1 is in the table before the dialog closes, so the number is refused without a message
    // to the host, unlike a number taken during the recovery.
    onDialog([](QDialog* dialog) {
        static_cast<TInqNewForm*>(dialog)->ControlBox->setText("USED1");
        dialog->accept();
    });
    QString control;
    list.typeChange->ConvertToMetalTag(control);
    EXPECT_TRUE(ui_->texts().contains("Blank or duplicate control numbers not allowed"));
    EXPECT_EQ(control, "") << "nothing is opened, least of all the deal of that number";
    EXPECT_EQ(sentOf("RCVR"), 0);
    // Cancelled with an automatic number offered: nothing opens and the number
    // goes back to the counter.
    ActiveCompany->UseAutoControl = true;
    ActiveCompany->SetNextControlNumber("A0000009");
    select({"T1"});
    onDialog([](QDialog* dialog) { dialog->reject(); });
    // The argument is read as well as written, so it is emptied first: a number passed in can mean
    // correcting that deal, as the last part does with T1.
    control.clear();
    list.typeChange->ConvertToMetalTag(control);
    EXPECT_EQ(control, "");
    EXPECT_EQ(ActiveCompany->CompM1, "A0000009");
    EXPECT_EQ(sentOf("RCVR"), 0);
    // Correcting the deal the station holds opens it as it is.
    select({"T1"});
    control = "T1";
    // No dialog handler is set here, as passing the tag's own number skips both the number dialog
    // and the host.
    list.typeChange->ConvertToMetalTag(control);
    EXPECT_EQ(control, "T1");
    EXPECT_EQ(sentOf("RCVR"), 0);
}

TEST_F(RegListDealTypeTest, OpenAsksConvertOrCorrect) {
    addRegt({{"Control", "T1"}, {"TransactionStatus", "T"}, {"PlateTagCode", "X"}});
    TfrmReglist& list = open();
    select({"T1"});
    // The question is answered inside actOpenExecute, so the answer is queued first. No opens the
    // tag for correction, and no RCVR message is sent.
    ui_->queueAnswer(plat::BtnNo); // correct
    list.actOpenExecute();
    // The filter matches part of the text, and a size of one means the question was asked exactly
    // once.
    EXPECT_TRUE(ui_->texts().filter("convert this 60 Day Temp Tag").size() == 1);
    EXPECT_TRUE(main_.calls.contains("ShowRegEntryForm 1"));
    EXPECT_EQ(sentOf("RCVR"), 0);
}

TEST_F(RegListDealTypeTest, NoSessionMeansRecoveryFailedWithNothingSent) {
    addRegt({{"Control", "T1"}, {"TransactionStatus", "T"}, {"PlateTagCode", "X"}});
    // The fault makes opening the host session return 1 where success is 0, so the recovery ends
    // before it has anything to send.
    standIn_->setFault(standin_fault::OpenResult, "1");
    open();
    // Called directly, without a selection in the list: failure must show both as a false result
    // and as a single message to the user.
    EXPECT_FALSE(TTempTagConversion::RecoverDeal("T1"));
    EXPECT_EQ(sentOf("RCVR"), 0);
    EXPECT_TRUE(ui_->texts().filter("Recovery Failed").size() == 1);
}

} // namespace
