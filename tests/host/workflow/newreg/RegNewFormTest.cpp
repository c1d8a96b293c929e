// "New Transaction" on a real event loop over a company with the stand-in
// host answering inquiries from the state records of
// tests/data/host/inquiry_state.json: numbers offered and given back, an
// existing control number, the remembered choices, preloads end to end,
// and the fast entry with a fake decoder.
#include "host/workflow/newreg/TRegNewForm.h"

#include "core/data/TCompany.h"
#include "core/data/TRegRecord.h"
#include "core/forms/controls/TMapComboBox.h"
#include "core/shown/ShownDeal.h"
#include "host/ReportServices.h"
#include "host/VinServices.h"
#include "host/workflow/newreg/TRegNewDeal.h"
#include "platform/db/Database.h"
#include "tests/common/ClerkTyping.h"
#include "tests/common/HostSeamFakes.h"
#include "tests/support/InquiryFixture.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// Stands in for the decoder library behind the VIN seam: the check digit of
// every VIN is right unless a test says otherwise.
class FakeDecoder {
public:
    FakeDecoder() {
        result.decoded = true;
        result.checkDigitValid = true;
    }
    // Logs the VIN, then returns the one prepared result whatever the VIN was. A test therefore
    // sets `result` before the dialog decodes, and reads `decoded` afterwards to see that the
    // decoder was asked.
    VinDecodeResult Decode(const QString& vin) {
        decoded << vin;
        return result;
    }
    VinDecodeResult result;
    QStringList decoded;
};

// Records what the preload prints: the query's SQL with its bound
// references and the print-out kind with its output.
class PrintRecorder : public NullReportServices {
public:
    // QVariantMap iterates in key order, so the values are listed by parameter name, :r0 before
    // :r1, whatever order the caller inserted them in. The expected event strings rely on that.
    bool OpenReportQuery(const QString& sql, const QVariantMap& params) override {
        QStringList values;
        for (const QVariant& v : params)
            values << v.toString();
        events << "open " + sql + " [" + values.join(',') + "]";
        return true;
    }
    void CloseReportQuery() override { events << "close"; }
    // The kind and the output are logged as plain numbers, so kind 10 with output 1 reads "print
    // 10/1". The events share one list with open and close, which lets a test check their order as
    // well.
    int PrintReport(std::uint8_t kind, Output output) override {
        events << QString("print %1/%2").arg(kind).arg(output);
        return 0;
    }
    QStringList events;
};

class RegNewForm : public InquiryFixture {
protected:
    // The base fixture is set up first, and its settings are then adjusted. Processing type 2
    // leaves the choice between 1-Step and 2-Step to the clerk, and role YY keeps Admin Flags
    // usable; tests below need both.
    void SetUp() override {
        InquiryFixture::SetUp();
        Settings->SetStationType(0);
        Settings->SetRegProcType_New(2);
        Settings->Role = QStringLiteral("YY");
        setReportServices(&reports_);
        // The lambda captures the fixture, while the seam it is stored in outlives a single test.
        // TearDown has to replace it before decoder_ is destroyed.
        vinServices().decode = [this](const QString& vin) { return decoder_.Decode(vin); };
    }
    // The order matters: the form goes first, while the services it may still call exist. Then
    // both seams stop pointing at members of this fixture, and the base fixture is taken down
    // last.
    void TearDown() override {
        form_.reset();
        vinServices() = VinServices();
        setReportServices(nullptr);
        InquiryFixture::TearDown();
    }

