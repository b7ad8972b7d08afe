// Tests of KAM_String: number texts, substrings, widening and narrowing, and the key-state queries.
#include "core/string.h"

#include <gtest/gtest.h>

#include <string>

#include "core/wstring.h"
#include "platform/windows/win_keyboard.h"

namespace {

TEST(String, NumberTextPicksTheFormatByMagnitude) {
    const struct {
        const char* name;
        double value;
        const char* format;
        const char* expected;
    } cases[] = {
        {"tiny is zero", 5e-11, nullptr, "0.000000"},
        {"tiny negative is a plain zero", -5e-11, nullptr, "0.000000"},
        {"tiny with a format", 5e-11, "%.3lf", "0.000"},
        {"1e-10 itself is kept", 1e-10, "%g", "1e-10"},
        {"large uses %g", 2e12, nullptr, "2e+12"},
        {"1e12 itself still uses %f", 1e12, nullptr, "1000000000000.000000"},
        {"ordinary", -3.25, nullptr, "-3.250000"},
        {"caller's format", 1.23456, "%.3lf", "1.235"},
        {"format with text around it", 2.5, "x=%.1f mm", "x=2.5 mm"},
        {"a format for an int is refused", 1.5, "%d", "1.500000"},
        {"two conversions are refused", 1.5, "%f %f", "1.500000"},
        {"a text conversion is refused", 1.5, "%s", "1.500000"},
        {"long double is refused", 1.5, "%Lf", "1.500000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(KAM_String(c.value, c.format).c_str(), c.expected);
    }
    EXPECT_STREQ(KAM_String(1.0).c_str(), "1.000000");

    // Long output is cut at 31 characters.
    const KAM_String huge(1e300, "%f");
    EXPECT_EQ(huge.GetLength(), 31u);
    EXPECT_EQ(std::string(huge.c_str()).substr(0, 2), "10");
    EXPECT_STREQ(KAM_String(-17).c_str(), "-17");
}

TEST(String, PiecesAndConcatenation) {
    const KAM_String t("abcdef");
    EXPECT_STREQ(t.LastChar().c_str(), "f");
    EXPECT_STREQ(KAM_String("").LastChar().c_str(), "");
    EXPECT_TRUE(KAM_String("").LastChar().HasBuffer());

    EXPECT_STREQ(KAM_StringConcat(KAM_String("ab"), KAM_String("cd")).c_str(), "abcd");
    EXPECT_STREQ(KAM_StringConcat(KAM_String("ab"), "cd").c_str(), "abcd");
    EXPECT_STREQ(KAM_StringConcat(KAM_String("ab"), static_cast<const char*>(nullptr)).c_str(), "ab");
    const KAM_String absent(static_cast<const char*>(nullptr));
    EXPECT_STREQ(KAM_StringConcat(absent, "x").c_str(), "x");
    const KAM_String longer = KAM_StringConcat(KAM_String(std::string(40, 'a').c_str()), std::string(40, 'b').c_str());
    EXPECT_EQ(longer.GetLength(), 80u);
    EXPECT_EQ(longer[79], 'b');
    EXPECT_EQ(longer[80], '\0');
    EXPECT_EQ(longer[1000], '\0');
}

TEST(String, NarrowFromWideKeepsTheLowByte) {
    const KAM_String fromWide(L"A\u0141\uFFE9");
    EXPECT_EQ(fromWide.GetLength(), 3u);
    EXPECT_EQ(fromWide[0], 'A');
    EXPECT_EQ(static_cast<unsigned char>(fromWide[1]), 0x41);
    EXPECT_EQ(static_cast<unsigned char>(fromWide[2]), 0xE9);
    EXPECT_EQ(KAM_String(std::wstring(45, L'w').c_str()).GetCapacity(), 45u);
    EXPECT_EQ(KAM_String(L"w").GetCapacity(), 30u);
    EXPECT_FALSE(KAM_String(static_cast<const wchar_t*>(nullptr)).HasBuffer());
}

TEST(String, EveryByteSurvivesWideningAndNarrowing) {
    std::string bytes;
    for (int b = 1; b < 256; ++b) bytes += static_cast<char>(b);
    const KAM_String narrow(bytes.c_str());
    const KAM_WString wide(narrow);
    ASSERT_EQ(wide.GetLength(), 255u);
    for (int b = 1; b < 256; ++b) {
        const unsigned expected = b < 0x80 ? static_cast<unsigned>(b) : 0xFF00u | static_cast<unsigned>(b);
        EXPECT_EQ(static_cast<unsigned>(wide[b - 1]), expected) << b;
    }
    EXPECT_EQ(static_cast<unsigned>(KAM_WString("\xE9")[0]), 0xFFE9u);
    EXPECT_TRUE(KAM_String(wide) == narrow);
}

TEST(String, KeyQueriesFollowTheAsynchronousKeyState) {
    WinReleaseAllKeys();
    EXPECT_FALSE(IsControlKeyDown());
    EXPECT_FALSE(IsShiftKeyDown());
    WinSetKeyDown(VK_LCONTROL, true);
    EXPECT_TRUE(IsControlKeyDown());
    EXPECT_FALSE(IsShiftKeyDown());
    WinSetKeyDown(VK_RSHIFT, true);
    EXPECT_TRUE(IsShiftKeyDown());
    WinSetKeyDown(VK_LCONTROL, false);
    EXPECT_FALSE(IsControlKeyDown());
    EXPECT_TRUE(IsShiftKeyDown());
    WinReleaseAllKeys();
    EXPECT_FALSE(IsShiftKeyDown());
}

}  // namespace
