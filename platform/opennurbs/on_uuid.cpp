// UUIDs: comparison, text form, creation.
#include "platform/opennurbs/on_uuid.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <random>

const ON_UUID ON_nil_uuid;

namespace {
std::atomic<bool (*)(ON_UUID&)> g_generator{nullptr};

void Bytes(const ON_UUID& u, uint8_t out[16]) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(u.Data1 >> (24 - 8 * i));
    out[4] = static_cast<uint8_t>(u.Data2 >> 8);
    out[5] = static_cast<uint8_t>(u.Data2);
    out[6] = static_cast<uint8_t>(u.Data3 >> 8);
    out[7] = static_cast<uint8_t>(u.Data3);
    std::memcpy(out + 8, u.Data4, 8);
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

bool ON_UUID::operator==(const ON_UUID& o) const {
    return Data1 == o.Data1 && Data2 == o.Data2 && Data3 == o.Data3 && std::memcmp(Data4, o.Data4, 8) == 0;
}
bool ON_UUID::operator<(const ON_UUID& o) const {
    uint8_t a[16], b[16];
    Bytes(*this, a);
    Bytes(o, b);
    return std::memcmp(a, b, 16) < 0;
}

bool ON_CreateUuid(ON_UUID& uuid) {
    if (auto generator = g_generator.load()) return generator(uuid);
    static std::mutex mutex;
    static std::mt19937_64 engine{std::random_device{}()};
    uint64_t hi = 0, lo = 0;
    {
        std::lock_guard<std::mutex> lock(mutex);
        hi = engine();
        lo = engine();
    }
    uuid.Data1 = static_cast<uint32_t>(hi >> 32);
    uuid.Data2 = static_cast<uint16_t>(hi >> 16);
    uuid.Data3 = static_cast<uint16_t>((hi & 0x0FFF) | 0x4000);
    for (int i = 0; i < 8; ++i) uuid.Data4[i] = static_cast<uint8_t>(lo >> (56 - 8 * i));
    uuid.Data4[0] = static_cast<uint8_t>((uuid.Data4[0] & 0x3F) | 0x80);
    return true;
}
void ON_SetUuidGenerator(bool (*generator)(ON_UUID& uuid)) { g_generator.store(generator); }
bool ON_UuidIsNil(const ON_UUID& uuid) { return uuid == ON_nil_uuid; }
bool ON_UuidIsNotNil(const ON_UUID& uuid) { return !(uuid == ON_nil_uuid); }

ON_String ON_UuidToString(const ON_UUID& uuid) {
    static const char digits[] = "0123456789abcdef";
    uint8_t b[16];
    Bytes(uuid, b);
    char text[37];
    int k = 0;
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) text[k++] = '-';
        text[k++] = digits[b[i] >> 4];
        text[k++] = digits[b[i] & 15];
    }
    text[k] = 0;
    return ON_String(text);
}

bool ON_UuidFromString(const char* text, ON_UUID& uuid) {
    uuid = ON_nil_uuid;
    if (!text || std::strlen(text) != 36) return false;
    uint8_t b[16];
    int k = 0;
    for (int i = 0; i < 36;) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != '-') return false;
            ++i;
            continue;
        }
        const int hi = HexValue(text[i]), lo = HexValue(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        b[k++] = static_cast<uint8_t>(hi * 16 + lo);
        i += 2;
    }
    ON_UUID u;
    u.Data1 = (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
    u.Data2 = static_cast<uint16_t>((b[4] << 8) | b[5]);
    u.Data3 = static_cast<uint16_t>((b[6] << 8) | b[7]);
    std::memcpy(u.Data4, b + 8, 8);
    uuid = u;
    return true;
}
