// Loading, saving and switching deals on the widget-free entry form over a
// real company database: round trips per loader family, the save guard, the
// status letter, the switch's call sequence, and another station writing
// the same deal while it is shown.

#include "core/data/TCompany.h"
#include "core/shown/ShownDeal.h"
#include "entry/model/pages/DealSession.h"
#include "platform/Clock.h"
#include "platform/db/Query.h"
#include "tests/common/RegFixture.h"

#include <QCoreApplication>
#include <QDate>
#include <QProcess>

namespace {

const char* const kChildFolder = "PLOVAN_DEALSESSION_CHILD_FOLDER";
const char* const kChildAction = "PLOVAN_DEALSESSION_CHILD_ACTION";

// Runs the second station on the company's folder with "write" or "delete".
QByteArray runSecondStation(const QString& action) {
    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kChildFolder, TCompany::FolderOf(1));
    env.insert(kChildAction, action);
    second.setProcessEnvironment(env);
    second.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=DealSessionSecondStation.*"});
    if (!second.waitForFinished(60000))
        return {};
    return second.readAllStandardOutput();
}

using Row = QMap<QString, QString>;

Row readRow(const QString& table, const QString& control) {
    db::Table t(QString::fromLatin1(db::Database::CompanyAlias), table);
    t.open();
    Row out;
    if (t.locate("Control", control))
        for (int i = 0; i < t.fieldCount(); ++i)
            out.insert(t.field(i).def().name, t.field(i).asString());
    return out;
}

// field: before -> after, for every field that differs.
QStringList diff(const Row& before, const Row& after) {
    QStringList out;
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        if (before.value(it.key()) != it.value())
            out << it.key() + ": '" + before.value(it.key()) + "' -> '" + it.value() + "'";
    return out;
}

QString today() { return plat::clock().today().toString("yyyyMMdd"); }

} // namespace

// The second station: writes the deal's rows while the first one shows it.
TEST(DealSessionSecondStation, WritesTheShownDeal) {
    const QByteArray folder = qgetenv(kChildFolder);
    if (folder.isEmpty())
        GTEST_SKIP() << "started only as the second station";
    db::Database& company = db::Database::atPath(QString::fromLocal8Bit(folder));
    db::Table regt(company, "Regt");
    regt.open();
    if (!regt.locate("Control", "A0000001"))
        return;
    if (qgetenv(kChildAction) == "delete") {
        company.execSql("delete from Regt2 where Control = ?", {QString("A0000001")});
        regt.deleteRecord();
        printf("DELETED\n");
        db::Database::closeAll();
        return;
    }
    regt.edit();
    regt["Msg2"].setAsString("0001A HOST REPLY FROM THE OTHER STATION");
    regt["InsPolicy"].setAsString("POL-OTHER");
    regt.post();
    db::Table regt2(company, "Regt2");
    regt2.open();
    if (regt2.locate("Control", "A0000001")) {
        regt2.edit();
        regt2["BundleID"].setAsString("BUNDLE-7");
        regt2.post();
    }
    printf("WROTE\n");
    db::Database::closeAll();
}

class DealSessionTest : public RegFixture {
protected:
    // The day the deals are shown, written and completed on.
    plat::ScopedFixedClock clock_{QDateTime(QDate(2026, 3, 14), QTime(10, 0))};

    void SetUp() override {
        RegFixture::SetUp();
        ShownDeal::Table(*module_).open();
    }
    void TearDown() override {
        session_.reset();
        RegFixture::TearDown();
    }

    void addRegt(const QString& control, QList<std::pair<QString, QString>> fields,
                 QList<std::pair<QString, QString>> detail = {}, bool withDetail = true) {
        db::Table regt(QString::fromLatin1(db::Database::CompanyAlias), "Regt");
        fields.prepend({"Control", control});
        addDeal(regt, fields);
        if (!withDetail)
            return;
        db::Table regt2(QString::fromLatin1(db::Database::CompanyAlias), "Regt2");
        detail.prepend({"Control", control});
        addDeal(regt2, detail);
    }

    void titleDeal(const QString& control, const QString& status = "I") {
        addRegt(control,
                {{"PlateTagCode", "N"}, {"TransType", "REGT"}, {"TransactionStatus", status},
                 {"Own1Type", "I"}, {"OwnNames", "1"}, {"Own1FirstName", "JOHN"}, {"Own1MiddleName", "Q"},
                 {"Own1LastName", "PUBLIC"}, {"Warranty", "ZZY"}, {"Lease2Character", "BLKWHI"},
                 {"PrevVehGrossWeight", "3701"}, {"Lien1LastName", "ACME BANK"}, {"Lien1Code", "L1"},
                 {"OwnA2MiddleName", "JR/CHILD/20010101"}, {"Own1TimeAddress1", "TOM"},
                 {"Own1TimeAddress2", "SMITH"}, {"TradeBody", "20240101/MD"}, {"RepPlateType", "YNNA"},
                 {"VehMake", "FORD"}, {"PlateReserved", "R123"}, {"RepDecal", "STOCK1"},
                 {"InsPolicy", "POL-1"}, {"Msg1", "0001A FIRST MESSAGE"}, {"VehicleClass", "C"}},
                {{"PlateType", "PAS"}, {"OldPlateType", "PAS"}});
    }

    DealSession& session(QChar companyType = 'D') {
        ScreenContext ctx;
        ctx.companyType = companyType;
        session_ = std::make_unique<DealSession>(*module_, ctx);
        return *session_;
    }

