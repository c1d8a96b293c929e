// The entry form's Transmit over a real company database with a recording
// host: the checks, the dispatch by the ready count, Send Single and Send All
// with their send lists, the prior-lien inquiry, the common tail, the address
// follow-up and the temporary-tag re-issue.

#include "core/config/TStringLibrary.h"
#include "core/data/TRegDataModule.h"
#include "core/shown/ShownDeal.h"
#include "entry/model/actions/EntryTransmit.h"
#include "entry/model/actions/RegEntryController.h"
#include "entry/model/pages/DealSession.h"
#include "platform/UiServices.h"
#include "platform/db/Query.h"
#include "tests/common/RegFixture.h"

#include <stdexcept>

using F = FieldId;

namespace {

QString regtValue(const QString& control, const QString& field) {
    return db::Database::dbCompany()
        .scalar(QStringLiteral("select %1 from Regt where Control = ?").arg(field), {control})
        .toString();
}

int rows(const QString& table, const QString& where = QString(), const QVariantList& values = {}) {
    return db::Database::dbCompany()
        .scalar(QStringLiteral("select count(*) from %1 %2").arg(table, where), values)
        .toInt();
}

void setRegt(const QString& control, const QString& field, const QString& value) {
    db::Database::dbCompany().execSql(QStringLiteral("update Regt set %1 = ? where Control = ?").arg(field),
                                   {value, control});
}

} // namespace

class EntryTransmitTest : public RegFixture {
protected:
    void SetUp() override {
        RegFixture::SetUp();
        ShownDeal::Table(*module_).open();
    }
    void TearDown() override {
        transmit_.reset();
        controller_.reset();
        session_.reset();
        RegFixture::TearDown();
    }

    void deal(const QString& control, const QString& status, const QString& ptc = "N",
              QList<std::pair<QString, QString>> extra = {}) {
        db::Table regt(QString::fromLatin1(db::Database::CompanyAlias), "Regt");
        QList<std::pair<QString, QString>> fields{{"Control", control},      {"PlateTagCode", ptc},
                                                  {"TransType", "REGT"},     {"TransactionStatus", status},
                                                  {"Own1Type", "I"},         {"OwnNames", "1"},
                                                  {"Own1FirstName", "JOHN"}, {"Own1LastName", "PUBLIC"}};
        for (const auto& e : extra) {
            fields.removeIf([&](const auto& f) { return f.first == e.first; });
            fields << e;
        }
        addDeal(regt, fields);
        db::Table regt2(QString::fromLatin1(db::Database::CompanyAlias), "Regt2");
        addDeal(regt2, {{"Control", control}, {"PlateType", "PAS"}});
    }

    // The clerk's correction of the shown temporary tag: stolen, with the
    // police report the screen then asks for, and a new tag wanted.
    void reportStolenWithNewTag() {
        FieldModel& m = session_->model();
        session_->engine().context().tempTagCorrection = true;
        session_->engine().ApplyDealStateToScreen();
        m.userSelectCode(F::mcb60dayNewStatus, "5");
        m.setItems(F::mcb60dayReasonCode, {"Other|4"});
        m.userSelectCode(F::mcb60dayReasonCode, "4");
        m.userText(F::ed60dayPoliceReportNumber, "PR-1");
        m.userText(F::ed60dayPoliceJurisdiction, "BALTIMORE");
        m.userCheck(F::cbx60dayIssueNewTag, true);
    }

