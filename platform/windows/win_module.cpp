// Modules, module paths and the path helpers of the Win32 stand-in.
#include "platform/windows/win_module.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <map>
#include <mutex>

#include "platform/windows/win_code_page.h"
#include "platform/windows/mapi/win_mapi.h"
#include "platform/windows/win_paths.h"
#include "platform/windows/win_security.h"
#include "platform/windows/win_system_info.h"

namespace {

thread_local DWORD t_last_error = ERROR_SUCCESS;

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool SameNoCase(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    const auto fold = [](wchar_t c) { return c >= L'A' && c <= L'Z' ? wchar_t(c - L'A' + L'a') : c; };
    for (size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i])) return false;
    return true;
}

// The modules the host knows, each with its exports; a handle is the address of its row.
struct TableModule {
    const wchar_t* name;
    const char* function;
    FARPROC (*entry)();
    int loads = 0;
    bool absent = false;  // the host made it fail to load
};

// The system's modules, loaded from the start; a handle is the address of its row. The driver's
// name comes from the probe table at each call (none when it is empty).
struct SystemModule {
    const wchar_t* name;  // null: the driver's
    const char* exports[2];
};
SystemModule g_system[3] = {
    {L"kernel32.dll", {"GetLogicalProcessorInformation", "GetNativeSystemInfo"}},
    {L"opengl32.dll", {nullptr, nullptr}},
    {nullptr, {"DrvGetProcAddress", nullptr}},
};
constexpr const wchar_t* kSystemFolder = L"C:\\Windows\\system32\\";

std::wstring SystemName(const SystemModule& row) { return row.name ? row.name : WinProbedDriver().name; }

SystemModule* SystemRowOf(HMODULE module) {
    for (SystemModule& row : g_system)
        if (reinterpret_cast<HMODULE>(&row) == module) return SystemName(row).empty() ? nullptr : &row;
    return nullptr;
}

bool SameNoCaseSeparators(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const bool sa = a[i] == L'\\' || a[i] == L'/', sb = b[i] == L'\\' || b[i] == L'/';
        if (sa != sb || (!sa && !SameNoCase(std::wstring(1, a[i]), std::wstring(1, b[i])))) return false;
    }
    return true;
}

// The system module a name or path stands for: "kernel32", "kernel32.dll" or its full path.
SystemModule* SystemRowNamed(const std::wstring& typed) {
    for (SystemModule& row : g_system) {
        const std::wstring name = SystemName(row);
        if (name.empty()) continue;
        const std::wstring stem = name.size() > 4 && SameNoCase(name.substr(name.size() - 4), L".dll")
                                      ? name.substr(0, name.size() - 4)
                                      : name;
        if (SameNoCase(typed, name) || SameNoCase(typed, stem) ||
            SameNoCaseSeparators(typed, std::wstring(kSystemFolder) + name))
            return &row;
    }
    return nullptr;
}

INT_PTR DriverFindsNothing() { return 0; }
FARPROC SystemEntry(const SystemModule& row, const char* name) {
    if (!name) return nullptr;
    for (int i = 0; i < 2; ++i) {
        if (!row.exports[i] || std::strcmp(row.exports[i], name) != 0) continue;
        FARPROC out = nullptr;
        if (!row.name) {
            out = &DriverFindsNothing;
        } else if (i == 0) {
            BOOL (*f)(PSYSTEM_LOGICAL_PROCESSOR_INFORMATION, DWORD*) = &GetLogicalProcessorInformation;
            std::memcpy(&out, &f, sizeof out);
        } else {
            void (*f)(LPSYSTEM_INFO) = &GetNativeSystemInfo;
            std::memcpy(&out, &f, sizeof out);
        }
        return out;
    }
    return nullptr;
}

FARPROC HtmlHelpEntry();
FARPROC MapiEntry();

struct Modules {
    std::mutex lock;
    TableModule table[2] = {{L"hhctrl.ocx", "HtmlHelpW", &HtmlHelpEntry}, {L"MAPI32.DLL", "MAPISendMail", &MapiEntry}};
    std::map<void*, std::string> seen;  // handles GetModuleHandleW gave, with their paths
    WinHtmlHelpRecorder recorder = nullptr;
    void* context = nullptr;
};

Modules& TheModules() {
    static Modules m;
    return m;
}

TableModule* RowOf(HMODULE module) {
    for (TableModule& row : TheModules().table)
        if (reinterpret_cast<HMODULE>(&row) == module) return &row;
    return nullptr;
}