    // Shows the list and its first deal as activation does.
    void show(DealSession& s, const QMap<QString, QChar>& list, int index = 0) {
        s.list().assign(list);
        s.setCurrentIndex(index);
        s.skipSave = true;
        s.ControlComboChange();
    }

    std::unique_ptr<DealSession> session_;
};

TEST_F(DealSessionTest, ATitleDealLoadsItsDerivedValues) {
    titleDeal("A0000001");
    DealSession& s = session();
    show(s, {{"A0000001", 'I'}});
    const DealSnapshot& snap = s.snapshot();
    FieldModel& m = s.model();
    EXPECT_EQ(snap.Control.str(), "A0000001");
    EXPECT_EQ(snap.Own1Name.str(), "JOHN Q");
    EXPECT_EQ(snap.Own1LastName.str(), "PUBLIC");
    EXPECT_EQ(snap.PrevGrossWeight.str(), "+3700");
    EXPECT_EQ(snap.PlateType.str(), "PAS");
    EXPECT_EQ(snap.RepPlateType[3].str(), "A");
    EXPECT_EQ(snap.PlateIssueDate.str(), today());
    EXPECT_EQ(m.text(FieldId::edOwn1FirstMiddleCompany), "JOHN Q");
    EXPECT_EQ(m.index(FieldId::RadioGroupInStateOrOutOfState), 0);
    EXPECT_EQ(m.code(FieldId::mcbColor), "BLK");
    EXPECT_EQ(m.code(FieldId::mcbColor2), "WHI");
    EXPECT_EQ(m.text(FieldId::cbBeneSuffix), "JR");
    EXPECT_EQ(m.code(FieldId::mcbBeneRelation), "CHILD");
    EXPECT_EQ(m.storage(FieldId::deBeneDOB), "20010101");
    EXPECT_EQ(m.text(FieldId::edBeneFName), "TOM");
    EXPECT_EQ(m.text(FieldId::edBeneLName), "SMITH");
    EXPECT_EQ(m.storage(FieldId::deAcquisitionDate), "20240101");
    EXPECT_EQ(m.code(FieldId::mcbAcquJudiriction), "MD");
    EXPECT_EQ(m.text(FieldId::cbLienholder1Name), "ACME BANK");
    EXPECT_EQ(s.recordStatusText(), "1 of 1");
    EXPECT_TRUE(s.pages().contains(EntryPage::Owner));
    EXPECT_TRUE(s.pages().contains(EntryPage::TagSticker));
    EXPECT_FALSE(m.visible(FieldId::RenewSheet));
    EXPECT_TRUE(s.groups().group("PlateValGroup")->Enabled());
    EXPECT_FALSE(s.groups().group("RenewValGroup")->Enabled());
}

TEST_F(DealSessionTest, APrivateLienholderShowsItsCodeAndSavesTheNameBeforeIt) {
    db::Table lien(AppPaths->DataDir, "Lien");
    lien.open();
    lien.append();
    lien["LienCode"].setAsString("L1");
    lien["Name"].setAsString("ACME BANK");
    lien["Private"].setAsString("True");
    lien.post();
    titleDeal("A0000001");
    DealSession& s = session();
    show(s, {{"A0000001", 'I'}});
    EXPECT_EQ(s.model().text(FieldId::cbLienholder1Name), "ACME BANK (L1)");
    s.model().userText(FieldId::cbLienholder1Name, "OTHER BANK (L1)");
    ASSERT_TRUE(s.SaveCurrentDeal());
    EXPECT_EQ(readRow("Regt", "A0000001").value("Lien1LastName").trimmed(), "OTHER BANK");
}

struct RoundTripCase {
    const char* name;
    QList<std::pair<QString, QString>> regt;
    QStringList sendChanges; // "Field=new value": what a save for the host writes without edits
};