    // Shows the dialog without blocking, so a test can drive it and read result() afterwards. On a
    // second call the new form is constructed before the assignment destroys the old one. The wait
    // matters because focus and typed keys depend on an active window.
    TRegNewForm& open() {
        form_ = std::make_unique<TRegNewForm>();
        // Replaces the way the form reports a failed preload, so the text lands in errors_ and a
        // test can compare it word for word.
        form_->ShowPreloadError = [this](const QString& text) { errors_ << text; };
        form_->show();
        form_->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form_.get()));
        return *form_;
    }
    // Types a control number into the box of the open dialog.
    void control(const QString& number) {
        // The box may already hold an offered number, so it is cleared before typing. The focus
        // stays in the box afterwards, which lets a test decide how the clerk leaves it: by Tab,
        // by Done or by a click elsewhere.
        form_->ControlNumberBox->setFocus();
        form_->ControlNumberBox->clear();
        testing_support::typeAsClerk(form_->ControlNumberBox, number);
    }
    // The clerk's click into `box`, then the keys.
    void typeInto(QLineEdit* box, const QString& keys) {
        // A real click moves the focus, so the box the clerk was in loses it before the first key
        // arrives, as it would in use.
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, box->rect().center());
        testing_support::typeAsClerk(box, keys);
    }
    void choose(int type) {
        // Salvage Certificate has no button of its own: it shares button 8 with Title Only, which
        // carries a different caption for a salvage company. Every other type is looked up under
        // its own number.
        QRadioButton* b = form_->typeButtons.value(type == RegNew::dtSalvageCertificate ? 8 : type);
        // A fatal assertion in a helper returns from the helper alone. The calling test goes on
        // with the type that was chosen before.
        ASSERT_TRUE(b && b->isEnabled()) << type;
        b->click();
    }
    // The default -7 marks a key that was not written, which a default of 0 could not do because 0
    // is a real stored choice.
    static int remembered(const char* key) { return ConfigIniFile()->ReadInteger("APPLICATION", key, -7); }

    PrintRecorder reports_;
    FakeDecoder decoder_;
    QStringList errors_;
    // Declared last, so it would also be destroyed first, before the recorder, the decoder and the
    // error list its callbacks refer to.
    std::unique_ptr<TRegNewForm> form_;
};

TEST_F(RegNewForm, CancelGivesBackOnlyTheUntouchedNumber) {
    ActiveCompany->UseAutoControl = true;
    ActiveCompany->SetNextControlNumber("A0000100");
    open();
    EXPECT_EQ(form_->ControlNumberBox->text(), "A0000100");
    // The counter moves on as soon as the number is offered, not when the deal is made: A0000100
    // is in the box and A0000101 is already next.
    EXPECT_EQ(ActiveCompany->CompM1, "A0000101");
    form_->btnCancel->click();
    EXPECT_EQ(form_->result(), 2);
    EXPECT_EQ(ActiveCompany->CompM1, "A0000100");

    open();
    EXPECT_EQ(form_->ControlNumberBox->text(), "A0000100");
    // Typing B7 over the offer means A0000100 is no longer the untouched number. The cancel then
    // leaves the counter at A0000101 instead of setting it back.
    control("B7");
    form_->btnCancel->click();
    EXPECT_EQ(ActiveCompany->CompM1, "A0000101");
}

TEST_F(RegNewForm, AnExistingControlNumberAndTabReturnsFiveWithoutChange) {
    ShownDeal::Table(*module_).open();
    TRegRecord::NewRegistration(ShownDeal::Table(*module_), "E0000001", false);
    const QString before = dealValue("E0000001", "TransType");
    open();
    control("E0000001");
    // Leaving the box by Tab is enough to look the number up; no button is pressed. Result 5 tells
    // the caller that the number belongs to an existing deal.
    QTest::keyClick(form_->ControlNumberBox, Qt::Key_Tab);
    EXPECT_EQ(form_->result(), 5);
    EXPECT_FALSE(form_->isVisible());
    EXPECT_EQ(dealValue("E0000001", "TransType"), before);
    // An empty MsgInd shows that the dialog did not stamp its own value on the deal it found.
    EXPECT_EQ(dealValue("E0000001", "MsgInd"), "");
}

