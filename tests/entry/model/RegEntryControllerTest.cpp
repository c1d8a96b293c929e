// The entry window's controller over a real company database: activation and
// the hand-over of the list, closing, the list refresh, the message area, the
// pop-up menu, the control-number change, the owner-save offer, the jump
// panels, the deal stepping keys, the key filter and repeat data.

#include "core/data/TRegDataModule.h"
#include "core/shown/ShownDeal.h"
#include "entry/model/actions/RegEntryController.h"
#include "entry/model/pages/DealSession.h"
#include "platform/UiServices.h"
#include "platform/db/Query.h"
#include "tests/common/RegFixture.h"

using F = FieldId;

namespace {

// Reads one column from the stored Regt row, so an expectation sees what reached the database and
// not the session's copy. The column name is spliced into the SQL because a placeholder can bind a
// value but not an identifier; the control number is bound. A NULL comes back as an empty string,
// so the two can't be told apart here.
QString controllerRegtValue(const QString& control, const QString& field) {
    return db::Database::dbCompany()
        .scalar(QStringLiteral("select %1 from Regt where Control = ?").arg(field), {control})
        .toString();
}

} // namespace

// The usual order in a test is deal() for the stored rows, make() for a session and controller,
// handOver() for the list, then FormActivate(), which takes the list over. The status letter in
// the row and the letter in the list are given separately and may differ on purpose.
class RegEntryControllerTest : public RegFixture {
protected:
    void SetUp() override {
        RegFixture::SetUp();
        ShownDeal::Table(*module_).open();
    }
    // The controller was built on the session and the session on the module, so they go in the
    // reverse order, before the base takes down its part.
    void TearDown() override {
        controller_.reset();
        session_.reset();
        RegFixture::TearDown();
    }

    // Stores one deal as a Regt row and a Regt2 row under the same control number. The defaults
    // describe an individual owner, JOHN PUBLIC; extra adds columns or gives other values for
    // them.
    void deal(const QString& control, const QString& status, const QString& ptc = "N",
              QList<std::pair<QString, QString>> extra = {}) {
        db::Table regt(QString::fromLatin1(db::Database::CompanyAlias), "Regt");
        QList<std::pair<QString, QString>> fields{{"Control", control},         {"PlateTagCode", ptc},
                                                  {"TransType", "REGT"},        {"TransactionStatus", status},
                                                  {"Own1Type", "I"},            {"OwnNames", "1"},
                                                  {"Own1FirstName", "JOHN"},    {"Own1LastName", "PUBLIC"}};
        // Extra goes behind the defaults, so a column named in both is in the list twice with the
        // extra value last, as with Own1Type "I" and then "C" in the owner-save test.
        fields += extra;
        addDeal(regt, fields);
        db::Table regt2(QString::fromLatin1(db::Database::CompanyAlias), "Regt2");
        addDeal(regt2, {{"Control", control}, {"PlateType", "PAS"}});
    }

    // Builds a new session and controller on the shared module and replaces the previous pair, so
    // the returned reference holds until the next make() or TearDown. Tests that loop over cases
    // call it per case to start from unchanged flags.
    RegEntryController& make(int stationType = 0) {
        ScreenContext ctx;
        ctx.companyType = 'D';
        ctx.settings.stationType = stationType;
        session_ = std::make_unique<DealSession>(*module_, ctx);
        controller_ = std::make_unique<RegEntryController>(*session_, *module_);
        controller_->FormCreate(1);
        // Both controls are conditions for later calls: with ExitBtn disabled FormCloseQuery
        // refuses, and with ControlCombo disabled FormKeyDown lets the step keys pass.
        session_->model().setEnabled(F::ExitBtn, true);
        session_->model().setEnabled(F::ControlCombo, true);
        return *controller_;
    }

    // Plays the list window's side of the hand-over. The flag matters as much as the list:
    // activation ignores an EditList whose flag is down. QMap sorts by key, so deals are listed in
    // control-number order however the caller writes them.
    void handOver(const QMap<QString, QChar>& list) {
        module_->EditList = list;
        module_->EditListReady = true;
    }