// A deal shown and left without an edit is not written. A save for the host
// (transmit, fee estimate) without an edit writes what the form completed
// the deal with when it showed it: the defaults, the new issue's period and
// expiration, today's issue date of an unsent deal. What the save events
// derive (names, flags, the beneficiary, inventory ids) is written when what
// it derives from changed, or to complete a field the deal left empty: the
// HOV and dirt-bike flags as N, TradeBody with its separator, RepPlateType
// with its characters, the address-change page's box as N.
TEST_F(DealSessionTest, ADealShownAndLeftIsNotWrittenAndASendWritesWhatTheFormCompleted) {
    const QString t = today();
    const QDate next = plat::clock().today().addMonths(12);
    const QString yearAheadMonthEnd = QDate(next.year(), next.month(), next.daysInMonth()).toString("yyyyMMdd");
    // A temporary tag delivered today (the empty delivery date becomes today) expires 60 days later.
    const QString sixtyDays = plat::clock().today().addDays(60).toString("yyyyMMdd");
    const QStringList titleCompleted{"Lien1Chg=N", "Own2Sex=N", "TradeBody=/", "RepPlateType=YNN  "};
    const QList<RoundTripCase> cases{
        // A new issue shown in status I takes its default period, one year,
        // and the new expiration at the end of the month a year ahead; the
        // screen rules preset the lien-release box to NO. They keep the
        // courtesy-delivery choice of a non-courtesy deal empty, and a box
        // kept empty writes nothing: Warranty stays as stored.
        {"title", {{"PlateTagCode", "N"}, {"TransType", "REGT"}, {"TransactionStatus", "I"}, {"Own1Type", "I"},
                   {"OwnNames", "1"}, {"Own1FirstName", "JOHN"}, {"Own1LastName", "PUBLIC"}, {"Warranty", "ZZY"},
                   {"PrevVehGrossWeight", "3700"}, {"Lease2Character", "BLK"}},
         titleCompleted + QStringList{"LienCheck=N", "RegMonths=12", "PlateExpDate=" + yearAheadMonthEnd,
                                      "PlateIssueDate=" + t}},
        {"temporary tag", {{"PlateTagCode", "X"}, {"TransType", "REGT"}, {"TransactionStatus", "J"},
                           {"Own1Type", "C"}, {"OwnNames", "1"}, {"Own1LastName", "ACME LEASING"},
                           {"Own2LastName", "OF MD"}, {"Plate", "T123456"}, {"InsAgentNo", "CAN|MEX"}},
         // A company's licence box is not shown: the send gives it Maryland's.
         titleCompleted + QStringList{"NotaryDate=" + t, "PlateExpDate=" + sixtyDays, "PlateIssueDate=" + t,
                                      "Own1TimeState=MD"}},
        // The renewal page stamps the issue date of an I deal; the
        // address-change page an empty notary date.
        {"renewal", {{"PlateTagCode", "SR"}, {"TransType", "RENI"}, {"TransactionStatus", "I"}},
         {"PlateIssueDate=" + t}},
        {"admin flags", {{"PlateTagCode", "AF"}, {"TransType", "REGT"}, {"TransactionStatus", "I"}}, {}},
        {"safety inspection", {{"PlateTagCode", "SI"}, {"TransType", "RENC"}, {"TransactionStatus", "I"}}, {}},
        {"address change", {{"PlateTagCode", "MA"}, {"TransType", "REGT"}, {"TransactionStatus", "I"}},
         {"NotaryDate=" + t, "OwnCheck=N"}},
        {"duplicate title", {{"PlateTagCode", "LR"}, {"TransType", "REGT"}, {"TransactionStatus", "I"}},
         {"RepPlateType=YNN"}},
    };
    int n = 0;
    for (const RoundTripCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString control = QString("B%1").arg(++n, 7, 10, QChar('0'));
        addRegt(control, c.regt, {{"PlateType", "PAS"}, {"OldPlateType", "PAS"}});
        DealSession& s = session();
        const Row regt0 = readRow("Regt", control);
        const Row regt20 = readRow("Regt2", control);
        show(s, {{control, 'I'}});
        ASSERT_TRUE(s.SaveCurrentDeal());
        EXPECT_EQ(diff(regt0, readRow("Regt", control)), QStringList());
        EXPECT_EQ(diff(regt20, readRow("Regt2", control)), QStringList());
        ASSERT_EQ(s.SaveOnClose(), DealSession::SaveResult::Saved);
        EXPECT_EQ(diff(regt0, readRow("Regt", control)), QStringList());

        show(s, {{control, 'I'}});
        ASSERT_TRUE(s.SaveCurrentDeal(DealSession::SaveReason::Send));
        const Row regt1 = readRow("Regt", control);
        const Row regt21 = readRow("Regt2", control);
        QStringList changes;
        for (const Row* before : {&regt0, &regt20}) {
            const Row& after = before == &regt0 ? regt1 : regt21;
            for (auto it = after.cbegin(); it != after.cend(); ++it)
                if (before->value(it.key()) != it.value())
                    changes << it.key() + "=" + it.value();
        }
        QStringList expected = c.sendChanges;
        changes.sort();
        expected.sort();
        EXPECT_EQ(changes.join(' ').toStdString(), expected.join(' ').toStdString());

        // A second load and save changes nothing.
        s.skipSave = true;
        s.ControlComboChange();
        ASSERT_TRUE(s.SaveCurrentDeal(DealSession::SaveReason::Send));
        EXPECT_EQ(diff(regt1, readRow("Regt", control)), QStringList());
        EXPECT_EQ(diff(regt21, readRow("Regt2", control)), QStringList());
        session_.reset();
    }
}

// Every coded box shows the deal's stored code, also a code its list lacks
// (a plate class the stock does not offer, a recall answer the list of an
// older car leaves out, a gross weight between the list's steps), as the
// list is built and built again; the deal left, and saved for the host,
// keeps every one of them.
TEST_F(DealSessionTest, ACodeTheListLacksIsShownAsStoredAndKept) {
    addRegt("C0000001", {{"PlateTagCode", "N"}, {"TransType", "PEND"}, {"TransactionStatus", "P"},
                         {"Own1Type", "L"}, {"OwnNames", "1"}, {"Own1LastName", "TOYOTA LEASE TRUST"},
                         {"LeaseNameType", "I"}, {"LeaseNames", "1"}, {"LeaseName", "SMITH"},
                         {"VehYear", "2003"}, {"VehRecallInd", "Y"}, {"VehType", "A"}},
            {{"PlateType", "PASB"}, {"OldPlateType", "PAS"}});
    addRegt("C0000002", {{"PlateTagCode", "X"}, {"TransType", "REGT"}, {"TransactionStatus", "I"},
                         {"Own1Type", "I"}, {"VehGrossWeight", "3700"}, {"Own1TimeState", "MD"},
                         {"LeaseMailState", "DE"}});
    DealSession& s = session();
    FieldModel& m = s.model();
    show(s, {{"C0000001", 'P'}, {"C0000002", 'I'}});
    EXPECT_EQ(m.code(FieldId::mcbTagStickerNewVehicleClass), "PASB");
    EXPECT_EQ(m.code(FieldId::mcbCALLEV), "Y");
    EXPECT_EQ(m.code(FieldId::mcbLesseeType), "I");
    s.pageHooks().call(DealHook::RebuildPlateTypeList);
    EXPECT_EQ(m.code(FieldId::mcbTagStickerNewVehicleClass), "PASB");
    const Row first = readRow("Regt", "C0000001"), firstDetail = readRow("Regt2", "C0000001");
    s.selectDeal(1);
    EXPECT_EQ(m.code(FieldId::mcbVehGVW), "3700");
    EXPECT_EQ(m.code(FieldId::mcb60dayOwn1License), "MD");
    EXPECT_EQ(m.code(FieldId::mcbStateToBeTitled), "DE");
    s.selectDeal(0);
    EXPECT_EQ(diff(first, readRow("Regt", "C0000001")), QStringList());
    ASSERT_TRUE(s.SaveCurrentDeal(DealSession::SaveReason::Send));
    EXPECT_EQ(readRow("Regt2", "C0000001").value("PlateType"), "PASB");
    EXPECT_EQ(readRow("Regt", "C0000001").value("VehRecallInd"), "Y");
    EXPECT_EQ(readRow("Regt", "C0000001").value("LeaseNameType"), "I");
    EXPECT_EQ(diff(firstDetail, readRow("Regt2", "C0000001")), QStringList());
}

