// The system-report probes over their table.
#include "platform/windows/win_system_info.h"

#include <cstring>
#include <cwchar>
#include <mutex>

#include "platform/windows/win_module.h"

namespace {

// What a report of this machine reads: a 64-bit workstation of the host's generation.
struct Probes {
    int os_major = 6, os_minor = 1, os_build = 7601;
    std::wstring service_pack = L"Service Pack 1";
    int sp_major = 1, sp_minor = 0;
    int product_type = VER_NT_WORKSTATION;
    int suite_mask = 0x0100;  // single user
    int server_r2 = 0;
    int processors = 4;
    int architecture = PROCESSOR_ARCHITECTURE_AMD64;
    int processor_level = 6, processor_revision = 0x3A09;
    std::wstring user = L"kamuser";
    std::wstring cpu_brand = L"KAM Virtual Processor @ 3.00GHz";
    int avx = 1, os_avx = 1;
    int admin = 1;
    std::wstring mailto = L"\"C:\\Program Files\\Mail\\mail.exe\" /mailurl:%1";
    std::wstring http = L"\"C:\\Program Files\\Browser\\browser.exe\" -- \"%1\"";
    std::wstring html = L"\"C:\\Program Files\\Browser\\browser.exe\" -- \"%1\"";
    int net_startup = 1;
    std::wstring host = L"KAM-STATION";
    std::wstring driver = L"kamogl64.dll";
    std::wstring driver_version = L"10.18.15.4256";
    int gl = 1;
};

std::mutex& Lock() {
    static std::mutex m;
    return m;
}

Probes& Table() {
    static Probes p;
    return p;
}

std::wstring Wide(const std::string& s) {
    // Values come from the host's UTF-8 script text; the table's texts are plain.
    std::wstring w;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        unsigned cp = n == 1 ? c : n == 2 ? c & 0x1Fu : n == 3 ? c & 0x0Fu : c & 0x07u;
        for (int k = 1; k < n && i + static_cast<size_t>(k) < s.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) & 0x3Fu);
        w += static_cast<wchar_t>(cp);
        i += static_cast<size_t>(n);
    }
    return w;
}

bool Whole(const std::string& v, long low, long high, int& out) {
    if (v.empty()) return false;
    char* end = nullptr;
    const long n = std::strtol(v.c_str(), &end, 0);
    if (*end || n < low || n > high) return false;
    out = static_cast<int>(n);
    return true;
}

// The program (first token) of an association's command.
std::wstring Executable(const std::wstring& command) {
    if (!command.empty() && command[0] == L'"') {
        const size_t close = command.find(L'"', 1);
        return command.substr(1, close == std::wstring::npos ? std::wstring::npos : close - 1);
    }
    return command.substr(0, command.find(L' '));
}

// "a.b.c.d", each part 0 to 65535; false for anything else.
bool VersionParts(const std::wstring& text, WORD parts[4]) {
    size_t at = 0;
    for (int i = 0; i < 4; ++i) {
        size_t end = at;
        unsigned long n = 0;
        while (end < text.size() && text[end] >= L'0' && text[end] <= L'9' && end - at < 6)
            n = n * 10 + static_cast<unsigned long>(text[end++] - L'0');
        if (end == at || n > 0xFFFF) return false;
        parts[i] = static_cast<WORD>(n);
        if (i < 3 && (end >= text.size() || text[end] != L'.')) return false;
        at = end + 1;
        if (i == 3 && end != text.size()) return false;
    }
    return true;
}

std::string Narrow(const std::wstring& w) {
    std::string out;
    for (wchar_t c : w) out += c >= 0 && c <= 0xFF ? static_cast<char>(c) : '?';
    return out;
}

struct Key {
    const char* name;
    const char* kind;  // "int", "text", "version" (a text: empty or a.b.c.d) or "switch" (on|off)
    long low, high;
    int Probes::*number;
    std::wstring Probes::*text;
};

