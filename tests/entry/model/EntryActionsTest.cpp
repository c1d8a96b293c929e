// The entry form's actions over a real company database, with fakes for the
// inventory, the host, the report hub and the dialogs: the back-out tables,
// the inventory disposition, the delete routing and the local delete, New,
// Remove, Print and Correction.

#include "core/data/TRegDataModule.h"
#include "core/shown/ShownDeal.h"
#include "entry/model/actions/EntryActions.h"
#include "entry/model/actions/RegEntryController.h"
#include "entry/model/pages/DealSession.h"
#include "entry/model/rules/DealBackout.h"
#include "platform/UiServices.h"
#include "platform/db/Database.h"
#include "tests/common/RegFixture.h"

#include <functional>
#include <stdexcept>

using F = FieldId;
using Choice = EntryActionServices::BackoutChoice;

namespace {

// The field and table names are spliced into the SQL because a placeholder can stand for a value
// but not for an identifier; the control is bound, so one with a quote in it, such as the one in
// the print test, reads correctly. A cleared field reads as an empty string. To prove that a row
// is gone, count it with actionRows instead.
QString actionsRegtValue(const QString& control, const QString& field, const char* table = "Regt") {
    return db::Database::dbCompany()
        .scalar(QStringLiteral("select %1 from %2 where Control = ?").arg(field, QString::fromLatin1(table)),
                {control})
        .toString();
}

// Returns a plain count, so that a test can add several together: after a full delete the sum over
// a deal's rows is 0, and after a refused one it equals the number of rows stored.
int actionRows(const char* table, const QString& control) {
    return db::Database::dbCompany()
        .scalar(QStringLiteral("select count(*) from %1 where Control = ?").arg(QString::fromLatin1(table)),
                {control})
        .toInt();
}

// Records every call; the host's answer is written into the deal row as the
// host exchange would.
class FakeServices : public EntryActionServices {
public:
    // The text holds status, id, serial, tag, reason and control, joined by single spaces. An
    // empty part still leaves its space, so "quiet V 11 1AB0001 PAS  D1" has two spaces before the
    // control because the reason is empty. Expected strings must keep those spaces exactly. The id
    // comes in by reference but is left unchanged here.
    void setItemStatus(QChar s, int& id, const QString& serial, const QString& tag, const QString& reason,
                       const QString& control, const QDateTime&) override {
        calls << QStringLiteral("item %1 %2 %3 %4 %5 %6").arg(s).arg(id).arg(serial, tag, reason, control);
        // The call is recorded before the throw, so a test with a failing inventory can still see
        // that it was asked.
        if (failInventory)
            throw std::runtime_error("inventory down");
    }
    // The numbers are the plate, sticker, unsticker and other ids in that order, with 0 for an
    // item the deal does not have: "release 0 31 0 0 C1" gives back sticker 31 alone.
    void releaseDealItems(int plate, int sticker, int unsticker, int other, const QString& control) override {
        calls << QStringLiteral("release %1 %2 %3 %4 %5").arg(plate).arg(sticker).arg(unsticker).arg(other).arg(control);
        if (failInventory)
            throw std::runtime_error("inventory down");
    }
    // Same layout as setItemStatus under the word "quiet", so that filter("quiet") picks out these
    // calls. It does not look at failInventory.
    void setItemStatusQuiet(QChar s, int& id, const QString& serial, const QString& tag, const QString& reason,
                            const QString& control, const QDateTime&) override {
        calls << QStringLiteral("quiet %1 %2 %3 %4 %5 %6").arg(s).arg(id).arg(serial, tag, reason, control);
    }
    // Plays the host for each control in turn. It first notes the type and status the row holds at
    // the moment of sending, as in "D1:BACK/X", because the back-out later overwrites both. Only
    // then does it write the answer into TransStat, Msg1 and Msg2, where the code under test must
    // read it. The return value is set separately, so a test can combine a failed transmission
    // with a message from the host.
    bool transmit(QStringList& controls) override {
        // Runs before anything is recorded or written, so a test can look at the screen exactly as
        // it stood when the deal was sent.
        if (onSend)
            onSend();
        for (const QString& c : controls) {
            sent << c + ":" + actionsRegtValue(c, "TransType") + "/" + actionsRegtValue(c, "TransactionStatus");
            // Thrown after the deal is noted as sent but before the update, so the row then
            // carries no host answer.
            if (throwOnSend)
                throw std::runtime_error("line dropped");
            db::Database::dbCompany().execSql("update Regt set TransStat = ?, Msg1 = ?, Msg2 = ? where Control = ?",
                                              {transStat, QStringLiteral("HOST SAYS"), msg2, c});
        }
        return transmitResult;
    }
    void printDeal(const QString& control, int kind, int output) override {
        calls << QStringLiteral("print %1 %2 %3").arg(control).arg(kind).arg(output);
    }
    bool stateFormsInstalled() const override { return forms; }
    void printForms(const QString& company, const QString& regt, int remaining, const QString& control) override {
        calls << QStringLiteral("forms %1 %2 %3 %4").arg(company, regt).arg(remaining).arg(control);
    }
    NewDeal newRegistration() override {
        calls << "new";
        // The action runs before the reply is returned, so it can throw in the dialog's place or
        // still change newDeal.
        if (newAction)
            newAction();
        return newDeal;
    }
    Choice registrationBackout(bool showDisposition, bool preCutover) override {
        calls << QStringLiteral("backout dialog %1 %2").arg(showDisposition).arg(preCutover);
        return backout;
    }
    bool salvageCertificateBackout() override {
        calls << "salvage dialog";
        return salvageOk;
    }

    QStringList calls;
    QStringList sent;
    QString transStat = "0X";
    QString msg2;
    bool transmitResult = true;
    bool throwOnSend = false;
    bool failInventory = false;
    bool forms = false;
    bool salvageOk = true;
    // The default answer confirms the back-out with code A, a reason text and disposition 1. Tests
    // replace the last value to choose another disposition, or clear ok to cancel.
    Choice backout{true, "A", "DEAL CANCELLED", 1};
    NewDeal newDeal;
    std::function<void()> newAction;
    std::function<void()> onSend;
};

} // namespace

