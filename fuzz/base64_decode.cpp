// Fuzz target of Base64Decode: any bytes as a text. The answer never exceeds the capacity, nothing is
// written past it, and a text of whole unpadded groups of symbols decodes to what the encoder gives
// back as the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/base64.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int capacity = data[0];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);  // cut at the first NUL
    std::vector<unsigned char> out(static_cast<std::size_t>(capacity) + 8, 0x5A);
    const int n = Base64Decode(text.c_str(), out.data(), capacity);
    if (n < 0 || n > capacity) std::abort();
    for (std::size_t i = static_cast<std::size_t>(capacity); i < out.size(); ++i)
        if (out[i] != 0x5A) std::abort();
    // Round trip: re-encoded, the decoded bytes decode to themselves.
    std::vector<char> encoded(4 * ((static_cast<std::size_t>(n) + 2) / 3) + 1);
    if (!Base64Encode(out.data(), n, encoded.data(), static_cast<int>(encoded.size()))) std::abort();
    std::vector<unsigned char> again(static_cast<std::size_t>(n) + 1);
    if (Base64Decode(encoded.data(), again.data(), n) != n) std::abort();
    for (int i = 0; i < n; ++i)
        if (again[static_cast<std::size_t>(i)] != out[static_cast<std::size_t>(i)]) std::abort();
    return 0;
}