    // Stands in for the message boxes: it gives the answers queued beforehand and keeps the texts
    // shown. The texts add up over a test until clear() is called.
    plat::ScopedScriptedUi ui_;
    std::unique_ptr<DealSession> session_;
    std::unique_ptr<RegEntryController> controller_;
};

TEST_F(RegEntryControllerTest, ActivationShowsTheRememberedDealOrTheFirst) {
    for (const char* c : {"A1", "A2", "A3"})
        deal(c, "I");
    RegEntryController& c = make();
    handOver({{"A1", 'I'}, {"A2", 'I'}, {"A3", 'I'}});
    c.FormActivate();
    EXPECT_EQ(session_->currentControl(), "A1");
    EXPECT_EQ(session_->recordStatusText(), "1 of 3");
    // Activation lowers the flag once it has taken the list, so the same hand-over isn't taken
    // twice.
    EXPECT_FALSE(module_->EditListReady);

    // Positions count from 0, so 2 is A3. It is neither the first deal nor the default, which
    // makes the next activation prove that the position was remembered.
    session_->selectDeal(2);
    c.FormDeactivate();
    c.FormActivate();
    EXPECT_EQ(session_->currentControl(), "A3");

    // The remembered number left the list: the first is shown.
    handOver({{"A1", 'I'}, {"A2", 'I'}});
    c.FormActivate();
    EXPECT_EQ(session_->currentControl(), "A1");
}

// A correction runs on the deal shown: whatever the list hands over while
// the form is away, the corrected deal stays in the list and shown; without
// a correction the form shows the first deal handed over.
TEST_F(RegEntryControllerTest, ACorrectedDealStaysShownWhateverTheListHandsOver) {
    for (const char* c : {"C1", "C2"})
        deal(c, "P");
    RegEntryController& c = make();
    handOver({{"C2", 'P'}});
    c.FormActivate();
    ASSERT_EQ(session_->currentControl(), "C2");
    // The mark is set while C2 is shown, before the window is left, since it is the deal shown at
    // that moment that has to survive the next hand-over.
    c.setInCorrection(true);
    c.FormDeactivate();
    handOver({{"C1", 'P'}});
    c.FormActivate();
    EXPECT_EQ(session_->currentControl(), "C2");
    // The list handed over holds C1 alone; the second entry is C2, kept because of the correction.
    // With the mark off, the same hand-over below leaves a count of 1.
    EXPECT_EQ(session_->list().count(), 2);
    c.setInCorrection(false);
    c.FormDeactivate();
    handOver({{"C1", 'P'}});
    c.FormActivate();
    EXPECT_EQ(session_->currentControl(), "C1");
    EXPECT_EQ(session_->list().count(), 1);
}

TEST_F(RegEntryControllerTest, ActivationWithAnEmptyListLoadsNothingButRunsTheHooks) {
    RegEntryController& c = make();
    // Recording starts before the activation because the activation's own hook calls are what is
    // compared, including their order.
    session_->pageHooks().setRecording(true);
    handOver({});
    c.FormActivate();
    // An index of -1 means that no deal is shown.
    EXPECT_EQ(session_->currentIndex(), -1);
    EXPECT_EQ(session_->pageHooks().recorded(), (QStringList{"SetPrintButtonState", "StartDocumentLoad"}));
}

