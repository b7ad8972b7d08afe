// Tests of Base64Decode: the group rules, padding, foreign characters and capacity on a table of
// texts, and a differential check of 10^4 seeded blocks against the core encoder and Python's base64.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/base64.h"
#include "tests/support/temp_folder.h"

namespace {

std::vector<unsigned char> Bytes(const std::string& s) { return std::vector<unsigned char>(s.begin(), s.end()); }

TEST(Base64Decode, GroupsPaddingForeignCharactersAndCapacity) {
    const struct Case {
        const char* name;
        const char* text;
        int capacity;
        std::string expected;  // the bytes written; the answer is its size
        int answer;            // -1: the size of expected
    } cases[] = {
        {"empty", "", 16, "", -1},
        {"rfc f", "Zg==", 16, "f", -1},
        {"rfc fo", "Zm8=", 16, "fo", -1},
        {"rfc foo", "Zm9v", 16, "foo", -1},
        {"rfc foobar", "Zm9vYmFy", 16, "foobar", -1},
        {"no padding, three symbols", "Zm9vYmE", 16, "fooba", -1},
        {"no padding, two symbols", "Zm9vYg", 16, "foob", -1},
        {"one symbol left yields nothing", "Zm9vY", 16, "foo", -1},
        {"line breaks and blanks", "Zm9v\r\nYm\t Fy\n", 16, "foobar", -1},
        {"other characters skipped", "Zm*9v!Y%mFy", 16, "foobar", -1},
        {"stops after a padded group", "Zm8=Zm9v", 16, "fo", -1},
        {"exact capacity", "Zm9vYmFy", 6, "foobar", -1},
        {"one byte too small", "Zm9vYmFy", 5, "", 0},
        {"a short last group too big", "Zm9vYg==", 3, "", 0},
        {"no capacity", "Zg==", 0, "", 0},
        {"= before a symbol ends it", "Zm9vZ=9v", 16, "foo", -1},
        {"= first", "=Zm9v", 16, "", -1},
        {"four pads", "====", 16, "", -1},
        {"high bytes", "/+8A", 16, std::string("\xff\xef\x00", 3), -1},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> out(32, 0xAA);
        const int n = Base64Decode(c.text, out.data(), c.capacity);
        const int expectedAnswer = c.answer < 0 ? static_cast<int>(c.expected.size()) : c.answer;
        EXPECT_EQ(n, expectedAnswer) << c.name;
        if (c.answer < 0) {
            EXPECT_EQ(std::vector<unsigned char>(out.begin(), out.begin() + n), Bytes(c.expected)) << c.name;
            // Nothing beyond what was written.
            EXPECT_EQ(out[n], 0xAA) << c.name;
        }
    }
    EXPECT_EQ(Base64Decode(nullptr, nullptr, 10), 0);
}

TEST(Base64Decode, QuadCountsPadsFromTheEndAndRefusesMisplacedOnes) {
    const struct Case {
        const char* quad;
        int count;
        std::string bytes;
    } cases[] = {
        {"QUJD", 3, "ABC"}, {"QUI=", 2, "AB"}, {"QQ==", 1, "A"},
        {"Q===", 0, ""},    {"====", 0, ""},   {"Q=JD", 0, ""},
        {"QU*D", 0, ""},    {"=QUJ", 0, ""},   {"////", 3, "\xff\xff\xff"},
    };
    for (const Case& c : cases) {
        unsigned char out[3] = {0, 0, 0};
        const int n = Base64DecodeQuad(c.quad, out);
        EXPECT_EQ(n, c.count) << c.quad;
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out), static_cast<std::size_t>(n)), c.bytes) << c.quad;
    }
}

std::string Hex(const unsigned char* p, std::size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

TEST(Base64Decode, AgreesWithTheEncoderAndPythonOnSeededBlocks) {
    std::mt19937 random(90106);
    std::uniform_int_distribution<int> length(0, 97), byte(0, 255), gap(0, 11);
    KAM_TestFolder folder;
    const std::string input = folder.Sub("texts.txt");
    std::ofstream texts(input);
    std::vector<std::string> decoded;
    for (int block = 0; block < 10000; ++block) {
        std::vector<unsigned char> bytes(static_cast<std::size_t>(length(random)));
        for (unsigned char& b : bytes) b = static_cast<unsigned char>(byte(random));
        std::vector<char> text(4 * ((bytes.size() + 2) / 3) + 1);
        ASSERT_TRUE(
            Base64Encode(bytes.data(), static_cast<int>(bytes.size()), text.data(), static_cast<int>(text.size())));
        // Line breaks and blanks at random places; every other block loses its padding.
        std::string spaced;
        for (const char* c = text.data(); *c; ++c) {
            if (block % 2 && *c == '=') continue;
            spaced += *c;
            const int g = gap(random);
            if (g == 0) spaced += "\r\n";
            if (g == 1) spaced += ' ';
        }
        std::vector<unsigned char> out(bytes.size() + 1);
        const int n = Base64Decode(spaced.c_str(), out.data(), static_cast<int>(out.size()));
        ASSERT_EQ(n, static_cast<int>(bytes.size())) << block << " " << spaced;
        ASSERT_EQ(std::vector<unsigned char>(out.begin(), out.begin() + n), bytes) << block;
        // The exact size fits; one byte less refuses the whole block.
        if (!bytes.empty()) {
            EXPECT_EQ(Base64Decode(spaced.c_str(), out.data(), n), n) << block;
            EXPECT_EQ(Base64Decode(spaced.c_str(), out.data(), n - 1), 0) << block;
        }
        // Python gets the text with the line breaks escaped.
        std::string line;
        for (char c : spaced)
            line += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
        texts << line << "\n";
        decoded.push_back(Hex(out.data(), static_cast<std::size_t>(n)));
    }
    texts.close();
    const std::string script = folder.Sub("decode.py");
    std::ofstream(script) << "import base64, sys\n"
                             "for line in open(sys.argv[1]):\n"
                             "    t = line.rstrip('\\n').replace('\\\\r', '\\r').replace('\\\\n', '\\n')\n"
                             "    t = ''.join(c for c in t if c.isalnum() or c in '+/')\n"
                             "    t += '=' * (-len(t) % 4)\n"
                             "    print(base64.b64decode(t, validate=True).hex())\n";
    FILE* pipe = ::popen(("python3 '" + script + "' '" + input + "'").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::vector<std::string> python;
    char buffer[512];
    std::string current;
    while (std::fgets(buffer, sizeof buffer, pipe)) {
        current += buffer;
        if (!current.empty() && current.back() == '\n') {
            current.pop_back();
            python.push_back(current);
            current.clear();
        }
    }
    ASSERT_EQ(::pclose(pipe), 0);
    ASSERT_EQ(python.size(), decoded.size());
    for (std::size_t i = 0; i < decoded.size(); ++i) ASSERT_EQ(decoded[i], python[i]) << i;
}

}  // namespace