const std::vector<Key>& Keys() {
    static const std::vector<Key> keys = {
        {"os.major", "int", 0, 0xFFFF, &Probes::os_major, nullptr},
        {"os.minor", "int", 0, 0xFFFF, &Probes::os_minor, nullptr},
        {"os.build", "int", 0, 0x7FFFFFFF, &Probes::os_build, nullptr},
        {"os.service_pack", "text", 0, 0, nullptr, &Probes::service_pack},
        {"os.service_pack_major", "int", 0, 0xFFFF, &Probes::sp_major, nullptr},
        {"os.service_pack_minor", "int", 0, 0xFFFF, &Probes::sp_minor, nullptr},
        {"os.product_type", "int", 0, 0xFF, &Probes::product_type, nullptr},
        {"os.suite_mask", "int", 0, 0xFFFF, &Probes::suite_mask, nullptr},
        {"os.server_r2", "int", 0, 1, &Probes::server_r2, nullptr},
        {"cpu.count", "int", 1, 64, &Probes::processors, nullptr},
        {"cpu.architecture", "int", 0, 0xFFFF, &Probes::architecture, nullptr},
        {"cpu.level", "int", 0, 0xFFFF, &Probes::processor_level, nullptr},
        {"cpu.revision", "int", 0, 0xFFFF, &Probes::processor_revision, nullptr},
        {"cpu.brand", "text", 0, 0, nullptr, &Probes::cpu_brand},
        {"cpu.avx", "int", 0, 1, &Probes::avx, nullptr},
        {"cpu.os_avx", "int", 0, 1, &Probes::os_avx, nullptr},
        {"user.name", "text", 0, 0, nullptr, &Probes::user},
        {"user.admin", "int", -1, 1, &Probes::admin, nullptr},
        {"assoc.mailto", "text", 0, 0, nullptr, &Probes::mailto},
        {"assoc.http", "text", 0, 0, nullptr, &Probes::http},
        {"assoc.html", "text", 0, 0, nullptr, &Probes::html},
        {"net.startup", "int", 0, 1, &Probes::net_startup, nullptr},
        {"net.host", "text", 0, 0, nullptr, &Probes::host},
        {"driver.name", "text", 0, 0, nullptr, &Probes::driver},
        {"driver.version", "version", 0, 0, nullptr, &Probes::driver_version},
        {"gl", "switch", 0, 1, &Probes::gl, nullptr},
    };
    return keys;
}

}  // namespace

BOOL GetVersionExW(LPOSVERSIONINFOW info) {
    if (!info || (info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOW) &&
                  info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOEXW))) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::lock_guard<std::mutex> hold(Lock());
    const Probes& p = Table();
    info->dwMajorVersion = static_cast<DWORD>(p.os_major);
    info->dwMinorVersion = static_cast<DWORD>(p.os_minor);
    info->dwBuildNumber = static_cast<DWORD>(p.os_build);
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    std::wmemset(info->szCSDVersion, L'\0', 128);
    std::wcsncpy(info->szCSDVersion, p.service_pack.c_str(), 127);
    if (info->dwOSVersionInfoSize == sizeof(OSVERSIONINFOEXW)) {
        auto* ex = reinterpret_cast<OSVERSIONINFOEXW*>(info);
        ex->wServicePackMajor = static_cast<WORD>(p.sp_major);
        ex->wServicePackMinor = static_cast<WORD>(p.sp_minor);
        ex->wSuiteMask = static_cast<WORD>(p.suite_mask);
        ex->wProductType = static_cast<BYTE>(p.product_type);
        ex->wReserved = 0;
    }
    return TRUE;
}

void GetSystemInfo(LPSYSTEM_INFO info) {
    if (!info) return;
    std::lock_guard<std::mutex> hold(Lock());
    const Probes& p = Table();
    *info = SYSTEM_INFO{};
    info->wProcessorArchitecture = static_cast<WORD>(p.architecture);
    info->dwPageSize = 4096;
    info->lpMinimumApplicationAddress = reinterpret_cast<void*>(uintptr_t{0x10000});
    info->lpMaximumApplicationAddress = reinterpret_cast<void*>(uintptr_t{0x7FFFFFEFFFF});
    info->dwActiveProcessorMask = p.processors >= 64 ? ~uintptr_t{0} : (uintptr_t{1} << p.processors) - 1;
    info->dwNumberOfProcessors = static_cast<DWORD>(p.processors);
    info->dwProcessorType = 8664;  // PROCESSOR_AMD_X8664
    info->dwAllocationGranularity = 65536;
    info->wProcessorLevel = static_cast<WORD>(p.processor_level);
    info->wProcessorRevision = static_cast<WORD>(p.processor_revision);
}

