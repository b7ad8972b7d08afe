// Tests of KAM_WinFileSystem and KAM_FileName: path syntax, real files and the process-wide instance.
#include "core/file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "core/file_name.h"
#include "core/win_file_system.h"
#include "tests/support/temp_folder.h"

namespace {

std::string Text(const KAM_String& s) { return std::string(s.c_str(), s.GetLength()); }

// The Windows form of a Linux path, as a caller of the file system writes it.
std::string Backslashed(std::string path) {
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

// Installs a fresh process-wide file system for one test and removes it afterwards.
struct FileSystemScope {
    FileSystemScope() { InitFileSystem(); }
    ~FileSystemScope() { ReleaseFileSystem(); }
};

// A Windows machine's answers for the current folder, for the path rules that do not touch files.
class FixedFolderFileSystem : public KAM_WinFileSystem {
public:
    KAM_String GetCurrentDirectory() override { return KAM_String("D:\\w"); }
};

TEST(FileSystem, NormalizesWindowsPaths) {
    KAM_WinFileSystem fs;
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"C:/a//b/", "C:\\a\\b"},
        {"C:\\\\\\a\\\\b", "C:\\a\\b"},
        {"\\\\server\\share\\f", "\\\\server\\share\\f"},  // a network path keeps its pair
        {"//server//share/", "\\\\server\\share"},
        {"\\\\\\x", "\\\\x"},
        {"C:\\", "C:"},
        {"a\\\\", "a"},  // the run shrinks to one, then the trailing one goes
        {"/home/u/data", "\\home\\u\\data"},
        {"data", "data"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(Text(fs.NormalizePath(KAM_String(c.in))), c.out);
    }
}

TEST(FileSystem, TellsAbsolutePaths) {
    KAM_WinFileSystem fs;
    struct Case {
        const char* path;
        bool absolute;
    };
    const Case cases[] = {{"C:\\x", true}, {"\\x", true},      {"\\\\server\\s", true}, {"c:", true},  {"x\\C:", false},
                          {"", false},     {"data\\x", false}, {"ab:c", false},         {"/x", false}, {":x", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(fs.IsAbsolutePath(KAM_String(c.path)), c.absolute);
    }
    EXPECT_EQ(fs.GetSeparator(), '\\');
    EXPECT_TRUE(fs.IsKindOf("KAM_FileSystem"));
    EXPECT_TRUE(fs.IsKindOf("KAM_WinFileSystem"));
    EXPECT_STREQ(fs.GetClassName(), "KAM_WinFileSystem");
}

TEST(FileName, RelativePathsGoBelowTheCurrentFolder) {
    KAM_FileSystem_ptr windows;
    windows = new FixedFolderFileSystem();
    SetFileSystem(windows);
    struct Case {
        const char* in;
        const char* path;
    };
    const Case cases[] = {
        {"data", "D:\\w\\data"}, {"sub/data/", "D:\\w\\sub\\data"}, {"C:/x//y", "C:\\x\\y"}, {"\\rooted", "\\rooted"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(Text(KAM_FileName(c.in).GetPath()), c.path);
    }
    ReleaseFileSystem();
    // Without a file system the path stays as given, and nothing exists.
    EXPECT_EQ(Text(KAM_FileName("a/b").GetPath()), "a/b");
    EXPECT_FALSE(FileExists(KAM_FileName("/")));
}

TEST(FileSystem, CreatesQueriesAndDeletesRealFiles) {
    KAM_TestFolder folder;
    FileSystemScope scope;
    KAM_FileSystem_ptr fs = GetFileSystem();
    ASSERT_TRUE(fs);
    std::filesystem::current_path(folder.Path());

    // A relative name lands below the current folder, in the system's own form.
    const KAM_FileName relative("notes.txt");
    EXPECT_EQ(Text(relative.GetPath()), Text(fs->GetCurrentDirectory()) + "\\notes.txt");
    EXPECT_EQ(Text(fs->GetCurrentDirectory()), std::filesystem::current_path().string());

    EXPECT_EQ(fs->GetAccess(relative), 0);
    EXPECT_FALSE(FileExists(relative));
    EXPECT_FALSE(fs->CheckAccess(relative, 0));
    EXPECT_TRUE(fs->CreateFile(relative));
    EXPECT_TRUE(std::filesystem::is_regular_file(folder.Sub("notes.txt")));
    EXPECT_EQ(fs->GetAccess(relative), 7);
    EXPECT_TRUE(FileExists(relative));
    EXPECT_TRUE(fs->CheckAccess(relative, 0));
    EXPECT_FALSE(fs->CheckAccess(relative, 4));  // writable

    // Creating it again fails and leaves the contents.
    KAM_TestFolder::WriteBytes(folder.Sub("notes.txt"), "kept");
    EXPECT_FALSE(fs->CreateFile(relative));
    EXPECT_EQ(KAM_TestFolder::ReadBytes(folder.Sub("notes.txt")), "kept");

    ::chmod(folder.Sub("notes.txt").c_str(), 0444);
    EXPECT_TRUE(fs->CheckAccess(relative, 4));
    EXPECT_FALSE(fs->DeleteFile(relative));  // read-only
    ::chmod(folder.Sub("notes.txt").c_str(), 0644);
    EXPECT_TRUE(fs->DeleteFile(relative));
    EXPECT_FALSE(FileExists(relative));
    EXPECT_FALSE(fs->DeleteFile(relative));

    // Absolute names in Windows form, folders included.
    const KAM_FileName dir(Backslashed(folder.Sub("made")).c_str());
    EXPECT_TRUE(fs->CreateDirectory(dir));
    EXPECT_FALSE(fs->CreateDirectory(dir));
    EXPECT_TRUE(std::filesystem::is_directory(folder.Sub("made")));
    EXPECT_TRUE(FileExists(KAM_FileName((folder.Sub("made") + "/").c_str())));
    EXPECT_FALSE(fs->CreateFile(dir));
    EXPECT_FALSE(fs->DeleteFile(dir));
    EXPECT_FALSE(fs->CreateDirectory(KAM_FileName(folder.Sub("no/such/dir").c_str())));
}

TEST(FileSystem, EightBitFolderNamesReachTheSameFolder) {
    KAM_TestFolder folder;
    FileSystemScope scope;
    // A folder whose name is not ASCII: the current folder comes back one byte a character, and
    // a file made below it must land in that same folder.
    const std::string name = folder.Sub("caf\xc3\xa9");
    std::filesystem::create_directory(name);
    std::filesystem::current_path(name);
    const KAM_FileName file("x.txt");
    ASSERT_TRUE(GetFileSystem()->CreateFile(file));
    EXPECT_TRUE(std::filesystem::is_regular_file(name + "/x.txt"));
    EXPECT_TRUE(FileExists(file));
}

TEST(FileSystem, ProcessWideObjectLivesBetweenInitAndRelease) {
    ReleaseFileSystem();
    EXPECT_FALSE(GetFileSystem());
    InitFileSystem();
    KAM_FileSystem_ptr fs = GetFileSystem();
    ASSERT_TRUE(fs);
    EXPECT_TRUE(fs->IsKindOf("KAM_WinFileSystem"));
    ReleaseFileSystem();
    EXPECT_FALSE(GetFileSystem());
    // A holder of its own keeps the object alive.
    EXPECT_EQ(fs->RefCount(), 1);
}

}  // namespace