// The offered number is one no deal holds: the counter moves past numbers
// that imported, archived and hand-typed deals took; a cancel gives the
// offered number back.
TEST_F(RegNewForm, TheOfferedNumberIsOneNoDealHolds) {
    ActiveCompany->UseAutoControl = true;
    ActiveCompany->SetNextControlNumber("A0000001");
    ShownDeal::Table(*module_).open();
    TRegRecord::NewRegistration(ShownDeal::Table(*module_), "A0000001", false); // imported
    TRegRecord::NewRegistration(ShownDeal::Table(*module_), "A0000004", false); // typed by hand
    // The archive is a separate table from the current deals, so this number would look free if
    // the current deals alone were searched.
    module_->RegPurgeTbl.open();
    addDeal(module_->RegPurgeTbl, {{"Control", "A0000002"}, {"TransactionStatus", "T"}}); // archived
    open();
    EXPECT_EQ(form_->ControlNumberBox->text(), "A0000003");
    // From A0000001 the search skips the imported 1 and the archived 2, and offers 3. The counter
    // then stands at 4, although a deal holds that number; it is skipped when its turn comes.
    EXPECT_EQ(ActiveCompany->CompM1, "A0000004");
    form_->btnCancel->click();
    EXPECT_EQ(ActiveCompany->CompM1, "A0000003");
    open();
    EXPECT_EQ(form_->ControlNumberBox->text(), "A0000003");
    form_->btnCancel->click();
    // Another station's counter moved on meanwhile: the stored counter counts.
    db::Table companies(AppPaths->DataDir, "Company");
    companies.open();
    ASSERT_TRUE(companies.locate("CompanyId", ActiveCompany->CompanyId));
    companies.edit();
    // The stored row is changed through a separate table object, so ActiveCompany in memory still
    // holds A0000003. The next offer is A0000005: the stored 4 is read, found taken by the
    // hand-typed deal, and passed over.
    companies["CompM1"].setAsString("A0000004");
    companies.post();
    companies.close();
    open();
    EXPECT_EQ(form_->ControlNumberBox->text(), "A0000005");
}

// Done on a number a deal holds writes nothing into that deal: the clerk is
// told the deal opens instead, and the dialog ends with 5. Also when another
// station made the deal after the number was offered.
TEST_F(RegNewForm, DoneOnAnExistingNumberChangesNothingAndOpensTheDeal) {
    ShownDeal::Table(*module_).open();
    TRegRecord::NewRegistration(ShownDeal::Table(*module_), "E0000002", false);
    // The row gets recognizable values in fields that Done writes. MsgInd ADPC, for one, differs
    // from the MANM that a deal made by this dialog receives, so an overwrite would show.
    db::Database::dbCompany().execSql(
        "update Regt set TransType = 'REGT', MsgInd = 'ADPC', PlateTagCode = 'X', TransactionStatus = 'J' "
        "where Control = 'E0000002'");
    // Joins the four fields so that one comparison covers them. In SQL a NULL operand makes the
    // whole || result NULL, which would read as empty both times and hide a change; the update
    // above therefore fills all four.
    const auto row = [] {
        return db::Database::dbCompany()
            .scalar("select TransType || '|' || MsgInd || '|' || PlateTagCode || '|' || TransactionStatus from Regt "
                    "where Control = 'E0000002'")
            .toString();
    };
    const QString stored = row();
    open();
    control("E0000002");
    // Done clicked while the number is still in its box.
    QTest::mouseClick(form_->btnDone, Qt::LeftButton);
    EXPECT_EQ(form_->result(), 5);
    EXPECT_EQ(row(), stored);
    EXPECT_TRUE(ui_->texts().contains(QString::fromLatin1(TRegNewDeal::ExistingDealText).arg("E0000002")))
        << ui_->texts().join('|').toStdString();

    // Offered a free number; another station makes a deal of it before Done.
    ActiveCompany->UseAutoControl = true;
    ActiveCompany->SetNextControlNumber("E0000003");
    open();
    ASSERT_EQ(form_->ControlNumberBox->text(), "E0000003");
    // The deal appears between the offer and Done, so a check made when the number was offered is
    // out of date. Done has to look again.
    TRegRecord::NewRegistration(ShownDeal::Table(*module_), "E0000003", false);
    db::Database::dbCompany().execSql("update Regt set MsgInd = 'ADPC' where Control = 'E0000003'");
    QTest::mouseClick(form_->btnDone, Qt::LeftButton);
    EXPECT_EQ(form_->result(), 5);
    EXPECT_EQ(db::Database::dbCompany().scalar("select MsgInd from Regt where Control = 'E0000003'").toString(), "ADPC");
    // The count guards against a second row under the same control number, which the MsgInd query
    // alone could miss.
    EXPECT_EQ(db::Database::dbCompany().scalar("select count(*) from Regt where Control = 'E0000003'").toInt(), 1);
}

TEST_F(RegNewForm, WithoutANumberEverythingIsOffAndTheCloseIsRefused) {
    open();
    EXPECT_FALSE(form_->btnDone->isEnabled());
    EXPECT_FALSE(form_->edVehVIN->isEnabled());
    // done(1) is the way an accepting close ends a dialog. Without a control number the form
    // refuses it and stays visible, so the rule does not rest on the disabled Done button alone.
    form_->done(1);
    EXPECT_TRUE(form_->isVisible());
    control("A1");
    EXPECT_TRUE(form_->btnDone->isEnabled());
    EXPECT_TRUE(form_->edVehVIN->isEnabled());
}

