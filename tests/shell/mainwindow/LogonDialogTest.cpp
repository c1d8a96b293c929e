/*
 * Checks the logon rules as plain functions, for text lengths and accepted characters, and then
 * the login form that must follow them. The form is filled by simulated keystrokes, so its key
 * filter and the enabling of its button run as they do for a user. The order of typing matters,
 * since the button is checked before and after the password.
 */
#include "shell/mainwindow/LogonRules.h"
#include "core/forms/controls/TCombo2Box.h"
#include "shell/mainwindow/TLoginForm.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

TEST(LogonRules, LengthsAllowTheLogonButton) {
    struct Case {
        const char* cmf;
        const char* user;
        const char* password;
        bool ok;
    };
    // The shortest accepted set is 2, 2 and 3 characters; a user name of 9 is too long.
    for (const Case& c : {Case{"DEMO0001", "CLERK", "SECRET", true}, Case{"DEMO0001", "C", "SECRET", false},
                          Case{"DEMO0001", "CLERK", "SE", false}, Case{"", "CLERK", "SECRET", false},
                          Case{"DE", "CL", "SEC", true}, Case{"DEMO0001", "CLERK1234", "SECRET", false}})
        EXPECT_EQ(LogonRules::CanLogon(c.cmf, c.user, c.password), c.ok) << c.cmf << "/" << c.user;
}

TEST(LogonRules, KeyFilterOutsideThePassword) {
    for (const QChar c : QString("AZaz09#&"))
        EXPECT_TRUE(LogonRules::KeepsCharacter(c, false)) << c.toLatin1();
    for (const QChar c : QString(" .-_!@"))
        EXPECT_FALSE(LogonRules::KeepsCharacter(c, false)) << c.toLatin1();
    for (const QChar c : QString(" .-_!@"))
        EXPECT_TRUE(LogonRules::KeepsCharacter(c, true));
    // Backspace arrives as a character too and must pass, or typing could not be corrected.
    EXPECT_TRUE(LogonRules::KeepsCharacter(QChar(8), false));
    EXPECT_TRUE(LogonRules::KeepsCharacter(QChar(0xE9), false));
}

TEST(LoginForm, TypingFollowsTheRules) {
    TLoginForm form(nullptr);
    form.SetCompanies({}, QString());
    form.show();
    QTest::keyClicks(form.cbCMF, "DEMO0001");
    // The dot and the blank are dropped and the letters become capitals; the password below keeps
    // its blank.
    QTest::keyClicks(form.edtUserId, "cl. erk");
    EXPECT_EQ(form.UserId(), "CLERK");
    EXPECT_FALSE(form.LogonBtn->isEnabled());
    QTest::keyClicks(form.edtPassword, "a b");
    EXPECT_EQ(form.Password(), "a b");
    EXPECT_TRUE(form.LogonBtn->isEnabled());
    EXPECT_EQ(form.CmfText(), "DEMO0001");
    form.ClearPassword();
    EXPECT_FALSE(form.LogonBtn->isEnabled());
}