void GetNativeSystemInfo(LPSYSTEM_INFO info) { GetSystemInfo(info); }

int GetSystemMetrics(int index) {
    std::lock_guard<std::mutex> hold(Lock());
    return index == SM_SERVERR2 ? Table().server_r2 : 0;
}

BOOL GetLogicalProcessorInformation(PSYSTEM_LOGICAL_PROCESSOR_INFORMATION buffer, DWORD* length) {
    if (!length) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::lock_guard<std::mutex> hold(Lock());
    const int n = Table().processors;
    // One core record per processor, then the one package that holds them all.
    const DWORD needed = static_cast<DWORD>(n + 1) * static_cast<DWORD>(sizeof(SYSTEM_LOGICAL_PROCESSOR_INFORMATION));
    if (!buffer || *length < needed) {
        *length = needed;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    for (int i = 0; i < n; ++i) {
        buffer[i] = SYSTEM_LOGICAL_PROCESSOR_INFORMATION{};
        buffer[i].ProcessorMask = uintptr_t{1} << i;
        buffer[i].Relationship = RelationProcessorCore;
    }
    buffer[n] = SYSTEM_LOGICAL_PROCESSOR_INFORMATION{};
    buffer[n].ProcessorMask = n >= 64 ? ~uintptr_t{0} : (uintptr_t{1} << n) - 1;
    buffer[n].Relationship = RelationProcessorPackage;
    *length = needed;
    return TRUE;
}

BOOL GetUserNameW(LPWSTR buffer, DWORD* size) {
    if (!size) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::lock_guard<std::mutex> hold(Lock());
    const std::wstring& user = Table().user;
    const DWORD needed = static_cast<DWORD>(user.size() + 1);
    if (!buffer || *size < needed) {
        *size = needed;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::wmemcpy(buffer, user.c_str(), needed);
    *size = needed;
    return TRUE;
}

HRESULT AssocQueryStringW(ASSOCF, ASSOCSTR what, LPCWSTR assoc, LPCWSTR, LPWSTR out, DWORD* length) {
    if (!length || !assoc) return E_INVALIDARG;
    if (what != ASSOCSTR_COMMAND && what != ASSOCSTR_EXECUTABLE && what != ASSOCSTR_FRIENDLYAPPNAME)
        return E_INVALIDARG;
    std::wstring name(assoc);
    for (wchar_t& c : name)
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    std::wstring command;
    {
        std::lock_guard<std::mutex> hold(Lock());
        const Probes& p = Table();
        command = name == L"mailto" ? p.mailto : name == L"http" ? p.http : name == L".html" ? p.html : L"";
    }
    if (command.empty()) return KAM_HRESULT_NO_ASSOCIATION;
    std::wstring answer = what == ASSOCSTR_COMMAND ? command : Executable(command);
    if (what == ASSOCSTR_FRIENDLYAPPNAME) {
        // The program's file name without its folder and ".exe".
        answer = answer.substr(answer.find_last_of(L"\\/") == std::wstring::npos ? 0 : answer.find_last_of(L"\\/") + 1);
        if (answer.size() > 4 &&
            (answer.compare(answer.size() - 4, 4, L".exe") == 0 || answer.compare(answer.size() - 4, 4, L".EXE") == 0))
            answer.resize(answer.size() - 4);
    }
    const DWORD needed = static_cast<DWORD>(answer.size() + 1);
    if (!out || *length < needed) {
        *length = needed;
        return E_POINTER;
    }
    std::wmemcpy(out, answer.c_str(), needed);
    *length = needed;
    return S_OK;
}

void __cpuid(int info[4], int leaf) {
    if (!info) return;
    info[0] = info[1] = info[2] = info[3] = 0;
    std::lock_guard<std::mutex> hold(Lock());
    const Probes& p = Table();
    const auto word = [](const char* four) {
        uint32_t w = 0;
        std::memcpy(&w, four, 4);
        return static_cast<int>(w);
    };
    const unsigned int l = static_cast<unsigned int>(leaf);
    if (l == 0) {
        info[0] = 1;
        info[1] = word("KamV"), info[3] = word("irtu"), info[2] = word("lCPU");
    } else if (l == 1) {
        // SSE3 always, SSE and SSE2 in EDX always (every 64-bit processor has them).
        info[2] = 1 | (p.os_avx ? 1 << 27 : 0) | (p.avx ? 1 << 28 : 0);
        info[3] = (1 << 25) | (1 << 26);
    } else if (l == 0x80000000u) {
        info[0] = static_cast<int>(0x80000004u);
    } else if (l >= 0x80000002u && l <= 0x80000004u) {
        char brand[48] = {};
        for (size_t i = 0; i < p.cpu_brand.size() && i < 47; ++i)
            brand[i] = p.cpu_brand[i] < 0x80 ? static_cast<char>(p.cpu_brand[i]) : '?';
        std::memcpy(info, brand + 16 * (l - 0x80000002u), 16);
    }
}

unsigned long long _xgetbv(unsigned int reg) {
    std::lock_guard<std::mutex> hold(Lock());
    return reg == 0 && Table().os_avx ? 0x7ull : (reg == 0 ? 0x3ull : 0ull);
}

int WinProbedAdminAnswer() {
    std::lock_guard<std::mutex> hold(Lock());
    return Table().admin;
}

WinNetworkProbe WinProbedNetwork() {
    std::lock_guard<std::mutex> hold(Lock());
    return {Table().net_startup != 0, Narrow(Table().host)};
}

WinDriverProbe WinProbedDriver() {
    std::lock_guard<std::mutex> hold(Lock());
    WinDriverProbe d;
    d.name = Table().driver;
    d.has_version = VersionParts(Table().driver_version, d.version);
    return d;
}

bool WinProbedGlAllowed() {
    std::lock_guard<std::mutex> hold(Lock());
    return Table().gl != 0;
}

void WinResetSystemProbes(int processors) {
    std::lock_guard<std::mutex> hold(Lock());
    Table() = Probes{};
    if (processors >= 1 && processors <= 64) Table().processors = processors;
}

bool WinSetSystemProbe(const std::string& key, const std::string& value, std::string& why) {
    for (const Key& k : Keys()) {
        if (key != k.name) continue;
        std::lock_guard<std::mutex> hold(Lock());
        if (k.text) {
            const std::wstring w = Wide(value);
            WORD parts[4];
            if (std::strcmp(k.kind, "version") == 0 && !w.empty() && !VersionParts(w, parts)) {
                why = "@probe " + key + " takes a version a.b.c.d (parts 0 to 65535) or \"\", not \"" + value + "\"";
                return false;
            }
            Table().*(k.text) = w;
            return true;
        }
        int n = 0;
        if (std::strcmp(k.kind, "switch") == 0) {
            if (value != "on" && value != "off") {
                why = "@probe " + key + " takes on or off, not \"" + value + "\"";
                return false;
            }
            Table().*(k.number) = value == "on";
            return true;
        }
        if (!Whole(value, k.low, k.high, n)) {
            why = "@probe " + key + " takes a whole number from " + std::to_string(k.low) + " to " +
                  std::to_string(k.high) + ", not \"" + value + "\"";
            return false;
        }
        Table().*(k.number) = n;
        return true;
    }
    why = "@probe knows no key \"" + key + "\"";
    return false;
}

std::vector<std::string> WinSystemProbeKeys() {
    std::vector<std::string> out;
    const Probes defaults;
    for (const Key& k : Keys()) {
        std::string d;
        if (k.text)
            for (wchar_t c : defaults.*(k.text)) d += c < 0x80 ? static_cast<char>(c) : '?';
        else if (std::strcmp(k.kind, "switch") == 0)
            d = defaults.*(k.number) ? "on" : "off";
        else
            d = std::to_string(defaults.*(k.number));
        out.push_back(std::string(k.name) + " " + k.kind + " " + d);
    }
    return out;
}
