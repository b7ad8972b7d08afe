// Modules, module paths and the path helpers of the Win32 stand-in.
#include "platform/windows/win_module.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>

#include "platform/windows/mapi/win_mapi.h"
#include "platform/windows/win_paths.h"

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
    {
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
