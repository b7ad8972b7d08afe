// CRC-32 by a byte table, made at compile time.
#include "platform/opennurbs/on_crc32.h"

#include <array>

namespace {

constexpr std::array<uint32_t, 256> MakeTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
        table[n] = c;
    }
    return table;
}

constexpr std::array<uint32_t, 256> kTable = MakeTable();

}  // namespace

uint32_t ON_CRC32(uint32_t current_remainder, size_t count, const void* buffer) {
    const unsigned char* p = static_cast<const unsigned char*>(buffer);
    uint32_t crc = ~current_remainder;
    for (size_t i = 0; i < count; ++i) crc = kTable[(crc ^ p[i]) & 0xFFu] ^ (crc >> 8);
    return ~crc;
}
