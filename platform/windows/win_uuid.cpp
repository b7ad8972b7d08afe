// UuidCreate and the UUID text forms, from libuuid or a seeded generator.
#include "platform/windows/win_uuid.h"

#include <uuid/uuid.h>

#include <mutex>
#include <new>

namespace {

std::mutex g_seedMutex;
bool g_seeded = false;
uint64_t g_seedState = 0;

// splitmix64: small, well mixed, and the same on every machine.
uint64_t NextSeeded() {
    uint64_t z = (g_seedState += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

void FromBytes(const unsigned char b[16], UUID* uuid) {
    uuid->Data1 = (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
    uuid->Data2 = uint16_t((b[4] << 8) | b[5]);
    uuid->Data3 = uint16_t((b[6] << 8) | b[7]);
    for (int i = 0; i < 8; ++i) uuid->Data4[i] = b[8 + i];
}

int HexValue(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

}  // namespace

RPC_STATUS UuidCreate(UUID* uuid) {
    if (!uuid) return RPC_S_INVALID_ARG;
    unsigned char bytes[16];
    {
        std::lock_guard<std::mutex> lock(g_seedMutex);
        if (g_seeded) {
            uint64_t a = NextSeeded(), b = NextSeeded();
            for (int i = 0; i < 8; ++i) {
                bytes[i] = static_cast<unsigned char>(a >> (56 - 8 * i));
                bytes[8 + i] = static_cast<unsigned char>(b >> (56 - 8 * i));
            }
            bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
            bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
        } else {
            uuid_t generated;
            uuid_generate_random(generated);
            for (int i = 0; i < 16; ++i) bytes[i] = generated[i];
        }
    }
    FromBytes(bytes, uuid);
    return RPC_S_OK;
}

RPC_STATUS UuidCreateNil(UUID* uuid) {
    if (!uuid) return RPC_S_INVALID_ARG;
    *uuid = UUID{};
    return RPC_S_OK;
}

void WinSeedUuidGenerator(uint64_t seed) {
    std::lock_guard<std::mutex> lock(g_seedMutex);
    g_seeded = true;
    g_seedState = seed;
}

void WinUnseedUuidGenerator() {
    std::lock_guard<std::mutex> lock(g_seedMutex);
    g_seeded = false;
}

RPC_STATUS UuidToStringW(const UUID* uuid, RPC_WSTR* text) {
    if (!uuid || !text) return RPC_S_INVALID_ARG;
    static const wchar_t kHex[] = L"0123456789abcdef";
    wchar_t* out = new (std::nothrow) wchar_t[37];
    if (!out) return RPC_S_OUT_OF_MEMORY;
    int k = 0;
    auto put = [&](uint64_t value, int digits) {
        for (int d = digits - 1; d >= 0; --d) out[k++] = kHex[(value >> (4 * d)) & 0xF];
    };
    put(uuid->Data1, 8);
    out[k++] = L'-';
    put(uuid->Data2, 4);
    out[k++] = L'-';
    put(uuid->Data3, 4);
    out[k++] = L'-';
    put(uuid->Data4[0], 2);
    put(uuid->Data4[1], 2);
    out[k++] = L'-';
    for (int i = 2; i < 8; ++i) put(uuid->Data4[i], 2);
    out[k] = L'\0';
    *text = out;
    return RPC_S_OK;
}

RPC_STATUS UuidFromStringW(const wchar_t* text, UUID* uuid) {
    if (!uuid) return RPC_S_INVALID_ARG;
    if (!text) return RPC_S_INVALID_STRING_UUID;
    unsigned char bytes[16];
    int byte = 0;
    for (int i = 0; i < 36;) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != L'-') return RPC_S_INVALID_STRING_UUID;
            ++i;
            continue;
        }
        int hi = HexValue(text[i]);
        if (hi < 0) return RPC_S_INVALID_STRING_UUID;  // a NUL stops here too
        int lo = HexValue(text[i + 1]);
        if (lo < 0) return RPC_S_INVALID_STRING_UUID;
        bytes[byte++] = static_cast<unsigned char>((hi << 4) | lo);
        i += 2;
    }
    if (text[36] != L'\0') return RPC_S_INVALID_STRING_UUID;
    FromBytes(bytes, uuid);
    return RPC_S_OK;
}

RPC_STATUS RpcStringFreeW(RPC_WSTR* text) {
    if (!text) return RPC_S_INVALID_ARG;
    delete[] * text;
    *text = nullptr;
    return RPC_S_OK;
}