HWND RecordHtmlHelp(HWND, LPCWSTR file, UINT command, DWORD_PTR data) {
    Modules& m = TheModules();
    WinHtmlHelpRecorder recorder = nullptr;
    void* context = nullptr;
    {
        std::lock_guard<std::mutex> hold(m.lock);
        recorder = m.recorder;
        context = m.context;
    }
    if (recorder) recorder({file ? file : L"", command, data}, context);
    return nullptr;
}

template <typename Function>
FARPROC AsFarProc(Function f) {
    FARPROC out = nullptr;
    static_assert(sizeof f == sizeof out, "function pointers have one size");
    std::memcpy(&out, &f, sizeof out);
    return out;
}

FARPROC HtmlHelpEntry() { return AsFarProc(HtmlHelpFunction{&RecordHtmlHelp}); }
FARPROC MapiEntry() { return AsFarProc(LPMAPISENDMAIL{&KAM_MAPISendMail}); }

std::string ProgramPath() {
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

struct Search {
    std::string wanted;  // a full path, or a file name when by_name
    bool by_name = false;
    std::string found;
    bool program = false;
};

int Visit(dl_phdr_info* info, size_t, void* data) {
    Search& s = *static_cast<Search*>(data);
    // The program itself is listed without a name.
    const bool program = !info->dlpi_name || !*info->dlpi_name;
    const std::filesystem::path path(program ? ProgramPath() : std::string(info->dlpi_name));
    if (path.empty()) return 0;
    if (s.by_name) {
        if (!SameNoCase(path.filename().wstring(), std::filesystem::path(s.wanted).wstring())) return 0;
    } else {
        std::error_code ec;
        if (path.lexically_normal() != std::filesystem::path(s.wanted) &&
            !std::filesystem::equivalent(path, std::filesystem::path(s.wanted), ec))
            return 0;
    }
    s.found = path.string();
    s.program = program;
    return 1;
}

}  // namespace

DWORD GetLastError() { return t_last_error; }
void SetLastError(DWORD error) { t_last_error = error; }