class EntryActionsTest : public RegFixture {
protected:
    void SetUp() override {
        RegFixture::SetUp();
        ShownDeal::Table(*module_).open();
    }
    // Taken down in the reverse of the order open() builds them: the actions were given the
    // controller and the session, and the controller was given the session. All three were given
    // the module, so they go before the fixture's own TearDown.
    void TearDown() override {
        actions_.reset();
        controller_.reset();
        session_.reset();
        RegFixture::TearDown();
    }

    // Stores a deal as a row in Regt and one in Regt2. The defaults matter to some tests:
    // LienA1MiddleName is filled, which makes a temp tag reprint wait for the host, so the local
    // print tests blank it. PlateType PAS from Regt2 is the tag seen in the recorded inventory
    // calls.
    void deal(const QString& control, const QString& status, const QString& ptc = "N",
              QList<std::pair<QString, QString>> extra = {}) {
        db::Table regt(QString::fromLatin1(db::Database::CompanyAlias), "Regt");
        QList<std::pair<QString, QString>> fields{{"Control", control},      {"PlateTagCode", ptc},
                                                  {"TransType", "REGT"},     {"TransactionStatus", status},
                                                  {"Own1Type", "I"},         {"OwnNames", "1"},
                                                  {"Own1FirstName", "JOHN"}, {"Own1LastName", "PUBLIC"},
                                                  {"LienA1MiddleName", "P123"}, {"PlateIssueDate", "20240105"}};
        for (const auto& e : extra) {
            // The default is removed before the override is added, so that each field name reaches
            // addDeal once. With {"TransType", "RENC"} in extra, the REGT entry goes and RENC
            // takes its place; if extra names a field twice, the later value wins.
            fields.removeIf([&](const auto& p) { return p.first == e.first; });
            fields.append(e);
        }
        addDeal(regt, fields);
        db::Table regt2(QString::fromLatin1(db::Database::CompanyAlias), "Regt2");
        addDeal(regt2, {{"Control", control}, {"PlateType", "PAS"}});
    }

    // Shows the first deal of `list`.
    EntryActions& open(const QMap<QString, QChar>& list, int stationType = 0) {
        // A test may call open() several times, and each call destroys the earlier actions,
        // controller and session. A reference returned by an earlier call must not be used
        // afterwards. The services, the database rows and the close count carry over, so tests
        // reset or allow for them.
        actions_.reset();
        controller_.reset();
        session_.reset();
        ScreenContext ctx;
        ctx.companyType = 'D';
        ctx.settings.stationType = stationType;
        session_ = std::make_unique<DealSession>(*module_, ctx);
        controller_ = std::make_unique<RegEntryController>(*session_, *module_);
        controller_->FormCreate(1);
        // Exit and the control combo are switched on by hand, so that a test can tell whether an
        // action left them on or off.
        session_->model().setEnabled(F::ExitBtn, true);
        session_->model().setEnabled(F::ControlCombo, true);
        // The list must be in place and marked ready before FormActivate, which shows its first
        // deal. A QMap is ordered by its key, so that is the deal with the lowest control,
        // whatever order the test wrote them in.
        module_->EditList = list;
        module_->EditListReady = true;
        controller_->FormActivate();
        actions_ = std::make_unique<EntryActions>(*session_, *controller_, *module_, services_);
        // Close requests are counted and nothing is closed, so the session can still be inspected
        // after the last deal has gone.
        QObject::connect(actions_.get(), &EntryActions::closeRequested, [this] { ++closes_; });
        return *actions_;
    }

    // The actions work on this very object, so a test may change its answers after open(), and
    // assigning a fresh FakeServices clears the record without rebuilding the form. Declared
    // before actions_, it is also destroyed after it.
    FakeServices services_;
    std::unique_ptr<DealSession> session_;
    std::unique_ptr<RegEntryController> controller_;
    std::unique_ptr<EntryActions> actions_;
    int closes_ = 0;
};

// ---- the back-out rules ----------------------------------------------------------------------

TEST(DealBackoutRules, OutcomeByTypeStatusAndCutover) {
    struct Case {
        const char* type;
        const char* status;
        bool pre;
        const char* transType;
        const char* newStatus;
        TransTypeKind kind;
        bool inventory;
        bool section9;
    };
    // The rows pin the type and status a deal gets once its back-out is accepted. N becomes PEND
    // with status I, ST and SI become RENC, and AF and CP leave inventory alone but restore
    // Section9. The cutover flag matters by type: it turns inventory handling off for N and W,
    // while L keeps it.
    const Case cases[]{
        {"LD", "P", false, "REGT", "J", TransTypeKind::Regt, true, false},
        {"L", "T", true, "REGT", "J", TransTypeKind::Regt, true, false},
        {"UN", "R", false, "REGT", "O", TransTypeKind::Regt, true, false},
        {"LH", "P", false, "REGT", "O", TransTypeKind::Regt, true, false},
        {"ST", "T", false, "RENC", "J", TransTypeKind::Renc, true, false},
        {"SI", "P", false, "RENC", "J", TransTypeKind::Renc, true, false},
        {"AF", "P", false, "REGT", "O", TransTypeKind::Regt, false, true},
        {"CP", "T", false, "REGT", "O", TransTypeKind::Regt, false, true},
        {"N", "P", false, "PEND", "I", TransTypeKind::Pend, true, false},
        {"N", "P", true, "PEND", "I", TransTypeKind::Pend, false, false},
        {"T", "R", false, "REGT", "J", TransTypeKind::Regt, true, false},
        {"W", "T", true, "REGT", "J", TransTypeKind::Regt, false, false},
    };
    for (const Case& c : cases) {
        const DealBackout::Outcome o = DealBackout::OutcomeOf(c.type, c.status, c.pre);
        // Names the row in a failure message, for example "N P pre", since all rows share the same
        // expectations.
        SCOPED_TRACE(std::string(c.type) + " " + c.status + (c.pre ? " pre" : ""));
        EXPECT_EQ(o.transType, c.transType);
        EXPECT_EQ(o.status, c.newStatus);
        EXPECT_EQ(o.kind, c.kind);
        EXPECT_EQ(o.inventoryHandled, c.inventory);
        EXPECT_EQ(o.restoreSection9, c.section9);
    }
}