TEST_F(RegNewForm, RememberedChoices) {
    open();
    control("R1");
    choose(RegNew::dtRenewal);
    typeInto(form_->edPlateBox, "2DX4817");
    form_->rbPrint->click();
    // The choices are saved on Cancel too; no deal has to be made for them to be remembered.
    form_->btnCancel->click();
    EXPECT_EQ(remembered("NewRegType"), 4);
    EXPECT_EQ(remembered("NewInqResults"), 1);
    // Renewal offers no choice of processing mode, so its key stays unwritten and the default -7
    // comes back.
    EXPECT_EQ(remembered("NewTransProc"), -7);

    // Title Registration in 2-step: the mode is remembered; the results
    // choice, unchanged, is not written again.
    ConfigIniFile()->WriteInteger("APPLICATION", "NewInqResults", 2);
    open();
    EXPECT_TRUE(form_->typeButtons.value(RegNew::dtRenewal)->isChecked());
    EXPECT_TRUE(form_->rbSkip->isChecked());
    control("R2");
    choose(RegNew::dtTitleRegistration);
    form_->rbTwoStep->click();
    form_->btnCancel->click();
    EXPECT_EQ(remembered("NewRegType"), 0);
    EXPECT_EQ(remembered("NewTransProc"), 1);
    EXPECT_EQ(remembered("NewInqResults"), 2);
}

TEST_F(RegNewForm, ASalvageCompanyOpensAsRememberedOrAsSalvageCertificate) {
    ActiveCompany->CompType = ctSalvage;
    // Each pair is the remembered type and the type the dialog opens with. 3 and 16 are kept for a
    // salvage company; 0, 4 and 8 turn into 9, Salvage Certificate. Spelling out the first pair is
    // enough to fix the element type of the list.
    for (const auto& [stored, expected] : {std::pair{3, 3}, {16, 16}, {8, 9}, {9, 9}, {0, 9}, {4, 9}}) {
        ConfigIniFile()->WriteInteger("APPLICATION", "NewRegType", stored);
        open();
        EXPECT_EQ(form_->DealType(), expected) << stored;
        EXPECT_EQ(form_->typeButtons.value(8)->text(), "Salvage Certificate");
        form_->btnCancel->click();
    }
}

TEST_F(RegNewForm, TagAndVinPreloadMakeTheDealWithOwnerAndVehicle) {
    logOn();
    open();
    control("P0000001");
    choose(RegNew::dtTitleRegistration);
    typeInto(form_->edPlateBox, "2DX4817");
    typeInto(form_->edVehVIN, "1FAHP2E86GG100247");
    // A VIN shuts the title number box, because the vehicle inquiry goes by one or the other.
    EXPECT_FALSE(form_->edVehTitleNo->isEnabled());
    form_->rbPrint->click();
    form_->btnPreload->click();
    EXPECT_EQ(form_->result(), 1);
    EXPECT_FALSE(form_->PreloadFailed);
    EXPECT_TRUE(errors_.isEmpty());
    EXPECT_EQ(dealValue("P0000001", "Own1LastName"), "JONES");
    EXPECT_EQ(dealValue("P0000001", "VehVIN"), "1FAHP2E86GG100247");
    EXPECT_EQ(dealValue("P0000001", "MsgInd"), "MANM");
    EXPECT_EQ(dealValue("P0000001", "TransactionStatus"), "J");
    EXPECT_EQ(Settings->PreloadPrint(), 1);
    // Both inquiries are printed through one query, opened before the print and closed after it.
    // The references are the control number plus a letter: O for the tag inquiry and V for the VIN
    // inquiry.
    EXPECT_EQ(reports_.events, (QStringList{"open select * from InquiryArch where Reference = :r0 or Reference = "
                                            ":r1 [P0000001O,P0000001V]",
                                            "print 10/1", "close"}));
    // The tag and the VIN inquiry (the transfer may ask a vehicle-class inquiry of its own).
    EXPECT_GE(inquiriesSent(), 2);
}

