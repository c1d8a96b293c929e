// The entry window under the offscreen platform with the real event loop:
// the binder's round trip, Enter, the key filter, the check mark, modal
// dialogs that neither save nor reload, and hidden tabs.

#include "core/data/TRegDataModule.h"
#include "entry/model/pages/DealSession.h"
#include "entry/model/actions/RegEntryController.h"
#include "entry/ui/ControlComboDelegate.h"
#include "entry/ui/FieldBinder.h"
#include "entry/ui/RegEntryActionList.h"
#include "entry/ui/RegEntryWindow.h"
#include "core/forms/controls/TMapComboBox.h"
#include "core/forms/validation/TValGroup.h"
#include "core/shown/ShownDeal.h"
#include "platform/UiServices.h"
#include "tests/common/ClerkTyping.h"
#include "tests/support/EntryWindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QProcess>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using testing_support::waitFor;

using F = FieldId;

namespace {

const char* const kOtherFolder = "PLOVAN_ENTRYWINDOW_OTHER_FOLDER";
const char* const kOtherWrite = "PLOVAN_ENTRYWINDOW_OTHER_WRITE"; // "control field value"

// Another station writes one field of a deal (in a process of its own).
bool otherStationWrites(const QString& control, const QString& field, const QString& value) {
    QProcess other;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kOtherFolder, TCompany::FolderOf(1));
    env.insert(kOtherWrite, control + u' ' + field + u' ' + value);
    other.setProcessEnvironment(env);
    other.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=RegEntryWindowOtherStation.*"});
    return other.waitForFinished(60000) && other.readAllStandardOutput().contains("WROTE");
}

} // namespace

TEST(RegEntryWindowOtherStation, WritesOneField) {
    const QString folder = qEnvironmentVariable(kOtherFolder);
    if (folder.isEmpty())
        GTEST_SKIP() << "started only as the other station";
    const QStringList write = qEnvironmentVariable(kOtherWrite).split(u' ');
    db::Database& company = db::Database::atPath(folder);
    {
        db::Table regt(company, "Regt");
        regt.open();
        ASSERT_TRUE(regt.locate("Control", write.value(0)));
        regt.edit();
        regt[write.value(1)].setAsString(write.mid(2).join(u' '));
        regt.post();
    }
    printf("WROTE\n");
    db::Database::closeAll();
}

class RegEntryWindowTest : public EntryWindowFixture {
protected:
    void SetUp() override {
        EntryWindowFixture::SetUp();
        ShownDeal::Table(*module_).open();
        for (const auto& [control, status] : {std::pair{"W1", "I"}, std::pair{"W2", "N"}})
            addEntryDeal({{"Control", control}, {"PlateTagCode", "N"}, {"TransType", "REGT"},
                          {"TransactionStatus", status}, {"Own1Type", "I"}, {"OwnNames", "1"},
                          {"Own1FirstName", "JOHN"}, {"Own1LastName", "PUBLIC"}, {"VehMake", "FORD"}});
        ASSERT_TRUE(showEntryWindow({{"W1", 'I'}, {"W2", 'N'}}, QSize(1000, 700)));
    }

    QString regt(const QString& control, const QString& field) {
        return db::Database::dbCompany()
            .scalar(QStringLiteral("select %1 from Regt where Control = ?").arg(field), {control})
            .toString();
    }

    plat::ScopedScriptedUi ui_;
};

TEST_F(RegEntryWindowTest, RegistryAndWidgetsMatchOneToOne) {
    EXPECT_EQ(window_->binder().mismatches(), QStringList{});
    EXPECT_EQ(window_->RegEntryPageControl->count(), 12);
    EXPECT_EQ(window_->RegEntryPageControl->tabText(0), "&Owner");
    EXPECT_EQ(window_->RegEntryPageControl->tabText(4), "Tag/Stic&ker");
    EXPECT_EQ(window_->RegEntryPageControl->tabText(11), "Address Change");
    EXPECT_EQ(window_->windowTitle(), "Registration Data Entry & Review");
    EXPECT_EQ(window_->ControlCombo->count(), 2);
    EXPECT_EQ(window_->RecordStatusLabel->text(), "1 of 2");
}

// Within each of the window's menus every item underlines a letter of its
// own, so the letter runs it (two items sharing a letter only take turns
// being highlighted).
TEST_F(RegEntryWindowTest, EveryItemOfAMenuUnderlinesALetterOfItsOwn) {
    for (QMenu* menu : {window_->popReg, window_->actionList().PopPrint}) {
        SCOPED_TRACE(menu->objectName().toStdString());
        QList<QKeySequence> letters;
        for (QAction* item : menu->actions()) {
            const QKeySequence letter = QKeySequence::mnemonic(item->text());
            EXPECT_FALSE(letter.isEmpty()) << item->text().toStdString();
            EXPECT_FALSE(letters.contains(letter)) << item->text().toStdString();
            letters << letter;
        }
    }
    EXPECT_EQ(window_->itmRepeatCurrentPageData->text(), "Repeat current &page data");
}

