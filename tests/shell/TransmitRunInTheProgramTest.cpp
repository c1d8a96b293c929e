// Transmit runs in the running program through the stand-in host, on real
// tables, started from the registration list: a deal whose send fails before
// the host answered is put back and named to the clerk while the others
// finish; each deal keeps its own messages; the sticker lands where the
// commit dialog and the list read it and an abandoned commit gives its items
// back; a character the host cannot receive is refused where the clerk types
// it; Reports > Registration's "Reg Card" opens the card in the program's own
// viewer; a two-step deal says, in the list and on the entry form, that a
// second Transmit completes it. A picture of the list with eight deals at
// 1366x768 is kept beside the test program (screens/).
#include "core/MainWindowServices.h"
#include "core/config/TGlobal.h"
#include "core/data/TCompany.h"
#include "entry/ui/EntryTransmitAction.h"
#include "entry/ui/FieldBinder.h"
#include "entry/model/RegEntryController.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/exchange/HostSettings.h"
#include "host/standin/StandInDealAnswers.h"
#include "host/workflow/RegListRules.h"
#include "host/workflow/TCommitAbandon.h"
#include "host/exchange/TParse.h"
#include "host/workflow/TfrmReglist.h"
#include "host/workflow/TransmitDecisions.h"
#include "platform/db/Database.h"
#include "tests/host/HostTestRows.h"
#include "tests/shell/ProgramClerk.h"
#include "tests/shell/RunningProgram.h"

#include <QDir>
#include <QHash>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// A complete deal whose last send got no answer (V): ready to send.
void addDeal(const QString& control, const QString& last, const QList<std::pair<QString, QString>>& more = {}) {
    QList<std::pair<QString, QString>> values{
        {"Control", control},         {"StateCode", "MD01"},  {"TransactionStatus", "V"}, {"TransType", "REGT"},
        {"PlateTagCode", "N"},        {"RegMonths", "24"},    {"VehEmptyWeight", "3200"},
        {"VehVIN", "2T1BURHE0JC012345"}, {"VehYear", "2018"}, {"VehMake", "TOYT"},        {"VehType", "P"},
        {"Lease2Character", "BLK"},   {"Own1Type", "I"},      {"OwnNames", "1"},          {"Own1LastName", last},
        {"Own1FirstName", "JANE"},    {"OwnAddress1", "5 ELM ST"}, {"OwnCity", "TOWSON"}, {"OwnState", "MD"},
        {"OwnZIP", "21204"},          {"LienNames", "N"},     {"NotaryDate", "20261101"}};
    for (const auto& v : more) {
        values.removeIf([&](const auto& p) { return p.first == v.first; });
        values.append(v);
    }
    RunningProgram::addDeal(values);
}

// The stand-in host behind a library that fails on the first request of one
// deal, as a dropped line does.
class DroppingLine : public HostStandIn {
public:
    using HostStandIn::HostStandIn;
    quint8 QelHostSendRcv(QByteArray& buffer, quint16& length, const QString& hostCode,
                          const QString& messageType) override {
        if (host_testing::controlOfRequest(buffer, length) == dropFor) throw HostLinkError("LINE DROPPED");
        return HostStandIn::QelHostSendRcv(buffer, length, hostCode, messageType);
    }
    QString dropFor;
};

// Sends the deals from the list's Transmit (the entry form's Send All),
// waits for the run's summary in the status line and closes the entry window
// when it is still open.
void transmitFromTheList(RunningProgram& program, const QStringList& controls) {
    TfrmReglist* list = program.registrationList();
    ASSERT_TRUE(list);
    list->RefreshList();
    list->lvRegListGrid->clearSelection();
    list->SelectControls(controls);
    ASSERT_EQ(list->SelectedCount(), controls.size());
    QStatusBar* status = program.form().statusBar();
    status->clearMessage();
    list->actTransmitExecute();
    ASSERT_TRUE(waitFor([status] { return status->currentMessage().startsWith("Transmit:"); }, 30000));
    ASSERT_TRUE(waitFor([] {
        return RegEntryWindow::Instance() == nullptr || !RegEntryWindow::Instance()->controller().hostBusy();
    }));
    if (RegEntryWindow* entry = RegEntryWindow::Instance()) {
        entry->close();
        ASSERT_TRUE(waitFor([] { return RegEntryWindow::Instance() == nullptr; }));
    }
}