TEST_F(RegNewForm, AdminFlagsAreMadeOnlyByASuccessfulPreload) {
    logOn();
    open();
    control("F0000001");
    choose(RegNew::dtAdminFlags);
    EXPECT_FALSE(form_->btnDone->isEnabled());
    EXPECT_FALSE(form_->edVehTitleNo->isEnabled());
    form_->btnDone->click();
    EXPECT_TRUE(form_->isVisible());
    EXPECT_EQ(dealValue("F0000001", "Control"), "<none>");
    typeInto(form_->edVehVIN, "1FAHP2E86GG100247");
    form_->rbSkip->click();
    form_->btnPreload->click();
    EXPECT_EQ(form_->result(), 1);
    // Admin Flags get status O, where the title registration above gets J.
    EXPECT_EQ(dealValue("F0000001", "TransactionStatus"), "O");
    EXPECT_EQ(dealValue("F0000001", "PlateTagCode"), "AF");
    EXPECT_EQ(inquiriesSent("AF"), 1);
    // Skip was chosen before Preload, so the inquiry is sent and used but no print is recorded.
    EXPECT_FALSE(reports_.events.join('|').contains("print"));
}

// A VIN the decoder cannot match goes nowhere: Preload says so, naming the
// box, sends nothing, makes no deal and leaves the dialog open.
TEST_F(RegNewForm, PreloadRefusesAVinTheDecoderCannotMatch) {
    logOn();
    open();
    control("Z0000001");
    choose(RegNew::dtTitleRegistration);
    typeInto(form_->edVehVIN, "ZZZZZZZZZZZZZZZZZ");
    // Changing the check digit is enough, because the prepared result names no make, body or year.
    // With a correct check digit the same empty result would let the VIN pass.
    decoder_.result.checkDigitValid = false; // no match, status 2
    form_->rbSkip->click();
    form_->btnPreload->click();
    // The whole list is compared, so one message and no other may appear.
    EXPECT_EQ(ui_->texts(),
              QStringList{"The VIN box holds ZZZZZZZZZZZZZZZZZ, which the VIN decoder cannot match to a vehicle. "
                          "Correct the VIN, or clear the box, and press Preload again; nothing was sent."});
    EXPECT_EQ(inquiriesSent(), 0);
    EXPECT_EQ(dealValue("Z0000001", "Control"), "<none>");
    EXPECT_TRUE(form_->isVisible());
    // A refusal comes before anything is sent and does not count as a failed preload, so the flag
    // stays false.
    EXPECT_FALSE(form_->PreloadFailed);
}

TEST_F(RegNewForm, TagReturnMultiDateByPreloadOrDone) {
    logOn();
    open();
    control("T0000001");
    choose(RegNew::dtTagReturn);
    EXPECT_EQ(form_->gbOwner->title(), "Tag Return Preload");
    typeInto(form_->edPlateBox, "2DX4817");
    form_->btnPreload->click();
    ASSERT_EQ(form_->result(), 1) << errors_.join('|').toStdString();
    // MultiDate records how the tag return was made: 20 after a successful preload, 21 when Done
    // is pressed without one, as in the second half of this test.
    EXPECT_EQ(dealValue("T0000001", "MultiDate"), "20");
    EXPECT_EQ(dealValue("T0000001", "PlateTagCode"), "CP");
    EXPECT_EQ(dealValue("T0000001", "TransactionStatus"), "O");

    open();
    control("T0000002");
    choose(RegNew::dtTagReturn);
    form_->btnDone->click();
    EXPECT_EQ(form_->result(), 1);
    EXPECT_EQ(dealValue("T0000002", "MultiDate"), "21");
}

TEST_F(RegNewForm, AFailedPreloadShowsTheHostsLinesAndStaysOpen) {
    logOn();
    open();
    control("X0000001");
    choose(RegNew::dtTitleRegistration);
    // The title number goes out under the vehicle reference, which is why the error names
    // X0000001V. The host has no record for it.
    typeInto(form_->edVehTitleNo, "MD000000");
    form_->btnPreload->click();
    EXPECT_TRUE(form_->isVisible());
    ASSERT_EQ(errors_.size(), 1);
    EXPECT_EQ(errors_[0], "Inquiry X0000001V failed with the following messages: \n\nNO RECORD FOUND");
    EXPECT_EQ(dealValue("X0000001", "Control"), "<none>");
    // Pressing again empties this deal's earlier preload rows first.
    form_->btnPreload->click();
    EXPECT_EQ(errors_.size(), 2);
    form_->btnDone->click();
    // Done still makes the deal after two failed attempts, and PreloadFailed stays true for
    // whoever opened the dialog to read.
    EXPECT_EQ(form_->result(), 1);
    EXPECT_TRUE(form_->PreloadFailed);
    EXPECT_EQ(dealValue("X0000001", "TransType"), "REGT");
}