TEST_F(RegEntryWindowTest, BinderRoundTripWithoutFeedback) {
    FieldModel& m = window_->session().model();
    auto* edit = qobject_cast<QLineEdit*>(window_->binder().widget(F::edOwn1Street));
    ASSERT_TRUE(edit);
    // The program's write reaches the widget without a user signal back.
    QSignalSpy spy(&m, &FieldModel::valueChanged);
    m.setText(F::edOwn1Street, "12 ELM ST");
    EXPECT_EQ(edit->text(), "12 ELM ST");
    EXPECT_EQ(spy.count(), 1);
    // The user's typing reaches the model once per key.
    window_->RegEntryPageControl->setCurrentIndex(0);
    edit->setFocus();
    edit->selectAll();
    // (The box the focus left may have run its exit work.)
    spy.clear();
    testing_support::typeAsClerk(edit, "9 OAK");
    EXPECT_EQ(m.text(F::edOwn1Street), "9 OAK");
    // (The clerk's first change also dates the unsent deal: its issue date.)
    int streetChanges = 0;
    for (const QList<QVariant>& change : spy)
        if (change.at(0).value<FieldId>() == F::edOwn1Street)
            ++streetChanges;
    EXPECT_EQ(streetChanges, 5);
    EXPECT_EQ(m.focused(), F::edOwn1Street);
    // A map combo's choice.
    auto* type = qobject_cast<TMapComboBox*>(window_->binder().widget(F::mcbOwnType));
    ASSERT_TRUE(type);
    m.selectCode(F::mcbOwnType, "C");
    EXPECT_EQ(type->closedText(), "COMPANY");
}

TEST_F(RegEntryWindowTest, KeyFilterAndEnterMoveOn) {
    window_->RegEntryPageControl->setCurrentIndex(0);
    auto* name = qobject_cast<QLineEdit*>(window_->binder().widget(F::edOwn1FirstMiddleCompany));
    auto* zip = qobject_cast<QLineEdit*>(window_->binder().widget(F::edOwn1Zip));
    ASSERT_TRUE(name && zip);
    ASSERT_TRUE(name->isEnabled() && name->isVisible()) << "the owner name is open on a shown deal";
    name->setFocus();
    name->clear();
    testing_support::typeAsClerk(name, "O-NEIL/X!");
    EXPECT_EQ(name->text(), "O-NEIL/X");
    EXPECT_EQ(window_->session().model().text(F::edOwn1FirstMiddleCompany), "O-NEIL/X");
    zip->setEnabled(true);
    zip->setFocus();
    zip->clear();
    testing_support::typeAsClerk(zip, "1-2/3");
    EXPECT_EQ(zip->text(), "123");
    name->setFocus();
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_NE(QApplication::focusWidget(), name);
}

TEST_F(RegEntryWindowTest, CheckMarkIsDrawnForReadyDeals) {
    ControlComboDelegate* d = window_->comboDelegate;
    EXPECT_FALSE(d->checkMark(0));
    EXPECT_TRUE(d->checkMark(1));
    QImage image(120, 16, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 120, 16);
    option.palette = window_->palette();
    d->paint(&p, option, window_->ControlCombo->model()->index(1, 0));
    p.end();
    int green = 0;
    for (int x = 0; x < 18; ++x)
        for (int y = 0; y < 16; ++y)
            green += QColor(image.pixel(x, y)).green() > 100 && QColor(image.pixel(x, y)).red() < 80;
    EXPECT_GT(green, 3);
}

TEST_F(RegEntryWindowTest, AModalDialogNeitherSavesNorReloads) {
    const int activations = window_->activations();
    const int deactivations = window_->deactivations();
    QDialog dialog(area_);
    QTimer::singleShot(50, &dialog, &QDialog::accept);
    dialog.exec();
    QCoreApplication::processEvents();
    EXPECT_EQ(window_->activations(), activations);
    EXPECT_EQ(window_->deactivations(), deactivations);
}

// A switch of child windows saves the shown deal and hands nothing back:
// coming back, the window keeps its own deals whatever the hand-over holds,
// and takes a hand-over only when one waits (the list's Open and Transmit).
TEST_F(RegEntryWindowTest, SwitchingChildWindowsSavesAndKeepsItsOwnDeals) {
    window_->session().model().userText(F::edOwn1Street, "77 SWITCH RD");
    auto* other = new QWidget;
    QMdiSubWindow* frame = area_->addSubWindow(other);
    frame->show();
    area_->setActiveSubWindow(frame);
    QCoreApplication::processEvents();
    EXPECT_EQ(window_->deactivations(), 1);
    EXPECT_FALSE(module_->EditListReady);
    module_->EditList = {{"W2", 'I'}};
    area_->setActiveSubWindow(window_->MdiFrame());
    ASSERT_TRUE(waitFor([&] { return window_->activations() == 2; })) << window_->activations();
    EXPECT_EQ(window_->session().currentControl(), "W1");
    EXPECT_EQ(window_->session().list().count(), 2);

    area_->setActiveSubWindow(frame);
    QCoreApplication::processEvents();
    module_->EditListReady = true;
    area_->setActiveSubWindow(window_->MdiFrame());
    ASSERT_TRUE(waitFor([&] { return window_->activations() == 3; })) << window_->activations();
    EXPECT_EQ(window_->session().currentControl(), "W2");
    EXPECT_EQ(window_->session().list().count(), 1);
    EXPECT_FALSE(module_->EditListReady);
}