HMODULE LoadLibraryW(LPCWSTR name) {
    Modules& m = TheModules();
    std::lock_guard<std::mutex> hold(m.lock);
    for (TableModule& row : m.table) {
        if (!name || !SameNoCase(name, row.name)) continue;
        if (row.absent) break;
        ++row.loads;
        SetLastError(ERROR_SUCCESS);
        return reinterpret_cast<HMODULE>(&row);
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

BOOL FreeLibrary(HMODULE module) {
    std::lock_guard<std::mutex> hold(TheModules().lock);
    TableModule* row = RowOf(module);
    if (!row || row->loads == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    --row->loads;
    return TRUE;
}

FARPROC GetProcAddress(HMODULE module, const char* name) {
    if (const SystemModule* row = SystemRowOf(module)) {
        const FARPROC f = SystemEntry(*row, name);
        SetLastError(f ? ERROR_SUCCESS : ERROR_PROC_NOT_FOUND);
        return f;
    }
    std::lock_guard<std::mutex> hold(TheModules().lock);
    TableModule* row = RowOf(module);
    if (!row || row->loads == 0 || !name || std::strcmp(name, row->function) != 0) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return row->entry();
}

HMODULE GetModuleHandleW(LPCWSTR name) {
    Modules& m = TheModules();
    if (name) {
        if (SystemModule* row = SystemRowNamed(name)) {
            SetLastError(ERROR_SUCCESS);
            return reinterpret_cast<HMODULE>(row);
        }
    }
    std::lock_guard<std::mutex> hold(m.lock);
    if (name) {
        for (TableModule& row : m.table)
            if (row.loads > 0 && SameNoCase(name, row.name)) return reinterpret_cast<HMODULE>(&row);
    }
    Search s;
    if (!name) {
        s.found = ProgramPath();
        s.program = true;
    } else {
        const std::wstring typed(name);
        s.by_name = std::find_if(typed.begin(), typed.end(), IsSeparator) == typed.end();
        s.wanted = s.by_name ? WinPathToNative(name)
                             : std::filesystem::path(WinPathToNative(name)).lexically_normal().string();
        if (!s.wanted.empty()) (void)dl_iterate_phdr(&Visit, &s);
    }
    void* handle = s.found.empty() ? nullptr : dlopen(s.program ? nullptr : s.found.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (!handle) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    (void)dlclose(handle);  // no reference taken, as Windows takes none
    m.seen[handle] = s.found;
    SetLastError(ERROR_SUCCESS);
    return static_cast<HMODULE>(handle);
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size) {
    std::wstring path;
    if (const SystemModule* system = SystemRowOf(module)) {
        path = kSystemFolder + SystemName(*system);
    } else {
        Modules& m = TheModules();
        std::lock_guard<std::mutex> hold(m.lock);
        if (!module) {
            path = WinNativeToPath(ProgramPath());
        } else if (TableModule* row = RowOf(module)) {
            path = row->name;
        } else {
            const auto it = m.seen.find(module);
            if (it == m.seen.end()) {
                SetLastError(ERROR_MOD_NOT_FOUND);
                return 0;
            }
            path = WinNativeToPath(it->second);
        }
    }
    if (!buffer || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    if (path.size() >= size) {
        std::wmemcpy(buffer, path.data(), size - 1);
        buffer[size - 1] = L'\0';
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::wmemcpy(buffer, path.c_str(), path.size() + 1);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(path.size());
}

BOOL PathRemoveFileSpecW(LPWSTR path) {
    if (!path || !*path) return FALSE;
    const size_t n = std::wcslen(path);
    size_t root = 0;  // what stays of a root
    if (n >= 2 && path[1] == L':')
        root = n >= 3 && IsSeparator(path[2]) ? 3 : 2;
    else if (IsSeparator(path[0]))
        root = 1;
    size_t cut = root;
    for (size_t i = n; i-- > root;) {
        if (IsSeparator(path[i])) {
            cut = i;
            break;
        }
    }
    if (cut >= n) return FALSE;
    path[cut] = L'\0';
    return TRUE;
}

void _wsplitpath(const wchar_t* path, wchar_t* drive, wchar_t* dir, wchar_t* fname, wchar_t* ext) {
    const std::wstring p = path ? path : L"";
    const auto put = [](wchar_t* out, const std::wstring& text, int room) {
        if (!out) return;
        const size_t n = std::min(text.size(), static_cast<size_t>(room - 1));
        std::wmemcpy(out, text.data(), n);
        out[n] = L'\0';
    };
    const size_t start = p.size() >= 2 && p[1] == L':' ? 2 : 0;
    size_t last = std::wstring::npos;
    for (size_t i = start; i < p.size(); ++i)
        if (IsSeparator(p[i])) last = i;
    const size_t name_at = last == std::wstring::npos ? start : last + 1;
    const size_t dot = p.rfind(L'.');
    const size_t ext_at = dot != std::wstring::npos && dot >= name_at ? dot : p.size();
    put(drive, p.substr(0, start), _MAX_DRIVE);
    put(dir, p.substr(start, name_at - start), _MAX_DIR);
    put(fname, p.substr(name_at, ext_at - name_at), _MAX_FNAME);
    put(ext, p.substr(ext_at), _MAX_EXT);
}

void WinSetHtmlHelpRecorder(WinHtmlHelpRecorder recorder, void* context) {
    Modules& m = TheModules();
    std::lock_guard<std::mutex> hold(m.lock);
    m.recorder = recorder;
    m.context = context;
}

void WinFreeAllTableModules() {
    std::lock_guard<std::mutex> hold(TheModules().lock);
    for (TableModule& row : TheModules().table) {
        row.loads = 0;
        row.absent = false;
    }
}

BOOL WinSetModuleAbsent(LPCWSTR name, bool absent) {
    std::lock_guard<std::mutex> hold(TheModules().lock);
    for (TableModule& row : TheModules().table) {
        if (!name || !SameNoCase(name, row.name)) continue;
        row.absent = absent;
        return TRUE;
    }
    return FALSE;
}

namespace {

HMODULE ProgramHandle() {
    void* handle = dlopen(nullptr, RTLD_LAZY | RTLD_NOLOAD);
    if (!handle) return nullptr;
    (void)dlclose(handle);
    Modules& m = TheModules();
    std::lock_guard<std::mutex> hold(m.lock);
    m.seen[handle] = ProgramPath();
    return static_cast<HMODULE>(handle);
}

std::vector<HMODULE> ProcessModules() {
    std::vector<HMODULE> out;
    if (HMODULE program = ProgramHandle()) out.push_back(program);
    for (SystemModule& row : g_system)
        if (!SystemName(row).empty()) out.push_back(reinterpret_cast<HMODULE>(&row));
    return out;
}

// The base name of a listed module; false for a module the list does not hold.
bool BaseName(HANDLE process, HMODULE module, std::wstring& name) {
    if (process != GetCurrentProcess()) return false;
    const std::vector<HMODULE> listed = ProcessModules();
    if (std::find(listed.begin(), listed.end(), module) == listed.end()) return false;
    if (const SystemModule* row = SystemRowOf(module)) {
        name = SystemName(*row);
        return true;
    }
    name = std::filesystem::path(ProgramPath()).filename().wstring();
    return true;
}

// What GetFileVersionInfoW copies: a mark and the fixed record.
struct VersionBlock {
    char mark[8];
    VS_FIXEDFILEINFO fixed;
};
constexpr char kVersionMark[8] = {'K', 'A', 'M', 'V', 'E', 'R', '1', '\0'};

// The driver's record when the file names the driver and the table gives it a version.
DWORD VersionRecord(LPCWSTR file, VersionBlock* block) {
    if (!file) return ERROR_FILE_NOT_FOUND;
    const SystemModule* row = SystemRowNamed(file);
    if (!row) return ERROR_FILE_NOT_FOUND;
    const WinDriverProbe d = WinProbedDriver();
    if (row->name || !d.has_version) return ERROR_RESOURCE_TYPE_NOT_FOUND;
    if (block) {
        std::memset(block, 0, sizeof *block);
        std::memcpy(block->mark, kVersionMark, sizeof kVersionMark);
        VS_FIXEDFILEINFO& f = block->fixed;
        f.dwSignature = VS_FFI_SIGNATURE;
        f.dwStrucVersion = 0x00010000;
        f.dwFileVersionMS = f.dwProductVersionMS = (DWORD{d.version[0]} << 16) | d.version[1];
        f.dwFileVersionLS = f.dwProductVersionLS = (DWORD{d.version[2]} << 16) | d.version[3];
        f.dwFileFlagsMask = 0x3F;
        f.dwFileOS = 0x00040004;  // VOS_NT_WINDOWS32
        f.dwFileType = 3;         // VFT_DRV
        f.dwFileSubtype = 4;      // VFT2_DRV_DISPLAY
    }
    return ERROR_SUCCESS;
}

}  // namespace

BOOL EnumProcessModules(HANDLE process, HMODULE* modules, DWORD bytes, DWORD* needed) {
    if (process != GetCurrentProcess() || !needed || (!modules && bytes != 0)) {
        SetLastError(process != GetCurrentProcess() ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::vector<HMODULE> listed = ProcessModules();
    const size_t room = bytes / sizeof(HMODULE);
    for (size_t i = 0; i < listed.size() && i < room; ++i) modules[i] = listed[i];
    *needed = static_cast<DWORD>(listed.size() * sizeof(HMODULE));
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

DWORD GetModuleBaseNameW(HANDLE process, HMODULE module, LPWSTR name, DWORD size) {
    std::wstring base;
    if (!BaseName(process, module, base)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (!name || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    const size_t n = std::min(base.size(), static_cast<size_t>(size - 1));
    std::wmemcpy(name, base.data(), n);
    name[n] = L'\0';
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(n);
}

DWORD GetModuleBaseNameA(HANDLE process, HMODULE module, char* name, DWORD size) {
    std::wstring base;
    if (!BaseName(process, module, base)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (!name || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    const size_t n = std::min(base.size(), static_cast<size_t>(size - 1));
    for (size_t i = 0; i < n; ++i) name[i] = base[i] >= 0 && base[i] <= 0xFF ? static_cast<char>(base[i]) : '?';
    name[n] = '\0';
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(n);
}

DWORD GetFileVersionInfoSizeW(LPCWSTR file, DWORD* handle) {
    if (handle) *handle = 0;
    const DWORD error = VersionRecord(file, nullptr);
    SetLastError(error);
    return error == ERROR_SUCCESS ? static_cast<DWORD>(sizeof(VersionBlock)) : 0;
}

BOOL GetFileVersionInfoW(LPCWSTR file, DWORD, DWORD length, void* data) {
    VersionBlock block;
    const DWORD error = VersionRecord(file, &block);
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        return FALSE;
    }
    if (!data || length < sizeof block) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(data, &block, sizeof block);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL VerQueryValueW(const void* block, LPCWSTR sub_block, void** buffer, UINT* length) {
    if (!block || !sub_block || !buffer || std::wcscmp(sub_block, L"\\") != 0 ||
        std::memcmp(block, kVersionMark, sizeof kVersionMark) != 0)
        return FALSE;
    auto* b = static_cast<VersionBlock*>(const_cast<void*>(block));
    *buffer = &b->fixed;
    if (length) *length = sizeof(VS_FIXEDFILEINFO);
    return TRUE;
}