// The form's deals are its own: a deactivation hands nothing back, and an
// activation without a hand-over waiting keeps them, whatever the hand-over
// list holds; the deal shown is shown again.
TEST_F(RegEntryControllerTest, ASwitchOfWindowsKeepsTheFormsDeals) {
    deal("B1", "N");
    deal("B2", "P");
    deal("B3", "I");
    RegEntryController& c = make();
    handOver({{"B1", 'I'}, {"B2", 'P'}});
    c.FormActivate();
    session_->selectDeal(1);
    c.FormDeactivate();
    EXPECT_FALSE(module_->EditListReady);
    // Sets the list without raising the flag, unlike handOver(). The activation must therefore
    // keep B1 and B2, and must leave this waiting B3 entry as it is.
    module_->EditList = {{"B3", 'I'}};
    c.FormActivate();
    EXPECT_EQ(session_->list().count(), 2);
    EXPECT_EQ(session_->currentControl(), "B2");
    EXPECT_EQ(module_->EditList.keys(), QStringList{"B3"});
    EXPECT_FALSE(module_->EditListReady);
}

// Each case starts from a state in which closing is allowed, which "plain" proves, and changes one
// condition, so a refusal can be put down to that condition alone. The closing mark must agree
// with the answer, so a refused close leaves it down.
TEST_F(RegEntryControllerTest, CloseRules) {
    struct Case {
        const char* name;
        std::function<void(RegEntryController&)> set;
        bool allowed;
    };
    const QList<Case> cases{
        {"plain", [](RegEntryController&) {}, true},
        {"host busy", [](RegEntryController& c) { c.setHostBusy(true); }, false},
        {"correction", [](RegEntryController& c) { c.setInCorrection(true); }, false},
        {"follow-up", [](RegEntryController& c) { c.addressFollowUpPending = true; }, false},
        {"exit disabled", [this](RegEntryController&) { session_->model().setEnabled(F::ExitBtn, false); }, false},
        {"images loading", [](RegEntryController& c) { c.ImagesLoaded = false; }, false},
    };
    for (const Case& k : cases) {
        RegEntryController& c = make();
        k.set(c);
        // The scripted UI is shared by all cases; without clearing it, texts from an earlier case
        // would be compared too.
        ui_->clear();
        EXPECT_EQ(c.FormCloseQuery(), k.allowed) << k.name;
        EXPECT_EQ(c.closingMark(), k.allowed) << k.name;
        if (QLatin1String(k.name) == QLatin1String("images loading")) {
            EXPECT_EQ(ui_->texts(), QStringList{"Documents are getting loaded. Please re-try once done."});
        }
    }
}

// Closing after the clerk's work stores the letter the form shows, of every
// kind: a ready deal (N, O) is stored ready, as the list then shows it. A
// deal the clerk only looked at keeps its stored letter.
TEST_F(RegEntryControllerTest, CloseStoresTheLetterTheFormShows) {
    struct Case {
        const char* ptc;
        const char* status;
        const char* stored;
    };
    const QList<Case> cases{{"N", "N", "N"}, {"N", "O", "O"}, {"LR", "N", "N"}, {"LD", "O", "O"},
                            {"L", "N", "N"}, {"AF", "N", "N"}, {"LG", "N", "N"}, {"UN", "O", "O"},
                            {"N", "P", "P"}, {"MA", "O", "O"}, {"CP", "O", "O"}, {"SR", "N", "N"}};
    int n = 0;
    for (const bool worked : {true, false})
        for (const Case& k : cases) {
            // The counter runs on through both passes, giving C1 to C12 for the deals worked on
            // and C13 to C24 for those looked at, so no case reads a row left by another.
            const QString control = QString("C%1").arg(++n);
            deal(control, k.status, k.ptc);
            RegEntryController& c = make();
            handOver({{control, QChar(k.status[0])}});
            c.FormActivate();
            // Set after the activation because loading a deal can change its letter. This puts the
            // form back to the letter of the case before closing.
            session_->snapshot().TransactionStatus = QString::fromLatin1(k.status);
            // userText stands for the clerk typing, and this one edit is what separates the two
            // passes. Everything else about the deals is the same.
            if (worked)
                session_->model().userText(F::edVehStockNumber, "STOCK9");
            ASSERT_TRUE(c.FormCloseQuery());
            c.FormClose();
            EXPECT_EQ(controllerRegtValue(control, "TransactionStatus"), worked ? k.stored : k.status)
                << k.ptc << " " << k.status << (worked ? " worked on" : " looked at");
            // A close hands back an empty list with the flag raised, whereas a mere deactivation
            // leaves the flag down.
            EXPECT_TRUE(module_->EditList.isEmpty());
            EXPECT_TRUE(module_->EditListReady);
        }
}