TEST_F(RegEntryWindowTest, PageGroupsMarkTheirTabs) {
    TValGroup* vehicle = window_->session().groups().group("VehicleValGroup");
    ASSERT_TRUE(vehicle && vehicle->OnValChange);
    vehicle->OnValChange(vehicle, false);
    const QImage invalid = window_->RegEntryPageControl->tabIcon(2).pixmap(12, 12).toImage();
    EXPECT_GT(QColor(invalid.pixel(6, 6)).red(), 150);
    vehicle->OnValChange(vehicle, true);
    const QImage valid = window_->RegEntryPageControl->tabIcon(2).pixmap(12, 12).toImage();
    EXPECT_GT(QColor(valid.pixel(6, 6)).green(), 100);
    EXPECT_LT(QColor(valid.pixel(6, 6)).red(), 50);
}

TEST_F(RegEntryWindowTest, HiddenSheetsHideTheirTabs) {
    FieldModel& m = window_->session().model();
    m.setVisible(F::RenewSheet, false);
    EXPECT_FALSE(window_->RegEntryPageControl->isTabVisible(6));
    m.setVisible(F::RenewSheet, true);
    EXPECT_TRUE(window_->RegEntryPageControl->isTabVisible(6));
}

// Page Down steps to the next deal; closing the window after the clerk's
// change stores the deal with the letter the form shows (ready: N).
TEST_F(RegEntryWindowTest, PageDownStepsAndClosingSavesTheStatus) {
    QTest::keyClick(window_->ControlCombo, Qt::Key_PageDown);
    EXPECT_EQ(window_->session().currentControl(), "W2");
    EXPECT_EQ(window_->ControlCombo->currentText(), "W2");
    window_->session().snapshot().TransactionStatus = QStringLiteral("N");
    window_->RegEntryPageControl->setCurrentIndex(0);
    auto* street = qobject_cast<QLineEdit*>(window_->binder().widget(F::edOwn1Street));
    ASSERT_TRUE(street && street->isEnabled() && street->isVisible());
    street->setFocus();
    testing_support::typeAsClerk(street, "9");
    window_->close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(window_);
    EXPECT_EQ(regt("W2", "TransactionStatus"), "N");
    EXPECT_TRUE(module_->EditList.isEmpty());
}

// The clerk types the owner's street, another station changes the same
// field meanwhile, and the clerk moves to the next deal: the save is
// refused with the table layer's text, the window stays on the deal and
// shows the other station's street, which stays stored. Typed again, the
// clerk's street is saved by the next move.
TEST_F(RegEntryWindowTest, AFieldAnotherStationChangedMeanwhileIsNotOverwritten) {
    window_->RegEntryPageControl->setCurrentIndex(0);
    auto* street = qobject_cast<QLineEdit*>(window_->binder().widget(F::edOwn1Street));
    ASSERT_TRUE(street && street->isEnabled() && street->isVisible());
    const auto type = [&](const char* text) {
        street->setFocus();
        street->selectAll();
        testing_support::typeAsClerk(street, text);
    };
    type("9 CLERK RD");
    ASSERT_EQ(window_->session().model().text(F::edOwn1Street), "9 CLERK RD");
    ASSERT_TRUE(otherStationWrites("W1", "OwnAddress1", "7 OTHER ST"));

    ui_->clear();
    window_->ControlCombo->setFocus();
    QTest::keyClick(window_->ControlCombo, Qt::Key_PageDown);
    EXPECT_EQ(ui_->texts(), QStringList{"The record was changed by another station; it has been re-read. Your changes were not saved: make them again."});
    EXPECT_EQ(window_->session().currentControl(), "W1");
    EXPECT_EQ(window_->ControlCombo->currentText(), "W1");
    EXPECT_EQ(street->text(), "7 OTHER ST");
    EXPECT_EQ(regt("W1", "OwnAddress1"), "7 OTHER ST");

    type("9 CLERK RD");
    window_->ControlCombo->setFocus();
    QTest::keyClick(window_->ControlCombo, Qt::Key_PageDown);
    EXPECT_EQ(window_->session().currentControl(), "W2");
    EXPECT_EQ(regt("W1", "OwnAddress1"), "9 CLERK RD");
    EXPECT_EQ(ui_->texts().size(), 1);
}