TEST(DealBackoutRules, HostAnswers) {
    EXPECT_TRUE(DealBackout::Succeeded(true, false, "0X", 0, ""));
    EXPECT_FALSE(DealBackout::Succeeded(true, false, "1A", 0, ""));
    EXPECT_FALSE(DealBackout::Succeeded(true, false, "", 0, ""));
    // Station type 2 accepts a deal the host does not know as backed out, although the
    // transmission failed and TransStat is empty. The message must be the one ending in "to
    // Backout": the shorter text is refused, and so is the full text at station type 1.
    EXPECT_TRUE(DealBackout::Succeeded(false, false, "", 2, "0000F Registration Does Not Exist to Backout"));
    EXPECT_FALSE(DealBackout::Succeeded(false, false, "", 1, "0000F Registration Does Not Exist to Backout"));
    EXPECT_FALSE(DealBackout::Succeeded(false, false, "", 2, "0000F Registration Does Not Exist"));
    // The second flag overrides everything else: even a completed transmission answered 0X does
    // not count when it is set.
    EXPECT_FALSE(DealBackout::Succeeded(true, true, "0X", 0, ""));
}

TEST(DealBackoutRules, DialogsAndKeptTypes) {
    using D = DealBackout::Dialog;
    EXPECT_EQ(DealBackout::DialogOf("LD", "", false), D::None);
    EXPECT_EQ(DealBackout::DialogOf("CP", "", true), D::None);
    EXPECT_EQ(DealBackout::DialogOf("AF", "", false), D::None);
    // For AF the second argument decides: with no linked control there is no dialog, and with one
    // the dialog with disposition appears.
    EXPECT_EQ(DealBackout::DialogOf("AF", "B1", false), D::BackoutWithDisposition);
    EXPECT_EQ(DealBackout::DialogOf("XI", "", false), D::BackoutWithoutDisposition);
    EXPECT_EQ(DealBackout::DialogOf("UN", "", false), D::SalvageCertificate);
    // The cutover flag changes the dialog for T but not for N, which gets the dialog with
    // disposition even when the flag is set.
    EXPECT_EQ(DealBackout::DialogOf("T", "", true), D::PreCutoverQuestion);
    EXPECT_EQ(DealBackout::DialogOf("T", "", false), D::BackoutWithDisposition);
    EXPECT_EQ(DealBackout::DialogOf("N", "", true), D::BackoutWithDisposition);
    // A type that is kept survives the clearing of the tag fields after a back-out. The
    // disposition table shows the effect on stored rows: ST keeps PlateTagCode and PlateExpDate,
    // while N loses both under disposition 1.
    EXPECT_TRUE(DealBackout::KeepsDealType("ST"));
    EXPECT_TRUE(DealBackout::KeepsDealType("UN"));
    EXPECT_FALSE(DealBackout::KeepsDealType("N"));
    EXPECT_EQ(DealBackout::PreCutoverDeletedText("Z", false), "Deal has been deleted and plate is availble for use.");
    EXPECT_EQ(DealBackout::PreCutoverDeletedText("X", true), "Deal has been deleted.");
    EXPECT_EQ(DealBackout::PreCutoverDeletedText("X", false), "Deal has been deleted with no plate status update.");
}

// ---- back-out against the fakes ----------------------------------------------------------------

TEST_F(EntryActionsTest, LdDealInPIsBackedOutAtOnceAndDeletedLocallyOnYes) {
    // LD asks for no reason, so the one queued answer belongs to the question about deleting
    // locally. The deal goes out as BACK/X, is accepted with 0X, and is then deleted from both
    // tables, which leaves D2 as the shown deal.
    deal("D1", "P", "LD", {{"PlateId", "11"}, {"Plate", "1AB0001"}, {"StickerId", "12"}});
    deal("D2", "I");
    EntryActions& a = open({{"D1", 'P'}, {"D2", 'I'}});
    ui_->queueAnswer(plat::BtnYes); // delete locally
    a.actDeleteExecute();
    EXPECT_EQ(services_.sent, QStringList{"D1:BACK/X"});
    EXPECT_FALSE(services_.calls.join('\n').contains("dialog"));
    ASSERT_EQ(ui_->texts().size(), 1);
    EXPECT_EQ(ui_->texts().first(), "Do you want to delete this registration?");
    EXPECT_EQ(actionRows("Regt", "D1"), 0);
    EXPECT_EQ(actionRows("Regt2", "D1"), 0);
    EXPECT_EQ(session_->list().count(), 1);
    EXPECT_EQ(session_->currentControl(), "D2");
    // Disposition 3 kept the items (V, unsticker none); the delete then gave them back.
    EXPECT_TRUE(services_.calls.contains("quiet V 11 1AB0001 PAS  D1")) << services_.calls.join('\n').toStdString();
    // The plate and sticker go back in one call. This works only if their ids survive the
    // back-out, which is why the disposition applied before it has to leave them in the row.
    EXPECT_TRUE(services_.calls.contains("release 11 12 0 0 D1")) << services_.calls.join('\n').toStdString();
}

