// Tests of WinFormatW: the Windows wide conventions and cutting at the buffer.
#include "platform/windows/win_format.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

namespace {

std::wstring Fmt(const wchar_t* format, ...) {
    wchar_t buffer[512];
    va_list args;
    va_start(args, format);
    WinVFormatW(buffer, 512, format, args);
    va_end(args);
    return buffer;
}

TEST(WinFormatW, ConversionsFollowTheWindowsWideConventions) {
    int32_t written = 99;
    const struct {
        const char* name;
        std::wstring actual;
        const wchar_t* expected;
    } cases[] = {
        {"%s is wide", Fmt(L"[%s]", L"wide text"), L"[wide text]"},
        {"%ls and %ws are wide", Fmt(L"%ls|%ws", L"a", L"b"), L"a|b"},
        {"%S is narrow", Fmt(L"%S", "narrow"), L"narrow"},
        {"%hs is narrow", Fmt(L"%hs", "short"), L"short"},
        {"narrow bytes are ISO-8859-1", Fmt(L"%S", "caf\xE9"), L"caf\u00E9"},
        {"absent text", Fmt(L"%s|%S", static_cast<const wchar_t*>(nullptr), static_cast<const char*>(nullptr)),
         L"(null)|(null)"},
        {"text width right", Fmt(L"[%5s]", L"ab"), L"[   ab]"},
        {"text width left", Fmt(L"[%-5s]", L"ab"), L"[ab   ]"},
        {"text precision", Fmt(L"[%.2s|%.1S]", L"abc", "xyz"), L"[ab|x]"},
        {"%c wide, %C narrow", Fmt(L"%c%C%hc%lc", L'\u0141', 'b', 'c', L'd'), L"\u0141bcd"},
        {"%d", Fmt(L"%d", -42), L"-42"},
        {"%i", Fmt(L"%i", 17), L"17"},
        {"%d width and flags", Fmt(L"[%5d|%-5d|%05d|%+d|% d]", 42, 42, -42, 7, 7), L"[   42|42   |-0042|+7| 7]"},
        {"%ld is 32-bit", Fmt(L"%ld", INT32_MIN), L"-2147483648"},
        {"%lu is 32-bit", Fmt(L"%lu", UINT32_MAX), L"4294967295"},
        {"%lx is 32-bit", Fmt(L"%lx", -1), L"ffffffff"},
        {"%u wraps at 32 bits", Fmt(L"%u", -1), L"4294967295"},
        {"%lld and %I64d are 64-bit", Fmt(L"%lld %I64d", 1234567890123LL, -9876543210LL), L"1234567890123 -9876543210"},
        {"%zu and %Iu are size_t", Fmt(L"%zu %Iu", static_cast<size_t>(1) << 40, static_cast<size_t>(5)),
         L"1099511627776 5"},
        {"%hd and %hhd truncate", Fmt(L"%hd %hhd", 65537, 257), L"1 1"},
        {"%x, %X, %#x, %08X", Fmt(L"%x %X %#x %08X", 255, 255, 255, 0xBEEF), L"ff FF 0xff 0000BEEF"},
        {"%o", Fmt(L"%o", 8), L"10"},
        {"%f", Fmt(L"%f", 3.14159), L"3.141590"},
        {"%lf is a double", Fmt(L"%lf", 2.5), L"2.500000"},
        {"%f precision and width", Fmt(L"[%.2f|%8.3f|%-8.1f|%08.2f]", 3.14159, -1.5, 2.25, -3.5),
         L"[3.14|  -1.500|2.2     |-0003.50]"},
        {"%e", Fmt(L"%e %E", 123.45, 0.5), L"1.234500e+02 5.000000E-01"},
        {"%g", Fmt(L"%g %g %g %G", 0.0001, 1e20, 100.0, 1e-10), L"0.0001 1e+20 100 1E-10"},
        {"%.3g", Fmt(L"%.3g", 3.14159), L"3.14"},
        {"star width and precision", Fmt(L"[%*d|%-*d|%.*f]", 4, 7, 3, 7, 1, 2.25), L"[   7|7  |2.2]"},
        {"negative star width means left", Fmt(L"[%*d]", -3, 5), L"[5  ]"},
        {"%%", Fmt(L"100%% of %d%%", 5), L"100% of 5%"},
        {"%p", Fmt(L"%p", static_cast<void*>(nullptr)), L"0000000000000000"},
        {"%n writes nothing", Fmt(L"ab%nc", &written), L"abc"},
        {"an unknown conversion stays as written", Fmt(L"a%qb"), L"a%qb"},
        {"a lone % at the end is dropped", Fmt(L"ab%"), L"ab"},
        {"arguments after a text", Fmt(L"%s=%d, %S=%.1f", L"count", 3, "size", 1.25), L"count=3, size=1.2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.actual, c.expected);
    }
    EXPECT_EQ(written, 99);
}

TEST(WinFormatW, CutsAtTheBufferAndReportsTheFullLength) {
    wchar_t small[5];
    EXPECT_EQ(WinFormatW(small, 5, L"%s%d", L"abcdef", 12), 8);
    EXPECT_EQ(std::wstring(small), L"abcd");

    // Size 0 (or no buffer) only measures.
    EXPECT_EQ(WinFormatW(nullptr, 0, L"%05d", 3), 5);
    wchar_t untouched[2] = {L'x', L'y'};
    EXPECT_EQ(WinFormatW(untouched, 0, L"abc"), 3);
    EXPECT_EQ(untouched[0], L'x');

    wchar_t one[1];
    EXPECT_EQ(WinFormatW(one, 1, L"abc"), 3);
    EXPECT_EQ(one[0], L'\0');

    // An output longer than the number conversion's own scratch space.
    std::wstring wide = Fmt(L"%300d", 1);
    EXPECT_EQ(wide.size(), 300u);
    EXPECT_EQ(wide.back(), L'1');

    // Huge widths are capped instead of exhausting memory.
    EXPECT_EQ(WinFormatW(nullptr, 0, L"%999999999d", 1), kWinFormatMaxWidth);
    EXPECT_EQ(WinFormatW(nullptr, 0, nullptr), 0);
}

}  // namespace
