// Tests of Base64Encode: RFC 4648 vectors, buffer sizes and round trips through an independent decoder.
#include "core/base64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Independent decoder, used only as the oracle of round trips.
std::vector<unsigned char> Decode(const std::string& text) {
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    std::vector<unsigned char> out;
    unsigned bits = 0;
    int count = 0;
    for (char c : text) {
        if (c == '=') break;
        bits = (bits << 6) | unsigned(value(c));
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<unsigned char>(bits >> count));
        }
    }
    return out;
}

TEST(Base64, Rfc4648Vectors) {
    struct Case {
        const char* input;
        const char* encoded;
    };
    const Case cases[] = {{"", ""},
                          {"f", "Zg=="},
                          {"fo", "Zm8="},
                          {"foo", "Zm9v"},
                          {"foob", "Zm9vYg=="},
                          {"fooba", "Zm9vYmE="},
                          {"foobar", "Zm9vYmFy"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        char buffer[32];
        const int n = int(std::string(c.input).size());
        ASSERT_TRUE(Base64Encode(reinterpret_cast<const unsigned char*>(c.input), n, buffer, sizeof buffer));
        EXPECT_STREQ(buffer, c.encoded);
    }
}

TEST(Base64, BufferMustHoldTextAndTerminator) {
    struct Case {
        int n;
        int needed;
    };
    const Case cases[] = {{0, 1}, {1, 5}, {2, 5}, {3, 5}, {4, 9}, {6, 9}, {7, 13}};
    const unsigned char bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        char buffer[16];
        std::fill(std::begin(buffer), std::end(buffer), '#');
        EXPECT_FALSE(Base64Encode(bytes, c.n, buffer, c.needed - 1));
        EXPECT_EQ(buffer[0], '#') << "nothing is written on refusal";
        EXPECT_TRUE(Base64Encode(bytes, c.n, buffer, c.needed));
        EXPECT_EQ(buffer[c.needed - 1], '\0');
        EXPECT_EQ(buffer[c.needed], '#') << "nothing past the terminator";
    }
}

TEST(Base64, EveryByteValueRoundTrips) {
    for (int length : {255, 256, 257}) {
        std::vector<unsigned char> bytes(static_cast<std::size_t>(length));
        for (int i = 0; i < length; ++i) bytes[std::size_t(i)] = static_cast<unsigned char>((i * 7 + 3) & 0xFF);
        std::string text(std::size_t(4 * ((length + 2) / 3) + 1), '\0');
        ASSERT_TRUE(Base64Encode(bytes.data(), length, text.data(), int(text.size())));
        text.resize(text.size() - 1);
        EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
                  std::string::npos);
        EXPECT_EQ(Decode(text), bytes);
    }
}

TEST(Base64, RefusesNonsenseArguments) {
    char buffer[8];
    EXPECT_FALSE(Base64Encode(nullptr, 1, buffer, sizeof buffer));
    EXPECT_FALSE(Base64Encode(reinterpret_cast<const unsigned char*>("a"), -1, buffer, sizeof buffer));
    EXPECT_FALSE(Base64Encode(reinterpret_cast<const unsigned char*>("a"), 1, nullptr, 8));
}

}  // namespace