QStringList fields(const QString& control, const QStringList& names) {
    QStringList out;
    for (const QString& n : names) out << n + "=" + RunningProgram::regt(control, n);
    return out;
}

} // namespace

// A library error on the second of three deals: the first and third finish
// with the host's record, the second is as before and named with the reason;
// in a second run the middle deal's error text stays its own while the deals
// around it show their fee lines.
TEST(TransmitRunInTheProgram, AFailedDealIsPutBackAndEachDealKeepsItsMessages) {
    ProgramClerk clerk(ProgramClerk::SendAll);
    RunningProgram program;
    program.printers().addPrinter("Office", {{"Auto", 7}});
    ASSERT_TRUE(program.start());
    const QString account = ActiveCompany->QELCode;
    addDeal("F0000001", "BELL");
    addDeal("F0000002", "DANE");
    addDeal("F0000003", "FOX", {{"TransType", "PEND"}});
    const QStringList watched{"TransactionStatus", "TransType", "LienA1MiddleName", "Plate",
                              "Lien1FirstName",    "Msg1",      "TransStat",        "EFTAmount"};
    const QStringList before = fields("F0000002", watched);
    DroppingLine line(program.root() + "/host");
    ASSERT_TRUE(line.PreAuthenticate("DEMO0001", "CLERK", "DEMO123", HostAppCredential(), "KEY", "", "", ""));
    line.dropFor = "F0000002";
    setHostLink(&line);
    ScriptedTransmitDecisions decisions;
    decisions.commits = {true, true, true};
    setTransmitDecisions(&decisions);
    transmitFromTheList(program, {"F0000001", "F0000002", "F0000003"});
    setHostLink(&program.host());
    EXPECT_EQ(RunningProgram::regt("F0000001", "TransactionStatus"), "T");
    EXPECT_EQ(RunningProgram::regt("F0000003", "TransactionStatus"), "P");
    EXPECT_EQ(fields("F0000002", watched), before);
    EXPECT_TRUE(program.host().store().deal(account, "F0000001").has_value());
    EXPECT_TRUE(program.host().store().deal(account, "F0000003").has_value());
    EXPECT_FALSE(program.host().store().deal(account, "F0000002").has_value());
    EXPECT_TRUE(clerk.boxes.contains("Deal F0000002 was not sent: LINE DROPPED\nIt is as it was before Transmit."))
        << clerk.boxes.join('|').toStdString();
    EXPECT_TRUE(clerk.boxes.contains("Transmit finished: 2 deals sent, 1 failed (F0000002). The failed deal is as "
                                     "it was before Transmit."))
        << clerk.boxes.join('|').toStdString();

    // The host gives the middle deal of the next run an error text instead
    // of a reply.
    addDeal("G0000001", "GRAY");
    addDeal("G0000002", "HALE");
    addDeal("G0000003", "IVES");
    testing_support::writeFile(program.root() + "/host/" + HostStandIn::RulesFileName,
                               "rule kind=0 control=G0000002 action=ErrorText payload=HOST BUSY - TRY AGAIN\n");
    decisions.commits = {true, true, true};
    transmitFromTheList(program, {"G0000001", "G0000002", "G0000003"});
    setTransmitDecisions(nullptr);
    EXPECT_EQ(RunningProgram::regt("G0000002", "Msg1"), "HOST BUSY - TRY AGAIN");
    for (const char* control : {"G0000001", "G0000003"}) {
        EXPECT_EQ(RunningProgram::regt(control, "TransactionStatus"), "T") << control;
        EXPECT_EQ(RunningProgram::regt(control, "Msg1").mid(4, 1), "D") << control; // its own fee line
    }
}

