// The About box, the support password dialog, the hover-help popup and the
// title-service link dialog.
#include "core/config/TGlobal.h"
#include "core/config/TQELApplication.h"
#include "core/config/TQELIniFile.h"
#include "core/config/TStringLibrary.h"
#include "platform/Clock.h"
#include "platform/UiServices.h"
#include "shell/admin/options/SupportPassword.h"
#include "shell/admin/options/SupportPasswordAttempts.h"
#include "tests/common/RecordingMainWindow.h"
#include "shell/mainwindow/TAboutBox.h"
#include "shell/mainwindow/THoverHelp.h"
#include "shell/admin/options/TPasswordDlg.h"
#include "tests/common/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Drives the shell's small dialogs as a clerk would, by typed keys, clicks and hover calls, and
// checks their texts, visibility and results. The fixture gives each test its own data root,
// settings, scripted message boxes and a clock fixed at 7 March 2026. Dialogs reach paths and
// settings through the globals AppPaths and Settings, which SetUp points at fixture-owned objects
// and TearDown clears again. Support codes depend on user, day and configured key, so the password
// tests write the keys first and compute codes for the fixed day. Timers are not waited for: the
// tests call the popup's tick methods or advance the clock.
class ShellDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        // The paths come before TGlobal, so AppPaths is already set while the settings are being
        // constructed.
        paths_ = std::make_unique<TQELApplication>(testing_support::programDir() + "/plovan", root_.path());
        AppPaths = paths_.get();
        settings_ = std::make_unique<TGlobal>();
        Settings = settings_.get();
    }
    void TearDown() override {
        // Undoes SetUp in reverse: Settings is cleared before its object goes, and the ini files
        // are freed while AppPaths still points at a live object.
        Settings = nullptr;
        settings_.reset();
        FreeIniFiles();
        AppPaths = nullptr;
    }
    // Declared first and so destroyed last: the data directory outlives the paths and settings
    // objects that work in it.
    testing_support::TempDataRoot root_;
    plat::ScopedScriptedUi ui_;
    plat::ScopedFixedClock clock_{QDateTime(QDate(2026, 3, 7), QTime(10, 0))};
    std::unique_ptr<TQELApplication> paths_;
    std::unique_ptr<TGlobal> settings_;
};

// Sends one key press per character straight to the widget, so the text passes its key handling,
// which setText() would bypass. Characters are added to what the field already holds. The key code
// is 0; only the event's text carries the character.
void typeText(QWidget* target, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
    }
}

} // namespace

TEST_F(ShellDialogs, AboutBoxTextsAndCredits) {
    TAboutBox about(nullptr);
    EXPECT_EQ(about.windowTitle(), "About Maryland WOX");
    EXPECT_EQ(about.lblProductName->text(), "MD WOX");
    // The version line is put together from two resource texts, so the expectation reads the same
    // resources instead of repeating their wording.
    EXPECT_EQ(about.lblVersion->text(), ResText(19002, 101) + " Build: " + ResText(19007, 51));
    EXPECT_EQ(about.lblNotice->text(), ResText(19004, 101));
    EXPECT_EQ(about.ReleaseType->text(), ResText(19006, 101));
    // The shipped credits name the libraries the program is built on.
    const QString credits = about.jvsPoweredBy->toPlainText();
    for (const char* library : {"Qt", "SQLite", "qpdf", "Poppler", "libzip", "zint", "OpenSSL"})
        EXPECT_TRUE(credits.contains(library)) << library;
}

// The splash stands over the window starting, and steps back as soon as a
// window the clerk must read comes up; a passing tip leaves it standing.
TEST_F(ShellDialogs, TheSplashStepsBackForAWindowTheClerkMustRead) {
    QWidget starting;
    TAboutBox splash(&starting);
    splash.ShowAsSplash();
    ASSERT_TRUE(splash.isVisible());
    starting.show();
    // A tool tip is a top-level window too, so this shows that the splash does not give way to
    // just any window that appears.
    QLabel tip(QStringLiteral("tip"), nullptr, Qt::ToolTip);
    tip.show();
    EXPECT_TRUE(splash.isVisible()) << "the window starting and a tip leave the splash standing";
    QMessageBox message(QMessageBox::Warning, QStringLiteral("Plovan"), QStringLiteral("Read me."), QMessageBox::Ok,
                        &starting);
    // show() rather than exec(), so no modal loop holds up the test and the splash can be checked
    // while the message is up.
    message.show();
    EXPECT_FALSE(splash.isVisible());
    EXPECT_FALSE(splash.OkBtn->isVisible());
}