    // The form with `list` handed over (the first deal shown); the letters
    // stay as given whatever the shown deal's validity says.
    EntryTransmit& open(const QList<std::pair<QString, QChar>>& list, int stationType = 0) {
        ScreenContext ctx;
        ctx.companyType = 'D';
        ctx.settings.stationType = stationType;
        session_ = std::make_unique<DealSession>(*module_, ctx);
        controller_ = std::make_unique<RegEntryController>(*session_, *module_);
        controller_->FormCreate(1);
        session_->model().setEnabled(F::ExitBtn, true);
        session_->model().setEnabled(F::ControlCombo, true);
        QMap<QString, QChar> map;
        for (const auto& [c, s] : list)
            map.insert(c, s);
        module_->EditList = map;
        module_->EditListReady = true;
        controller_->FormActivate();
        for (int i = 0; i < session_->list().count(); ++i)
            session_->list().setStatus(i, map.value(session_->list().at(i).control));
        if (session_->currentIndex() >= 0)
            session_->snapshot().TransactionStatus = QString(map.value(session_->currentControl()));
        session_->RefreshListState();
        transmit_ = std::make_unique<EntryTransmit>(*session_, *controller_, *module_);
        EntryTransmit::Port& p = transmit_->port;
        p.transmit = [this](QStringList& controls) {
            sent << controls.join(u',');
            for (const QString& c : controls)
                if (accept.contains(c)) {
                    setRegt(c, "TransStat", accept.value(c));
                    setRegt(c, "TransactionStatus", "T");
                }
            if (transmitThrows)
                throw std::runtime_error("host gone");
            return true;
        };
        p.transmitOptions = [this] {
            events << "options";
            return optionsAnswer;
        };
        p.setBarsEnabled = [this](bool on, bool sheet) {
            events << QString("bars %1%2").arg(on ? "on" : "off", sheet ? " sheet" : "");
        };
        p.postFollowUp = [this] { events << "post follow-up"; };
        p.sendCorrections = [this] {
            events << QString("corrections %1").arg(rows("RegtCorr"));
            if (correctionsThrow)
                throw std::runtime_error("no session");
        };
        return *transmit_;
    }

    QStringList texts() { return ui_->texts(); }

    std::unique_ptr<DealSession> session_;
    std::unique_ptr<RegEntryController> controller_;
    std::unique_ptr<EntryTransmit> transmit_;
    RecordingMainWindow shell_;
    QStringList sent;
    QStringList events;
    QMap<QString, QString> accept; // control -> the TransStat the host answers
    bool transmitThrows = false;
    bool correctionsThrow = false;
    int optionsAnswer = 2;
};

// ---- the checks ----------------------------------------------------------------------------------

TEST_F(EntryTransmitTest, EachFailingCheckSendsNothing) {
    struct Case {
        const char* name;
        QString status, ptc;
        QList<std::pair<QString, QString>> extra;
        std::function<void(EntryTransmit&)> set;
        QString message; // empty: the deal is sent
        int stationType = 0;
    };
    const auto cmf = [](const char* type, const char* region) {
        return [=](EntryTransmit& t) {
            t.port.cmfType = [=] { return QString(type); };
            t.port.region = [=] { return QString(region); };
        };
    };
    const QString cmfText =
        "Current CMF type 'DEALER' is not valid. Please update CMF type to 'Salvage' to perform transaction";
    const QString oldPend = "Old Pend deals from migration can not be transmitted to new system";
    const QList<Case> cases{
        {"cmf in production", "N", "N", {}, cmf("Salvage", "PROD"), cmfText},
        {"cmf outside production", "N", "N", {}, cmf("Salvage", "TEST"), ""},
        {"cmf empty is Dealer", "N", "N", {}, cmf("", "PROD"), ""},
        {"pend of 15 June 2020", "R", "N", {{"PlateIssueDate", "20200615"}}, {}, oldPend},
        {"pend of 16 June 2020", "R", "N", {{"PlateIssueDate", "20200616"}}, {}, ""},
        {"temporary tag of 15 June 2020", "P", "X", {{"PlateIssueDate", "20200615"}}, {}, "", 1},
        {"salvage certificate not confirmed", "N", "UN", {{"TitleNum", "SC12345"}}, {},
         "Please confirm Salvage Certificate # SC12345"},
        // Not ready (no certificate reserved yet): nothing to confirm, the
        // ready count refuses it.
        {"salvage certificate not ready", "I", "UN", {}, {}, "No registrations are ready to send"},
        {"fee estimate missing", "N", "N", {}, [this](EntryTransmit&) {
             session_->hooks().feeEstimateRequired = [] { return true; };
         }, "Fee Estimate must be completed before Transmit."},
        {"extension at station 1", "N", "X", {}, [this](EntryTransmit&) {
             session_->model().selectCode(F::mcb60dayNewStatus, "2");
             Settings->SetTempTagExtension(false);
         }, "Temp Tag cannot be extended.", 1},
        {"extension allowed by the setting", "N", "X", {}, [this](EntryTransmit&) {
             session_->model().selectCode(F::mcb60dayNewStatus, "2");
             Settings->SetTempTagExtension(true);
         }, "", 1},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString control = QString("C%1").arg(++n);
        deal(control, c.status, c.ptc, c.extra);
        EntryTransmit& t = open({{control, c.status.at(0)}}, c.stationType);
        if (c.set)
            c.set(t);
        sent.clear();
        ui_->clear();
        if (c.ptc == "UN")
            ui_->queueAnswer(plat::BtnCancel);
        ASSERT_EQ(controller_->documentLoadTag, 1);
        t.actTransmitExecute();
        // A transmit, sent or refused, ends document loading in this window.
        EXPECT_EQ(controller_->documentLoadTag, 0);
        if (c.message.isEmpty()) {
            EXPECT_EQ(sent, QStringList{control});
        } else {
            EXPECT_TRUE(sent.isEmpty());
            ASSERT_FALSE(texts().isEmpty());
            EXPECT_EQ(texts().first(), c.message);
        }
        EXPECT_FALSE(texts().contains(oldPend) && c.message != oldPend);
    }
}