// The commit dialog shows the sticker the host issued; it lands in the
// deal's Lien1FirstName and in the list's sticker column. An abandoned commit
// leaves the pools as they were.
TEST(TransmitRunInTheProgram, TheStickerShowsInTheCommitDialogAndAnAbandonGivesItBack) {
    QStringList stickersShown;
    bool commit = true;
    ProgramClerk clerk([&](QWidget* modal, QStringList& boxes) {
        if (ProgramClerk::SendAll(modal, boxes)) return true;
        auto* dialog = dynamic_cast<TCommitAbandon*>(modal);
        if (!dialog || !dialog->btnOk->isEnabled()) return false;
        stickersShown << dialog->edSticker->text();
        (commit ? dialog->btnOk : dialog->btnCancel)->click();
        return true;
    });
    RunningProgram program;
    program.printers().addPrinter("Office", {{"Auto", 7}});
    ASSERT_TRUE(program.start());
    Settings->SetDispSticker(true);
    const QString account = ActiveCompany->QELCode;
    HostStore& store = program.host().store();
    const auto pools = [&] {
        return std::pair{store.poolRemaining(account, "Plate"), store.poolRemaining(account, "Sticker")};
    };

    const auto before = pools();
    addDeal("K0000001", "KANE");
    commit = false;
    transmitFromTheList(program, {"K0000001"});
    EXPECT_EQ(stickersShown.size(), 1);
    EXPECT_FALSE(stickersShown.value(0).isEmpty());
    EXPECT_EQ(pools(), before) << "the abandoned commit gave its plate and sticker back";
    EXPECT_EQ(RunningProgram::regt("K0000001", "Lien1FirstName"), "");

    commit = true;
    transmitFromTheList(program, {"K0000001"});
    ASSERT_EQ(stickersShown.size(), 2);
    EXPECT_EQ(stickersShown.at(1), stickersShown.at(0)) << "the sticker given back is issued again";
    EXPECT_EQ(RunningProgram::regt("K0000001", "TransactionStatus"), "T");
    EXPECT_EQ(RunningProgram::regt("K0000001", "Lien1FirstName"), stickersShown.at(1));
    EXPECT_EQ(pools(), std::pair(before.first - 1, before.second - 1));
    TfrmReglist* list = program.registrationList();
    ASSERT_TRUE(list);
    list->RefreshList();
    bool listed = false;
    for (int r = 0; r < list->model->rowCount(); ++r)
        if (list->model->rowAt(r).control() == "K0000001") {
            listed = true;
            EXPECT_EQ(list->model->rowAt(r).columnText(rcSticker), stickersShown.at(1));
        }
    EXPECT_TRUE(listed);
}

// Reports > Registration, "Reg Card" and Display: the fetched card opens in
// the program's own PDF viewer (the companion library in the program folder).
TEST(TransmitRunInTheProgram, RegCardOpensInTheProgramsViewer) {
    QStringList viewers;
    ProgramClerk clerk([&](QWidget* modal, QStringList&) {
        if (modal->windowTitle() != "QEL - PDF") return false;
        viewers << modal->windowTitle();
        modal->close();
        return true;
    });
    RunningProgram program;
    ASSERT_TRUE(program.start());
    addDeal("C0000009", "CARD", {{"TransactionStatus", "T"}, {"TransStat", "0R"}});
    db::Database::dbCompany().execSql("update Regt2 set CertFile = 'C0000009.pdf' where Control = 'C0000009'");
    program.host().putRemoteFile(ActiveCompany->QELCode, "C0000009.pdf", StandInDealAnswers::CardPdf("C0000009"));
    program.form().actShowRegListExecute(true);
    ASSERT_TRUE(waitFor([] { return TfrmReglist::Instance() != nullptr; }));
    TfrmReglist* list = TfrmReglist::Instance();
    ASSERT_TRUE(waitFor([list] { return list->IsReportMode(); }));
    list->RefreshList();
    list->lvRegListGrid->clearSelection();
    list->SelectControls({"C0000009"});
    list->PressReportType(RegReportType::RegCard);
    list->btnDisplay->trigger();
    EXPECT_TRUE(waitFor([&] { return !viewers.isEmpty(); }, 10000)) << clerk.boxes.join('|').toStdString();
    EXPECT_TRUE(QFile::exists(AppPaths->DataRoot + "RegCertificates/C0000009.pdf"));
}