// The site's own keys; none is built in.
void setSupportKeys() {
    ConfigIniFile()->WriteString("APPLICATION", "SupportPasswordKey", "site-support-key");
    ConfigIniFile()->WriteString("APPLICATION", "UserPasswordKey", "site-user-key");
}

// Mode 0 starts with the signed-in user's ID in upper case and leaves it editable. The OK button
// needs both fields filled, whichever of them is emptied.
TEST_F(ShellDialogs, SupportPasswordDialog) {
    setSupportKeys();
    Settings->SetUserID("clerk");
    TPasswordDlg dlg(0);
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), "Password Entry");
    EXPECT_EQ(dlg.UserID->text(), "CLERK");
    EXPECT_FALSE(dlg.UserID->isReadOnly());
    EXPECT_FALSE(dlg.OKBtn->isEnabled());

    // The key filter drops printable characters other than letters, digits, "#", "&" and the blank.
    typeText(dlg.Password, "1!2@ %3");
    // Of the seven characters typed, "!", "@" and "%" are dropped; 1, 2, the blank and 3 remain.
    EXPECT_EQ(dlg.Password->text(), "12 3");
    dlg.Password->clear();
    EXPECT_FALSE(dlg.OKBtn->isEnabled());
    dlg.Password->setText("12a4");
    EXPECT_TRUE(dlg.OKBtn->isEnabled());
    EXPECT_TRUE(dlg.OKBtn->isDefault());
    dlg.UserID->clear();
    EXPECT_FALSE(dlg.OKBtn->isEnabled());
    dlg.UserID->setText("CLERK");

    // A letter: refused, field emptied, dialog stays.
    dlg.OKBtn->click();
    EXPECT_EQ(ui_->texts(), QStringList({"Invalid password, please contact QEL Customer Support."}));
    EXPECT_TRUE(dlg.Password->text().isEmpty());
    EXPECT_TRUE(dlg.isVisible());
    // The support user's code is not the clerk's.
    const QDate today(2026, 3, 7);
    const int clerk = SupportPassword::CodeFor("CLERK", today);
    const int support = SupportPassword::CodeFor("ZEPH", today);
    // If both codes happened to be equal, the support code would rightly open the dialog and the
    // refusal below would prove nothing.
    ASSERT_NE(clerk, support);
    dlg.Password->setText(QString::number(support));
    dlg.OKBtn->click();
    EXPECT_TRUE(dlg.isVisible());
    dlg.Password->setText(QString::number(clerk));
    dlg.OKBtn->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

// Mode 1 fills in the support user and locks the field, so only that user's code is accepted.
// CreateForMode hands back a dialog that the caller owns.
TEST_F(ShellDialogs, SupportPasswordFixedUserAndItsSetting) {
    setSupportKeys();
    std::unique_ptr<TPasswordDlg> dlg(TPasswordDlg::CreateForMode(1));
    dlg->show();
    EXPECT_EQ(dlg->UserID->text(), "ZEPH");
    EXPECT_TRUE(dlg->UserID->isReadOnly());
    dlg->Password->setText(QString::number(SupportPassword::CodeFor("ZEPH", QDate(2026, 3, 7))));
    dlg->OKBtn->click();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);

    // Another support ID and key from the settings file.
    ConfigIniFile()->WriteString("APPLICATION", "SupportUserID", "desk");
    ConfigIniFile()->WriteString("APPLICATION", "SupportPasswordKey", "k");
    EXPECT_EQ(SupportPassword::SupportUserId(), "DESK");
    // A literal number pins the calculation itself: a changed formula would go unnoticed where
    // both the dialog and the test ask CodeFor.
    EXPECT_EQ(SupportPassword::CodeFor("DESK", QDate(2026, 3, 7)), 8734);
}

