// Tests of the private-profile (INI) functions: reading, lists, writing and file replacement.
#include "platform/windows/win_profile.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

namespace {

std::wstring Wide(const std::string& path) { return std::wstring(path.begin(), path.end()); }

std::wstring ReadValue(const std::wstring& file, const wchar_t* section, const wchar_t* key, const wchar_t* def,
                       DWORD size = 256) {
    std::vector<wchar_t> buffer(size + 1, L'#');
    const DWORD n = GetPrivateProfileStringW(section, key, def, buffer.data(), size, file.c_str());
    EXPECT_EQ(buffer[n], L'\0');
    return std::wstring(buffer.data(), n);
}

// The names of a list answer, and the count the call returned.
std::vector<std::wstring> ReadList(const std::wstring& file, const wchar_t* section, DWORD size, DWORD* count) {
    std::vector<wchar_t> buffer(size, L'#');
    *count = GetPrivateProfileStringW(section, nullptr, L"dflt", buffer.data(), size, file.c_str());
    std::vector<std::wstring> names;
    for (DWORD i = 0; i < *count;) {
        std::wstring name(buffer.data() + i);
        i += static_cast<DWORD>(name.size()) + 1;
        names.push_back(name);
    }
    // Each name ends in a terminator, and the list in one more.
    EXPECT_EQ(buffer[*count], L'\0');
    if (*count > 0) {
        EXPECT_EQ(buffer[*count - 1], L'\0');
    }
    return names;
}

TEST(WinProfile, ReadsValuesAsWindowsDoes) {
    struct Case {
        const char* name;
        std::optional<std::string> file;  // none: no file at all
        const wchar_t* section;
        const wchar_t* key;
        const wchar_t* def;
        std::wstring expected;
    };
    const Case cases[] = {
        {"plain key", "[s]\r\nk=v\r\n", L"s", L"k", L"d", L"v"},
        {"names ignore case", "[Settings]\r\nUseShading=1\r\n", L"SETTINGS", L"useshading", L"d", L"1"},
        {"blanks around names and value", "  [ s ]  \r\n  k  =  v w  \r\n", L" s", L"k ", L"d", L"v w"},
        {"double quotes dropped", "[s]\r\nk=\" v \"\r\n", L"s", L"k", L"d", L" v "},
        {"single quotes dropped", "[s]\r\nk='v'\r\n", L"s", L"k", L"d", L"v"},
        {"unpaired quote kept", "[s]\r\nk=\"v\r\n", L"s", L"k", L"d", L"\"v"},
        {"value holds '='", "[s]\r\na=b=c\r\n", L"s", L"a", L"d", L"b=c"},
        {"empty value is a value", "[s]\r\nk=\r\n", L"s", L"k", L"d", L""},
        {"missing key", "[s]\r\nk=v\r\n", L"s", L"x", L"d", L"d"},
        {"missing section", "[s]\r\nk=v\r\n", L"t", L"k", L"d", L"d"},
        {"missing file", std::nullopt, L"s", L"k", L"d", L"d"},
        {"null default", std::nullopt, L"s", L"k", nullptr, L""},
        {"default loses trailing blanks", std::nullopt, L"s", L"k", L" d  ", L" d"},
        {"key of another section", "[a]\r\nk=1\r\n[b]\r\nj=2\r\n", L"b", L"k", L"d", L"d"},
        {"duplicate key: the first counts", "[s]\r\nk=1\r\nk=2\r\n", L"s", L"k", L"d", L"1"},
        {"duplicate section: both are searched", "[s]\r\na=1\r\n[t]\r\n[S]\r\nb=2\r\n", L"s", L"b", L"d", L"2"},
        {"broken lines around a key", "[s]\r\ngarbage\r\n=orphan\r\n\x01\x02\r\nk=v\r\n", L"s", L"k", L"d", L"v"},
        {"line without '=' is no key", "[s]\r\nk\r\n", L"s", L"k", L"d", L"d"},
        {"blank key is no key", "[s]\r\n =v\r\n", L"s", L"", L"d", L"d"},
        {"comment is no key", "[s]\r\n;k=v\r\n", L"s", L";k", L"d", L"d"},
        {"key before any section", "k=v\r\n[s]\r\n", L"s", L"k", L"d", L"d"},
        {"no trailing line end", "[s]\r\na=1\r\nk=v", L"s", L"k", L"d", L"v"},
        {"LF line ends", "[s]\na=1\nk=v\n", L"s", L"k", L"d", L"v"},
        {"CR line ends", "[s]\ra=1\rk=v\r", L"s", L"k", L"d", L"v"},
        {"header without bracket", "[s\r\nk=v\r\n", L"s", L"k", L"d", L"v"},
        {"ISO-8859-1 bytes", "[s]\r\nk=caf\xe9 \xff\r\n", L"s", L"k", L"d", L"caf\u00e9 \u00ff"},
        {"ISO-8859-1 names fold case", "[\xc9t\xe9]\r\nk=v\r\n", L"\u00e9T\u00c9", L"k", L"d", L"v"},
        {"empty file", "", L"s", L"k", L"d", L"d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_TestFolder folder;
        const std::string path = folder.Sub("f.ini");
        if (c.file) KAM_TestFolder::WriteBytes(path, *c.file);
        EXPECT_EQ(ReadValue(Wide(path), c.section, c.key, c.def), c.expected);
    }
}

TEST(WinProfile, CutsValuesToTheBuffer) {
    KAM_TestFolder folder;
    const std::string path = folder.Sub("f.ini");
    KAM_TestFolder::WriteBytes(path, "[s]\r\nk=abcdef\r\n");
    struct Case {
        DWORD size;
        std::wstring expected;
    };
    for (const Case& c : {Case{256, L"abcdef"}, Case{7, L"abcdef"}, Case{6, L"abcde"}, Case{1, L""}}) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(ReadValue(Wide(path), L"s", L"k", L"d", c.size), c.expected);
    }
    // The default is cut the same way, and no buffer means nothing is copied.
    EXPECT_EQ(ReadValue(Wide(path), L"s", L"x", L"default", 4), L"def");
    EXPECT_EQ(GetPrivateProfileStringW(L"s", L"k", L"d", nullptr, 10, Wide(path).c_str()), 0u);
}

TEST(WinProfile, ListsSectionsAndKeys) {
    KAM_TestFolder folder;
    const std::wstring file = Wide(folder.Sub("f.ini"));
    KAM_TestFolder::WriteBytes(folder.Sub("f.ini"),
                               "junk\r\n[One]\r\na=1\r\nB = 2\r\nbroken\r\nA=3\r\n[two]\r\n[ONE]\r\nc=4\r\n");
    DWORD count = 0;
    EXPECT_EQ(ReadList(file, nullptr, 100, &count), (std::vector<std::wstring>{L"One", L"two"}));
    EXPECT_EQ(count, 8u);
    EXPECT_EQ(ReadList(file, L"one", 100, &count), (std::vector<std::wstring>{L"a", L"B", L"c"}));
    EXPECT_EQ(ReadList(file, L"two", 100, &count), (std::vector<std::wstring>{}));
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(ReadList(file, L"none", 100, &count), (std::vector<std::wstring>{}));

    // A list that does not fit is cut and double-terminated, and size - 2 comes back.
    std::vector<wchar_t> small(5, L'#');
    EXPECT_EQ(GetPrivateProfileStringW(L"one", nullptr, nullptr, small.data(), 5, file.c_str()), 3u);
    EXPECT_EQ(std::wstring(small.data(), 5), std::wstring(L"a\0B\0\0", 5));

    std::vector<wchar_t> names(100, L'#');
    EXPECT_EQ(GetPrivateProfileSectionNamesW(names.data(), 100, file.c_str()), 8u);
    EXPECT_EQ(std::wstring(names.data(), 9), std::wstring(L"One\0two\0\0", 9));
}

TEST(WinProfile, WritesOneLineAndKeepsTheRest) {
    struct Case {
        const char* name;
        std::optional<std::string> before;
        const wchar_t* section;
        const wchar_t* key;
        const wchar_t* value;
        bool ok;
        std::optional<std::string> after;  // none: no file
    };
    const Case cases[] = {
        {"new file", std::nullopt, L"s", L"k", L"v", true, "[s]\r\nk=v\r\n"},
        {"new section at the end", "[a]\r\nx=1\r\n", L"s", L"k", L"v", true, "[a]\r\nx=1\r\n[s]\r\nk=v\r\n"},
        {"new key before the blank separator", "[s]\r\na=1\r\n\r\n[t]\r\nb=2\r\n", L"s", L"k", L"v", true,
         "[s]\r\na=1\r\nk=v\r\n\r\n[t]\r\nb=2\r\n"},
        {"new key into an empty section", "[s]\r\n[t]\r\n", L"s", L"k", L"v", true, "[s]\r\nk=v\r\n[t]\r\n"},
        {"update keeps the file's spelling", "[S]\r\n  Key = old \r\nz=0\r\n", L"s", L"KEY", L"new", true,
         "[S]\r\nKey=new\r\nz=0\r\n"},
        {"update of the first duplicate only", "[s]\r\nk=1\r\nk=2\r\n", L"s", L"k", L"3", true,
         "[s]\r\nk=3\r\nk=2\r\n"},
        {"no trailing line end", "[s]\r\na=1", L"s", L"k", L"v", true, "[s]\r\na=1\r\nk=v\r\n"},
        {"LF file becomes CR LF", "[s]\na=1\n", L"s", L"a", L"2", true, "[s]\r\na=2\r\n"},
        {"broken lines and 8-bit bytes survive", "; c\xe9\r\n[s]\r\n??\xff\r\n=x\r\nk=1\r\n[t]\r\nu=\xe9\r\n", L"s",
         L"k", L"2", true, "; c\xe9\r\n[s]\r\n??\xff\r\n=x\r\nk=2\r\n[t]\r\nu=\xe9\r\n"},
        {"characters outside ISO-8859-1 become '?'", std::nullopt, L"s", L"k", L"\u00e9\u20ac", true,
         "[s]\r\nk=\xe9?\r\n"},
        {"empty value", std::nullopt, L"s", L"k", L"", true, "[s]\r\nk=\r\n"},
        {"null value deletes every duplicate", "[s]\r\nk=1\r\na=2\r\nK=3\r\n[t]\r\nk=4\r\n", L"s", L"k", nullptr, true,
         "[s]\r\na=2\r\n[t]\r\nk=4\r\n"},
        {"null key deletes every section of the name", "x=0\r\n[s]\r\na=1\r\n[t]\r\nb=2\r\n[S]\r\nc=3\r\n", L"s",
         nullptr, nullptr, true, "x=0\r\n[t]\r\nb=2\r\n"},
        {"deleting from no file makes none", std::nullopt, L"s", L"k", nullptr, true, std::nullopt},
        {"deleting a missing key leaves the bytes", "[s]\na=1", L"s", L"k", nullptr, true, "[s]\na=1"},
        {"key with '='", "[s]\r\n", L"s", L"a=b", L"v", false, "[s]\r\n"},
        {"key with a line break", "[s]\r\n", L"s", L"a\nb", L"v", false, "[s]\r\n"},
        {"comment key", "[s]\r\n", L"s", L";a", L"v", false, "[s]\r\n"},
        {"section key", "[s]\r\n", L"s", L"[a", L"v", false, "[s]\r\n"},
        {"blank key", "[s]\r\n", L"s", L"  ", L"v", false, "[s]\r\n"},
        {"value with a line break", "[s]\r\n", L"s", L"k", L"v\r\n[evil]", false, "[s]\r\n"},
        {"section with ']'", "[s]\r\n", L"a]b", L"k", L"v", false, "[s]\r\n"},
        {"null section", "[s]\r\n", nullptr, L"k", L"v", false, "[s]\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_TestFolder folder;
        const std::string path = folder.Sub("f.ini");
        if (c.before) KAM_TestFolder::WriteBytes(path, *c.before);
        EXPECT_EQ(WritePrivateProfileStringW(c.section, c.key, c.value, Wide(path).c_str()), c.ok ? TRUE : FALSE);
        EXPECT_EQ(KAM_TestFolder::ReadBytes(path), c.after);
        // Nothing but the file is left in its folder.
        EXPECT_EQ(KAM_TestFolder::List(folder.Path()).size(), c.after ? 4u : 3u);
    }
}

TEST(WinProfile, WrittenValuesReadBack) {
    KAM_TestFolder folder;
    const std::wstring file = Wide(folder.Sub("round.ini"));
    struct Entry {
        const wchar_t* section;
        const wchar_t* key;
        const wchar_t* value;
    };
    const Entry entries[] = {
        {L"settings", L"UseShading", L"1"},   {L"settings", L"Ratio", L"0.500000"},      {L"Language", L"Help", L"de"},
        {L"settings", L"List", L"1;;2;;3;;"}, {L"Other", L"Name", L"caf\u00e9 au lait"}, {L"settings", L"Empty", L""}};
    for (const Entry& e : entries) ASSERT_TRUE(WritePrivateProfileStringW(e.section, e.key, e.value, file.c_str()));
    // Overwrite one, so that an update in the middle of the file does not disturb its neighbours.
    ASSERT_TRUE(WritePrivateProfileStringW(L"SETTINGS", L"ratio", L"2e+13", file.c_str()));
    for (const Entry& e : entries) {
        SCOPED_TRACE(testing::Message() << e.key);
        const std::wstring expected = std::wstring(e.key) == L"Ratio" ? L"2e+13" : e.value;
        EXPECT_EQ(ReadValue(file, e.section, e.key, L"missing"), expected);
    }
}

TEST(WinProfile, RefusesFilesItCannotReplace) {
    KAM_TestFolder folder;
    // A missing folder: nothing is created.
    const std::string nested = folder.Sub("no/such/f.ini");
    EXPECT_FALSE(WritePrivateProfileStringW(L"s", L"k", L"v", Wide(nested).c_str()));
    EXPECT_FALSE(std::filesystem::exists(folder.Sub("no")));
    // A folder where the file should be.
    std::filesystem::create_directory(folder.Sub("dir.ini"));
    EXPECT_FALSE(WritePrivateProfileStringW(L"s", L"k", L"v", Wide(folder.Sub("dir.ini")).c_str()));
    // A read-only file keeps its bytes.
    const std::string locked = folder.Sub("locked.ini");
    KAM_TestFolder::WriteBytes(locked, "[s]\r\nk=1\r\n");
    ::chmod(locked.c_str(), 0444);
    EXPECT_FALSE(WritePrivateProfileStringW(L"s", L"k", L"2", Wide(locked).c_str()));
    EXPECT_EQ(KAM_TestFolder::ReadBytes(locked), "[s]\r\nk=1\r\n");
    EXPECT_EQ(KAM_TestFolder::List(folder.Path()),
              (std::vector<std::string>{"config", "dir.ini", "home", "locked.ini", "tmp"}));
}

TEST(WinProfile, ReplacingKeepsModeAndLinks) {
    KAM_TestFolder folder;
    const std::string real = folder.Sub("real.ini"), link = folder.Sub("link.ini");
    KAM_TestFolder::WriteBytes(real, "[s]\r\nk=1\r\n");
    ::chmod(real.c_str(), 0600);
    std::filesystem::create_symlink(real, link);
    ASSERT_TRUE(WritePrivateProfileStringW(L"s", L"k", L"2", Wide(link).c_str()));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(KAM_TestFolder::ReadBytes(real), "[s]\r\nk=2\r\n");
    struct stat st;
    ASSERT_EQ(::stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// The hidden names in the folder: what a writer leaves beside its file.
std::vector<std::string> Hidden(const std::string& folder) {
    std::vector<std::string> out;
    for (const std::string& name : KAM_TestFolder::List(folder))
        if (name[0] == '.') out.push_back(name);
    return out;
}

TEST(WinProfile, WritersLeaveNoTemporaryBehind) {
    const std::string old_text = "[s]\r\nk=1\r\n";
    struct Case {
        const char* name;
        // Given the file, a write of it that fails or is killed; what the file holds afterwards.
        std::function<void(const std::string&)> write;
    };
    const Case cases[] = {
        {"a write refused for the file-size limit",
         [](const std::string& file) {
             const kam_test::ChildEnd end = kam_test::RunInChild(
                 [&] {
                     return WritePrivateProfileStringW(L"s", L"long", std::wstring(4000, L'x').c_str(),
                                                       Wide(file).c_str())
                                ? 1
                                : 0;
                 },
                 1024);
             EXPECT_TRUE(end.exited && end.code == 0) << "the write reports the failure";
         }},
        {"writers killed at random moments",
         [](const std::string& file) {
             std::mt19937 rng(14);
             std::uniform_int_distribution<int> moment(0, 3000);
             for (int run = 0; run < 50; ++run) {
                 kam_test::KillChildAfter(
                     [&] {
                         for (int i = 0; i < 1000; ++i)
                             if (!WritePrivateProfileStringW(L"s", L"n", std::to_wstring(i).c_str(),
                                                             Wide(file).c_str()))
                                 return 1;
                         return 0;
                     },
                     std::chrono::microseconds(moment(rng)));
                 const std::optional<std::string> now = KAM_TestFolder::ReadBytes(file);
                 ASSERT_TRUE(now.has_value());
                 EXPECT_EQ(now->rfind("[s]\r\nk=1\r\n", 0), 0u) << *now;
             }
             // Whatever the kills left is younger than a minute and stays; made older, the next write
             // removes it.
             for (const std::string& name : Hidden(std::filesystem::path(file).parent_path().string())) {
                 const std::string p = std::filesystem::path(file).parent_path().string() + "/" + name;
                 const timespec when[2] = {{std::time(nullptr) - 61, 0}, {std::time(nullptr) - 61, 0}};
                 EXPECT_EQ(::utimensat(AT_FDCWD, p.c_str(), when, 0), 0);
             }
             EXPECT_TRUE(WritePrivateProfileStringW(L"s", L"n", L"done", Wide(file).c_str()));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_TestFolder folder;
        const std::string file = folder.Sub("settings.ini");
        KAM_TestFolder::WriteBytes(file, old_text);
        c.write(file);
        EXPECT_EQ(KAM_TestFolder::ReadBytes(file)->rfind(old_text, 0), 0u);
        EXPECT_TRUE(Hidden(folder.Path()).empty()) << Hidden(folder.Path()).size() << " left";
    }
}

TEST(WinProfile, OnlyStaleTemporariesOfTheFileAreRemoved) {
    KAM_TestFolder folder;
    const std::string file = folder.Sub("settings.ini");
    struct Leftover {
        const char* name;
        int age_seconds;
        bool stays;
    };
    const Leftover leftovers[] = {
        {".settings.ini.kam-save-Ab3dE9", 3600, false}, {".settings.ini.kam-save-zzzzzz", 61, false},
        {".settings.ini.kam-save-Qr5tY7", 5, true},    // perhaps a writer at work that takes no lock
        {".other.ini.kam-save-Ab3dE9", 3600, true},    // another file's
        {".settings.ini.kam-save-Ab3dE", 3600, true},  // not a name mkstemp makes
        {".settings.ini.kam-save-Ab3dE9x", 3600, true}, {".settings.ini.kam-save-Ab_dE9", 3600, true},
        {".settings.ini.Ab3dE9", 3600, true},  // a user's look-alike without the program's mark
        {".settings.ini.backup", 3600, true},
    };
    for (const Leftover& l : leftovers) {
        const std::string p = folder.Sub(l.name);
        KAM_TestFolder::WriteBytes(p, "[partial");
        const timespec when[2] = {{std::time(nullptr) - l.age_seconds, 0}, {std::time(nullptr) - l.age_seconds, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), when, 0), 0);
    }
    // A write that changes nothing writes no file and removes nothing.
    KAM_TestFolder::WriteBytes(file, "[s]\r\nk=1\r\n");
    ASSERT_TRUE(WritePrivateProfileStringW(L"s", L"k", L"1", Wide(file).c_str()));
    EXPECT_EQ(Hidden(folder.Path()).size(), std::size(leftovers));
    ASSERT_TRUE(WritePrivateProfileStringW(L"s", L"k", L"2", Wide(file).c_str()));
    for (const Leftover& l : leftovers) {
        SCOPED_TRACE(l.name);
        EXPECT_EQ(std::filesystem::exists(folder.Sub(l.name)), l.stays);
    }
}

TEST(WinProfile, BackslashPathsReachTheFile) {
    KAM_TestFolder folder;
    std::filesystem::create_directories(folder.Sub("a/b"));
    std::wstring windowsForm = Wide(folder.Sub("a\\b\\f.ini"));
    ASSERT_TRUE(WritePrivateProfileStringW(L"s", L"k", L"v", windowsForm.c_str()));
    EXPECT_EQ(KAM_TestFolder::ReadBytes(folder.Sub("a/b/f.ini")), "[s]\r\nk=v\r\n");
    EXPECT_EQ(ReadValue(Wide(folder.Sub("a/b/f.ini")), L"s", L"k", L"d"), L"v");
}

// A text of many keys, larger than one read, so that a fault can strike part-way.
std::string ManyKeys(int count) {
    std::string text = "[s]\r\n";
    for (int i = 0; i < count; ++i) text += "key" + std::to_string(i) + "=value number " + std::to_string(i) + "\r\n";
    return text;
}

// Lets the first read through and fails every later one, as a disk error part-way would.
int g_readsLeft = 0;
ssize_t FailingRead(int fd, void* buffer, size_t size) {
    if (g_readsLeft-- > 0) return ::read(fd, buffer, size);
    errno = EIO;
    return -1;
}

TEST(WinProfile, AFileThatCannotBeReadIsLeftAlone) {
    KAM_TestFolder folder;
    const std::string path = folder.Sub("f.ini");
    const std::string before = ManyKeys(2000);
    KAM_TestFolder::WriteBytes(path, before);

    struct Fault {
        const char* name;
        int readsLeft;
    };
    for (const Fault& f : {Fault{"at the first read", 0}, Fault{"part-way", 1}}) {
        SCOPED_TRACE(f.name);
        g_readsLeft = f.readsLeft;
        const kam_win::ProfileReadFunction saved = kam_win::SetProfileReadFunction(&FailingRead);
        const BOOL wrote = WritePrivateProfileStringW(L"s", L"new", L"1", Wide(path).c_str());
        const BOOL deleted = WritePrivateProfileStringW(L"s", L"key1", nullptr, Wide(path).c_str());
        (void)kam_win::SetProfileReadFunction(saved);  // the previous one is ::read
        EXPECT_FALSE(wrote);
        EXPECT_FALSE(deleted);
        EXPECT_EQ(KAM_TestFolder::ReadBytes(path), before);
    }
}

TEST(WinProfile, AFileItMayWriteButNotReadIsLeftAlone) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads any file";
    KAM_TestFolder folder;
    const std::string path = folder.Sub("f.ini");
    const std::string before = ManyKeys(2000);
    KAM_TestFolder::WriteBytes(path, before);
    ::chmod(path.c_str(), 0200);
    EXPECT_FALSE(WritePrivateProfileStringW(L"s", L"new", L"1", Wide(path).c_str()));
    ::chmod(path.c_str(), 0600);
    EXPECT_EQ(KAM_TestFolder::ReadBytes(path), before);
}

TEST(WinProfile, ConcurrentWritersKeepEachOthersKeys) {
    KAM_TestFolder folder;
    const std::wstring file = Wide(folder.Sub("shared.ini"));
    constexpr int kKeys = 80;
    bool allWritten[2] = {true, true};
    auto writer = [&](int which) {
        for (int i = 0; i < kKeys; ++i) {
            const std::wstring key = L"w" + std::to_wstring(which) + L"k" + std::to_wstring(i);
            allWritten[which] = WritePrivateProfileStringW(L"s", key.c_str(), L"1", file.c_str()) && allWritten[which];
        }
    };
    std::thread first(writer, 0), second(writer, 1);
    first.join();
    second.join();
    EXPECT_TRUE(allWritten[0]);
    EXPECT_TRUE(allWritten[1]);
    int kept = 0;
    for (int which = 0; which < 2; ++which)
        for (int i = 0; i < kKeys; ++i) {
            const std::wstring key = L"w" + std::to_wstring(which) + L"k" + std::to_wstring(i);
            kept += ReadValue(file, L"s", key.c_str(), L"") == L"1";
        }
    EXPECT_EQ(kept, 2 * kKeys);
    EXPECT_EQ(KAM_TestFolder::List(folder.Path()), (std::vector<std::string>{"config", "home", "shared.ini", "tmp"}));
}

TEST(WinProfile, ManySectionsListInLinearTime) {
    // 2 x 10^4 sections, each name twice in another case: a quadratic de-duplication takes seconds.
    KAM_TestFolder folder;
    const std::string path = folder.Sub("big.ini");
    constexpr int kSections = 20000;
    std::string text;
    for (int i = 0; i < kSections; ++i) text += "[sec" + std::to_string(i) + "]\r\nk=1\r\n";
    for (int i = 0; i < kSections; ++i) text += "[SEC" + std::to_string(i) + "]\r\n";
    KAM_TestFolder::WriteBytes(path, text);
    DWORD count = 0;
    const std::vector<std::wstring> names = ReadList(Wide(path), nullptr, 2000000, &count);
    ASSERT_EQ(names.size(), static_cast<size_t>(kSections));
    EXPECT_EQ(names.front(), L"sec0");
    EXPECT_EQ(names.back(), L"sec" + std::to_wstring(kSections - 1));
    EXPECT_TRUE(kam_win::ProfileSectionHasKey(L"Sec19999", Wide(path).c_str()));
    EXPECT_FALSE(kam_win::ProfileSectionHasKey(L"sec20000", Wide(path).c_str()));
}

}  // namespace
