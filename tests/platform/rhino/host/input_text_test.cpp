// Outside text: which files are read, lines at every kind of end, UTF-8 checked byte by byte
// against the well-formed sequences, and the wide conversions round trip.
#include "platform/rhino/host/input_text.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

TEST(InputText, ReadsOnlyRegularFilesWithinTheLimit) {
    KAM_TestFolder folder;
    const std::string file = folder.Sub("s.kam"), fifo = folder.Sub("fifo.kam"), big = folder.Sub("big.json");
    std::ofstream(file, std::ios::binary) << "@undo\n";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directories(folder.Sub("d.kam"));
    // Sparse: refused by its size before any byte is read.
    std::ofstream(big, std::ios::binary).put('x');
    fs::resize_file(big, kamhost::kMaxInputFileBytes + 1);
    struct Case {
        const char* name;
        std::string path;
        uint64_t limit;
        const char* error;  // empty: read
    };
    const Case cases[] = {
        {"a regular file", file, kamhost::kMaxInputFileBytes, ""},
        {"a file of exactly the limit", file, 6, ""},
        {"a file beyond a limit", file, 5, "it holds 6 bytes, more than the limit of 5 bytes"},
        {"a file beyond 256 MiB", big, kamhost::kMaxInputFileBytes,
         "it holds 268435457 bytes, more than the limit of 268435456"},
        {"a folder", folder.Sub("d.kam"), kamhost::kMaxInputFileBytes, "it is a folder"},
        {"a FIFO (would block)", fifo, kamhost::kMaxInputFileBytes, "it is a FIFO"},
        {"a device (would never end)", "/dev/zero", kamhost::kMaxInputFileBytes, "it is a device"},
        {"nothing", folder.Sub("none.kam"), kamhost::kMaxInputFileBytes, "No such file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = "stale", error;
        const bool read = kamhost::ReadInputFile(c.path, text, error, c.limit);
        EXPECT_EQ(read, *c.error == '\0');
        if (read) {
            EXPECT_EQ(text, "@undo\n");
        } else {
            EXPECT_TRUE(text.empty());
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
}

TEST(InputText, SplitsLinesAtCrLfAndCrLf) {
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\nb", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\r\rb", {"a", "", "b"}},
        {"a\n\r\nb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}},
        {"\r\n", {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(kamhost::SplitLines(c.text), c.lines);
    }
    EXPECT_EQ(kamhost::WithoutByteOrderMark("\xEF\xBB\xBF@undo"), "@undo");
    EXPECT_EQ(kamhost::WithoutByteOrderMark("\xEF\xBB@undo"), "\xEF\xBB@undo");
}

TEST(InputText, FindsEveryIllFormedUtf8Sequence) {
    struct Case {
        const char* name;
        std::string text;
        size_t bad;  // npos: well formed
    };
    const size_t none = std::string::npos;
    const Case cases[] = {
        {"ASCII", "@select cafe", none},
        {"two, three and four bytes", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", none},
        {"the largest code point", "\xF4\x8F\xBF\xBF", none},
        {"zero byte", std::string("a\0b", 3), none},
        {"Latin-1", "caf\xE9", 3},
        {"a lone continuation", "a\x80", 1},
        {"cut short at the end", "ab\xE2\x82", 2},
        {"cut short by ASCII", "\xC3z", 0},
        {"overlong two bytes", "\xC0\xAF", 0},
        {"overlong three bytes", "\xE0\x80\xAF", 0},
        {"overlong four bytes", "\xF0\x80\x80\xAF", 0},
        {"a surrogate", "x\xED\xA0\x80", 1},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", 0},
        {"never a lead byte", "\xFF\xFE", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kamhost::FindInvalidUtf8(c.text), c.bad);
        const std::string escaped = kamhost::EscapeInvalidUtf8(c.text);
        EXPECT_EQ(kamhost::FindInvalidUtf8(escaped), none);
        if (c.bad == none) {
            EXPECT_EQ(escaped, c.text);
        }
        // Round trip: well-formed text through the host's wide strings and back unchanged; the
        // rest with U+FFFD for each byte that starts no sequence.
        const std::string back = kamhost::Utf8FromWide(kamhost::WideFromUtf8(c.text));
        if (c.bad == none) {
            EXPECT_EQ(back, c.text);
        } else {
            EXPECT_NE(back.find("\xEF\xBF\xBD"), std::string::npos);
        }
    }
    EXPECT_EQ(kamhost::EscapeInvalidUtf8("caf\xE9 \xC3\xA9"), "caf\\xE9 \xC3\xA9");
    EXPECT_EQ(kamhost::WideFromUtf8("caf\xC3\xA9"), L"caf\u00e9");
    EXPECT_EQ(kamhost::Utf8FromWide(std::wstring(1, static_cast<wchar_t>(0xD800))), "\xEF\xBF\xBD");
}

}  // namespace