// A deal an earlier version or an import stored in small letters: shown and
// left, it is not written; the clerk's first change puts its names, IDs,
// streets and cities in capitals in the boxes and the row, and what a
// look-up fills in afterwards goes in capitals too. The co-owner's boxes of
// a deal with one owner, which only show what the deal holds, are left as
// stored; a send without an edit writes the capitals as well.
TEST_F(DealSessionTest, NamesStoredInSmallLettersGoInCapitalsWithTheClerksWork) {
    const QList<std::pair<QString, QString>> small{
        {"PlateTagCode", "N"},         {"TransType", "REGT"},        {"TransactionStatus", "I"},
        {"Own1Type", "I"},             {"OwnNames", "1"},            {"Own1FirstName", "peter"},
        {"Own1MiddleName", "k"},       {"Own1LastName", "o'lowe"},   {"OwnSupp1", "l123456789012"},
        {"OwnAddress1", "5 elm st"},   {"OwnCity", "towson"},        {"OwnDwellAddr1", "old street"},
        {"OwnA2MiddleName", "JR/CHILD/20010101"}, {"Own1TimeAddress1", "tom"}, {"Own1TimeAddress2", "smith"}};
    addRegt("A0000001", small);
    addRegt("A0000002", small);
    DealSession& s = session();
    FieldModel& m = s.model();
    show(s, {{"A0000001", 'I'}, {"A0000002", 'I'}});
    const Row stored = readRow("Regt", "A0000001");
    EXPECT_EQ(m.text(FieldId::edOwn1FirstMiddleCompany), "peter k") << "shown as stored";
    ASSERT_TRUE(s.SaveCurrentDeal());
    EXPECT_EQ(diff(stored, readRow("Regt", "A0000001")), QStringList());

    m.userText(FieldId::edOwnCustNumber, "7");
    EXPECT_EQ(m.text(FieldId::edOwn1FirstMiddleCompany), "PETER K");
    EXPECT_EQ(m.text(FieldId::edOwn1Soundex), "L123456789012");
    EXPECT_EQ(m.text(FieldId::mcbOwn1City), "TOWSON");
    m.setText(FieldId::edOwn1Street, "9 dock rd"); // as a look-up fills it
    EXPECT_EQ(m.text(FieldId::edOwn1Street), "9 DOCK RD");
    ASSERT_TRUE(s.SaveCurrentDeal());
    // The columns of the names and places (the rest is what the form
    // completes a deal with at the clerk's first change).
    const QStringList names{"Own1FirstName", "Own1MiddleName", "Own1LastName", "OwnSupp1",       "OwnAddress1",
                            "OwnCity",       "OwnDwellAddr1",  "Own1TimeAddress1", "Own1TimeAddress2"};
    const auto namesOf = [&names](const Row& row) {
        QStringList out;
        for (const QString& column : names)
            out << column + "=" + row.value(column);
        return out.join(' ').toStdString();
    };
    EXPECT_EQ(namesOf(readRow("Regt", "A0000001")),
              "Own1FirstName=PETER K Own1MiddleName= Own1LastName=O'LOWE OwnSupp1=L123456789012 "
              "OwnAddress1=9 DOCK RD OwnCity=TOWSON OwnDwellAddr1=old street Own1TimeAddress1=TOM "
              "Own1TimeAddress2=SMITH")
        << "the co-owner's street stays as stored";

    s.selectDeal(1);
    EXPECT_EQ(m.text(FieldId::edOwn1LastNameContinuation), "o'lowe");
    ASSERT_TRUE(s.SaveCurrentDeal(DealSession::SaveReason::Send));
    const Row sent = readRow("Regt", "A0000002");
    EXPECT_EQ(sent.value("Own1FirstName"), "PETER K");
    EXPECT_EQ(sent.value("OwnSupp1"), "L123456789012");
    EXPECT_EQ(sent.value("OwnCity"), "TOWSON");
    EXPECT_EQ(sent.value("OwnDwellAddr1"), "old street");
}