TEST_F(EntryActionsTest, BackoutAnsweredNoKeepsTheDealBackedOut) {
    deal("D1", "P", "L");
    EntryActions& a = open({{"D1", 'P'}});
    ui_->queueAnswer(plat::BtnNo);
    a.actDeleteExecute();
    // After a No, the accepted back-out must show in three places that are kept separately: the
    // stored row, the snapshot of the shown deal and the entry in the list. A stale letter in one
    // of them would make the form treat the deal as still pending.
    EXPECT_EQ(actionsRegtValue("D1", "TransType"), "REGT");
    EXPECT_EQ(actionsRegtValue("D1", "TransactionStatus"), "J");
    EXPECT_EQ(actionsRegtValue("D1", "VehTransmissionType"), "Y");
    EXPECT_EQ(session_->snapshot().TransactionStatus.str(), "J");
    EXPECT_EQ(session_->list().at(0).status, QChar('J'));
    EXPECT_EQ(closes_, 0);
}

TEST_F(EntryActionsTest, TheMessageAreaIsEmptiedBeforeTheBackoutIsSent) {
    deal("M1", "P", "L", {{"Msg1", "0001E EARLIER ANSWER"}});
    EntryActions& a = open({{"M1", 'P'}});
    controller_->ShowMessages();
    ASSERT_EQ(controller_->messages(), QStringList{"0001E EARLIER ANSWER"});
    int changes = 0;
    QObject::connect(controller_.get(), &RegEntryController::messagesChanged, [&] { ++changes; });
    // Starts with a filler entry, so the check for an empty message area fails if the send never
    // happens.
    QStringList shownAtSend{"not sent"};
    services_.onSend = [&] { shownAtSend = controller_->messages(); };
    ui_->queueAnswer(plat::BtnNo);
    a.actDeleteExecute();
    EXPECT_TRUE(shownAtSend.isEmpty()) << shownAtSend.join('|').toStdString();
    EXPECT_GE(changes, 2); // emptied, then the host's answer shown
    // The list holds exactly one entry: the earlier answer is gone, and the empty second message
    // adds no blank line.
    EXPECT_EQ(controller_->messages(), QStringList{"HOST SAYS"});
}

