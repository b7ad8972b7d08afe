// UUID and its calls: creation (random or seeded) and the text forms.
#pragma once

#include "platform/windows/win_api.h"

#include <cstdint>

#include "platform/windows/win_types.h"

// The Windows UUID (GUID) layout: the text form prints Data1, Data2 and Data3 as numbers, then the
// eight bytes of Data4 in order.
struct UUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
using GUID = UUID;

inline bool operator==(const UUID& a, const UUID& b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i]) return false;
    return true;
}
inline bool operator!=(const UUID& a, const UUID& b) { return !(a == b); }

using RPC_STATUS = LONG;
using RPC_WSTR = wchar_t*;
constexpr RPC_STATUS RPC_S_OK = 0;
constexpr RPC_STATUS RPC_S_OUT_OF_MEMORY = 14;
constexpr RPC_STATUS RPC_S_INVALID_ARG = 87;
constexpr RPC_STATUS RPC_S_INVALID_STRING_UUID = 1705;

// A new random UUID (version 4) from libuuid, or from the seeded generator once one is installed.
KAM_PLATFORM_API RPC_STATUS UuidCreate(UUID* uuid);
KAM_PLATFORM_API RPC_STATUS UuidCreateNil(UUID* uuid);
// Makes UuidCreate deterministic: the same seed gives the same sequence (the headless host's runs).
KAM_PLATFORM_API void WinSeedUuidGenerator(uint64_t seed);
// Back to libuuid.
KAM_PLATFORM_API void WinUnseedUuidGenerator();

// The 36-character lower-case text 8-4-4-4-12 in a new buffer that RpcStringFreeW releases.
KAM_PLATFORM_API RPC_STATUS UuidToStringW(const UUID* uuid, RPC_WSTR* text);
// Accepts exactly that form in either letter case; nothing else.
KAM_PLATFORM_API RPC_STATUS UuidFromStringW(const wchar_t* text, UUID* uuid);
KAM_PLATFORM_API RPC_STATUS RpcStringFreeW(RPC_WSTR* text);