TEST_F(DealSessionTest, TheClerksChangeOverridesWhatTheBeforeSaveWrote) {
    titleDeal("A0000001");
    DealSession& s = session();
    show(s, {{"A0000001", 'I'}});
    // PlateReserved is the clerk's temporary-tag box, written as typed.
    s.model().userText(FieldId::edVehTemporaryTag, "CLERK1");
    s.snapshot().Own1Name = QString("JANE");
    ASSERT_TRUE(s.SaveCurrentDeal());
    const Row r = readRow("Regt", "A0000001");
    EXPECT_EQ(r.value("PlateReserved"), "CLERK1");
    EXPECT_EQ(r.value("Own1FirstName"), "JANE");
    EXPECT_EQ(r.value("Own1MiddleName"), "");
}

TEST_F(DealSessionTest, ADealDeletedByAnotherConnectionIsNotWrittenAnywhere) {
    titleDeal("A0000001");
    titleDeal("A0000002");
    DealSession& s = session();
    show(s, {{"A0000001", 'I'}, {"A0000002", 'I'}});
    s.model().userText(FieldId::edVehStockNumber, "CHANGED");
    ASSERT_TRUE(runSecondStation("delete").contains("DELETED"));
    const Row otherBefore = readRow("Regt", "A0000002");
    EXPECT_FALSE(s.SaveCurrentDeal());
    EXPECT_EQ(readRow("Regt", "A0000001"), Row());
    EXPECT_EQ(readRow("Regt2", "A0000001"), Row());
    EXPECT_EQ(readRow("Regt", "A0000002"), otherBefore);
    ASSERT_FALSE(ui_->texts().isEmpty());
    EXPECT_EQ(ui_->texts().last(), "Deal A0000001 was not saved: it is no longer in the registration table.");
}

TEST_F(DealSessionTest, ASwitchToADeletedNumberLoadsNothingAndMovesOn) {
    titleDeal("A0000001");
    titleDeal("A0000003");
    DealSession& s = session();
    show(s, {{"A0000001", 'I'}, {"A0000002", 'I'}, {"A0000003", 'I'}});
    s.selectDeal(1);
    EXPECT_EQ(s.list().count(), 2);
    EXPECT_EQ(s.currentControl(), "A0000003");
    EXPECT_EQ(s.snapshot().Control.str(), "A0000003");
    EXPECT_EQ(readRow("Regt", "A0000002"), Row());

    // The last deal gone too: the list empties and the form closes.
    bool closed = false;
    QObject::connect(&s, &DealSession::closeRequested, [&] { closed = true; });
    db::Database::dbCompany().execSql("delete from Regt");
    s.list().assign({{"A0000001", 'I'}});
    s.setCurrentIndex(0);
    s.skipSave = true;
    s.ControlComboChange();
    EXPECT_TRUE(closed);
    EXPECT_TRUE(s.list().isEmpty());
}

TEST_F(DealSessionTest, TheStatusLetterFollowsValidityAndReachesTheTableOnSave) {
    titleDeal("A0000001");
    DealSession& s = session();
    int repaints = 0;
    QObject::connect(&s, &DealSession::listChanged, [&] { ++repaints; });
    show(s, {{"A0000001", 'I'}});
    repaints = 0;
    s.StatusValGroupValChange(true);
    EXPECT_EQ(s.snapshot().TransactionStatus.str(), "N");
    EXPECT_EQ(s.list().at(0).status, QChar('N'));
    EXPECT_EQ(s.readyCount(), 1);
    EXPECT_GT(repaints, 0);
    EXPECT_EQ(s.statusText(), TRegDataModule::StatusText("N"));
    EXPECT_EQ(readRow("Regt", "A0000001").value("TransactionStatus"), "I");
    ASSERT_TRUE(s.SaveCurrentDeal());
    EXPECT_EQ(readRow("Regt", "A0000001").value("TransactionStatus"), "I") << "a deal only looked at";
    ASSERT_TRUE(s.SaveCurrentDeal(DealSession::SaveReason::Send));
    EXPECT_EQ(readRow("Regt", "A0000001").value("TransactionStatus"), "N");
    EXPECT_FALSE(s.model().enabled(FieldId::btnEstimatedFees));

    // Closing stores the letter the form shows once the window saved the
    // deal (or the clerk changed it): a ready deal stays ready. A deal only
    // looked at is left as stored.
    ASSERT_EQ(s.SaveOnClose(), DealSession::SaveResult::Saved);
    EXPECT_EQ(readRow("Regt", "A0000001").value("TransactionStatus"), "N");
    db::Database::dbCompany().execSql("update Regt set TransactionStatus = 'I' where Control = 'A0000001'");
    DealSession& looked = session();
    show(looked, {{"A0000001", 'I'}});
    looked.StatusValGroupValChange(true);
    ASSERT_EQ(looked.SaveOnClose(), DealSession::SaveResult::Saved);
    EXPECT_EQ(readRow("Regt", "A0000001").value("TransactionStatus"), "I");
    db::Database::dbCompany().execSql("update Regt set TransactionStatus = 'N' where Control = 'A0000001'");
    DealSession& other = session();
    show(other, {{"A0000001", 'N'}});
    ASSERT_EQ(other.SaveOnClose(), DealSession::SaveResult::Saved);
    EXPECT_EQ(readRow("Regt", "A0000001").value("TransactionStatus"), "N");
}