TEST_F(RegNewForm, FastEntryWritesItsValuesAndTheDecode) {
    decoder_.result.make = "FORD";
    decoder_.result.body = "4D";
    decoder_.result.year = "16";
    // A decoded weight of 9999 by itself yields no weight fields. The 4200 typed by the clerk
    // takes its place and gives VehGVW 4200 and VehGrossWeight 3701.
    decoder_.result.weight = 9999;
    decoder_.result.status = 0;
    decoder_.result.checkDigitValid = true;
    open();
    control("Q0000001");
    choose(RegNew::dtTitleRegistration);
    form_->cbFastEntry->click();
    EXPECT_TRUE(form_->gbFast->isEnabled());
    EXPECT_FALSE(form_->gbVehicle->isEnabled());
    EXPECT_FALSE(form_->edOwnerId->isEnabled());
    form_->mcbOwnerType->SelectCode("I");
    EXPECT_TRUE(form_->edOwnerId->isEnabled() && form_->edCoOwnerId->isEnabled());
    typeInto(form_->edOwnerId, "J52018473629");
    typeInto(form_->edFastVin, "1FAHP2E86GG100247");
    typeInto(form_->edRatedWeight, "4200");
    form_->mcbVehicleType->SelectCode("U");
    form_->btnDone->click();
    ASSERT_EQ(form_->result(), 1);
    EXPECT_EQ(dealValue("Q0000001", "Own1Type"), "I");
    EXPECT_EQ(dealValue("Q0000001", "OwnSupp1"), "J52018473629");
    // One name is counted because the co-owner box was left empty.
    EXPECT_EQ(dealValue("Q0000001", "OwnNames"), "1");
    EXPECT_EQ(dealValue("Q0000001", "VehicleStatus"), "U");
    EXPECT_EQ(dealValue("Q0000001", "VehVIN"), "1FAHP2E86GG100247");
    EXPECT_EQ(dealValue("Q0000001", "VehGVW"), "4200");
    EXPECT_EQ(dealValue("Q0000001", "VehGrossWeight"), "3701");
    EXPECT_EQ(dealValue("Q0000001", "VehYear"), "2016");
    EXPECT_TRUE(decoder_.decoded.contains("1FAHP2E86GG100247"));
}

TEST_F(RegNewForm, KeyFiltersOfTheTagBoxAndTheOtherFields) {
    open();
    control("k1 %");
    EXPECT_EQ(form_->ControlNumberBox->text(), "K1");
    // The tag box keeps the hyphen and the space and drops %(@_~, so "ab-1%(@_~ 2" becomes "AB-1
    // 2". The control number and VIN boxes drop the space as well, and all three show capitals.
    typeInto(form_->edPlateBox, "ab-1%(@_~ 2");
    EXPECT_EQ(form_->edPlateBox->text(), "AB-1 2");
    typeInto(form_->edVehVIN, "1fa hp.2");
    EXPECT_EQ(form_->edVehVIN->text(), "1FAHP2");
    // The template box: Delete clears the choice.
    form_->DefaultsCombo->addItems({"STANDARD", "LEASE"});
    form_->DefaultsCombo->setCurrentIndex(1);
    QTest::keyClick(form_->DefaultsCombo, Qt::Key_Delete);
    EXPECT_EQ(form_->DefaultsCombo->currentIndex(), -1);
}

// A picture of the dialog for review (build folder, "screens").
TEST_F(RegNewForm, PictureForReview) {
    open();
    control("S0000001");
    choose(RegNew::dtTitleRegistration);
    const QString folder = QCoreApplication::applicationDirPath() + "/screens/";
    // Saving a picture does not create missing folders, so the folder has to exist first.
    QDir().mkpath(folder);
    // The platform name in the file name keeps runs on different Qt platforms from overwriting
    // each other's picture.
    const QString picture = folder + "new-transaction-" + QGuiApplication::platformName() + ".png";
    ASSERT_TRUE(form_->grab().save(picture));
    EXPECT_GT(QFileInfo(picture).size(), 0);
}

} // namespace
