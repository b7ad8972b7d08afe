// Tests of KAM_WString: adaptive decimals, number parsing and widening, substrings and formatting.
#include "core/wstring.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

TEST(WString, AdaptiveDecimalsShowTheFirstSignificantDigit) {
    const struct {
        const wchar_t* prefix;
        double value;
        int minDecimals, maxDecimals;
        const wchar_t* expected;
    } cases[] = {
        {L"Min ", 0.00001234, 4, 6, L"Min 0.00001"},
        {L"Min ", 2.5, 4, 6, L"Min 2.5000"},
        {L"Min ", 1.234e-8, 4, 6, L"Min 0.0000"},
        {L"Min ", -0.003, 4, 6, L"Min -0.0030"},
        {L"Max ", 0.0, 4, 6, L"Max 0.0000"},
        {L"Max ", 0.0004, 4, 6, L"Max 0.0004"},
        {L"Max ", 0.0000009, 4, 6, L"Max 0.000001"},  // shown with the maximum, rounded
        {L"Factor  ", 0.05, 3, 5, L"Factor  0.050"},
        {L"Factor  ", 0.0002, 3, 5, L"Factor  0.0002"},
        {nullptr, 0.25, 0, 3, L"0.2"},
        {L"", 7.0, 0, 3, L"7"},
        {L"", 1e-30, 0, 40, L"0"},  // limits beyond 18 are cut to 18
        {L"", 3e-18, 2, 40, L"0.000000000000000003"},
        {L"", 0.5, 6, 2, L"0.500000"},  // a minimum above the maximum wins
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.value);
        EXPECT_STREQ(KAM_WString(c.prefix, c.value, c.minDecimals, c.maxDecimals).c_str(), c.expected);
    }
}

TEST(WString, NumbersAndWidening) {
    EXPECT_STREQ(KAM_WString(-12).c_str(), L"-12");
    EXPECT_STREQ(KAM_WString(0).c_str(), L"0");
    EXPECT_STREQ(KAM_WString(2e12).c_str(), L"2e+12");
    EXPECT_STREQ(KAM_WString(1.23456, "%.3lf").c_str(), L"1.235");
    EXPECT_STREQ(KAM_WString(KAM_String("abc")).c_str(), L"abc");
    EXPECT_FALSE(KAM_WString(static_cast<const char*>(nullptr)).HasBuffer());
    EXPECT_EQ(KAM_WString(std::string(31, 'n').c_str()).GetCapacity(), 31u);
    EXPECT_EQ(KAM_WString("n").GetCapacity(), 30u);
}

TEST(WString, ParsingStopsAtTheFirstOtherCharacter) {
    const struct {
        const wchar_t* text;
        bool ok;
        int value;
    } ints[] = {
        {L"12abc", true, 12},
        {L"  -7", true, -7},
        {L"+5", true, 5},
        {L"abc", true, 0},
        {L"", true, 0},
        {L"2147483647", true, 2147483647},
        {L"-2147483648", true, -2147483647 - 1},
        {L"2147483648", false, 2147483647},
        {L"12345678901", false, 2147483647},
        {L"-99999999999", false, -2147483647 - 1},
        {L"99999999999999999999999", false, 2147483647},
    };
    for (const auto& c : ints) {
        SCOPED_TRACE(KAM_String(c.text).c_str());
        int value = -1;
        EXPECT_EQ(KAM_WString(c.text).ToInt(value), c.ok);
        EXPECT_EQ(value, c.value);
    }
    int value = -1;
    EXPECT_TRUE(KAM_WString(static_cast<const wchar_t*>(nullptr)).ToInt(value));
    EXPECT_EQ(value, 0);

    const struct {
        const wchar_t* text;
        bool ok;
        double value;
    } doubles[] = {
        {L"1.5e3x", true, 1500.0},
        {L" -0.25", true, -0.25},
        {L"abc", true, 0.0},
        {L"1e999", false, HUGE_VAL},
    };
    for (const auto& c : doubles) {
        SCOPED_TRACE(KAM_String(c.text).c_str());
        double d = -1.0;
        EXPECT_EQ(KAM_WString(c.text).ToDouble(d), c.ok);
        EXPECT_EQ(d, c.value);
    }
}

TEST(WString, RightAndReserveEmpty) {
    const KAM_WString t(L"abcdef");
    EXPECT_STREQ(t.Right(3).c_str(), L"def");
    EXPECT_STREQ(t.Right(6).c_str(), L"abcdef");
    EXPECT_STREQ(t.Right(10).c_str(), L"abcdef");
    EXPECT_STREQ(t.Right(0).c_str(), L"");
    EXPECT_STREQ(t.Right(-3).c_str(), L"");

    KAM_WString r(L"keep me");
    r.ReserveEmpty(10);
    EXPECT_EQ(r.GetCapacity(), 30u);
    EXPECT_EQ(r.GetLength(), 0u);
    EXPECT_EQ(r.c_str()[0], L'\0');
    r.ReserveEmpty(30);
    EXPECT_EQ(r.GetCapacity(), 30u);
    r.ReserveEmpty(45);
    EXPECT_EQ(r.GetCapacity(), 45u);
    r.ReserveEmpty(12);
    EXPECT_EQ(r.GetCapacity(), 45u);

    EXPECT_STREQ(KAM_WStringConcat(KAM_WString(L"ab"), KAM_WString(L"cd")).c_str(), L"abcd");
    EXPECT_STREQ(KAM_WStringConcat(KAM_WString(L"ab"), L"cd").c_str(), L"abcd");
    EXPECT_STREQ(KAM_WStringConcat(KAM_WString(L"ab"), static_cast<const wchar_t*>(nullptr)).c_str(), L"ab");
}

TEST(WString, FormatUsesWideTextsAndCutsLongOutput) {
    KAM_WString t;
    t.Format(L"%s=%d (%S) %ld", L"count", 5, "narrow", static_cast<int32_t>(-2147483647 - 1));
    EXPECT_STREQ(t.c_str(), L"count=5 (narrow) -2147483648");

    const std::wstring longText(3000, L'x');
    t.Format(L"%s", longText.c_str());
    EXPECT_EQ(t.GetLength(), 2047u);
    EXPECT_EQ(t.GetCapacity(), 2047u);

    t.Format(nullptr);
    EXPECT_TRUE(t.HasBuffer());
    EXPECT_EQ(t.GetLength(), 0u);
}

}  // namespace