TEST_F(EntryTransmitTest, TheNewExpirationDateIsStoredBeforeTheSend) {
    deal("E1", "N", "N", {{"PlateExpDate", "20250101"}});
    EntryTransmit& t = open({{"E1", 'N'}});
    session_->model().setStorage(F::deTagStickerNewExpirationDate, "20270101");
    t.actTransmitExecute();
    EXPECT_EQ(regtValue("E1", "PlateExpDate"), "20270101");
    EXPECT_EQ(session_->snapshot().NewExpirationDate.str(), "20270101");
}

// ---- the dispatch ------------------------------------------------------------------------------------

TEST_F(EntryTransmitTest, TheReadyCountChoosesTheSend) {
    for (const char* c : {"D1", "D2", "D3"})
        deal(c, "N");
    deal("D4", "I");
    struct Case {
        const char* name;
        QList<std::pair<QString, QChar>> list;
        std::function<void()> set;
        int answer;
        QStringList sent;
        bool options;
    };
    const QList<Case> cases{
        {"none ready", {{"D4", 'I'}}, {}, 2, {}, false},
        {"one ready: all", {{"D4", 'I'}, {"D1", 'N'}}, {}, 2, {"D1"}, false},
        {"two ready, current", {{"D1", 'N'}, {"D2", 'N'}}, {}, 1, {"D1"}, true},
        {"two ready, all", {{"D1", 'N'}, {"D2", 'N'}}, {}, 6, {"D1,D2"}, true},
        {"two ready, cancel", {{"D1", 'N'}, {"D2", 'N'}}, {}, 2, {}, true},
        {"two ready in correction: all", {{"D1", 'N'}, {"D2", 'N'}},
         [this] { controller_->setInCorrection(true); }, 2, {"D1,D2"}, false},
        {"temp-tag correction: the shown deal", {{"D1", 'N'}, {"D2", 'N'}, {"D3", 'N'}},
         [this] {
             // The shown deal holds its plate of the class chosen, so its
             // Tag/Sticker page is ready.
             session_->snapshot().PlateId = 7;
             session_->model().setItems(F::mcbTagStickerNewVehicleClass, {"PAS PASSENGER|PAS"});
             session_->model().selectCode(F::mcbTagStickerNewVehicleClass, "PAS");
             session_->groups().recheck(F::mcbTagStickerNewVehicleClass);
             session_->engine().context().tempTagCorrection = true;
         },
         2, {"D1"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EntryTransmit& t = open(c.list);
        if (c.set)
            c.set();
        optionsAnswer = c.answer;
        sent.clear();
        events.clear();
        ui_->clear();
        t.actTransmitExecute();
        EXPECT_EQ(sent, c.sent);
        EXPECT_EQ(events.contains("options"), c.options);
        if (std::string(c.name) == "none ready") {
            EXPECT_EQ(texts(), QStringList{"No registrations are ready to send"});
        }
    }
    EXPECT_EQ(EntryTransmit(*session_, *controller_, *module_).dispatchCount(), -1);
}

TEST_F(EntryTransmitTest, NothingRunsWhileTheHostIsBusy) {
    deal("H1", "N");
    EntryTransmit& t = open({{"H1", 'N'}});
    controller_->setHostBusy(true);
    t.actTransmitExecute();
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_TRUE(events.isEmpty());
}

// ---- Send Single -----------------------------------------------------------------------------------------

TEST_F(EntryTransmitTest, SendSingleRefusals) {
    struct Case {
        QString status, ptc;
        int station;
        bool tempTag;
        QString message; // empty: sent
    };
    const QList<Case> cases{
        {"P", "T", 1, false, "Pending registrations may not be resent from F & I station"},
        {"P", "X", 1, false, ""},
        {"P", "T", 0, false, ""},
        {"T", "N", 0, false, "Complete registrations may not be resent"},
        {"I", "N", 0, false, "Transaction not ready to send"},
        {"T", "X", 0, true, ""},
        {"I", "X", 0, true, ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE((c.status + " " + c.ptc).toStdString());
        const QString control = QString("S%1").arg(++n);
        deal(control, c.status, c.ptc);
        EntryTransmit& t = open({{control, c.status.at(0)}}, c.station);
        session_->engine().context().tempTagCorrection = c.tempTag;
        sent.clear();
        events.clear();
        ui_->clear();
        t.SendSingleClick();
        EXPECT_EQ(sent, c.message.isEmpty() ? QStringList{control} : QStringList{});
        EXPECT_EQ(texts(), c.message.isEmpty() ? QStringList{} : QStringList{c.message});
        // The window is disabled first and enabled again at the end.
        EXPECT_EQ(events.first(), "bars off sheet");
        EXPECT_EQ(events.last(), "bars on sheet");
    }
}

// ---- Send All ----------------------------------------------------------------------------------------------

TEST_F(EntryTransmitTest, SendAllOrdersByPlate) {
    const EntryTransmit::SendList list{{"K1", 'N'}, {"K2", 'N'}, {"K3", 'N'}, {"K4", 'N'}};
    const auto order = [](const EntryTransmit::SendList& l) {
        QStringList out;
        for (const auto& e : l)
            out << e.first;
        return out;
    };
    EXPECT_EQ(order(EntryTransmit::OrderByPlate(list, {"b", "A", "c", "a"})), (QStringList{"K2", "K4", "K1", "K3"}));
    EXPECT_EQ(order(EntryTransmit::OrderByPlate(list, {"B", "A", "", "C"})), (QStringList{"K1", "K2", "K3", "K4"}));

    deal("P1", "N", "N", {{"Plate", "B"}});
    deal("P2", "N", "N", {{"Plate", "A"}});
    deal("P3", "N", "N", {{"Plate", "C"}});
    open({{"P1", 'N'}, {"P2", 'N'}, {"P3", 'N'}}).SendAllClick();
    EXPECT_EQ(sent, QStringList{"P2,P1,P3"});
    setRegt("P3", "Plate", "");
    sent.clear();
    open({{"P1", 'N'}, {"P2", 'N'}, {"P3", 'N'}}).SendAllClick();
    EXPECT_EQ(sent, QStringList{"P1,P2,P3"});
}

TEST_F(EntryTransmitTest, SendAllAddsLinkedDealsAndDropsWhatIsNotReady) {
    // B1 (base) links L1 (its AF deal, status O); A1 is an AF deal linked to
    // its base L2 (status O); A2 names L2 too; X1 links L3 in status P.
    deal("B1", "N", "N", {{"Lease1Character", "L1"}});
    deal("L1", "O", "AF", {{"Lease1Character", "B1"}});
    deal("A1", "N", "AF", {{"Lease1Character", "L2"}});
    deal("A2", "N", "AF", {{"Lease1Character", "L2"}});
    deal("L2", "O", "N", {{"Lease1Character", "A1"}});
    deal("X1", "N", "N", {{"Lease1Character", "L3"}});
    deal("L3", "P", "AF");
    deal("Q1", "I", "N");
    deal("Q2", "T", "N");
    EntryTransmit& t = open({{"A1", 'N'}, {"A2", 'N'}, {"B1", 'N'}, {"X1", 'N'}, {"Q1", 'I'}, {"Q2", 'T'}});
    EntryTransmit::SendList list{{"A1", 'N'}, {"A2", 'N'}, {"B1", 'N'}, {"X1", 'N'}, {"Q1", 'I'}, {"Q2", 'T'}};
    list = t.WithLinkedDeals(list);
    QStringList order;
    for (const auto& e : list)
        order << QString("%1%2").arg(e.first, e.second);
    EXPECT_EQ(order, (QStringList{"L1O", "A1N", "A2N", "B1N", "X1N", "Q1I", "Q2T", "L2O"}));
    list = t.ReadyOnly(list);
    EXPECT_EQ(list.size(), 6);

    t.SendAllClick();
    EXPECT_EQ(sent, QStringList{"L1,A1,A2,B1,X1,L2"});
}

// The deals a Send All hands to the host go with the letters the window
// found them ready with (shown and left, a deal keeps its stored letter):
// I becomes N, J O, P R; a letter the deal no longer holds is not touched.
TEST_F(EntryTransmitTest, SendAllStoresTheReadyLettersOfTheDealsItSends) {
    deal("G1", "I", "N");
    deal("G2", "J", "N");
    deal("G3", "P", "N");
    deal("G4", "T", "N");
    EntryTransmit& t = open({{"G1", 'N'}, {"G2", 'O'}, {"G3", 'R'}, {"G4", 'N'}});
    // Another station completed G4 after this window found it ready.
    t.SendAllClick();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(regtValue("G1", "TransactionStatus"), "N");
    EXPECT_EQ(regtValue("G2", "TransactionStatus"), "O");
    EXPECT_EQ(regtValue("G3", "TransactionStatus"), "R");
    EXPECT_EQ(regtValue("G4", "TransactionStatus"), "T");
}

TEST_F(EntryTransmitTest, SendAllWithNothingReady) {
    deal("Z1", "I");
    deal("Z2", "T");
    EntryTransmit& t = open({{"Z1", 'I'}, {"Z2", 'T'}});
    t.SendAllClick();
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(texts(), QStringList{"No registrations are ready to send"});
    EXPECT_EQ(events, (QStringList{"bars off", "bars on sheet"}));
    EXPECT_EQ(shell_.calls.filter("SetNavigationEnabled"),
              (QStringList{"SetNavigationEnabled 0", "SetNavigationEnabled 1"}));
}

// ---- the prior-lien inquiry -----------------------------------------------------------------------------------

class PriorLienTest : public EntryTransmitTest {
protected:
    void SetUp() override {
        EntryTransmitTest::SetUp();
        // The program's version text (a new inquiry carries it).
        testing_support::writeFile(root_.path() + "/WOXSR.txt", "[STRINGTABLE]\r\n19005=PLOVAN 5.12a\r\n");
        lib_ = TStringLibrary::load(root_.path() + "/WOXSR.txt");
        oldLib_ = StringLib;
        StringLib = lib_.get();
    }
    void TearDown() override {
        EntryTransmitTest::TearDown();
        StringLib = oldLib_;
    }
    std::unique_ptr<TStringLibrary> lib_;
    StringModule oldLib_ = nullptr;
    void usedVehicle() {
        deal("U1", "O", "N", {{"VehicleStatus", "U"}, {"VehVIN", "1HGCM82633A004352"}, {"VehMake", "HOND"}});
    }
    // The host's answer written into the inquiry row.
    void answer(EntryTransmit& t, QList<std::pair<QString, QString>> fields, bool opened = true) {
        t.port.sendInquiry = [this, fields, opened](db::Table& inq) {
            asked << inq["Reference"].asString() + " " + inq["Request"].asString() + " " + inq["MakeReq"].asString()
                         + " " + inq["BatchSeq"].asString() + inq["QEL4"].asString() + inq["QEL5"].asString();
            if (!opened)
                return false;
            inq.edit();
            for (const auto& [f, v] : fields)
                inq[f].setAsString(v);
            inq.post();
            return true;
        };
    }
    QStringList asked;
};

TEST_F(PriorLienTest, TheLiensAreShownAndCancelSendsNothing) {
    usedVehicle();
    EntryTransmit& t = open({{"U1", 'O'}});
    answer(t, {{"Lien1Line1", "FIRST BANK"}, {"Lien1Line2", "1 MAIN ST"}, {"Lien1Line3", "BALTIMORE MD"},
               {"Lien3Line1", "THIRD CREDIT"}, {"Lien4Status", "02"}});
    ui_->queueAnswer(plat::BtnCancel);
    t.SendAllClick();
    EXPECT_EQ(asked, QStringList{"U1 1HGCM82633A004352 HOND MFF"});
    ASSERT_EQ(ui_->shown().size(), 1) << texts().join('|').toStdString();
    EXPECT_EQ(ui_->shown().first().text, "Prior Lien Information\nFIRST BANK\n1 MAIN ST\nBALTIMORE MD\n\n"
                                         "THIRD CREDIT\n\n\n\nDuplicate Title Count\n2");
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(rows("Inquiry"), 0);
    EXPECT_EQ(events.last(), "bars on sheet");

    ui_->clear();
    t.SendAllClick(); // OK this time
    EXPECT_EQ(sent, QStringList{"U1"});
    EXPECT_EQ(rows("Inquiry"), 0);
}

TEST_F(PriorLienTest, TheRowGoesOnEveryPath) {
    usedVehicle();
    // The clerk's own inquiry with the same reference stays.
    addDeal(module_->InqTbl, {{"Reference", "U1"}, {"Request", "MINE"}});
    EntryTransmit& t = open({{"U1", 'O'}});

    answer(t, {}, false); // no session: nothing shown, the send goes on
    t.SendAllClick();
    EXPECT_EQ(sent, QStringList{"U1"});
    EXPECT_TRUE(texts().isEmpty()) << texts().join('|').toStdString();
    EXPECT_EQ(rows("Inquiry"), 1);

    answer(t, {}); // an empty answer: nothing shown
    sent.clear();
    t.SendAllClick();
    EXPECT_EQ(sent, QStringList{"U1"});
    EXPECT_EQ(rows("Inquiry"), 1);

    t.port.sendInquiry = [](db::Table&) -> bool { throw std::runtime_error("link down"); };
    sent.clear();
    EXPECT_THROW(t.SendAllClick(), std::runtime_error);
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(rows("Inquiry", "where Request = 'MINE'"), 1);
    EXPECT_EQ(rows("Inquiry"), 1);
    EXPECT_EQ(events.last(), "bars on sheet");
}

TEST_F(PriorLienTest, OnlyForOneUsedPendingDeal) {
    usedVehicle();
    deal("U2", "N", "N", {{"VehicleStatus", "N"}});
    EntryTransmit& t = open({{"U2", 'N'}});
    answer(t, {{"Lien1Line1", "X"}});
    t.SendAllClick();
    EXPECT_TRUE(asked.isEmpty());
    EntryTransmit& two = open({{"U1", 'O'}, {"U2", 'N'}});
    answer(two, {{"Lien1Line1", "X"}});
    two.SendAllClick();
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(sent.last(), "U1,U2");
}

// ---- after the transmit ------------------------------------------------------------------------------------------

TEST_F(EntryTransmitTest, AcceptedDealsLeaveTheListAndAnEmptyListClosesTheForm) {
    deal("R1", "N");
    deal("R2", "N");
    deal("R3", "N");
    EntryTransmit& t = open({{"R1", 'N'}, {"R2", 'N'}, {"R3", 'N'}});
    setRegt("R2", "Msg1", "0001E BAD");
    accept = {{"R1", "0R"}};
    t.SendAllClick();
    EXPECT_EQ(session_->list().count(), 2);
    EXPECT_EQ(session_->currentControl(), "R2");
    EXPECT_EQ(controller_->messages(), QStringList{"0001E BAD"});

    bool closed = false;
    QObject::connect(controller_.get(), &RegEntryController::closeRequested, [&] { closed = true; });
    accept = {{"R2", "0R"}, {"R3", "0R"}};
    t.SendAllClick();
    EXPECT_TRUE(session_->list().isEmpty());
    EXPECT_TRUE(closed);
}

TEST_F(EntryTransmitTest, AnExceptionFromTheHostIsAFailedTransmit) {
    deal("F1", "N", "N", {{"OwnCheck", "A"}});
    EntryTransmit& t = open({{"F1", 'N'}});
    accept = {{"F1", "0R"}};
    transmitThrows = true;
    t.SendAllClick();
    EXPECT_EQ(sent, QStringList{"F1"});
    // Not refreshed, but the follow-up of what the host accepted is posted.
    EXPECT_EQ(session_->list().count(), 1);
    EXPECT_TRUE(events.contains("post follow-up"));
    EXPECT_EQ(events.last(), "bars on sheet");
    EXPECT_TRUE(shell_.errors.last().contains("host gone"));
    EXPECT_FALSE(controller_->hostBusy());
}

TEST_F(EntryTransmitTest, TheHostRunSwitchesCheckingOnAndAsksForTheFocusMoves) {
    deal("K1", "N");
    deal("K2", "N");
    EntryTransmit& t = open({{"K1", 'N'}, {"K2", 'N'}});
    QList<FieldId> focus;
    QObject::connect(&t, &EntryTransmit::focusRequested, [&](FieldId id) { focus << id; });
    // A reload during the host run that failed half way leaves checking
    // off; the end of the run switches it on again.
    auto send = t.port.transmit;
    t.port.transmit = [&](QStringList& controls) {
        session_->setChecking(false);
        return send(controls);
    };
    optionsAnswer = 1;
    t.actTransmitExecute();
    EXPECT_EQ(sent, QStringList{"K1"});
    EXPECT_TRUE(session_->checking());
    // The checks put the focus on the control-number box.
    EXPECT_EQ(focus, QList<FieldId>{F::ControlCombo});
    EXPECT_EQ(session_->model().focused(), F::ControlCombo);

    // Send All from the renewal's new expiration year moves on to its VIN.
    focus.clear();
    session_->model().setEnabled(F::edRenVIN, true);
    session_->model().moveFocusQuietly(F::edRenNewExpirationYear);
    t.SendAllClick();
    EXPECT_EQ(focus, QList<FieldId>{F::edRenVIN});
    EXPECT_EQ(session_->model().focused(), F::edRenVIN);
}

TEST_F(EntryTransmitTest, AddressFollowUp) {
    deal("W1", "N", "N", {{"OwnCheck", "A"}});
    deal("W2", "N", "N", {{"OwnCheck", "A"}, {"QELL1", "X"}});
    deal("W3", "N", "N", {{"OwnCheck", "A"}});
    EntryTransmit& t = open({{"W1", 'N'}, {"W2", 'N'}, {"W3", 'N'}});
    accept = {{"W1", "0R"}, {"W2", "0R"}}; // W3 rejected
    t.SendAllClick();
    EXPECT_EQ(controller_->addressFollowUp, QStringList{"W1"});
    EXPECT_TRUE(controller_->addressFollowUpPending);
    EXPECT_EQ(regtValue("W2", "QELL1"), "");
    EXPECT_EQ(rows("RegtCorr"), 1);
    EXPECT_EQ(rows("RegtCorr", "where Control = 'W1' and TransType = 'PNDR' and TransactionStatus = 'Z'"), 1);
    EXPECT_FALSE(session_->model().enabled(F::ExitBtn));
    EXPECT_FALSE(session_->model().enabled(F::ControlCombo));
    // The send is posted; the window is enabled before it runs.
    EXPECT_EQ(events.mid(events.size() - 2), (QStringList{"post follow-up", "bars on sheet"}));

    events.clear();
    correctionsThrow = true;
    t.SendFollowUp();
    EXPECT_EQ(events, (QStringList{"bars off", "corrections 1", "bars on sheet"}));
    EXPECT_FALSE(controller_->addressFollowUpPending);
    EXPECT_TRUE(controller_->addressFollowUp.isEmpty());
    EXPECT_EQ(rows("RegtCorr"), 0);
    EXPECT_TRUE(session_->model().enabled(F::ExitBtn));
    EXPECT_TRUE(session_->model().enabled(F::ControlCombo));
    EXPECT_EQ(shell_.calls.filter("SetNavigationEnabled").last(), "SetNavigationEnabled 1");
}

TEST_F(EntryTransmitTest, NoFollowUpInCorrectionAndTheCorrectionEndsOnlyOnZero) {
    for (const char* c : {"Y1", "Y2"})
        deal(c, "Z", "N", {{"OwnCheck", "A"}});
    struct Case {
        const char* control;
        const char* transStat;
        bool ends;
    };
    for (const Case& c : {Case{"Y1", "0R", false}, Case{"Y2", "0", true}}) {
        SCOPED_TRACE(c.control);
        EntryTransmit& t = open({{c.control, 'Z'}});
        controller_->setInCorrection(true);
        accept = {{c.control, c.transStat}};
        events.clear();
        t.SendAllClick();
        EXPECT_EQ(controller_->inCorrection(), !c.ends);
        EXPECT_FALSE(events.contains("post follow-up"));
        if (c.ends) {
            EXPECT_EQ(session_->snapshot().TransactionStatus.str(), "T");
        }
    }
}

// ---- the temporary tag ----------------------------------------------------------------------------------------------

// The new deal of a stolen tag starts without the old tag's report and its
// co-owner's licence state; the second lessee of a lease, in the Lease2
// columns, goes with it whole, date of birth and all.
TEST_F(EntryTransmitTest, AStolenTagIsReissuedUnderANewNumber) {
    deal("T1", "T", "X",
         {{"LienA1MiddleName", "P123"}, {"TransStat", "0R"}, {"LeaseCheck", "2"}, {"LeaseSupp1", "OFC"},
          {"LeaseMailCity", "M"}, {"Own1TimeZIP", "VA"}, {"EFTDate", "20240102"}, {"EFTAmount", "100"},
          {"Own1LastName", "STOLEN"}, {"Plate", "T100001"}, {"LeaseNames", "2"}, {"Lease2NameType", "I"},
          {"Lease2Name", "DOE"}, {"Lease2FirstName", "PAUL"}, {"Lease2MiddleName", "Q"},
          {"Lease2DOB", "20240101"}});
    ActiveCompany->UseAutoControl = true;
    EntryTransmit& t = open({{"T1", 'T'}});
    reportStolenWithNewTag();
    QStringList proposed;
    t.port.askNewControl = [&](const QString& p) {
        proposed << p;
        return QString("N0000001");
    };
    accept = {{"T1", "0R"}, {"N0000001", "0R"}};
    t.actTransmitExecute();

    EXPECT_EQ(proposed, QStringList{"A0000009"}); // the counter advanced before the answer
    EXPECT_EQ(ActiveCompany->CompM1, "A0000010");
    EXPECT_EQ(regtValue("N0000001", "Own1LastName"), "STOLEN");
    EXPECT_EQ(regtValue("N0000001", "Plate"), "T100001");
    EXPECT_EQ(regtValue("N0000001", "TransType"), "REGT");
    EXPECT_EQ(regtValue("N0000001", "EmisOdom"), "5");
    for (const char* f : {"LeaseCheck", "Own1TimeZIP", "LeaseSupp1", "LeaseMailCity", "EFTDate", "EFTAmount"})
        EXPECT_EQ(regtValue("N0000001", f), "") << f;
    for (const auto& [f, kept] : {std::pair{"Lease2NameType", "I"}, std::pair{"Lease2Name", "DOE"},
                                  std::pair{"Lease2FirstName", "PAUL"}, std::pair{"Lease2MiddleName", "Q"},
                                  std::pair{"Lease2DOB", "20240101"}})
        EXPECT_EQ(regtValue("N0000001", f), kept) << f;
    EXPECT_EQ(rows("RegtComm"), 0);
    // The old deal keeps what the clerk entered.
    EXPECT_EQ(regtValue("T1", "LeaseCheck"), "5");
    // The old deal sent and accepted, the correction left, the new deal
    // shown and sent in its turn: while the clerk has not completed it (J),
    // the form refuses it.
    EXPECT_EQ(sent, QStringList{"T1"});
    EXPECT_FALSE(session_->engine().context().tempTagCorrection);
    EXPECT_EQ(session_->currentControl(), "N0000001");
    EXPECT_EQ(texts(), QStringList{"Transaction not ready to send"});

    // Completed (O), the new deal is sent.
    session_->snapshot().TransactionStatus = "O";
    t.SendSingleClick();
    EXPECT_EQ(sent, (QStringList{"T1", "N0000001"}));
}

TEST_F(EntryTransmitTest, ANewTagNeedsAFreeNumber) {
    deal("T2", "T", "X");
    deal("T3", "T", "X");
    EntryTransmit& t = open({{"T2", 'T'}});
    reportStolenWithNewTag();
    for (const char* answer : {"T3", ""}) {
        t.port.askNewControl = [=](const QString&) { return QString(answer); };
        ui_->clear();
        t.actTransmitExecute();
        EXPECT_EQ(texts(), QStringList{"Blank or duplicate control numbers not allowed"});
    }
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(rows("Regt"), 2);

    // Without the new-tag box the shown deal is simply sent.
    session_->model().setChecked(F::cbx60dayIssueNewTag, false);
    t.actTransmitExecute();
    EXPECT_EQ(sent, QStringList{"T2"});
}

TEST_F(EntryTransmitTest, TheReprintTransmitsWithTheMarkSet) {
    deal("G1", "T", "X", {{"LienA1MiddleName", "P1"}});
    EntryTransmit& t = open({{"G1", 'T'}});
    bool markDuringSend = false;
    t.port.transmit = [&](QStringList& controls) {
        sent << controls.join(u',');
        markDuringSend = t.reprintingTempTag();
        return true;
    };
    ASSERT_TRUE(session_->hooks().reprintThroughHost);
    session_->hooks().reprintThroughHost(QString());
    EXPECT_EQ(sent, QStringList{"G1"});
    EXPECT_TRUE(markDuringSend);
    EXPECT_FALSE(t.reprintingTempTag());
    EXPECT_TRUE(session_->engine().context().tempTagCorrection); // the mode stays on
}