// Typed into the owner name, a curly apostrophe makes the field invalid and
// is named to the clerk; Transmit refuses the deal with the same words and
// nothing reaches the host.
TEST(TransmitRunInTheProgram, AnApostropheTheHostCannotReceiveIsRefusedWhereItIsTyped) {
    ProgramClerk clerk(ProgramClerk::SendAll);
    RunningProgram program;
    ASSERT_TRUE(program.start());
    addDeal("Q0000001", "BRIEN", {{"TransactionStatus", "O"}}); // ready, open to edits
    TfrmReglist* list = program.registrationList();
    ASSERT_TRUE(list);
    list->RefreshList();
    list->SelectControls({"Q0000001"});
    list->actOpenExecute();
    ASSERT_TRUE(waitFor([] { return RegEntryWindow::Instance() && RegEntryWindow::Instance()->activations() >= 1; }));
    RegEntryWindow* entry = RegEntryWindow::Instance();
    auto* last = qobject_cast<QLineEdit*>(entry->binder().widget(FieldId::edOwn1LastNameContinuation));
    ASSERT_TRUE(last);
    entry->RegEntryPageControl->setCurrentIndex(0);
    last->setFocus();
    last->selectAll();
    QTest::keyClick(last, Qt::Key_Delete);
    // The apostrophe as a keyboard layout with it gives it: a key with its text.
    QTest::keyClicks(last, "O");
    QTest::sendKeyEvent(QTest::Click, last, Qt::Key_unknown, QString(QChar(0x2019)), Qt::NoModifier);
    QTest::keyClicks(last, "BRIEN");
    ASSERT_EQ(last->text(), QString("O") + QChar(0x2019) + "BRIEN");
    QTest::keyClick(last, Qt::Key_Tab);
    const QString said = QString::fromUtf8("\u2019 in the owner name cannot be sent; use '");
    EXPECT_EQ(last->toolTip(), said);
    program.host().clearRequests();
    EntryTransmitAction::of(entry)->actTransmit->trigger();
    ASSERT_TRUE(waitFor([&] { return clerk.boxes.filter(said).size() > 0; }, 10000)) << clerk.boxes.join('|').toStdString();
    EXPECT_TRUE(program.host().requests().isEmpty());
    EXPECT_TRUE(RunningProgram::regt("Q0000001", "TransStat").isEmpty());
    entry->close();
}

// The list with eight deals at 1366x768: every control number, date and
// deal type is shown whole; the picture is kept for a look.
TEST(TransmitRunInTheProgram, TheListOfEightDealsAt1366x768) {
    ProgramClerk clerk;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    program.form().resize(1366, 768);
    const QList<std::pair<QString, QString>> kinds{{"N", "T"}, {"X", "P"}, {"XI", "T"}, {"SR", "J"},
                                                    {"LR", "O"}, {"SI", "T"}, {"AF", "O"}, {"CP", "I"}};
    int n = 0;
    for (const auto& [kind, status] : kinds) {
        ++n;
        addDeal(QString("A000000%1").arg(n), QString("OWNER%1").arg(n),
                {{"PlateTagCode", kind}, {"TransactionStatus", status}, {"NotaryDate", QString("202612%1").arg(n + 10)},
                 {"Plate", QString("1AB000%1").arg(n)}, {"EFTAmount", QString::number(n * 12345)}});
    }
    TfrmReglist* list = program.registrationList();
    ASSERT_TRUE(list);
    list->RefreshList();
    ASSERT_EQ(list->model->rowCount(), 8);
    QApplication::processEvents();
    const QFontMetrics font(list->lvRegListGrid->font());
    for (int r = 0; r < 8; ++r)
        for (int column : {int(rcControl), int(rcDelivery), int(rcType)}) {
            const QString text = list->model->rowAt(r).columnText(column);
            EXPECT_GE(list->lvRegListGrid->columnWidth(column), font.horizontalAdvance(text) + 4)
                << column << " " << text.toStdString();
        }
    // Every column is inside the window.
    const QHeaderView* header = list->lvRegListGrid->header();
    const int last = header->logicalIndexAt(header->length() - 1);
    EXPECT_LE(header->sectionViewportPosition(last) + header->sectionSize(last),
              list->lvRegListGrid->viewport()->width());
    const QString folder = QCoreApplication::applicationDirPath() + "/screens/";
    QDir().mkpath(folder);
    program.form().grab().save(folder + QString("registration-list-%1.png").arg(QGuiApplication::platformName()));
}