// This station's own writes to the shown deal (here the host's reply to a
// transmit, through a cursor of its own) are never taken for another
// station's: the status moves on from the host's letter and is saved, and
// the box the host filled keeps the host's value.
TEST_F(DealSessionTest, ThisStationsOwnWritesToTheShownDealAreNotAnotherStations) {
    titleDeal("A0000001");
    DealSession& s = session();
    show(s, {{"A0000001", 'I'}});
    s.StatusValGroupValChange(true); // I -> N
    ASSERT_TRUE(s.SaveCurrentDeal());
    {
        db::Table reply(QString::fromLatin1(db::Database::CompanyAlias), "Regt");
        reply.open();
        ASSERT_TRUE(reply.locate("Control", "A0000001"));
        reply.edit();
        reply["TransactionStatus"].setAsString("P");
        reply["InsPolicy"].setAsString("POL-HOST");
        reply["Msg1"].setAsString("0001A REJECTED BY THE HOST");
        reply.post();
    }
    s.RefreshDealStatus();
    ASSERT_EQ(s.snapshot().TransactionStatus.str(), "P");
    s.StatusValGroupValChange(true); // P -> R at station type 0
    ASSERT_EQ(s.snapshot().TransactionStatus.str(), "R");
    s.model().userText(FieldId::edVehStockNumber, "FIXED");
    ui_->clear();
    EXPECT_EQ(s.saveShownDeal(), DealSession::SaveResult::Saved) << ui_->texts().join('|').toStdString();
    const Row r = readRow("Regt", "A0000001");
    EXPECT_EQ(r.value("TransactionStatus"), "R");
    EXPECT_EQ(r.value("RepDecal"), "FIXED");
    EXPECT_EQ(r.value("InsPolicy"), "POL-HOST");
    EXPECT_EQ(r.value("Msg1"), "0001A REJECTED BY THE HOST");
    // The same fields written by another station are refused.
    s.model().userText(FieldId::edVehPolicyNumber, "POL-CLERK");
    ASSERT_TRUE(runSecondStation("write").contains("WROTE")); // InsPolicy POL-OTHER
    EXPECT_EQ(s.saveShownDeal(), DealSession::SaveResult::Refused);
    EXPECT_EQ(ui_->texts(), QStringList{"The record was changed by another station; it has been re-read. Your changes were not saved: make them again."});
    EXPECT_EQ(readRow("Regt", "A0000001").value("InsPolicy"), "POL-OTHER");
    EXPECT_EQ(s.model().text(FieldId::edVehPolicyNumber), "POL-OTHER");
}

TEST_F(DealSessionTest, AnAdminFlagsDealNeverMovesAndATemporaryTagEnablesTheFeeEstimate) {
    addRegt("A0000001", {{"PlateTagCode", "AF"}, {"TransType", "REGT"}, {"TransactionStatus", "I"}});
    addRegt("A0000002", {{"PlateTagCode", "X"}, {"TransType", "REGT"}, {"TransactionStatus", "I"}});
    DealSession& s = session();
    show(s, {{"A0000001", 'I'}, {"A0000002", 'I'}});
    s.StatusValGroupValChange(true);
    EXPECT_EQ(s.snapshot().TransactionStatus.str(), "I");
    s.selectDeal(1);
    s.StatusValGroupValChange(true);
    EXPECT_EQ(s.snapshot().TransactionStatus.str(), "N");
    EXPECT_TRUE(s.model().enabled(FieldId::btnEstimatedFees));
    s.StatusValGroupValChange(false);
    EXPECT_EQ(s.snapshot().TransactionStatus.str(), "I");
    EXPECT_FALSE(s.model().enabled(FieldId::btnEstimatedFees));
}

TEST_F(DealSessionTest, TheSwitchAsARecordedCallSequence) {
    titleDeal("A0000001");
    addRegt("A0000002", {{"PlateTagCode", "SR"}, {"TransType", "RENI"}, {"TransactionStatus", "I"}});
    DealSession& s = session();
    s.pageHooks().setRecording(true);
    show(s, {{"A0000001", 'I'}, {"A0000002", 'I'}});
    const QStringList title = s.pageHooks().recorded();
    s.pageHooks().recorded().clear();
    s.selectDeal(1);
    const QStringList renewal = s.pageHooks().recorded();
    const QStringList defaults{"ApplyComboDefault(mcbVehType)",     "ApplyComboDefault(mcbVehicleClass)",
                               "ApplyComboDefault(mcbNumOfOwners)", "ApplyComboDefault(mcbVehPrevTitleState)",
                               "ApplyComboDefault(mcbVehSpecial)",  "ApplyComboDefault(mcbNumOfTradeIn)"};
    // The title loader's events (before-load lists, the secondary loader's
    // city lists, after-load lists and page steps), then the switch's steps.
    const QStringList titleLoad{"ClearPlatePage",          "FillFromZip(cbLienholder1City)", "FillVehicleClassList",
                                "FillMakeList",            "BuildRegistrationTypeList",      "FillGvwList",
                                "LoadCalLevList",          "FillFromZip(mcbOwn1City)",       "FillFromZip(mcbOwn2City)",
                                "ShowMakeText",            "FillInsurers",                   "FillSpecialList",
                                "FillPurposeList",         "LoadVehBodyList",                "BuildVehicleUseTypeList",
                                "PlateGvwChange",          "LoadCalLevList",                 "RebuildPlateTypeList",
                                "RefreshOwnerPage",        "EstimateExciseTax",              "RefreshOwnerPage"};
    // The first open page once the shown deal's groups are checked.
    const QStringList tail{"ShowFirstOpenPage", "ShowMessages", "RefreshStateToBeTitled"};
    EXPECT_EQ(title, (titleLoad + defaults + tail
                      + QStringList{"TagStickerSheetShow", "SetPrintButtonState", "StartDocumentLoad"}));
    // A renewal's loader has no events here: the switch's steps only, with
    // the renewal captions instead of the tag page.
    EXPECT_EQ(renewal, (QStringList{"ClearPlatePage", "RefreshOwnerPage"} + defaults + tail
                        + QStringList{"SetRenewalCaptions", "SetPrintButtonState", "StartDocumentLoad"}));

    s.pageHooks().recorded().clear();
    s.list().assign({});
    s.setCurrentIndex(-1);
    s.ControlComboChange();
    EXPECT_EQ(s.pageHooks().recorded(), (QStringList{"SetPrintButtonState", "StartDocumentLoad"}));
}

