// The recorded cursor position: round trips of any screen point (left of and above the primary
// screen too) and whole moves as other threads see them.
#include "platform/windows/user/win_cursor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <thread>

TEST(WinCursor, SetPositionsReadBackExactly) {
    POINT kept{0, 0};
    ASSERT_TRUE(GetCursorPos(&kept));
    const POINT cases[] = {{0, 0}, {799, 599}, {-1920, -5}, {3, -1}, {INT_MAX, INT_MIN}, {INT_MIN, INT_MAX}};
    for (const POINT& p : cases) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        ASSERT_TRUE(SetCursorPos(p.x, p.y));
        POINT got{12345, 12345};
        ASSERT_TRUE(GetCursorPos(&got));
        EXPECT_EQ(got.x, p.x);
        EXPECT_EQ(got.y, p.y);
    }
    EXPECT_FALSE(GetCursorPos(nullptr));
    (void)SetCursorPos(kept.x, kept.y);
}

TEST(WinCursor, AnotherThreadNeverSeesHalfAMove) {
    POINT kept{0, 0};
    (void)GetCursorPos(&kept);
    std::atomic<bool> stop{false};
    std::thread mover([&] {
        for (int k = 0; !stop.load(); k = (k + 1) % 1000) (void)SetCursorPos(k, -k);
    });
    bool torn = false;
    for (int i = 0; i < 20000 && !torn; ++i) {
        POINT p{0, 0};
        (void)GetCursorPos(&p);
        torn = p.y != -p.x;
    }
    stop = true;
    mover.join();
    EXPECT_FALSE(torn);
    (void)SetCursorPos(kept.x, kept.y);
}