// A two-step deal (sent pending, "PEND") through the stand-in, every step a
// click or a key: the first Transmit leaves it pending with the host, and
// the list and the entry form say that a second Transmit completes it; that
// Transmit does.
TEST(TransmitRunInTheProgram, ATwoStepDealSaysItWaitsForItsSecondTransmit) {
    ProgramClerk clerk([](QWidget* modal, QStringList& boxes) {
        auto* dialog = dynamic_cast<TCommitAbandon*>(modal);
        if (!dialog || !dialog->btnOk->isEnabled()) return false;
        boxes << dialog->windowTitle();
        QTest::mouseClick(dialog->btnOk, Qt::LeftButton);
        return true;
    });
    RunningProgram program;
    program.printers().addPrinter("Office", {{"Auto", 7}});
    ASSERT_TRUE(program.start());
    addDeal("W0000001", "WAITE", {{"TransType", "PEND"}});
    TfrmReglist* list = program.registrationList();
    ASSERT_TRUE(list);
    const auto rowOf = [list](const QString& control) {
        for (int r = 0; r < list->model->rowCount(); ++r)
            if (list->model->rowAt(r).control() == control) return r;
        return -1;
    };
    ASSERT_TRUE(waitFor([&] { return rowOf("W0000001") >= 0; }));
    const auto clickRowAndButton = [&](QAction* action) {
        QTreeView* grid = list->lvRegListGrid;
        const QModelIndex index = grid->model()->index(rowOf("W0000001"), 0);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
        ASSERT_EQ(list->SelectedCount(), 1);
        QToolButton* button = nullptr;
        for (QToolButton* b : list->findChildren<QToolButton*>())
            if (b->defaultAction() == action) button = b;
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton);
    };
    QStatusBar* status = program.form().statusBar();

    // The first Transmit: the host keeps the deal pending.
    status->clearMessage();
    ASSERT_NO_FATAL_FAILURE(clickRowAndButton(list->actTransmit));
    ASSERT_TRUE(waitFor([status] { return status->currentMessage().startsWith("Transmit:"); }, 30000))
        << clerk.boxes.join('|').toStdString();
    ASSERT_TRUE(waitFor([] { return RegEntryWindow::Instance() == nullptr; })) << "the accepted deal leaves the form";
    EXPECT_EQ(RunningProgram::regt("W0000001", "TransactionStatus"), "P");
    EXPECT_EQ(RunningProgram::regt("W0000001", "TransType"), "REGT");
    EXPECT_EQ(RunningProgram::regt("W0000001", "TransStat"), "0P");
    ASSERT_TRUE(list->IsActiveForm() || program.registrationList());
    ASSERT_TRUE(waitFor([&] {
        const int r = rowOf("W0000001");
        return r >= 0 && list->model->rowAt(r).caption == "Pending - Transmit again to complete";
    })) << list->model->rowAt(rowOf("W0000001")).caption.toStdString();
    program.form().grab().save(QCoreApplication::applicationDirPath() + "/screens/two-step-pending-list-" +
                               QGuiApplication::platformName() + ".png");

    // Opened: the form says so beside the deal's status.
    ASSERT_NO_FATAL_FAILURE(clickRowAndButton(list->actOpen));
    ASSERT_TRUE(waitFor([] { return RegEntryWindow::Instance() && RegEntryWindow::Instance()->activations() >= 1; }));
    RegEntryWindow* entry = RegEntryWindow::Instance();
    ASSERT_TRUE(waitFor([entry] { return entry->StatusLabel->text().endsWith(" - Transmit again to complete"); }))
        << entry->StatusLabel->text().toStdString();
    // Shown whole beside the control number.
    EXPECT_TRUE(waitFor([entry] {
        return entry->StatusLabel->isVisible() && entry->StatusLabel->width() >= entry->StatusLabel->sizeHint().width()
               && entry->ReadyToGoLabel->width() >= entry->ReadyToGoLabel->sizeHint().width();
    })) << entry->StatusLabel->width() << " of " << entry->StatusLabel->sizeHint().width();
    program.form().grab().save(QCoreApplication::applicationDirPath() + "/screens/two-step-pending-entry-" +
                               QGuiApplication::platformName() + ".png");

    // The second Transmit completes it.
    status->clearMessage();
    QApplication::setActiveWindow(entry->window());
    QTest::keyClick(entry->ControlCombo, Qt::Key_T, Qt::AltModifier);
    ASSERT_TRUE(waitFor([status] { return status->currentMessage().startsWith("Transmit:"); }, 30000))
        << clerk.boxes.join('|').toStdString();
    EXPECT_TRUE(waitFor([] { return RunningProgram::regt("W0000001", "TransactionStatus") == "T"; }))
        << RunningProgram::regt("W0000001", "TransactionStatus").toStdString() << " " << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(RunningProgram::regt("W0000001", "TransStat"), "0R");
}