TEST_F(DealSessionTest, SkipSaveLeavesTheShownDealUnsaved) {
    titleDeal("A0000001");
    titleDeal("A0000002");
    DealSession& s = session();
    show(s, {{"A0000001", 'I'}, {"A0000002", 'I'}});
    s.model().userText(FieldId::edVehStockNumber, "UNSAVED");
    s.setCurrentIndex(1);
    s.skipSave = true;
    s.ControlComboChange();
    EXPECT_FALSE(s.skipSave);
    EXPECT_EQ(readRow("Regt", "A0000001").value("RepDecal"), "STOCK1");
    // Without the flag the switch saves the shown deal first.
    s.model().userText(FieldId::edVehStockNumber, "SAVED");
    s.selectDeal(0);
    EXPECT_EQ(readRow("Regt", "A0000002").value("RepDecal"), "SAVED");
}

TEST_F(DealSessionTest, ADealWithoutADetailRowGetsOneAtItsFirstSave) {
    addRegt("A0000001", {{"PlateTagCode", "N"}, {"TransType", "REGT"}, {"TransactionStatus", "I"}}, {}, false);
    DealSession& s = session();
    show(s, {{"A0000001", 'I'}});
    EXPECT_EQ(s.snapshot().PlateType.str(), "");
    s.model().userText(FieldId::edCSFName, "CO SIGNER");
    ASSERT_TRUE(s.SaveCurrentDeal());
    EXPECT_EQ(readRow("Regt2", "A0000001").value("CSFName"), "CO SIGNER");
}

TEST_F(DealSessionTest, AnotherStationsWriteToTheShownDealIsNotLostBySaving) {
    titleDeal("A0000001");
    DealSession& s = session();
    show(s, {{"A0000001", 'I'}});
    s.model().userText(FieldId::edVehStockNumber, "CLERK");

    ASSERT_TRUE(runSecondStation("write").contains("WROTE"));

    ASSERT_TRUE(s.SaveCurrentDeal());
    const Row r = readRow("Regt", "A0000001");
    EXPECT_EQ(r.value("RepDecal"), "CLERK");
    EXPECT_EQ(r.value("Msg2"), "0001A HOST REPLY FROM THE OTHER STATION");
    EXPECT_EQ(r.value("InsPolicy"), "POL-OTHER");
    EXPECT_EQ(readRow("Regt2", "A0000001").value("BundleID"), "BUNDLE-7");
}

// The imaging frame marks the shown deal's rows through cursors of its own
// on the same connection, while the session's tables still hold the rows as
// loaded; the session's next saves keep those marks.
TEST_F(DealSessionTest, TheImagingMarksWrittenThroughOwnCursorsSurviveTheSessionsSaves) {
    titleDeal("A0000001");
    DealSession& s = session();
    show(s, {{"A0000001", 'I'}});
    s.model().userText(FieldId::edVehStockNumber, "CLERK");
    ASSERT_NE(readRow("Regt", "A0000001").value("VehWeightOverride"), "1");

    const auto mark = [](const char* table, const char* field, const char* value) {
        db::Table t(QString::fromLatin1(db::Database::CompanyAlias), QString::fromLatin1(table));
        t.open();
        ASSERT_TRUE(t.locate("Control", "A0000001"));
        t.edit();
        t[QString::fromLatin1(field)].setAsString(QString::fromLatin1(value));
        t.post();
    };
    mark("Regt2", "BundleID", "BND-42");
    mark("Regt", "VehWeightOverride", "1");

    ASSERT_TRUE(s.SaveCurrentDeal());
    s.model().userText(FieldId::edVehStockNumber, "CLERK2");
    ASSERT_TRUE(s.SaveCurrentDeal());
    const Row r = readRow("Regt", "A0000001");
    EXPECT_EQ(r.value("RepDecal"), "CLERK2");
    EXPECT_EQ(r.value("VehWeightOverride"), "1");
    EXPECT_EQ(readRow("Regt2", "A0000001").value("BundleID"), "BND-42");
}

TEST_F(DealSessionTest, TheLesseePageFollowsTheLeaseDealOnTheSwitch) {
    addRegt("A0000001", {{"PlateTagCode", "N"}, {"TransType", "REGT"}, {"TransactionStatus", "I"}, {"Own1Type", "L"},
                         {"Own1LastName", "LEASING CO"}});
    titleDeal("A0000002");
    DealSession& s = session();
    show(s, {{"A0000001", 'I'}, {"A0000002", 'I'}});
    EXPECT_TRUE(s.model().visible(FieldId::LesseeSheet));
    EXPECT_TRUE(s.model().enabled(FieldId::gbLessee));
    EXPECT_TRUE(s.groups().group("LesseeValGroup")->Enabled());
    s.selectDeal(1);
    EXPECT_FALSE(s.model().visible(FieldId::LesseeSheet));
    EXPECT_FALSE(s.model().enabled(FieldId::gbLessee));
    EXPECT_FALSE(s.groups().group("LesseeValGroup")->Enabled());
    // The page follows the owner type whenever the engine is asked again.
    s.snapshot().Own1Type = QString("L");
    s.engine().UpdateLesseePage();
    EXPECT_TRUE(s.model().visible(FieldId::LesseeSheet));
}

