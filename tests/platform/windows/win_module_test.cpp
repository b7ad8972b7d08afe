// The module calls: the table of modules LoadLibraryW knows, module file names cut as Windows cuts
// them, and the path helpers on both separators.
#include "platform/windows/win_module.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

TEST(WinModule, TheTableModulesLoadInAnyCaseAndTheirEntriesAreCounted) {
    struct Case {
        const wchar_t* name;
        const char* entry;  // null: the name does not load
        const wchar_t* other_case;
    };
    const Case cases[] = {{L"hhctrl.ocx", "HtmlHelpW", L"HHCTRL.ocx"},
                          {L"HHCtrl.OCX", "HtmlHelpW", L"hhctrl.OCX"},
                          {L"MAPI32.DLL", "MAPISendMail", L"mapi32.dll"},
                          {L"Mapi32.Dll", "MAPISendMail", L"MAPI32.dll"},
                          {L"MAPI32", nullptr, nullptr},
                          {L"hhctrl", nullptr, nullptr},
                          {L"", nullptr, nullptr},
                          {nullptr, nullptr, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name ? std::string(c.name, c.name + std::wcslen(c.name)) : std::string("null"));
        SetLastError(0);
        const HMODULE module = LoadLibraryW(c.name);
        EXPECT_EQ(module != nullptr, c.entry != nullptr);
        if (!c.entry) {
            EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
            continue;
        }
        EXPECT_NE(GetProcAddress(module, c.entry), nullptr);
        std::string lower(c.entry);
        for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_EQ(GetProcAddress(module, lower.c_str()), nullptr);  // export names keep their case
        EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
        EXPECT_EQ(GetProcAddress(module, c.entry[0] == 'H' ? "MAPISendMail" : "HtmlHelpW"), nullptr);
        EXPECT_EQ(GetModuleHandleW(c.other_case), module);
        EXPECT_TRUE(FreeLibrary(module));
        EXPECT_FALSE(FreeLibrary(module));  // freed already
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        EXPECT_EQ(GetProcAddress(module, c.entry), nullptr);  // not loaded any more
        EXPECT_EQ(GetModuleHandleW(c.name), nullptr);
    }
    EXPECT_FALSE(FreeLibrary(nullptr));
    EXPECT_EQ(GetProcAddress(nullptr, "HtmlHelpW"), nullptr);
}

TEST(WinModule, AnAbsentModuleFailsToLoadUntilANewRun) {
    const HMODULE before = LoadLibraryW(L"mapi32.dll");
    ASSERT_NE(before, nullptr);
    EXPECT_TRUE(WinSetModuleAbsent(L"MAPI32.dll", true));
    EXPECT_FALSE(WinSetModuleAbsent(L"other.dll", true));
    SetLastError(0);
    EXPECT_EQ(LoadLibraryW(L"MAPI32.DLL"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    EXPECT_NE(GetProcAddress(before, "MAPISendMail"), nullptr);  // a load made before stays
    EXPECT_NE(LoadLibraryW(L"hhctrl.ocx"), nullptr);             // the others are not touched
    WinFreeAllTableModules();
    const HMODULE again = LoadLibraryW(L"MAPI32.DLL");
    EXPECT_EQ(again, before);
    EXPECT_TRUE(FreeLibrary(again));
}

TEST(WinModule, HtmlHelpCallsReachTheRecorder) {
    std::vector<WinHtmlHelpCall> calls;
    WinSetHtmlHelpRecorder(
        [](const WinHtmlHelpCall& call, void* c) { static_cast<std::vector<WinHtmlHelpCall>*>(c)->push_back(call); },
        &calls);
    const HMODULE module = LoadLibraryW(L"hhctrl.ocx");
    HtmlHelpFunction help = nullptr;
    const FARPROC entry = GetProcAddress(module, "HtmlHelpW");
    ASSERT_NE(entry, nullptr);
    std::memcpy(&help, &entry, sizeof help);
    EXPECT_EQ(help(nullptr, L"mk:@MSITStore:a.chm::b.htm", HH_DISPLAY_TOC, 7), nullptr);
    EXPECT_EQ(help(nullptr, nullptr, HH_DISPLAY_TOPIC, 0), nullptr);
    WinSetHtmlHelpRecorder(nullptr, nullptr);
    (void)help(nullptr, L"unrecorded", 0, 0);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].file, L"mk:@MSITStore:a.chm::b.htm");
    EXPECT_EQ(calls[0].command, HH_DISPLAY_TOC);
    EXPECT_EQ(calls[0].data, 7u);
    EXPECT_EQ(calls[1].file, L"");
    EXPECT_TRUE(FreeLibrary(module));
}