TEST_F(EntryActionsTest, RefusedOrFailedBackoutRestoresTheDeal) {
    struct Case {
        const char* name;
        std::function<void(FakeServices&)> set;
        int stationType;
        bool accepted;
    };
    // The type is LD throughout, so no dialog comes in between and the outcome depends on the
    // host's answer alone. The last two cases send the same answer and differ only in station
    // type, 2 accepting it and 1 refusing it.
    const Case cases[]{
        {"1A", [](FakeServices& s) { s.transStat = "1A"; }, 0, false},
        {"exception", [](FakeServices& s) { s.throwOnSend = true; }, 0, false},
        {"not on host, station 2",
         [](FakeServices& s) {
             s.transmitResult = false;
             s.transStat = "";
             s.msg2 = "0000F Registration Does Not Exist to Backout";
         },
         2, true},
        {"not on host, station 1",
         [](FakeServices& s) {
             s.transmitResult = false;
             s.transStat = "";
             s.msg2 = "0000F Registration Does Not Exist to Backout";
         },
         1, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString control = QStringLiteral("F%1").arg(++n);
        deal(control, "R", "LD", {{"TransType", "REGT"}});
        services_ = FakeServices();
        c.set(services_);
        // Drops the texts of the previous case; otherwise its failure message could satisfy the
        // check for this one.
        ui_->clear();
        ui_->queueAnswer(plat::BtnNo);
        EntryActions& a = open({{control, 'R'}}, c.stationType);
        a.actDeleteExecute();
        if (c.accepted) {
            EXPECT_EQ(actionsRegtValue(control, "TransactionStatus"), "J");
        } else {
            // The row was changed to the back-out type and status for sending, so a refusal has to
            // put back both REGT and R.
            EXPECT_EQ(actionsRegtValue(control, "TransType"), "REGT");
            EXPECT_EQ(actionsRegtValue(control, "TransactionStatus"), "R");
            EXPECT_TRUE(ui_->texts().contains("Backout transaction failed: check messages"));
            EXPECT_FALSE(services_.calls.join('\n').contains("quiet")); // inventory untouched
            // When the send throws, the fake has not yet written Msg1, so there is no host text to
            // look for.
            if (!services_.throwOnSend) {
                EXPECT_EQ(session_->snapshot().Msg[0].str(), "HOST SAYS");
            }
        }
    }
}

TEST_F(EntryActionsTest, DispositionTable) {
    struct Case {
        const char* type;
        int disposition;
        QStringList calls;
        const char* plateAfter;
        const char* typeAfter;
        const char* expAfter;
    };
    // The deal carries plate 11, sticker 12 and unsticker 13. Disposition 1 sets plate and sticker
    // to A, 2 returns them as R with reason A, and 3 keeps them as V; the unsticker is returned as
    // R in each case. Only the plate's call carries a serial and a tag, so "quiet A 12    %1" has
    // four spaces where three parts are empty.
    const Case cases[]{
        {"N", 1, {"quiet A 11 1AB0001 PAS  %1", "quiet A 12    %1", "quiet R 13   A %1"}, "", "", ""},
        {"T", 2, {"quiet R 11 1AB0001 PAS A %1", "quiet R 12   A %1", "quiet R 13   A %1"}, "", "", ""},
        {"ST", 1, {"quiet A 11 1AB0001 PAS  %1", "quiet A 12    %1", "quiet R 13   A %1"}, "", "ST", "20261231"},
        {"N", 3, {"quiet V 11 1AB0001 PAS  %1", "quiet V 12    %1", "quiet R 13   A %1"}, "1AB0001", "N", "20261231"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString control = QStringLiteral("P%1").arg(++n);
        SCOPED_TRACE(control.toStdString() + " " + c.type);
        deal(control, "T", c.type,
             {{"PlateId", "11"}, {"Plate", "1AB0001"}, {"StickerId", "12"}, {"UnstickerId", "13"},
              {"Unsticker", "U1"}, {"Lien1FirstName", "S1"}, {"PlateExpDate", "20261231"}, {"TitleFee", "100"}});
        services_ = FakeServices();
        services_.backout = {true, "A", "DEAL CANCELLED", c.disposition};
        // The No keeps the row in the table, so that its cleared and kept fields can be read
        // afterwards.
        ui_->queueAnswer(plat::BtnNo);
        EntryActions& a = open({{control, 'T'}});
        a.actDeleteExecute();
        QStringList expected;
        for (const QString& call : c.calls)
            expected << call.arg(control);
        // Comparing the whole filtered list checks the order plate, sticker, unsticker as well as
        // the contents, and fails on an extra call.
        QStringList quiet = services_.calls.filter("quiet");
        EXPECT_EQ(quiet, expected) << services_.calls.join('\n').toStdString();
        EXPECT_EQ(actionsRegtValue(control, "Plate"), c.plateAfter);
        EXPECT_EQ(actionsRegtValue(control, "PlateTagCode"), c.typeAfter);
        EXPECT_EQ(actionsRegtValue(control, "PlateExpDate"), c.expAfter);
        EXPECT_EQ(actionsRegtValue(control, "TitleFee"), "");
        EXPECT_EQ(actionsRegtValue(control, "LeaseMailAddress"), "DEAL CANCELLED");
        EXPECT_EQ(actionsRegtValue(control, "TradeCond"), ""); // the reason went there, then the fees were cleared
        // Disposition 3 leaves the items with the deal, so the sticker id must still be there. In
        // the other cases the items have left the deal, and the unsticker's Lien1FirstName is
        // cleared with them.
        if (c.disposition == 3)
            EXPECT_EQ(actionsRegtValue(control, "StickerId"), "12");
        else
            EXPECT_EQ(actionsRegtValue(control, "Lien1FirstName"), "");
    }
}

TEST_F(EntryActionsTest, DeleteRouting) {
    // UN: the salvage dialog, returned to the state as BACR with every item.
    deal("U1", "P", "UN", {{"TradeTitle", "44"}, {"TitleNum", "C1"}});
    // The salvage dialog is answered by the fake, so this No is for the local delete that follows.
    // It leaves U1 in the table, where TradeTitle, the id passed to inventory as 44, can be seen
    // to be cleared.
    ui_->queueAnswer(plat::BtnNo);
    open({{"U1", 'P'}}).actDeleteExecute();
    EXPECT_TRUE(services_.calls.contains("salvage dialog"));
    EXPECT_EQ(services_.sent, QStringList{"U1:BACR/X"});
    EXPECT_TRUE(services_.calls.contains("quiet R 44   A U1") || services_.calls.contains("quiet R 44    U1"))
        << services_.calls.join('\n').toStdString();
    EXPECT_EQ(actionsRegtValue("U1", "TradeTitle"), "");

    // X: the reasons without disposition; the reason goes to RetiredCode and
    // the tag fields are cleared.
    deal("X1", "T", "X", {{"Lease2Sex", "2"}, {"Plate", "T100001"}});
    services_ = FakeServices();
    services_.backout = {true, "B", "SOLD", 1};
    ui_->queueAnswer(plat::BtnNo);
    open({{"X1", 'T'}}).actDeleteExecute();
    // The two zeros say that the dialog was opened without the disposition choice and not as
    // pre-cutover. The disposition 1 in the fake's answer was therefore not offered to the clerk.
    EXPECT_TRUE(services_.calls.contains("backout dialog 0 0"));
    EXPECT_EQ(actionsRegtValue("X1", "Lease2Sex"), "");
    EXPECT_EQ(actionsRegtValue("X1", "Plate"), "");

    // Pre-cutover T: the question; No gives reason X and deletes the deal.
    deal("T1", "R", "T", {{"Own1Sex", "1"}});
    // A second deal keeps the list from running empty when T1 is deleted.
    deal("T2", "I");
    services_ = FakeServices();
    ui_->clear();
    // One answer is enough: No to keeping the deal already means delete, so no separate question
    // about the local delete follows.
    ui_->queueAnswer(plat::BtnNo);
    open({{"T1", 'R'}, {"T2", 'I'}}).actDeleteExecute();
    EXPECT_EQ(ui_->texts().value(0),
              "This is a Pre Cutover Pend deal.\r\nDo you want to keep the deal to complete it?");
    EXPECT_EQ(actionsRegtValue("T1", "RetiredCode"), "");
    EXPECT_EQ(actionRows("Regt", "T1"), 0);
    EXPECT_TRUE(ui_->texts().contains("Deal has been deleted."));

    // Cancel in the dialog: both tables unchanged, nothing sent.
    deal("C1", "P", "N");
    services_ = FakeServices();
    // Everything prepared for sending must wait until the dialog is confirmed, because after a
    // cancel the row still reads REGT and P.
    services_.backout.ok = false;
    open({{"C1", 'P'}}).actDeleteExecute();
    EXPECT_TRUE(services_.sent.isEmpty());
    EXPECT_EQ(actionsRegtValue("C1", "TransactionStatus"), "P");
    EXPECT_EQ(actionsRegtValue("C1", "TransType"), "REGT");
    EXPECT_EQ(actionRows("Regt2", "C1"), 1);
}

TEST_F(EntryActionsTest, AdminFlagsDealBacksOutItsBaseFirst) {
    // The two deals name each other in Lease1Character. Only A1 is put in the form's list, so B1
    // has to be found through that link.
    deal("B1", "R", "N", {{"Lease1Character", "A1"}});
    deal("A1", "P", "AF", {{"Lease1Character", "B1"}, {"Section9", "KEEP"}});
    ui_->queueAnswer(plat::BtnNo);
    open({{"A1", 'P'}}).actDeleteExecute();
    ASSERT_EQ(services_.sent.size(), 2);
    // The base goes out before the admin flags deal. Afterwards A1 is still the shown deal
    // although B1 was processed too, and its Section9 holds the value from before the back-out.
    EXPECT_TRUE(services_.sent[0].startsWith("B1:"));
    EXPECT_TRUE(services_.sent[1].startsWith("A1:"));
    EXPECT_EQ(actionsRegtValue("A1", "TransactionStatus"), "O");
    EXPECT_EQ(actionsRegtValue("A1", "Section9"), "KEEP");
    EXPECT_EQ(session_->snapshot().Control.str(), "A1");
}

TEST_F(EntryActionsTest, LocalDeleteTakesTheLinkedDealUnlessItWasSent) {
    deal("L1", "I", "N", {{"Lease1Character", "L2"}});
    deal("L2", "I", "AF");
    ui_->queueAnswer(plat::BtnYes);
    open({{"L1", 'I'}}).actDeleteExecute();
    EXPECT_EQ(actionRows("Regt", "L1") + actionRows("Regt2", "L1") + actionRows("Regt", "L2"), 0);
    EXPECT_EQ(closes_, 1);

    deal("M1", "I", "N", {{"Lease1Character", "M2"}, {"PlateId", "5"}});
    deal("M2", "P", "AF");
    services_ = FakeServices();
    ui_->clear();
    ui_->queueAnswer(plat::BtnYes);
    open({{"M1", 'I'}}).actDeleteExecute();
    EXPECT_TRUE(ui_->texts().contains("Associated Admin Flags record cannot be deleted."));
    // The linked deal M2 has status P, so the whole delete is refused, not just M2's part: all
    // three rows remain and M1 stays in the list.
    EXPECT_EQ(actionRows("Regt", "M1") + actionRows("Regt2", "M1") + actionRows("Regt", "M2"), 3);
    EXPECT_EQ(session_->list().count(), 1);
    EXPECT_TRUE(services_.calls.filter("item").isEmpty()); // no inventory given back
}

// ---- New, Remove -------------------------------------------------------------------------------

TEST_F(EntryActionsTest, NewListsTheDealOnceAndClosesOnCancelWithAnEmptyList) {
    deal("N1", "I");
    deal("N2", "J");
    EntryActions& a = open({{"N1", 'I'}});
    // N2 is not in the list yet, so it is appended and shown. The reply carries no status letter;
    // the J checked below comes from the stored row. The final true is what sets PreloadFailed.
    services_.newDeal = {1, "N2", true};
    ASSERT_EQ(controller_->documentLoadTag, 1);
    a.actNewExecute();
    // New ends document loading in this window.
    EXPECT_EQ(controller_->documentLoadTag, 0);
    EXPECT_EQ(session_->list().count(), 2);
    EXPECT_EQ(session_->currentControl(), "N2");
    EXPECT_EQ(session_->list().at(session_->currentIndex()).status, QChar('J'));
    EXPECT_TRUE(a.PreloadFailed);
    // N1 is already listed, so it is selected rather than added again and the count stays at 2.
    services_.newDeal = {5, "N1", false};
    a.actNewExecute();
    EXPECT_EQ(session_->list().count(), 2);
    EXPECT_EQ(session_->currentControl(), "N1");
    EXPECT_TRUE(session_->model().enabled(F::ExitBtn));

    // With nothing in the list and no control in the reply there is no deal to show, so the form
    // asks to close.
    EntryActions& b = open({});
    services_.newDeal = {2, "", false};
    b.actNewExecute();
    EXPECT_EQ(closes_, 1);

    EntryActions& c = open({{"N1", 'I'}});
    services_.newAction = [] { throw std::runtime_error("dialog failed"); };
    // The exception must reach the caller, but not at the price of a locked form: Exit has to be
    // enabled again on this path too.
    EXPECT_THROW(c.actNewExecute(), std::runtime_error);
    EXPECT_TRUE(session_->model().enabled(F::ExitBtn));
}

TEST_F(EntryActionsTest, RemoveStoresNAsIAndGivesInventoryBackOnlyWhereDue) {
    deal("R1", "N", "N", {{"PlateId", "21"}});
    deal("R2", "R", "N", {{"PlateId", "22"}});
    deal("R3", "O", "N", {{"PlateId", "23"}});
    EntryActions& a = open({{"R1", 'N'}, {"R2", 'R'}, {"R3", 'O'}});
    a.actRemoveExecute();
    EXPECT_EQ(actionsRegtValue("R1", "TransactionStatus"), "I");
    EXPECT_TRUE(services_.calls.contains("release 21 0 0 0 R1"));
    EXPECT_EQ(session_->currentControl(), "R2");
    a.actRemoveExecute();
    EXPECT_EQ(actionsRegtValue("R2", "TransactionStatus"), "R");
    // The spaces around the id make it match as a whole number in any recorded call, whether a
    // release or a status change.
    EXPECT_FALSE(services_.calls.join('\n').contains(" 22 "));
    // A deal removed as it was shown stays as it is stored.
    controller_->setInCorrection(true);
    a.actRemoveExecute();
    EXPECT_EQ(actionsRegtValue("R3", "TransactionStatus"), "O");
    EXPECT_FALSE(services_.calls.join('\n').contains(" 23 "));
    EXPECT_EQ(closes_, 1);
}

// ---- Print -------------------------------------------------------------------------------------

TEST_F(EntryActionsTest, PrintAndReprint) {
    // Lease2Sex holds the number of reprints made: at 5 the limit is reached, at 4 one is left. XS
    // stands at 1, so its refusal can come only from the stolen mark in EmisOdom.
    deal("X5", "T", "X", {{"Lease2Sex", "5"}, {"TransStat", "0R"}, {"LienA1MiddleName", ""}});
    deal("X4", "T", "X", {{"Lease2Sex", "4"}, {"TransStat", "0R"}, {"LienA1MiddleName", ""}});
    deal("Q\"1", "T", "N", {{"TransStat", "0R"}});
    deal("NA", "V", "N", {{"TransStat", "2R"}});
    deal("XS", "T", "X", {{"Lease2Sex", "1"}, {"EmisOdom", "5"}, {"TransStat", "0R"}, {"LienA1MiddleName", ""}});
    EntryActions& a = open({{"X5", 'T'}, {"X4", 'T'}, {"Q\"1", 'T'}, {"NA", 'V'}, {"XS", 'T'}});
    // Selects by control because the list's order is that of the map's keys, not the order written
    // above.
    const auto show = [this](const char* control) { session_->selectDeal(session_->list().indexOf(control)); };
    show("X5");
    a.actPrintExecute(EntryActions::PrintSender::ReprintTempTag);
    EXPECT_TRUE(ui_->texts().contains("Maximum number of reprints has been exceeded"));
    EXPECT_TRUE(services_.calls.filter("print").isEmpty());
    EXPECT_FALSE(a.PrintDropDown());
    EXPECT_FALSE(a.ReprintOffered());

    // A tag reported stolen is never reprinted.
    show("XS");
    EXPECT_FALSE(a.PrintDropDown());
    EXPECT_FALSE(a.ReprintOffered());
    a.actPrintExecute(EntryActions::PrintSender::ReprintTempTag);
    EXPECT_TRUE(ui_->texts().contains("This temporary tag was reported stolen and cannot be reprinted."));
    EXPECT_TRUE(services_.calls.filter("print").isEmpty());

    show("X4");
    EXPECT_TRUE(a.PrintDropDown());
    EXPECT_TRUE(a.ReprintOffered());
    a.actPrintExecute(EntryActions::PrintSender::ReprintTempTag);
    // The vehicle class is changed on the screen and not in the row, yet the next print uses kind
    // 28 instead of 27, so the choice follows what the form holds at that moment.
    session_->model().setStorage(F::mcbVehicleClass, "D");
    a.actPrintExecute(EntryActions::PrintSender::ReprintTempTag);
    EXPECT_FALSE(a.tempTagCorrection());
    ASSERT_GE(services_.calls.filter("print").size(), 2);
    // Indexes 0 and 1 are right only because X5 and XS printed nothing before.
    EXPECT_EQ(services_.calls.filter("print")[0], "print X4 27 0");
    EXPECT_EQ(services_.calls.filter("print")[1], "print X4 28 0");

    show("Q\"1");
    EXPECT_FALSE(a.actOptionPrintExecute());
    EXPECT_EQ(services_.calls.filter("print").last(), "print Q\"1 0 1");

    show("NA");
    // Counted beforehand, since earlier deals have printed already and only an increase would show
    // that NA was printed.
    const int printed = services_.calls.filter("print").size();
    a.actPrintExecute(EntryActions::PrintSender::FullReport);
    EXPECT_EQ(services_.calls.filter("print").size(), printed);
    EXPECT_TRUE(session_->model().enabled(F::PrintBtn));
}

TEST_F(EntryActionsTest, ReprintOfADealWithAReferenceWaitsForTheHostBranch) {
    deal("X1", "T", "X", {{"TransStat", "0R"}, {"LienA1MiddleName", "P9"}});
    EntryActions& a = open({{"X1", 'T'}});
    // The reference P9 bars the local reprint, and until the session has a hook for the host there
    // is no other way to reprint, so nothing is offered.
    EXPECT_FALSE(a.ReprintOffered());
    QStringList hosted;
    // Set after open(), because the hooks belong to the session that open() creates. Returning
    // true reports success, after which the form is in temp tag correction and the local printer
    // has not been used.
    session_->hooks().reprintThroughHost = [&](const QString& c) {
        hosted << c;
        return true;
    };
    EXPECT_TRUE(a.ReprintOffered());
    a.actPrintExecute(EntryActions::PrintSender::ReprintTempTag);
    EXPECT_EQ(hosted, QStringList{"X1"});
    EXPECT_TRUE(a.tempTagCorrection());
    EXPECT_TRUE(services_.calls.filter("print").isEmpty());
}

// ---- Correction --------------------------------------------------------------------------------

TEST_F(EntryActionsTest, CorrectionOfATempTagTogglesItsMode) {
    deal("X1", "T", "X");
    EntryActions& a = open({{"X1", 'T'}});
    a.actCorrectionExecute();
    EXPECT_TRUE(a.tempTagCorrection());
    EXPECT_TRUE(a.CorrectionDown());
    // The first press presets the new status to 8 and the second clears it again. This mode works
    // on the screen's fields, unlike the correction of a pending deal, which copies the row to
    // RegtCorr.
    EXPECT_EQ(session_->model().code(F::mcb60dayNewStatus), "8");
    a.actCorrectionExecute();
    EXPECT_FALSE(a.tempTagCorrection());
    EXPECT_EQ(session_->model().code(F::mcb60dayNewStatus), "");
}

TEST_F(EntryActionsTest, CorrectionCopiesTheDealAndTheSecondPressRestoresIt) {
    deal("C1", "P", "N", {{"TransType", "REGT"}, {"OwnCheck", "X"}, {"StickerId", "30"}, {"TransStat", "0R"}});
    EntryActions& a = open({{"C1", 'P'}});
    ASSERT_TRUE(a.CorrectionOffered());
    a.actCorrectionExecute();
    EXPECT_TRUE(controller_->inCorrection());
    // The original is kept in RegtCorr while the live row is marked PNDR with status Y and loses
    // its OwnCheck. The copy is what a cancelled correction is restored from, so it must still
    // hold REGT and P.
    EXPECT_EQ(actionsRegtValue("C1", "TransType"), "PNDR");
    EXPECT_EQ(actionsRegtValue("C1", "TransactionStatus"), "Y");
    EXPECT_EQ(actionsRegtValue("C1", "OwnCheck"), "");
    EXPECT_EQ(actionsRegtValue("C1", "TransType", "RegtCorr"), "REGT");
    // The pending deal's letter as the correction began: as stored, the
    // clerk changed nothing before.
    const QString statusBefore = actionsRegtValue("C1", "TransactionStatus", "RegtCorr");
    EXPECT_EQ(statusBefore, "P");
    // New, the control combo and Exit are locked so that the clerk cannot leave the deal halfway
    // through a correction.
    EXPECT_FALSE(session_->model().enabled(F::NewBtn));
    EXPECT_FALSE(session_->model().enabled(F::ControlCombo));
    EXPECT_FALSE(session_->model().enabled(F::ExitBtn));

    // A sticker chosen during the correction goes back; the deal is restored.
    db::Database::dbCompany().execSql("update Regt set StickerId = 31 where Control = 'C1'");
    // The snapshot is changed along with the row, as a sticker chosen on the form would be. The
    // second press then gives back 31, the newly chosen one, and restores 30 from the copy; 30 is
    // not released because the deal still owns it.
    session_->snapshot().StickerId = 31;
    a.actCorrectionExecute();
    EXPECT_FALSE(controller_->inCorrection());
    EXPECT_TRUE(services_.calls.contains("release 0 31 0 0 C1")) << services_.calls.join('\n').toStdString();
    EXPECT_EQ(actionsRegtValue("C1", "TransType"), "REGT");
    EXPECT_EQ(actionsRegtValue("C1", "TransactionStatus"), statusBefore);
    EXPECT_EQ(actionsRegtValue("C1", "StickerId"), "30");
    // The copy must go once it has been used, or a later correction would find an old one.
    EXPECT_EQ(actionRows("RegtCorr", "C1"), 0);
    EXPECT_TRUE(session_->model().enabled(F::ControlCombo));
}

TEST_F(EntryActionsTest, RenewalCorrectionIsMarkedPnds) {
    deal("S1", "R", "SR", {{"TransType", "RENC"}});
    EntryActions& a = open({{"S1", 'R'}});
    a.actCorrectionExecute();
    // A deal of type RENC is marked PNDS, where the REGT deal in the test above got PNDR.
    EXPECT_EQ(actionsRegtValue("S1", "TransType"), "PNDS");
}

// Correction follows the screen state's rule for the deal's status: a deal
// sent to the host (P, R) or in correction (Y, Z) may be corrected, a
// complete 60-day tag only while reprints are left; any other deal stays
// exactly as stored, however Correction is asked for.
TEST_F(EntryActionsTest, CorrectionOnlyWhereTheRuleOfTheStatusAllowsIt) {
    struct Case {
        const char* status;
        const char* type;
        const char* reprints;
        bool offered;
    };
    // Type N is decided by status alone: P, R, Y and Z may be corrected. For type X with status T
    // the reprint count decides, 4 still being allowed and 5 not, and status O is refused although
    // its count is empty.
    const Case cases[] = {{"I", "N", "", false}, {"J", "N", "", false}, {"N", "N", "", false},
                          {"O", "N", "", false}, {"P", "N", "", true},  {"R", "N", "", true},
                          {"Y", "N", "", true},  {"Z", "N", "", true},  {"T", "N", "", false},
                          {"V", "N", "", false}, {"W", "N", "", false}, {"X", "N", "", false},
                          {"T", "X", "4", true}, {"T", "X", "5", false}, {"O", "X", "", false}};
    int n = 0;
    for (const Case& c : cases) {
        const QString control = QStringLiteral("K%1").arg(++n);
        deal(control, c.status, c.type, {{"Lease2Sex", c.reprints}});
        // Type and status are joined into one string such as "REGT/I". The coalesce is needed
        // because joining with a null gives null in SQL, and group_concat would also reveal a
        // second row for the same control.
        const QString before = db::Database::dbCompany()
                                   .scalar(QStringLiteral("select group_concat(coalesce(TransType,'') || '/' || "
                                                          "coalesce(TransactionStatus,'')) from Regt where Control = ?"),
                                           {control})
                                   .toString();
        EntryActions& a = open({{control, QChar::fromLatin1(c.status[0])}});
        const std::string what = std::string(c.status) + " " + c.type + " " + c.reprints;
        EXPECT_EQ(a.CorrectionOffered(), c.offered) << what;
        EXPECT_EQ(session_->model().enabled(F::CorrectionBtn), c.offered) << what;
        // Pressed even where it is not offered: the action has to refuse by itself and not rely on
        // the button being disabled.
        a.actCorrectionExecute();
        EXPECT_EQ(a.CorrectionDown(), c.offered) << what;
        if (!c.offered) {
            EXPECT_EQ(db::Database::dbCompany()
                          .scalar(QStringLiteral("select group_concat(coalesce(TransType,'') || '/' || "
                                                 "coalesce(TransactionStatus,'')) from Regt where Control = ?"),
                                  {control})
                          .toString(),
                      before)
                << what;
            EXPECT_EQ(actionRows("RegtCorr", control), 0) << what;
        } else if (!controller_->inCorrection() && !a.tempTagCorrection()) {
            ADD_FAILURE() << what << ": no correction began";
        }
        // Ends a correction that changed the row, so that its copy and its locked buttons are not
        // left behind for the next case. A temp tag correction needs no such step, since open()
        // builds a new form.
        if (controller_->inCorrection())
            a.actCorrectionExecute(); // the correction is cancelled again
    }
}

TEST_F(EntryActionsTest, DmvFormsGoThroughTheStateForms) {
    deal("D1", "T");
    EntryActions& a = open({{"D1", 'T'}});
    EXPECT_FALSE(a.DmvFormsShown());
    // Changed after the form was opened, so the visibility must be asked of the services each time
    // and not remembered from the start.
    services_.forms = true;
    EXPECT_TRUE(a.DmvFormsShown());
    a.actDMVFormsExecute();
    EXPECT_TRUE(services_.calls.contains("forms Company.db Regt.db 1 D1"));
}
