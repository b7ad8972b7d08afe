// Tests of the virtual clock and of the fixed local time across calendar boundaries.
#include "platform/windows/win_time.h"

#include <gtest/gtest.h>

namespace {

TEST(WinTime, VirtualClockMovesOnlyWhenAdvanced) {
    WinUseVirtualClock(1000);
    EXPECT_EQ(WinClock(), 1000);
    EXPECT_EQ(GetTickCount(), 1000u);
    WinAdvanceVirtualClock(250);
    EXPECT_EQ(WinClock(), 1250);
    WinUseWallClock();
    const LONG a = WinClock();
    const LONG b = WinClock();
    EXPECT_GE(a, 0);
    EXPECT_GE(b, a);
}

TEST(WinTime, FixedLocalTimeFollowsTheClockAcrossCalendarBoundaries) {
    WinUseVirtualClock(0);
    // 28 February 2016, 23:59:59.500, a leap year.
    const SYSTEMTIME fixed{2016, 2, 0, 28, 23, 59, 59, 500};
    WinSetFixedLocalTime(&fixed);
    SYSTEMTIME t{};
    GetLocalTime(&t);
    EXPECT_EQ(t.wYear, 2016);
    EXPECT_EQ(t.wMonth, 2);
    EXPECT_EQ(t.wDay, 28);
    EXPECT_EQ(t.wDayOfWeek, 0);  // a Sunday
    EXPECT_EQ(t.wSecond, 59);
    EXPECT_EQ(t.wMilliseconds, 500);

    WinAdvanceVirtualClock(600);
    GetLocalTime(&t);
    EXPECT_EQ(t.wMonth, 2);
    EXPECT_EQ(t.wDay, 29);
    EXPECT_EQ(t.wHour, 0);
    EXPECT_EQ(t.wMinute, 0);
    EXPECT_EQ(t.wSecond, 0);
    EXPECT_EQ(t.wMilliseconds, 100);
    EXPECT_EQ(t.wDayOfWeek, 1);

    WinAdvanceVirtualClock(24 * 3600 * 1000);
    GetLocalTime(&t);
    EXPECT_EQ(t.wMonth, 3);
    EXPECT_EQ(t.wDay, 1);

    WinSetFixedLocalTime(nullptr);
    WinUseWallClock();
    GetLocalTime(&t);
    EXPECT_GE(t.wYear, 2024);
    EXPECT_GE(t.wMonth, 1);
    EXPECT_LE(t.wMonth, 12);
}

}  // namespace