// The list is checked against the stored rows: of the four deals handed over, D2 carries a
// TransStat and D9 has no row at all, so D1 and D3 remain.
TEST_F(RegEntryControllerTest, RefreshControlListDropsSentAndMissingDeals) {
    deal("D1", "I");
    deal("D2", "R", "N", {{"TransStat", "0"}});
    deal("D3", "I");
    RegEntryController& c = make();
    handOver({{"D1", 'I'}, {"D2", 'R'}, {"D3", 'I'}, {"D9", 'I'}});
    c.FormActivate();
    ASSERT_EQ(session_->currentControl(), "D1");
    // Changes the row behind the session's back. The list still holds 'I' for D3 from the
    // hand-over, so finding 'N' afterwards proves that the refresh reads the letter again.
    db::Database::dbCompany().execSql("update Regt set TransactionStatus = 'N' where Control = 'D3'");
    c.RefreshControlList();
    ASSERT_EQ(session_->list().count(), 2);
    // D3 was handed over at position 3 and closes up to 1 once D2 is gone. The deal shown, D1,
    // must not change with it.
    EXPECT_EQ(session_->list().at(1).control, "D3");
    EXPECT_EQ(session_->list().at(1).status, QChar('N'));
    EXPECT_EQ(session_->currentControl(), "D1");

    // In correction the accepted deal stays.
    handOver({{"D2", 'R'}});
    c.FormActivate();
    c.setInCorrection(true);
    c.RefreshControlList();
    EXPECT_EQ(session_->list().count(), 1);

    // Nothing left: the window closes.
    c.setInCorrection(false);
    // D2 was held in the list by the correction alone. With that off the refresh empties the list,
    // and the close must be requested exactly once.
    int closes = 0;
    QObject::connect(&c, &RegEntryController::closeRequested, [&closes] { ++closes; });
    c.RefreshControlList();
    EXPECT_EQ(closes, 1);
}

// Letters alone don't decide readiness. E1 with 'N' counts at both stations, while E2 with 'P' and
// plate code X counts at station 1 only, which gives 1 ready at station 0 and 2 at station 1. Temp
// tag correction adds one more at either station.
TEST_F(RegEntryControllerTest, ReadyCountAndCheckMarkByStatusStationAndTempTagMode) {
    deal("E0", "I"); // shown first: its letter follows its validity on loading
    deal("E1", "N");
    deal("E2", "P", "X");
    deal("E3", "T");
    deal("E4", "I");
    for (int station : {0, 1}) {
        RegEntryController& c = make(station);
        handOver({{"E0", 'I'}, {"E1", 'N'}, {"E2", 'P'}, {"E3", 'T'}, {"E4", 'I'}});
        c.FormActivate();
        EXPECT_EQ(session_->readyCount(), station == 1 ? 2 : 1);
        // Positions follow the sorted control numbers, so position 1 is E1 and position 2 is E2.
        EXPECT_TRUE(session_->list().checkMark(1, station));
        EXPECT_EQ(session_->list().checkMark(2, station), station == 1);
        EXPECT_EQ(c.readyText(), QString("%1 ready to transmit").arg(station == 1 ? 2 : 1));
        session_->engine().context().tempTagCorrection = true;
        // The mode was changed directly in the engine's context, so the list state is worked out
        // again before the count is read.
        session_->RefreshListState();
        EXPECT_EQ(session_->readyCount(), station == 1 ? 3 : 2);
    }
}

