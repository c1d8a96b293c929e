// Who gets an Alt key that the menu bar and the active child window both
// offer.
#include "shell/mainwindow/MenuKeyClash.h"

#include <gtest/gtest.h>

namespace {

const QStringList MainMenus{"&File", "&Tools", "&Window", "M&essages", "JYV", "Service Connect", "&Help"};

QKeySequence alt(Qt::Key key) { return QKeySequence(QKeyCombination(Qt::AltModifier, key)); }

} // namespace

TEST(MenuKeyClash, TheMenuOfALetter) {
    const MenuKeyClash clash(MainMenus);
    const struct {
        QKeySequence key;
        int menu;
    } cases[] = {
        {alt(Qt::Key_F), 0}, {alt(Qt::Key_T), 1}, {alt(Qt::Key_W), 2}, {alt(Qt::Key_E), 3},
        {alt(Qt::Key_H), 6}, {alt(Qt::Key_M), -1}, // "M&essages" carries E, not M
        {alt(Qt::Key_J), -1}, {alt(Qt::Key_S), -1}, // captions without a letter
        {QKeySequence(Qt::Key_T), -1}, {QKeySequence(Qt::CTRL | Qt::Key_T), -1}, {QKeySequence(), -1},
    };
    for (const auto& c : cases) EXPECT_EQ(clash.MenuOfKey(c.key), c.menu) << c.key.toString().toStdString();
}

TEST(MenuKeyClash, TheActiveChildsOwnKeyWinsOverTheMenuLetter) {
    const MenuKeyClash clash(MainMenus);
    const QList<QKeySequence> transmitWindow{alt(Qt::Key_N), alt(Qt::Key_O), alt(Qt::Key_T), alt(Qt::Key_X)};
    const struct {
        QKeySequence key;
        QList<QKeySequence> childKeys;
        AltKeyOwner owner;
    } cases[] = {
        {alt(Qt::Key_T), transmitWindow, AltKeyOwner::ActiveChild}, // "&Transmit" over "&Tools"
        {alt(Qt::Key_T), {}, AltKeyOwner::MenuBar},                 // no child window
        {alt(Qt::Key_F), transmitWindow, AltKeyOwner::MenuBar},     // the child has no Alt+F
        {alt(Qt::Key_N), transmitWindow, AltKeyOwner::ActiveChild}, // no menu has N
        {alt(Qt::Key_Q), transmitWindow, AltKeyOwner::Nobody},
        {QKeySequence(), transmitWindow, AltKeyOwner::Nobody},
    };
    for (const auto& c : cases)
        EXPECT_EQ(clash.OwnerOf(c.key, c.childKeys), c.owner) << c.key.toString().toStdString();
}

// A menu that is hidden or off (passed as an empty caption) claims nothing.
TEST(MenuKeyClash, AMenuWithoutACaptionClaimsNoKey) {
    const MenuKeyClash clash({"&File", QString(), "&Help"});
    EXPECT_EQ(clash.MenuOfKey(alt(Qt::Key_T)), -1);
    EXPECT_EQ(clash.OwnerOf(alt(Qt::Key_T), {}), AltKeyOwner::Nobody);
    EXPECT_EQ(clash.MenuOfKey(alt(Qt::Key_H)), 2);
}