TEST_F(DealSessionTest, TheClerksChangeReappliesTheScreenRules) {
    titleDeal("A0000001");
    DealSession& s = session();
    show(s, {{"A0000001", 'I'}});
    FieldModel& m = s.model();
    ASSERT_TRUE(m.enabled(FieldId::mcbNumOfTradeIn));
    m.userSelectCode(FieldId::mcbNumOfTradeIn, "1");
    EXPECT_TRUE(m.enabled(FieldId::edtTrade1Vin));
    EXPECT_FALSE(m.enabled(FieldId::edtTrade2Vin));
    m.userText(FieldId::edtTrade1Vin, "1HGCM82633A004352");
    // Back to none: the trade-in is disabled and emptied at once.
    m.userSelectCode(FieldId::mcbNumOfTradeIn, "0");
    EXPECT_FALSE(m.enabled(FieldId::edtTrade1Vin));
    EXPECT_EQ(m.text(FieldId::edtTrade1Vin), "");
}

TEST_F(DealSessionTest, ATemporaryTagDealSavesItsOwnPlateClassAndNotThePreviousDeals) {
    titleDeal("A0000001"); // plate class PAS
    addRegt("A0000002", {{"PlateTagCode", "XI"}, {"TransType", "REGT"}, {"TransactionStatus", "I"},
                         {"Own1Type", "I"}, {"Own1FirstName", "ANN"}, {"Own1LastName", "LEE"}},
            {{"PlateType", "TMP"}});
    DealSession& s = session();
    show(s, {{"A0000001", 'I'}, {"A0000002", 'I'}});
    s.selectDeal(1);
    EXPECT_EQ(s.primaryLoader(), LoaderId::RegTitle60dayTempTagLoader);
    EXPECT_EQ(s.snapshot().PlateType.str(), "TMP");
    // Owner 2's names of the previous deal do not carry over.
    EXPECT_EQ(s.snapshot().Own2FirstMiddle.str(), "");
    ASSERT_TRUE(s.SaveCurrentDeal());
    EXPECT_EQ(readRow("Regt2", "A0000002").value("PlateType"), "TMP");
    EXPECT_EQ(readRow("Regt", "A0000002").value("Own1FirstName"), "ANN");
}

TEST_F(DealSessionTest, AFailingDetailSaveLeavesNeitherRowWritten) {
    titleDeal("A0000001");
    DealSession& s = session();
    show(s, {{"A0000001", 'I'}});
    const Row before = readRow("Regt", "A0000001");
    db::Database::dbCompany().execSql(
        "create trigger RefuseDetail before update on Regt2 begin select raise(abort, 'refused'); end");
    s.model().userText(FieldId::edVehStockNumber, "CHANGED");
    s.model().userText(FieldId::edCSFName, "CO SIGNER");
    EXPECT_ANY_THROW(s.SaveCurrentDeal());
    EXPECT_EQ(readRow("Regt", "A0000001"), before);
    EXPECT_EQ(readRow("Regt2", "A0000001").value("CSFName"), "");
    // Once the table takes writes again, the next save stores the clerk's work.
    db::Database::dbCompany().execSql("drop trigger RefuseDetail");
    ASSERT_TRUE(s.SaveCurrentDeal());
    EXPECT_EQ(readRow("Regt", "A0000001").value("RepDecal"), "CHANGED");
    EXPECT_EQ(readRow("Regt2", "A0000001").value("CSFName"), "CO SIGNER");
}

TEST(DealEditList, SortedItemsReadyCountAndCheckMarks) {
    DealEditList list;
    int reads = 0;
    list.setTypeReader([&](const QStringList& controls) {
        ++reads;
        QMap<QString, QString> out;
        for (const QString& c : controls)
            out.insert(c, c.endsWith('1') ? "X" : "N");
        return out;
    });
    list.assign({{"C0000003", 'N'}, {"C0000001", 'P'}, {"C0000002", 'T'}});
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(list.at(0).control, "C0000001");
    EXPECT_EQ(list.at(0).plateTagCode, "X");
    EXPECT_EQ(list.readyCount(0, false), 1);
    EXPECT_EQ(list.readyCount(1, false), 2); // a P temporary tag at station type 1
    EXPECT_EQ(list.readyCount(0, true), 2);  // T only in the temp-tag correction mode
    EXPECT_TRUE(list.checkMark(0, 1));
    EXPECT_FALSE(list.checkMark(0, 0));
    EXPECT_EQ(list.insert("C0000000", 'I'), 0);
    EXPECT_EQ(list.count(), 4);
    for (int i = 0; i < 25; ++i)
        list.insert(QString("D%1").arg(i, 7, 10, QChar('0')), 'I');
    EXPECT_EQ(list.dropDownCount(), 20);
    const int readsBefore = reads;
    for (int i = 0; i < list.count(); ++i)
        (void)list.checkMark(i, 1);
    EXPECT_EQ(reads, readsBefore); // drawing reads the cache
}