// The 25 entries F00 to F24 are cut to 20, while a list of 3 reports its own size. The second
// assign replaces the first list and doesn't add to it, or the count would still be 20.
TEST_F(RegEntryControllerTest, DropDownCountIsTheListAtMostTwenty) {
    DealEditList list;
    QMap<QString, QChar> items;
    for (int i = 0; i < 25; ++i)
        items.insert(QString("F%1").arg(i, 2, 10, QChar('0')), 'I');
    list.assign(items);
    EXPECT_EQ(list.dropDownCount(), 20);
    list.assign({{"A", 'I'}, {"B", 'I'}, {"C", 'I'}});
    EXPECT_EQ(list.dropDownCount(), 3);
}

// The letter after the four digits decides: lines with E and A are shown and the one with D is
// left out. Msg3 isn't filled and must not leave an empty line between the two shown.
TEST_F(RegEntryControllerTest, MessageAreaLeavesOutDataLinesAndSizesThePanel) {
    deal("G1", "I", "N", {{"Msg1", "0001E SHOWN"}, {"Msg2", "0002D DATA FOR PRINTING"}, {"Msg4", "0004A ALSO"}});
    deal("G2", "I");
    RegEntryController& c = make();
    handOver({{"G1", 'I'}, {"G2", 'I'}});
    c.FormActivate();
    EXPECT_EQ(c.messages(), (QStringList{"0001E SHOWN", "0004A ALSO"}));
    EXPECT_EQ(c.messagesPanelHeight(), 36);
    session_->selectDeal(1);
    // Moving to a deal without messages must clear the previous deal's lines and fold the panel to
    // 0.
    EXPECT_TRUE(c.messages().isEmpty());
    EXPECT_EQ(c.messagesPanelHeight(), 0);
}

TEST_F(RegEntryControllerTest, PopupEnablingByStatus) {
    struct Case {
        const char* status;
        bool repeat, change;
    };
    RegEntryController& c = make();
    for (const Case& k : QList<Case>{{"I", true, true}, {"J", true, true}, {"N", false, true}, {"O", false, true},
                                     {"P", false, false}, {"R", false, false}, {"", false, false}}) {
        // No deal is handed over: the menu state is worked out from the snapshot's letter on each
        // call, so setting the letter is enough.
        session_->snapshot().TransactionStatus = QString::fromLatin1(k.status);
        const auto p = c.popRegPopup();
        EXPECT_EQ(p.repeatData, k.repeat) << k.status;
        EXPECT_EQ(p.changeControlNumber, k.change) << k.status;
        EXPECT_TRUE(p.saveAsRepeat);
    }
}

// A deal is a Regt row and a Regt2 row joined by Control, so both must be renamed or the deal
// would lose its second half. The list entry and the snapshot have to follow as well, since they
// still carry the old number.
TEST_F(RegEntryControllerTest, ChangeControlNumberRenamesBothRows) {
    deal("H1", "I", "N", {{"TransStat", "0"}});
    deal("H2", "I", "N", {{"TransStat", "00"}});
    deal("H3", "I");
    RegEntryController& c = make();
    handOver({{"H1", 'I'}, {"H2", 'I'}, {"H3", 'I'}});
    c.FormActivate();
    ASSERT_TRUE(c.ChangeControlNumber("K1"));
    auto& db = db::Database::dbCompany();
    EXPECT_EQ(db.scalar("select count(*) from Regt where Control = 'H1'").toInt(), 0);
    EXPECT_EQ(db.scalar("select count(*) from Regt2 where Control = 'K1'").toInt(), 1);
    EXPECT_EQ(db.scalar("select count(*) from Regt2 where Control = 'H1'").toInt(), 0);
    // H1's TransStat "0" is cleared by the change, whereas the "00" of H2 is kept further down. An
    // empty string here stands for a NULL column as well.
    EXPECT_EQ(controllerRegtValue("K1", "TransStat"), "");
    EXPECT_EQ(session_->currentControl(), "K1");
    EXPECT_EQ(session_->snapshot().Control.str(), "K1");

    // An accepted deal ("00") stays listed only in correction.
    EXPECT_EQ(session_->list().indexOf("H2"), -1);
    c.setInCorrection(true);
    // K1 takes the place of H1 in this hand-over because no row is stored under H1 any more.
    handOver({{"K1", 'I'}, {"H2", 'I'}, {"H3", 'I'}});
    c.FormActivate();
    session_->selectDeal(session_->list().indexOf("H2"));
    ASSERT_TRUE(c.ChangeControlNumber("K2")) << ui_->texts().join('|').toStdString();
    EXPECT_EQ(controllerRegtValue("K2", "TransStat"), "00");

    // A number taken meanwhile changes nothing.
    c.setInCorrection(false);
    session_->selectDeal(session_->list().indexOf("H3"));
    // Drops the earlier texts so that the refusal is the only one compared. The Regt2 row and the
    // deal shown are then checked to prove that nothing was half renamed.
    ui_->clear();
    EXPECT_FALSE(c.ChangeControlNumber("K1"));
    EXPECT_EQ(ui_->texts(), QStringList{"Control number K1 is already in use."});
    EXPECT_EQ(db.scalar("select count(*) from Regt2 where Control = 'H3'").toInt(), 1);
    EXPECT_EQ(session_->currentControl(), "H3");
}

