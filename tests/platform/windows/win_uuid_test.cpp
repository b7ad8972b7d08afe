// Tests of the stand-in's UUIDs: text round trips, version-4 randomness and the seeded sequence.
#include "platform/windows/win_uuid.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

std::wstring Text(const UUID& uuid) {
    RPC_WSTR text = nullptr;
    EXPECT_EQ(UuidToStringW(&uuid, &text), RPC_S_OK);
    std::wstring out = text ? text : L"";
    RpcStringFreeW(&text);
    EXPECT_EQ(text, nullptr);
    return out;
}

TEST(WinUuid, TextRoundTripAndRefusals) {
    const UUID known = {0x00112233u, 0x4455u, 0x6677u, {0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}};
    EXPECT_EQ(Text(known), L"00112233-4455-6677-8899-aabbccddeeff");
    UUID back{};
    ASSERT_EQ(UuidFromStringW(L"00112233-4455-6677-8899-AABBCCDDEEFF", &back), RPC_S_OK);
    EXPECT_EQ(back, known);
    const wchar_t* bad[] = {L"", L"00112233-4455-6677-8899-aabbccddeef", L"00112233-4455-6677-8899-aabbccddeeff0",
                            L"00112233_4455-6677-8899-aabbccddeeff", L"0011223g-4455-6677-8899-aabbccddeeff"};
    for (const wchar_t* text : bad) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(text)));
        EXPECT_EQ(UuidFromStringW(text, &back), RPC_S_INVALID_STRING_UUID);
    }
    EXPECT_EQ(UuidFromStringW(nullptr, &back), RPC_S_INVALID_STRING_UUID);
}

TEST(WinUuid, RandomUuidsAreVersion4AndDistinct) {
    std::set<std::wstring> seen;
    for (int i = 0; i < 200; ++i) {
        UUID uuid;
        ASSERT_EQ(UuidCreate(&uuid), RPC_S_OK);
        EXPECT_EQ(uuid.Data3 >> 12, 4);
        EXPECT_EQ(uuid.Data4[0] & 0xC0, 0x80);
        seen.insert(Text(uuid));
    }
    EXPECT_EQ(seen.size(), 200u);
}

TEST(WinUuid, SeededGeneratorRepeatsItsSequence) {
    auto run = [](uint64_t seed) {
        WinSeedUuidGenerator(seed);
        std::wstring all;
        for (int i = 0; i < 5; ++i) {
            UUID uuid;
            UuidCreate(&uuid);
            EXPECT_EQ(uuid.Data3 >> 12, 4);
            all += Text(uuid);
        }
        return all;
    };
    const std::wstring a = run(42), b = run(42), c = run(43);
    WinUnseedUuidGenerator();
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    UUID nil;
    UuidCreateNil(&nil);
    EXPECT_EQ(Text(nil), L"00000000-0000-0000-0000-000000000000");
}

}  // namespace
