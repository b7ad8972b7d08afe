// Tests of GetAsyncKeyState: the generic keys answer for either side.
#include "platform/windows/win_keyboard.h"

#include <gtest/gtest.h>

namespace {

bool Down(int key) { return (GetAsyncKeyState(key) & 0x8000) != 0; }

TEST(WinKeyboard, GenericKeysAnswerForEitherSide) {
    WinReleaseAllKeys();
    for (int key : {VK_SHIFT, VK_CONTROL, VK_MENU, VK_LSHIFT, VK_RCONTROL, int{'A'}}) EXPECT_FALSE(Down(key)) << key;

    const struct {
        int pressed;
        int generic;
    } cases[] = {{VK_LSHIFT, VK_SHIFT},     {VK_RSHIFT, VK_SHIFT},     {VK_SHIFT, VK_SHIFT},
                 {VK_LCONTROL, VK_CONTROL}, {VK_RCONTROL, VK_CONTROL}, {VK_LMENU, VK_MENU}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pressed);
        WinSetKeyDown(c.pressed, true);
        EXPECT_TRUE(Down(c.generic));
        EXPECT_TRUE(Down(c.pressed));
        WinSetKeyDown(c.pressed, false);
        EXPECT_FALSE(Down(c.generic));
    }

    WinSetKeyDown('A', true);
    EXPECT_TRUE(Down('A'));
    EXPECT_FALSE(Down(VK_SHIFT));
    WinSetKeyDown(-1, true);
    WinSetKeyDown(256, true);
    EXPECT_FALSE(Down(-1));
    EXPECT_FALSE(Down(256));
    WinReleaseAllKeys();
    EXPECT_FALSE(Down('A'));
}

}  // namespace