// The argument is the page being entered, and the active page is the one being left. Saving is
// offered when the Owner page is left with an owner whose soundex key has no stored name yet.
TEST_F(RegEntryControllerTest, OwnerSaveOffer) {
    deal("J1", "I", "N", {{"Own1Type", "C"}, {"OwnNames", "1"}, {"Own1FirstName", "ACME LEASING"}});
    RegEntryController& c = make();
    handOver({{"J1", 'I'}});
    c.FormActivate();
    FieldModel& m = session_->model();
    m.setActivePage(EntryPage::Owner);
    m.selectCode(F::mcbOwnType, "C");
    m.setText(F::edOwn1FirstMiddleCompany, "ACME LEASING");
    m.setText(F::edOwn1Soundex, "ACME000000001");
    m.setText(F::edOwn1Street, "1 MAIN ST");

    // The answer is queued before the call because the box is answered while the call runs. A No
    // stores nothing, so the same owner can be offered again below.
    ui_->queueAnswer(plat::BtnNo);
    c.OwnerSaveOffer(EntryPage::Vehicle);
    EXPECT_EQ(ui_->texts(), QStringList{"Save owner information for future use?"});
    EXPECT_TRUE(module_->OwnerName("ACME000000001").isEmpty());

    c.OwnerSaveOffer(EntryPage::Owner); // staying on the page asks nothing
    EXPECT_EQ(ui_->texts().size(), 1);

    // The callback is asked at the time of the offer. The text count staying at 1 shows that no
    // box came up; emptying the callback afterwards brings the question back.
    c.unattended = [] { return true; };
    c.OwnerSaveOffer(EntryPage::Vehicle); // unattended: No without a box
    EXPECT_EQ(ui_->texts().size(), 1);
    c.unattended = {};

    ui_->queueAnswer(plat::BtnYes);
    c.OwnerSaveOffer(EntryPage::Vehicle);
    // A Yes stores the name under the soundex key. That entry is what silences the next offer, so
    // the count stays at 2: one question answered No and one answered Yes.
    EXPECT_EQ(module_->OwnerName("ACME000000001"), "ACME LEASING");
    c.OwnerSaveOffer(EntryPage::Vehicle); // known now: no question
    EXPECT_EQ(ui_->texts().size(), 2);
}