TEST_F(ShellDialogs, SupportPasswordWithoutKeysSaysSupportAccessIsNotSetUp) {
    Settings->SetUserID("clerk");
    for (const quint8 mode : {quint8(0), quint8(1)}) {
        // Forgets the first mode's message, as the comparison below expects exactly one text per
        // mode.
        ui_->clear();
        std::unique_ptr<TPasswordDlg> dlg(TPasswordDlg::CreateForMode(mode));
        dlg->show();
        EXPECT_TRUE(dlg->lblNotSetUp->isVisible()) << int(mode);
        EXPECT_EQ(dlg->lblNotSetUp->text(), TPasswordDlg::NotSetUpText());
        // No code opens it: not even the one an empty key would give.
        typeText(dlg->Password, "1234");
        dlg->OKBtn->click();
        EXPECT_EQ(ui_->texts(), QStringList{TPasswordDlg::NotSetUpText()}) << int(mode);
        EXPECT_NE(dlg->result(), QDialog::Accepted);
    }
    // Without a key there is no code: CodeFor returns -1, and Check refuses an entered 0.
    EXPECT_EQ(SupportPassword::CodeFor("CLERK", QDate(2026, 3, 7)), -1);
    EXPECT_FALSE(SupportPassword::Check("CLERK", "0", QDate(2026, 3, 7)));
}

// Runs through the whole lock: five refusals, one log entry, a refusal of the right code while
// locked, and the release after a minute.
TEST_F(ShellDialogs, FiveWrongSupportPasswordsLockThePromptForAMinuteAndAreLogged) {
    setSupportKeys();
    RecordingMainWindow mainWindow;
    // Clears wrong codes counted before, so that exactly the five entered below lead to the lock.
    SupportPasswordAttempts::Station().Succeeded();
    const int right = SupportPassword::CodeFor("ZEPH", QDate(2026, 3, 7));
    // Always differs from the right code and stays within 0 to 9999: 8734 gives 8735, and 9999
    // wraps to 0.
    const QString wrong = QString::number((right + 1) % 10000);
    std::unique_ptr<TPasswordDlg> dlg(TPasswordDlg::CreateForMode(1));
    dlg->show();
    EXPECT_FALSE(dlg->lblNotSetUp->isVisible());
    for (int i = 0; i < 5; ++i) {
        // Relies on each refusal emptying the field; otherwise the digits of the next round would
        // be appended to the old ones.
        typeText(dlg->Password, wrong);
        dlg->OKBtn->click();
    }
    EXPECT_EQ(ui_->texts().last(), "Five wrong support passwords in a row: the password entry is locked for a minute.");
    // Five wrong codes make a single log entry. ASSERT stops the test here if there is none,
    // before errors[0] is read.
    ASSERT_EQ(mainWindow.errors.size(), 1);
    EXPECT_TRUE(mainWindow.errors[0].contains("5 wrong codes in a row for user ZEPH")) << mainWindow.errors[0].toStdString();
    EXPECT_FALSE(mainWindow.errors[0].contains("site-support-key"));
    // Locked: even the right code is refused, and says for how long.
    clock_->advanceSecs(30);
    // Thirty of the sixty seconds have passed, so the message must name the remaining 30.
    typeText(dlg->Password, QString::number(right));
    dlg->OKBtn->click();
    EXPECT_EQ(ui_->texts().last(), "Too many wrong support passwords. Try again in 30 seconds.");
    EXPECT_NE(dlg->result(), QDialog::Accepted);
    // A minute after the fifth wrong code the right one opens it.
    clock_->advanceSecs(31);
    typeText(dlg->Password, QString::number(right));
    dlg->OKBtn->click();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
}

