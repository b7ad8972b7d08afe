// Base64Encode: the RFC 4648 Base64 text of a byte block.
#include "core/base64.h"

#include <cstdint>

bool Base64Encode(const unsigned char* bytes, int n, char* buffer, int bufferSize) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    if (n < 0 || !buffer || (n > 0 && !bytes)) return false;
    const int64_t needed = 4 * ((int64_t(n) + 2) / 3) + 1;
    if (bufferSize < needed) return false;
    char* out = buffer;
    int i = 0;
    for (; i + 3 <= n; i += 3) {
        uint32_t v = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
        *out++ = kAlphabet[(v >> 18) & 63];
        *out++ = kAlphabet[(v >> 12) & 63];
        *out++ = kAlphabet[(v >> 6) & 63];
        *out++ = kAlphabet[v & 63];
    }
    if (n - i == 1) {
        uint32_t v = uint32_t(bytes[i]) << 16;
        *out++ = kAlphabet[(v >> 18) & 63];
        *out++ = kAlphabet[(v >> 12) & 63];
        *out++ = '=';
        *out++ = '=';
    } else if (n - i == 2) {
        uint32_t v = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8);
        *out++ = kAlphabet[(v >> 18) & 63];
        *out++ = kAlphabet[(v >> 12) & 63];
        *out++ = kAlphabet[(v >> 6) & 63];
        *out++ = '=';
    }
    *out = '\0';
    return true;
}

namespace {

// The alphabet value of a character, -1 for none ('=' included).
constexpr int8_t kNone = -1;
struct DecodeTable {
    int8_t value[256];
    constexpr DecodeTable() : value() {
        for (int c = 0; c < 256; ++c) value[c] = kNone;
        for (int i = 0; i < 26; ++i) {
            value['A' + i] = static_cast<int8_t>(i);
            value['a' + i] = static_cast<int8_t>(26 + i);
        }
        for (int i = 0; i < 10; ++i) value['0' + i] = static_cast<int8_t>(52 + i);
        value[static_cast<unsigned char>('+')] = 62;
        value[static_cast<unsigned char>('/')] = 63;
    }
};
constexpr DecodeTable kDecode;

int ValueOf(char c) { return kDecode.value[static_cast<unsigned char>(c)]; }

}  // namespace

int Base64DecodeQuad(const char quad[4], unsigned char bytes[3]) {
    int count = 3;
    bool valued = false;
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) {
        const int value = ValueOf(quad[i]);
        if (value < 0) {
            if (valued || quad[i] != '=') return 0;
            --count;
        } else {
            valued = true;
            v |= uint32_t(value) << (6 * (3 - i));
        }
    }
    if (count < 0) count = 0;
    for (int k = 0; k < count; ++k) bytes[k] = static_cast<unsigned char>(v >> (16 - 8 * k));
    return count;
}

int Base64Decode(const char* text, unsigned char* output, int capacity) {
    if (!text) return 0;
    // The text is read in place; past its end every character is '=', as if "====" were appended.
    const char* p = text;
    int total = 0;
    for (;;) {
        char quad[4];
        for (char& c : quad) {
            while (*p && *p != '=' && ValueOf(*p) < 0) ++p;
            c = *p ? *p++ : '=';
        }
        unsigned char bytes[3];
        const int n = Base64DecodeQuad(quad, bytes);
        if (n > capacity - total || (n > 0 && !output)) return 0;
        for (int k = 0; k < n; ++k) output[total + k] = bytes[k];
        total += n;
        if (n < 3) return total;
    }
}