// The jump goes to the next open page in the order Vehicle, Lien, TagSticker, and to Owner when
// none is left. From Vehicle with Lien closed and TagSticker open it skips to TagSticker; with
// both closed it goes to Owner. From TagSticker it stays there.
TEST_F(RegEntryControllerTest, JumpTargetsByPageStatusAndOpenPages) {
    deal("L1", "I");
    deal("L2", "P");
    RegEntryController& c = make();
    handOver({{"L1", 'I'}, {"L2", 'P'}});
    c.FormActivate();
    FieldModel& m = session_->model();
    // The sheet is kept visible and just its enabled state varies, so a closed page here is one
    // that can be seen but not entered.
    const auto open = [&m](EntryPage page, bool on) {
        m.setVisible(RegEntryController::sheetOf(page), true);
        m.setEnabled(RegEntryController::sheetOf(page), on);
    };
    struct Case {
        EntryPage from;
        bool lien, tag;
        EntryPage to;
    };
    for (const Case& k : QList<Case>{{EntryPage::Owner, true, true, EntryPage::Vehicle},
                                     {EntryPage::Lessee, true, true, EntryPage::Vehicle},
                                     {EntryPage::Vehicle, true, true, EntryPage::Lien},
                                     {EntryPage::Vehicle, false, true, EntryPage::TagSticker},
                                     {EntryPage::Vehicle, false, false, EntryPage::Owner},
                                     {EntryPage::Lien, true, false, EntryPage::Owner},
                                     {EntryPage::Lien, true, true, EntryPage::TagSticker},
                                     {EntryPage::TagSticker, true, true, EntryPage::TagSticker},
                                     {EntryPage::Documents, true, true, EntryPage::Owner}}) {
        open(EntryPage::Lien, k.lien);
        open(EntryPage::TagSticker, k.tag);
        m.setActivePage(k.from);
        c.JumpPanelEnter();
        EXPECT_EQ(m.activePage(), k.to) << int(k.from) << k.lien << k.tag;
    }
    // A pending deal stays on its page.
    session_->selectDeal(1);
    // Set after selectDeal because showing a deal can itself change the active page.
    m.setActivePage(EntryPage::Vehicle);
    c.JumpPanelEnter();
    EXPECT_EQ(m.activePage(), EntryPage::Vehicle);
}

TEST_F(RegEntryControllerTest, PageUpAndDownStopAtTheEnds) {
    deal("M1", "I");
    deal("M2", "I");
    RegEntryController& c = make();
    handOver({{"M1", 'I'}, {"M2", 'I'}});
    c.FormActivate();
    // Switched on after the activation, so the hooks of the first load don't count against the
    // empty recording expected below.
    session_->pageHooks().setRecording(true);
    // The result tells whether the key was handled, not whether the deal changed: at the first
    // deal PageUp is still swallowed, but nothing moves.
    EXPECT_TRUE(c.FormKeyDown(RegEntryController::StepKey::PageUp));
    EXPECT_EQ(session_->currentControl(), "M1");
    EXPECT_TRUE(session_->pageHooks().recorded().isEmpty()); // nothing reloaded
    EXPECT_TRUE(c.FormKeyDown(RegEntryController::StepKey::PageDown));
    EXPECT_EQ(session_->currentControl(), "M2");
    // The step from M1 to M2 did load a deal, so its hooks are removed before checking that a
    // further PageDown loads nothing.
    session_->pageHooks().recorded().clear();
    EXPECT_TRUE(c.FormKeyDown(RegEntryController::StepKey::PageDown));
    EXPECT_EQ(session_->currentControl(), "M2");
    EXPECT_TRUE(session_->pageHooks().recorded().isEmpty());
    // A disabled box lets the key pass.
    session_->model().setEnabled(F::ControlCombo, false);
    EXPECT_FALSE(c.FormKeyDown(RegEntryController::StepKey::PageUp));
}