// ShowHelp only fills the labels and starts the timers; HoverEnterTick brings the popup up and
// HoverTimeout takes it down. The test calls both ticks itself.
TEST_F(ShellDialogs, HoverHelpPopup) {
    QWidget form;
    form.setObjectName("frmTest");
    form.resize(600, 400);
    auto* button = new QToolButton(&form);
    button->setObjectName("btnReg");
    button->setGeometry(10, 10, 100, 30);
    auto* action = new QAction("&Registration", &form);
    action->setShortcut(QKeySequence("Ctrl+Alt+R"));
    // The part before the bar becomes the hint, the part after it the help text.
    action->setStatusTip("Registration List|Select to display the list");
    button->setDefaultAction(action);
    form.show();

    THoverHelp popup;
    popup.ShowHelp(&form, button, true);
    EXPECT_EQ(popup.lblShortCut->text(),
              "Registration (" + QKeySequence("Ctrl+Alt+R").toString(QKeySequence::NativeText) + ")");
    EXPECT_EQ(popup.lblHint->text(), "Registration List");
    EXPECT_EQ(popup.lblHelp->text(), "Select to display the list");
    EXPECT_TRUE(popup.tmrHoverEnter->isActive());
    EXPECT_TRUE(popup.tmrHover->isActive());
    EXPECT_FALSE(popup.isVisible());
    popup.HoverEnterTick(); // 500 ms later
    EXPECT_TRUE(popup.isVisible());
    EXPECT_EQ(popup.parentWidget(), &form);
    // Left-aligned with the button and directly below it, in the form's coordinates: x is 10, y is
    // 10 + 30 = 40.
    EXPECT_EQ(popup.pos(), QPoint(10, 40));

    // Left and hovered again: shown without refilling.
    popup.ShowHelp(nullptr, nullptr, false);
    EXPECT_FALSE(popup.isVisible());
    EXPECT_FALSE(popup.tmrHover->isActive());
    popup.ShowHelp(&form, button, true);
    EXPECT_EQ(popup.Fills(), 1);
    popup.HoverEnterTick();
    EXPECT_TRUE(popup.isVisible());

    // After 5 s it hides by itself.
    popup.HoverTimeout();
    EXPECT_FALSE(popup.isVisible());
    EXPECT_FALSE(popup.tmrHoverEnter->isActive());

    // A disabled control: no popup.
    action->setEnabled(false);
    popup.ShowHelp(&form, button, true);
    EXPECT_FALSE(popup.tmrHoverEnter->isActive());
    action->setEnabled(true);

    // A control without action: its own hint and caption; near the right edge
    // and bottom of the form the popup stands right-aligned above it.
    auto* plain = new QPushButton("&Save", &form);
    plain->setObjectName("btnSave");
    plain->setToolTip("Save|Saves the deal");
    plain->setGeometry(520, 360, 70, 30);
    // A child added to a form already on screen stays hidden until it is shown itself.
    plain->show();
    popup.ShowHelp(&form, plain, true);
    // With no action to supply a shortcut, the key comes from the caption's "&" letter.
    EXPECT_EQ(popup.lblShortCut->text(), "Save (Alt-S)");
    EXPECT_EQ(popup.lblHelp->text(), "Saves the deal");
    popup.HoverEnterTick();
    // Below the button the popup would end at 390 + 145 = 535 on a form 400 high, and left-aligned
    // at 520 + 237 = 757 on one 600 wide. So it stands at (353, 215): its right edge meets the
    // button's at 590 and its bottom meets the button's top at 360.
    EXPECT_EQ(popup.pos(), QPoint(520 - 237 + 70, 360 - 145));
    popup.ShowHelp(nullptr, nullptr, false);

    // With the setting off nothing is ever shown.
    Settings->SetHoverHelp(false);
    auto* other = new QPushButton("Other", &form);
    other->setObjectName("btnOther");
    other->show();
    popup.ShowHelp(&form, other, true);
    EXPECT_FALSE(popup.tmrHoverEnter->isActive());
    // The two fills are those of the tool button and the Save button; neither the disabled control
    // nor the hover with the setting off added one.
    EXPECT_EQ(popup.Fills(), 2);
}

// Tool buttons without names of their own share one name path: each still
// shows its own caption and key, not the one hovered before it.
TEST_F(ShellDialogs, HoverHelpTellsUnnamedButtonsApart) {
    QWidget form;
    form.setObjectName("frmTest");
    form.resize(600, 400);
    QList<QToolButton*> buttons;
    // The first and third buttons are alike on purpose, with a different one between them, so the
    // popup has to change its texts and then change them back.
    for (const auto& [caption, key] : {std::pair{"&New", "Alt+N"}, {"&Transmit", "Alt+T"}, {"&New", "Alt+N"}}) {
        auto* button = new QToolButton(&form);
        auto* action = new QAction(caption, &form);
        action->setShortcut(QKeySequence(key));
        button->setDefaultAction(action);
        buttons << button;
    }
    form.show();
    THoverHelp popup;
    const QStringList expected{"New (" + QKeySequence("Alt+N").toString(QKeySequence::NativeText) + ")",
                               "Transmit (" + QKeySequence("Alt+T").toString(QKeySequence::NativeText) + ")",
                               "New (" + QKeySequence("Alt+N").toString(QKeySequence::NativeText) + ")"};
    for (int i = 0; i < buttons.size(); ++i) {
        popup.ShowHelp(&form, buttons[i], true);
        EXPECT_EQ(popup.lblShortCut->text(), expected[i]) << i;
        popup.ShowHelp(nullptr, nullptr, false);
    }
    // Each hover refilled the popup, the third too, although its texts equal the first's: the
    // labels held the second button's texts by then.
    EXPECT_EQ(popup.Fills(), 3);
}
