// Tests of the Win32 stand-in's paths, file and folder calls, and the application-data folder.
#include "platform/windows/win_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/windows/shell/shell_folders.h"
#include "platform/windows/win_paths.h"
#include "tests/support/temp_folder.h"

namespace {

std::wstring Wide(const std::string& path) { return WinNativeToPath(path); }

// Restores the drive root after a test that moves it.
struct DriveRootGuard {
    ~DriveRootGuard() { WinSetDriveRoot(nullptr); }
};

TEST(WinPaths, WindowsFormsReachTheFileSystemWithSlashes) {
    DriveRootGuard guard;
    struct Case {
        const char* name;
        const char* root;
        const wchar_t* path;
        std::string native;
    };
    const Case cases[] = {
        {"relative with backslashes", nullptr, L"a\\b\\c.ini", "a/b/c.ini"},
        {"current-folder prefix", nullptr, L".\\KAMSettings.ini", "./KAMSettings.ini"},
        {"settings sub-folder keeps its names", nullptr, L"Norvel\\PlyraPlugInForRhino\\",
         "Norvel/PlyraPlugInForRhino/"},
        {"mixed separators", nullptr, L"/home/u/.config\\Norvel\\x.ini", "/home/u/.config/Norvel/x.ini"},
        {"rooted without a drive", nullptr, L"\\x\\y", "/x/y"},
        {"network path", nullptr, L"\\\\server\\share\\f", "//server/share/f"},
        {"drive into the default root", nullptr, L"C:\\Users\\u", "/Users/u"},
        {"drive into the run folder", "/run/r", L"C:\\Users\\u\\AppData", "/run/r/Users/u/AppData"},
        {"lower-case drive, slashes", "/run/r/", L"d:/w/data", "/run/r/w/data"},
        {"drive alone", "/run/r", L"C:", "/run/r"},
        {"drive root", "/run/r", L"C:\\", "/run/r"},
        {"drive-relative", "/run/r", L"C:x", "/run/r/x"},
        {"colon later is no drive", "/run/r", L"x\\C:", "x/C:"},
        {"non-ASCII in UTF-8", nullptr, L"caf\u00e9\\\u20ac", "caf\xc3\xa9/\xe2\x82\xac"},
        {"empty", nullptr, L"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WinSetDriveRoot(c.root);
        EXPECT_EQ(WinPathToNative(c.path), c.native);
    }
    EXPECT_EQ(WinPathToNative(nullptr), "");
}

TEST(WinPaths, NativeNamesDecodeFromUtf8) {
    struct Case {
        std::string native;
        std::wstring path;
    };
    const Case cases[] = {{"/a/b", L"/a/b"},
                          {"caf\xc3\xa9", L"caf\u00e9"},
                          {"\xe2\x82\xac\xf0\x9f\x98\x80", L"\u20ac\U0001F600"},
                          // Bytes that are no valid UTF-8 stand for themselves.
                          {"x\xe9y", L"x\u00e9y"},
                          {"\xc0\xaf", L"\u00c0\u00af"},
                          {"\xe2\x82", L"\u00e2\u0082"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.native);
        EXPECT_EQ(WinNativeToPath(c.native), c.path);
    }
    // Valid names survive the round trip.
    for (const char* name : {"/a/b", "caf\xc3\xa9", "\xe2\x82\xac\xf0\x9f\x98\x80"})
        EXPECT_EQ(WinPathToNative(WinNativeToPath(name).c_str()), name);
}

TEST(WinFiles, AttributesOfFilesAndFolders) {
    KAM_TestFolder folder;
    KAM_TestFolder::WriteBytes(folder.Sub("f"), "x");
    KAM_TestFolder::WriteBytes(folder.Sub("ro"), "x");
    ::chmod(folder.Sub("ro").c_str(), 0444);
    struct Case {
        std::string path;
        DWORD attributes;
    };
    const Case cases[] = {{folder.Sub("f"), FILE_ATTRIBUTE_ARCHIVE},
                          {folder.Sub("ro"), FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY},
                          {folder.Path(), FILE_ATTRIBUTE_DIRECTORY},
                          {folder.Sub("missing"), INVALID_FILE_ATTRIBUTES},
                          {folder.Sub("f/below"), INVALID_FILE_ATTRIBUTES}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(GetFileAttributesW(Wide(c.path).c_str()), c.attributes);
    }
    std::string backslashed = folder.Sub("f");
    for (char& ch : backslashed)
        if (ch == '/') ch = '\\';
    EXPECT_EQ(GetFileAttributesW(Wide(backslashed).c_str()), FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(GetFileAttributesW(nullptr), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesW(L""), INVALID_FILE_ATTRIBUTES);
}

TEST(WinFiles, CreateFileFollowsTheDisposition) {
    struct Case {
        const char* name;
        const char* before;  // null: no file
        DWORD access;
        DWORD disposition;
        bool opens;
        const char* after;  // null: no file
    };
    const DWORD rw = GENERIC_READ | GENERIC_WRITE;
    const Case cases[] = {
        {"new", nullptr, rw, CREATE_NEW, true, ""},
        {"new over existing", "old", rw, CREATE_NEW, false, "old"},
        {"always over existing", "old", rw, CREATE_ALWAYS, true, ""},
        {"open missing", nullptr, GENERIC_READ, OPEN_EXISTING, false, nullptr},
        {"open existing", "old", GENERIC_READ, OPEN_EXISTING, true, "old"},
        {"open always, missing", nullptr, rw, OPEN_ALWAYS, true, ""},
        {"open always, existing", "old", rw, OPEN_ALWAYS, true, "old"},
        {"truncate", "old", GENERIC_WRITE, TRUNCATE_EXISTING, true, ""},
        {"truncate without write access", "old", GENERIC_READ, TRUNCATE_EXISTING, false, "old"},
        {"unknown disposition", nullptr, rw, 99, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_TestFolder folder;
        const std::string path = folder.Sub("f.txt");
        if (c.before) KAM_TestFolder::WriteBytes(path, c.before);
        HANDLE h = CreateFileW(Wide(path).c_str(), c.access, 0, nullptr, c.disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens);
        if (h != INVALID_HANDLE_VALUE) {
            EXPECT_TRUE(CloseHandle(h));
        }
        const auto bytes = KAM_TestFolder::ReadBytes(path);
        EXPECT_EQ(bytes.has_value(), c.after != nullptr);
        if (bytes && c.after) {
            EXPECT_EQ(*bytes, c.after);
        }
    }
}

TEST(WinFiles, ReadOnlyFilesRefuseWritersAndDeletion) {
    KAM_TestFolder folder;
    const std::wstring path = Wide(folder.Sub("ro.txt"));
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_READONLY,
                           nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_EQ(GetFileAttributesW(path.c_str()), FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
    h = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_FALSE(DeleteFileW(path.c_str()));
    ::chmod(folder.Sub("ro.txt").c_str(), 0644);
    EXPECT_TRUE(DeleteFileW(path.c_str()));
    EXPECT_FALSE(DeleteFileW(path.c_str()));
}

TEST(WinFiles, HandlesCloseOnce) {
    KAM_TestFolder folder;
    HANDLE h = CreateFileW(Wide(folder.Sub("f")).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_FALSE(CloseHandle(h));
    EXPECT_FALSE(CloseHandle(nullptr));
    EXPECT_FALSE(CloseHandle(INVALID_HANDLE_VALUE));
    int notAHandle = 0;
    EXPECT_FALSE(CloseHandle(&notAHandle));
}

// A page or document written beside its target is put in place by one rename.
TEST(WinFiles, MoveReplacesAFileOnlyWhenAskedAndNeverAFolderOrReadOnlyFile) {
    KAM_TestFolder folder;
    auto write = [&](const char* name, const char* text) { std::ofstream(folder.Sub(name)) << text; };
    auto read = [&](const char* name) {
        std::ifstream in(folder.Sub(name));
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::wstring a = Wide(folder.Sub("a")), b = Wide(folder.Sub("b")), d = Wide(folder.Sub("d"));
    write("a", "new");
    write("b", "old");
    EXPECT_FALSE(MoveFileExW(a.c_str(), b.c_str(), 0));  // taken
    EXPECT_EQ(read("b"), "old");
    ASSERT_TRUE(MoveFileExW(a.c_str(), b.c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(read("b"), "new");
    EXPECT_EQ(GetFileAttributesW(a.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(MoveFileExW(a.c_str(), b.c_str(), MOVEFILE_REPLACE_EXISTING));  // gone
    ASSERT_TRUE(CreateDirectoryW(d.c_str(), nullptr));
    EXPECT_FALSE(MoveFileExW(b.c_str(), d.c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_FALSE(MoveFileExW(d.c_str(), a.c_str(), MOVEFILE_REPLACE_EXISTING));
    write("a", "newer");
    ::chmod(folder.Sub("b").c_str(), 0444);
    EXPECT_FALSE(MoveFileExW(a.c_str(), b.c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(read("b"), "new");
    EXPECT_TRUE(MoveFileExW(a.c_str(), Wide(folder.Sub("c")).c_str(), 0));
    EXPECT_EQ(read("c"), "newer");
    EXPECT_FALSE(MoveFileExW(L"", b.c_str(), 0));
    EXPECT_FALSE(MoveFileExW(b.c_str(), nullptr, 0));
}

TEST(WinFiles, FoldersAreMadeAndRemovedOneAtATime) {
    KAM_TestFolder folder;
    const std::wstring a = Wide(folder.Sub("a")), ab = Wide(folder.Sub("a\\b"));
    EXPECT_FALSE(CreateDirectoryW(ab.c_str(), nullptr));  // parent missing
    EXPECT_TRUE(CreateDirectoryW(a.c_str(), nullptr));
    EXPECT_FALSE(CreateDirectoryW(a.c_str(), nullptr));  // exists
    EXPECT_TRUE(CreateDirectoryW(ab.c_str(), nullptr));
    EXPECT_TRUE(std::filesystem::is_directory(folder.Sub("a/b")));
    EXPECT_FALSE(DeleteFileW(ab.c_str()));      // a folder is no file
    EXPECT_FALSE(RemoveDirectoryW(a.c_str()));  // not empty
    EXPECT_TRUE(RemoveDirectoryW(ab.c_str()));
    EXPECT_TRUE(RemoveDirectoryW(a.c_str()));
    EXPECT_EQ(GetFileAttributesW(a.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(CreateDirectoryW(L"", nullptr));
}

TEST(WinFiles, CurrentFolderFollowsTheBufferConvention) {
    KAM_TestFolder folder;
    const std::string real = std::filesystem::canonical(folder.Path()).string();
    ASSERT_TRUE(SetCurrentDirectoryW(Wide(folder.Path()).c_str()));
    const std::wstring expected = Wide(real);
    std::vector<wchar_t> buffer(MAX_PATH, L'#');
    EXPECT_EQ(GetCurrentDirectoryW(MAX_PATH, buffer.data()), expected.size());
    EXPECT_EQ(std::wstring(buffer.data()), expected);
    // Too small: nothing written, the size with the terminator comes back.
    std::vector<wchar_t> small(3, L'#');
    EXPECT_EQ(GetCurrentDirectoryW(3, small.data()), expected.size() + 1);
    EXPECT_EQ(small[0], L'#');
    EXPECT_EQ(GetCurrentDirectoryW(static_cast<DWORD>(expected.size()), buffer.data()), expected.size() + 1);
    EXPECT_FALSE(SetCurrentDirectoryW(Wide(folder.Sub("missing")).c_str()));
}

TEST(ShellFolders, AppDataIsTheXdgConfigHome) {
    KAM_TestFolder folder;
    struct Case {
        const char* name;
        std::optional<std::string> xdg;  // none: unset
        std::string home;
        HRESULT result;
        std::string expected;
    };
    const std::string config = folder.Sub("config"), home = folder.Sub("home");
    const Case cases[] = {
        {"XDG_CONFIG_HOME", config, home, S_OK, config},
        {"trailing slash dropped", config + "/", home, S_OK, config},
        {"unset: ~/.config", std::nullopt, home, S_OK, home + "/.config"},
        {"empty: ~/.config", "", home, S_OK, home + "/.config"},
        {"relative is ignored", "rel/config", home + "/", S_OK, home + "/.config"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.xdg)
            ::setenv("XDG_CONFIG_HOME", c.xdg->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
        ::setenv("HOME", c.home.c_str(), 1);
        wchar_t buffer[MAX_PATH];
        EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, buffer), c.result);
        EXPECT_EQ(std::wstring(buffer), Wide(c.expected));
    }
    wchar_t buffer[MAX_PATH];
    EXPECT_EQ(SHGetFolderPathW(nullptr, 0x0005, nullptr, 0, buffer), E_FAIL);
    const std::string tooLong = "/" + std::string(MAX_PATH, 'x');
    ::setenv("XDG_CONFIG_HOME", tooLong.c_str(), 1);
    EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, buffer), E_FAIL);

    // With the create flag, a missing folder and its parents are made.
    const std::string fresh = folder.Sub("new/app/data");
    ::setenv("XDG_CONFIG_HOME", fresh.c_str(), 1);
    EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, buffer), S_OK);
    EXPECT_TRUE(std::filesystem::is_directory(fresh));
}

}  // namespace