// Whether a character passes can depend on the field in focus: a hyphen passes in the lessee's
// last name but not in the mail street, and a slash passes in both but not in the zip. Letters
// pass in the zip too, so this filter doesn't make a field numeric.
TEST_F(RegEntryControllerTest, KeyFilter) {
    struct Case {
        QChar c;
        FieldId focus;
        bool passes;
    };
    for (const Case& k : QList<Case>{{'-', F::edLesseeLastName, true},
                                     {'-', F::edLesseeMailStreet, false},
                                     {'/', F::edLesseeLastName, true},
                                     {'/', F::edLesseeMailStreet, true},
                                     {'/', F::edOwn1Zip, false},
                                     {'A', F::edOwn1Zip, true},
                                     {'#', F::edOwn1Zip, true},
                                     {'&', F::edOwn1Zip, true},
                                     {'!', F::edOwn1Zip, false},
                                     {QChar(0xE9), F::edOwn1Zip, true},
                                     {QChar(8), F::edOwn1Zip, true}})
        EXPECT_EQ(RegEntryController::KeyPasses(k.c, k.focus), k.passes)
            << QString(k.c).toStdString() << ControlRegistry::nameOf(k.focus).toStdString();
    EXPECT_TRUE(RegEntryController::NumericOnlyPasses('7'));
    // Control codes must get through even a digits-only field, just as code 8 gets through the
    // general filter above.
    EXPECT_TRUE(RegEntryController::NumericOnlyPasses(QChar(22)));
    EXPECT_FALSE(RegEntryController::NumericOnlyPasses('a'));
    EXPECT_FALSE(RegEntryController::NumericOnlyPasses('-'));
}

// The categories select which stored repeat values apply to a page. Vehicle takes five at once,
// the other pages here one each, and AdminFlags and Duplicate both lead to 7.
TEST_F(RegEntryControllerTest, RepeatCategories) {
    using P = EntryPage;
    EXPECT_EQ(RegEntryController::RepeatCategories(P::Lessee, true), QList<int>{2});
    EXPECT_EQ(RegEntryController::RepeatCategories(P::AdminFlags, true), QList<int>{7});
    EXPECT_EQ(RegEntryController::RepeatCategories(P::Vehicle, true), (QList<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(RegEntryController::RepeatCategories(P::Renewal, false), QList<int>{6});
    EXPECT_EQ(RegEntryController::RepeatCategories(P::Duplicate, false), QList<int>{7});
    EXPECT_EQ(RegEntryController::RepeatCategories(P::SafetyInspection, false), QList<int>{8});
}

TEST_F(RegEntryControllerTest, RepeatDataFillsTheDealAndFixesAnEmptyNr) {
    auto& db = db::Database::dbCompany();
    deal("R1", "I", "NR", {{"VehMake", "FORD"}});
    deal("R2", "I", "N", {{"VehMake", "CHEV"}});
    RegEntryController& c = make();
    handOver({{"R1", 'I'}, {"R2", 'I'}});
    c.FormActivate();

    // Nothing stored: one message, the deal stays as it was and is shown again.
    session_->model().setActivePage(EntryPage::Vehicle);
    c.RepeatDataClick(false);
    EXPECT_EQ(ui_->texts(), QStringList{"There is no repeat data stored for this screen.  No action will be performed."});
    // Browse shows that the attempt left no edit open on the shown deal's table.
    EXPECT_EQ(ShownDeal::Table(*module_).state(), db::DataSetState::Browse);
    EXPECT_EQ(controllerRegtValue("R1", "VehMake"), "FORD");

    // A stored repeat value names its table, field and category. Category 3 is among the 1 to 5
    // that the Vehicle page takes, so VehMake in the shown deal goes from FORD to DODG.
    db.execSql("insert into RegRepeats (TableName, FieldName, FieldCategory, RepeatValue) "
               "values ('REGT.DB', 'VehMake', 3, 'DODG')");
    // Empties the plate code in the stored row after the deal was loaded as NR; the repeat run has
    // to leave NR there again.
    db.execSql("update Regt set PlateTagCode = NULL where Control = 'R1'");
    // The deal shown again opened on its first open page: back to the Vehicle page.
    session_->model().setActivePage(EntryPage::Vehicle);
    c.RepeatDataClick(false);
    EXPECT_EQ(controllerRegtValue("R1", "VehMake"), "DODG");
    EXPECT_EQ(controllerRegtValue("R1", "PlateTagCode"), "NR");
    // R2 is in the same list but isn't the deal shown, so its make must stay CHEV.
    EXPECT_EQ(controllerRegtValue("R2", "VehMake"), "CHEV");
}
