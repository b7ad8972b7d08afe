// The system code page: all 256 bytes round trip through wide text, characters outside ISO-8859-1
// become the default character, and sizes, terminators and refusals follow the Win32 contract.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/windows/win_code_page.h"
#include "platform/windows/win_module.h"

namespace {

TEST(CodePage, AllBytesRoundTripAsTheirOwnCharacters) {
    std::string bytes(256, '\0');
    for (int i = 0; i < 256; ++i) bytes[static_cast<size_t>(i)] = static_cast<char>(i);
    for (uint32_t cp : {CP_ACP, CP_THREAD_ACP, CP_ISO_8859_1}) {
        std::wstring wide(256, L'\0');
        ASSERT_EQ(MultiByteToWideChar(cp, 0, bytes.data(), 256, wide.data(), 256), 256);
        for (int i = 0; i < 256; ++i) EXPECT_EQ(static_cast<int>(wide[static_cast<size_t>(i)]), i);
        std::string back(256, 'x');
        BOOL used = TRUE;
        ASSERT_EQ(WideCharToMultiByte(cp, 0, wide.data(), 256, back.data(), 256, nullptr, &used), 256);
        EXPECT_EQ(back, bytes);
        EXPECT_FALSE(used);
    }
}

TEST(CodePage, CharactersOutsideBecomeTheDefaultCharacter) {
    struct Case {
        std::wstring wide;
        const char* default_char;
        std::string bytes;
        bool used;
    };
    const std::vector<Case> cases = {
        {L"a\u00FFb", nullptr,
         "a\xFF"
         "b",
         false},
        {L"\u0100", nullptr, "?", true},
        {L"5 \u20AC", nullptr, "5 ?", true},
        {std::wstring(1, static_cast<wchar_t>(0x1F600)), nullptr, "?", true},
        {L"x\u2013y", "_", "x_y", true},
        {std::wstring(1, static_cast<wchar_t>(-1)), nullptr, "?", true},
    };
    for (const Case& c : cases) {
        std::string out(c.wide.size(), '\0');
        BOOL used = FALSE;
        ASSERT_EQ(WideCharToMultiByte(CP_ACP, 0, c.wide.data(), static_cast<int>(c.wide.size()), out.data(),
                                      static_cast<int>(out.size()), c.default_char, &used),
                  static_cast<int>(c.wide.size()));
        EXPECT_EQ(out, c.bytes);
        EXPECT_EQ(used != FALSE, c.used);
    }
}

TEST(CodePage, SizesTerminatorsAndRefusals) {
    // -1: up to and with the terminator; size 0 asks for the size.
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, L"abc", -1, nullptr, 0, nullptr, nullptr), 4);
    char out[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, L"abc", -1, out, 4, nullptr, nullptr), 4);
    EXPECT_STREQ(out, "abc");
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "\xE9t\xE9", -1, nullptr, 0), 4);
    wchar_t wide[4];
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "\xE9t\xE9", -1, wide, 4), 4);
    EXPECT_STREQ(wide, L"\u00E9t\u00E9");
    // Short outputs.
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, L"abc", -1, out, 3, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", 3, wide, 2), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // Other code pages, null or empty inputs, negative sizes.
    for (int r : {WideCharToMultiByte(65001, 0, L"a", 1, out, 4, nullptr, nullptr),
                  MultiByteToWideChar(1252, 0, "a", 1, wide, 4),
                  WideCharToMultiByte(CP_ACP, 0, nullptr, 1, out, 4, nullptr, nullptr),
                  WideCharToMultiByte(CP_ACP, 0, L"a", 0, out, 4, nullptr, nullptr),
                  MultiByteToWideChar(CP_ACP, 0, "a", -2, wide, 4), MultiByteToWideChar(CP_ACP, 0, "a", 1, nullptr, 4),
                  WideCharToMultiByte(CP_ACP, 0, L"a", 1, out, -1, nullptr, nullptr)}) {
        EXPECT_EQ(r, 0);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
}

}  // namespace
