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

#include <thread>
#include <vector>

#include "platform/windows/win_time.h"

namespace {

// A hold ends on the virtual clock: each poll on the clock's thread moves it 1 ms, so a loop that
// polls until the key is up makes exactly the hold's time; reads that must not move time do not.
TEST(WinKeyboard, AHoldEndsWhenPollsOrTheClockReachItsTime) {
    WinReleaseAllKeys();
    WinUseVirtualClock(1000);
    WinHoldKey(0x25, 50);
    EXPECT_TRUE(WinKeyHoldPending());
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(WinIsKeyDown(0x25));
    EXPECT_EQ(WinClock(), 1000) << "the stand-in's own reads move no time";
    bool other_thread_saw_down = false;
    std::thread([&] { other_thread_saw_down = Down(0x25); }).join();
    EXPECT_TRUE(other_thread_saw_down);
    EXPECT_EQ(WinClock(), 1000) << "a poll on another thread moves no time";
    int polls_down = 0;
    while (Down(0x25)) ++polls_down;
    EXPECT_EQ(polls_down, 49);
    EXPECT_EQ(WinClock(), 1050);
    EXPECT_FALSE(WinKeyHoldPending());
    EXPECT_FALSE(Down(0x26));
    EXPECT_EQ(WinClock(), 1050) << "no hold pending: polls move no time";
    int keys[4] = {0, 0, 0, 0};
    ASSERT_EQ(WinTakeReleasedHolds(keys, 4), 1);
    EXPECT_EQ(keys[0], 0x25);
    EXPECT_EQ(WinTakeReleasedHolds(keys, 4), 0) << "taken once";

    // Two holds end in the order of their times when the clock jumps past both; a key let go by
    // hand ends its hold without a release record; a second hold of a key replaces the first.
    WinHoldKey('B', 30);
    WinHoldKey('A', 10);
    WinHoldKey('C', 20);
    WinSetKeyDown('C', false);
    WinHoldKey('B', 40);
    WinAdvanceVirtualClock(35);
    ASSERT_EQ(WinTakeReleasedHolds(keys, 4), 1);
    EXPECT_EQ(keys[0], 'A');
    EXPECT_TRUE(Down('B')) << "the later hold of B runs to 40 ms";
    WinAdvanceVirtualClock(5);
    ASSERT_EQ(WinTakeReleasedHolds(keys, 4), 1);
    EXPECT_EQ(keys[0], 'B');
    EXPECT_FALSE(WinKeyHoldPending());

    WinHoldKey('D', 1000);
    WinReleaseAllKeys();
    EXPECT_FALSE(WinKeyHoldPending());
    EXPECT_FALSE(WinIsKeyDown('D'));
    EXPECT_EQ(WinTakeReleasedHolds(keys, 4), 0);
    WinUseWallClock();
}

}  // namespace