TEST(WinModule, FileNamesAreCutToTheBufferAsWindowsCutsThem) {
    const std::wstring program = std::filesystem::read_symlink("/proc/self/exe").wstring();
    const HMODULE self = GetModuleHandleW(nullptr);
    ASSERT_NE(self, nullptr);
    // The program found again by its path and by its file name, either separator, name case aside.
    std::wstring backslashed = program;
    for (wchar_t& c : backslashed) c = c == L'/' ? L'\\' : c;
    EXPECT_EQ(GetModuleHandleW(backslashed.c_str()), self);
    std::wstring name = std::filesystem::path(program).filename().wstring();
    for (wchar_t& c : name) c = (c >= L'a' && c <= L'z') ? wchar_t(c - L'a' + L'A') : c;
    EXPECT_EQ(GetModuleHandleW(name.c_str()), self);
    struct Case {
        DWORD size;
        DWORD answer;
        DWORD error;
    };
    const DWORD n = static_cast<DWORD>(program.size());
    const Case cases[] = {{n + 1, n, ERROR_SUCCESS},
                          {n, n, ERROR_INSUFFICIENT_BUFFER},
                          {5, 5, ERROR_INSUFFICIENT_BUFFER},
                          {1, 1, ERROR_INSUFFICIENT_BUFFER},
                          {0, 0, ERROR_INSUFFICIENT_BUFFER}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        std::wstring buffer(n + 8, L'#');
        EXPECT_EQ(GetModuleFileNameW(self, buffer.data(), c.size), c.answer);
        EXPECT_EQ(GetLastError(), c.error);
        if (c.size == 0) continue;
        const DWORD kept = std::min(n, c.size - 1);
        EXPECT_EQ(buffer.substr(0, kept), program.substr(0, kept));
        EXPECT_EQ(buffer[kept], L'\0');
        EXPECT_EQ(buffer[kept + 1], L'#');  // nothing written past the buffer
    }
    // A module that is not loaded, and a handle nobody gave.
    EXPECT_EQ(GetModuleHandleW(L"/no/such/library.so"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    EXPECT_EQ(GetModuleHandleW(L"nothing.dll"), nullptr);
    int stray = 0;
    wchar_t buffer[16];
    EXPECT_EQ(GetModuleFileNameW(reinterpret_cast<HMODULE>(&stray), buffer, 16), 0u);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

TEST(WinModule, PathRemoveFileSpecCutsTheLastStepAndKeepsRoots) {
    struct Case {
        const wchar_t* path;
        const wchar_t* left;
        BOOL cut;
    };
    const Case cases[] = {
        {L"/a/b/lib.so", L"/a/b", TRUE},
        {L"C:\\a\\b.dll", L"C:\\a", TRUE},
        {L"C:\\b.dll", L"C:\\", TRUE},
        {L"C:\\", L"C:\\", FALSE},
        {L"/lib.so", L"/", TRUE},
        {L"/", L"/", FALSE},
        {L"lib.so", L"", TRUE},
        {L"", L"", FALSE},
        {L"a\\b/c", L"a\\b", TRUE},
        {L"/a/b/", L"/a/b", TRUE},
        {L"/a/..\\Doc\\x", L"/a/..\\Doc", TRUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path, c.path + std::wcslen(c.path)));
        std::wstring path = c.path;
        path.push_back(L'\0');
        EXPECT_EQ(PathRemoveFileSpecW(path.data()), c.cut);
        EXPECT_EQ(std::wstring(path.c_str()), c.left);
    }
    EXPECT_FALSE(PathRemoveFileSpecW(nullptr));
}

TEST(WinModule, SplitPathGivesDriveFolderNameAndExtension) {
    struct Case {
        const wchar_t* path;
        const wchar_t *drive, *dir, *fname, *ext;
    };
    const Case cases[] = {
        {L"C:\\Program Files\\KAM\\KAM_Plyra.rhp", L"C:", L"\\Program Files\\KAM\\", L"KAM_Plyra", L".rhp"},
        {L"/opt/kam/libKAM_Plyra.so", L"", L"/opt/kam/", L"libKAM_Plyra", L".so"},
        {L"/opt/k.am/lib", L"", L"/opt/k.am/", L"lib", L""},
        {L"name.tar.gz", L"", L"", L"name.tar", L".gz"},
        {L"/opt/kam/", L"", L"/opt/kam/", L"", L""},
        {L"C:file.txt", L"C:", L"", L"file", L".txt"},
        {L"", L"", L"", L"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path, c.path + std::wcslen(c.path)));
        wchar_t drive[_MAX_DRIVE], dir[_MAX_DIR], fname[_MAX_FNAME], ext[_MAX_EXT];
        _wsplitpath(c.path, drive, dir, fname, ext);
        EXPECT_EQ(std::wstring(drive), c.drive);
        EXPECT_EQ(std::wstring(dir), c.dir);
        EXPECT_EQ(std::wstring(fname), c.fname);
        EXPECT_EQ(std::wstring(ext), c.ext);
    }
    // Null outputs are skipped; a folder longer than its buffer is cut to it.
    const std::wstring deep = L"/" + std::wstring(400, L'd') + L"/f.x";
    wchar_t dir[_MAX_DIR];
    _wsplitpath(deep.c_str(), nullptr, dir, nullptr, nullptr);
    EXPECT_EQ(std::wstring(dir), deep.substr(0, _MAX_DIR - 1));
}

}  // namespace
