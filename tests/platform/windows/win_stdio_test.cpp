// Tests of the private temporary folder (GetTempPathW) and of WinFopen's modes, text mode and links.
#include "platform/windows/win_stdio.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/windows/win_files.h"
#include "platform/windows/win_paths.h"
#include "platform/windows/win_temp_folder.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

std::wstring Wide(const std::string& path) { return WinNativeToPath(path); }

// The folder GetTempPathW answers, as a native path; empty when it answers 0.
std::string TempPath() {
    wchar_t buffer[MAX_PATH];
    const DWORD n = GetTempPathW(MAX_PATH, buffer);
    if (n == 0) return std::string();
    return WinPathToNative(buffer);
}

// Each test starts without a folder and leaves none behind.
struct TempFolderGuard {
    TempFolderGuard() { WinRemoveTempFolder(); }
    ~TempFolderGuard() { WinRemoveTempFolder(); }
};

TEST(WinTempFolder, IsPrivateMadeOnceUnderTmpdirAndEndsWithASlash) {
    KAM_TestFolder folder;
    struct Case {
        const char* name;
        std::string tmpdir;  // "-": unset
        std::string parent;  // where the folder must lie
    };
    const std::string base = folder.Sub("tmp");
    const Case cases[] = {{"plain", base, base}, {"with a trailing slash", base + "/", base}, {"unset", "-", "/tmp"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolderGuard guard;
        if (c.tmpdir == "-")
            ::unsetenv("TMPDIR");
        else
            ::setenv("TMPDIR", c.tmpdir.c_str(), 1);
        const std::string path = TempPath();
        ASSERT_FALSE(path.empty());
        ASSERT_EQ(path.back(), '/');
        EXPECT_EQ(fs::path(path.substr(0, path.size() - 1)).parent_path(), fs::path(c.parent));
        struct stat st;
        ASSERT_EQ(::lstat(path.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        // Once: a later call, even under another TMPDIR, answers the same folder.
        ::setenv("TMPDIR", folder.Path().c_str(), 1);
        EXPECT_EQ(TempPath(), path);
        // Windows' buffer rule: too small, nothing written and the size with the terminator.
        wchar_t small[2] = {L'#', L'#'};
        EXPECT_EQ(GetTempPathW(2, small), Wide(path).size() + 1);
        EXPECT_EQ(small[0], L'#');
        // Removal takes what it holds, and the next call makes a new one.
        KAM_TestFolder::WriteBytes(path + "AnaWebGL", "x");
        WinRemoveTempFolder();
        EXPECT_FALSE(fs::exists(path));
        ::setenv("TMPDIR", base.c_str(), 1);
        const std::string again = TempPath();
        EXPECT_FALSE(again.empty());
        EXPECT_NE(again, path);
    }
}

TEST(WinTempFolder, AMissingFolderIsAFailureNotAnother) {
    KAM_TestFolder folder;
    TempFolderGuard guard;
    // TMPDIR names no folder: nothing can be made.
    ::setenv("TMPDIR", folder.Sub("missing").c_str(), 1);
    EXPECT_EQ(TempPath(), "");
    EXPECT_FALSE(WinInTempFolder(folder.Sub("missing/x")));
    // Made, then removed behind the program's back: 0, and not made again in its place.
    ::setenv("TMPDIR", folder.Sub("tmp").c_str(), 1);
    const std::string path = TempPath();
    ASSERT_FALSE(path.empty());
    fs::remove_all(path);
    EXPECT_EQ(TempPath(), "");
    // Put back by someone else, with other permissions: still refused.
    fs::create_directory(path);
    ::chmod(path.c_str(), 0777);
    EXPECT_EQ(TempPath(), "");
    fs::remove_all(path);
}

TEST(WinFopen, ALinkPlantedInTheTemporaryFolderIsNotFollowed) {
    KAM_TestFolder folder;
    TempFolderGuard guard;
    const std::string temp = TempPath();
    ASSERT_FALSE(temp.empty());
    const std::string victim = folder.Sub("victim.txt");
    KAM_TestFolder::WriteBytes(victim, "keep");
    for (const wchar_t* mode : {L"w", L"wb", L"a", L"r", L"r+b"}) {
        SCOPED_TRACE(std::string(WinPathToNative(mode)));
        fs::remove(temp + "AnaWebGL");
        fs::create_symlink(victim, temp + "AnaWebGL");
        errno = 0;
        EXPECT_EQ(WinFopen(Wide(temp + "AnaWebGL").c_str(), mode), nullptr);
        EXPECT_EQ(errno, ELOOP);
        EXPECT_EQ(KAM_TestFolder::ReadBytes(victim), "keep");
    }
    // CreateFileW keeps the same rule.
    EXPECT_EQ(CreateFileW(Wide(temp + "AnaWebGL").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(KAM_TestFolder::ReadBytes(victim), "keep");
    // A new file there is private; the same link elsewhere is followed.
    fs::remove(temp + "AnaWebGL");
    std::FILE* f = WinFopen(Wide(temp + "AnaWebGL").c_str(), L"w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    struct stat st;
    ASSERT_EQ(::stat((temp + "AnaWebGL").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    fs::create_symlink(victim, folder.Sub("link.txt"));
    f = WinFopen(Wide(folder.Sub("link.txt")).c_str(), L"a");
    ASSERT_NE(f, nullptr);
    std::fputs("!", f);
    std::fclose(f);
    EXPECT_EQ(KAM_TestFolder::ReadBytes(victim), "keep!");
    // A sub-folder's entries are not "in" the folder; the folder's own entries are, by any spelling.
    EXPECT_TRUE(WinInTempFolder(temp + "./x"));
    EXPECT_FALSE(WinInTempFolder(temp + "sub/x"));
    EXPECT_FALSE(WinInTempFolder(temp));
}

TEST(WinFopen, TextModeWritesAndReadsCrLf) {
    KAM_TestFolder folder;
    const std::string path = folder.Sub("t.txt");
    struct Case {
        const char* name;
        const wchar_t* write_mode;
        std::string written;  // through the stream
        std::string bytes;    // in the file
        const wchar_t* read_mode;
        std::string read;
    };
    const std::string big(5000, 'a');  // past the reader's buffer, so that a CR LF straddles it
    const Case cases[] = {
        {"text by default", L"w", "a\nb\n", "a\r\nb\r\n", L"r", "a\nb\n"},
        {"text", L"wt", "\n\n", "\r\n\r\n", L"rt", "\n\n"},
        {"bytes", L"wb", "a\nb\r\n", "a\nb\r\n", L"rb", "a\nb\r\n"},
        {"a lone CR stays", L"wb", "a\rb\r", "a\rb\r", L"r", "a\rb\r"},
        {"CR LF across the buffer", L"wb", big.substr(0, 4095) + "\r\nz", big.substr(0, 4095) + "\r\nz", L"r",
         big.substr(0, 4095) + "\nz"},
        {"hints change nothing", L"wtc", "x\n", "x\r\n", L"rN", "x\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::FILE* f = WinFopen(Wide(path).c_str(), c.write_mode);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(std::fwrite(c.written.data(), 1, c.written.size(), f), c.written.size());
        ASSERT_EQ(std::fclose(f), 0);
        EXPECT_EQ(KAM_TestFolder::ReadBytes(path), c.bytes);
        f = WinFopen(Wide(path).c_str(), c.read_mode);
        ASSERT_NE(f, nullptr);
        std::string got;
        for (int ch; (ch = std::fgetc(f)) != EOF;) got += static_cast<char>(ch);
        std::fclose(f);
        EXPECT_EQ(got, c.read);
    }
    // Appending in text mode adds after what is there; rewinding reads from the start.
    std::FILE* f = WinFopen(Wide(path).c_str(), L"a+");
    ASSERT_NE(f, nullptr);
    std::fputs("y\n", f);
    std::rewind(f);
    char line[16] = {};
    ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
    EXPECT_STREQ(line, "x\n");
    std::fclose(f);
    EXPECT_EQ(KAM_TestFolder::ReadBytes(path), "x\r\ny\r\n");
}

TEST(WinFopen, BadModesAndPathsAreRefused) {
    KAM_TestFolder folder;
    KAM_TestFolder::WriteBytes(folder.Sub("f"), "x");
    const std::wstring f = Wide(folder.Sub("f"));
    for (const wchar_t* mode : {L"", L"x", L"rw", L"r++", L"rbt", L"r, ccs=UTF-8", L"w,ccs=UNICODE"}) {
        errno = 0;
        EXPECT_EQ(WinFopen(f.c_str(), mode), nullptr);
        EXPECT_EQ(errno, EINVAL);
    }
    EXPECT_EQ(WinFopen(f.c_str(), nullptr), nullptr);
    EXPECT_EQ(WinFopen(nullptr, L"r"), nullptr);
    EXPECT_EQ(WinFopen(L"", L"r"), nullptr);
    EXPECT_EQ(WinFopen(Wide(folder.Sub("missing")).c_str(), L"r"), nullptr);
    EXPECT_EQ(errno, ENOENT);
    // The Microsoft name is the same call.
    std::FILE* file = _wfopen(f.c_str(), L"rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(std::fgetc(file), 'x');
    std::fclose(file);
}

}  // namespace
