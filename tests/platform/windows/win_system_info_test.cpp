// The system-report probes: each call's default from the table, every key's override reaching its
// call, wrong keys and values refused with the table unchanged, and short buffers answered with the
// size needed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/windows/win_module.h"
#include "platform/windows/win_security.h"
#include "platform/windows/win_sockets.h"
#include "platform/windows/win_system_info.h"

namespace {

class SystemProbes : public ::testing::Test {
protected:
    SystemProbes() { WinResetSystemProbes(4); }
    ~SystemProbes() override { WinResetSystemProbes(4); }
    static void Set(const std::string& key, const std::string& value) {
        std::string why;
        EXPECT_TRUE(WinSetSystemProbe(key, value, why)) << key << ": " << why;
    }
};

OSVERSIONINFOEXW Version() {
    OSVERSIONINFOEXW v{};
    v.dwOSVersionInfoSize = sizeof v;
    EXPECT_TRUE(GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&v)));
    return v;
}

SYSTEM_INFO Info(bool native) {
    SYSTEM_INFO s{};
    (native ? GetNativeSystemInfo : GetSystemInfo)(&s);
    return s;
}

std::wstring User() {
    wchar_t name[64];
    DWORD n = 64;
    EXPECT_TRUE(GetUserNameW(name, &n));
    return std::wstring(name, n - 1);
}

std::string Brand() {
    int regs[12];
    for (int i = 0; i < 3; ++i) __cpuid(regs + 4 * i, static_cast<int>(0x80000002u) + i);
    return std::string(reinterpret_cast<const char*>(regs), strnlen(reinterpret_cast<const char*>(regs), 48));
}

// The program's own test: the system uses XSAVE, the processor has AVX, and the system saves both states.
bool Avx() {
    int r[4];
    __cpuid(r, 1);
    return (r[2] & (1 << 27)) && (r[2] & (1 << 28)) && (_xgetbv(0) & 6) == 6;
}

// The report's question, asked as the program asks it: 1 a member of Administrators, 0 not, -1 not
// answerable.
int InAdminGroup() {
    HANDLE token = nullptr;
    if (!OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token) &&
        !OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return -1;
    alignas(8) BYTE buffer[4096];
    DWORD size = 0;
    const BOOL read = GetTokenInformation(token, TokenGroups, buffer, sizeof buffer, &size);
    EXPECT_TRUE(CloseHandle(token));
    if (!read) return -1;
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID admins = nullptr;
    if (!AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                  &admins))
        return -1;
    const auto* groups = reinterpret_cast<const TOKEN_GROUPS*>(buffer);
    int found = 0;
    for (DWORD i = 0; i < groups->GroupCount; ++i)
        if (EqualSid(groups->Groups[i].Sid, admins)) found = 1;
    (void)FreeSid(admins);
    return found;
}

std::wstring Assoc(const wchar_t* name, ASSOCSTR what = ASSOCSTR_COMMAND) {
    wchar_t out[300];
    DWORD n = 300;
    return AssocQueryStringW(0, what, name, nullptr, out, &n) == S_OK ? std::wstring(out) : L"(none)";
}

std::string HostName();
std::string DriverVersion(DWORD room = 128);

TEST_F(SystemProbes, DefaultsAndEachKeysOverride) {
    struct Case {
        const char* key;
        const char* value;
        std::function<std::string()> read;
        std::string before, after;
    };
    const auto n = [](auto v) { return std::to_string(v); };
    const auto w = [](const std::wstring& s) { return std::string(s.begin(), s.end()); };
    const std::vector<Case> cases = {
        {"os.major", "10", [&] { return n(Version().dwMajorVersion); }, "6", "10"},
        {"os.minor", "2", [&] { return n(Version().dwMinorVersion); }, "1", "2"},
        {"os.build", "9200", [&] { return n(Version().dwBuildNumber); }, "7601", "9200"},
        {"os.service_pack", "", [&] { return w(Version().szCSDVersion); }, "Service Pack 1", ""},
        {"os.service_pack_major", "0", [&] { return n(Version().wServicePackMajor); }, "1", "0"},
        {"os.service_pack_minor", "3", [&] { return n(Version().wServicePackMinor); }, "0", "3"},
        {"os.product_type", "3", [&] { return n(Version().wProductType); }, "1", "3"},
        {"os.suite_mask", "0x0080", [&] { return n(Version().wSuiteMask); }, "256", "128"},
        {"os.server_r2", "1", [&] { return n(GetSystemMetrics(SM_SERVERR2)); }, "0", "1"},
        {"cpu.count", "12",
         [&] { return n(Info(false).dwNumberOfProcessors) + " " + n(Info(true).dwActiveProcessorMask); }, "4 15",
         "12 4095"},
        {"cpu.architecture", "0", [&] { return n(Info(true).wProcessorArchitecture); }, "9", "0"},
        {"cpu.level", "15", [&] { return n(Info(false).wProcessorLevel); }, "6", "15"},
        {"cpu.revision", "1", [&] { return n(Info(false).wProcessorRevision); }, n(0x3A09), "1"},
        {"cpu.brand", "Brand X 2.0GHz", [&] { return Brand(); }, "KAM Virtual Processor @ 3.00GHz", "Brand X 2.0GHz"},
        {"cpu.avx", "0", [&] { return n(Avx()); }, "1", "0"},
        {"cpu.os_avx", "0", [&] { return n(Avx()) + n(_xgetbv(0)); }, "17", "03"},
        {"user.admin", "0", [&] { return n(InAdminGroup()); }, "1", "0"},
        {"user.name", "Jörg", [&] { return User() == L"J\u00F6rg" ? "Jörg" : w(User()); }, "kamuser", "Jörg"},
        {"assoc.mailto", "", [&] { return w(Assoc(L"MailTo")); }, "\"C:\\Program Files\\Mail\\mail.exe\" /mailurl:%1",
         "(none)"},
        {"assoc.http", "browser.exe %1", [&] { return w(Assoc(L"http", ASSOCSTR_EXECUTABLE)); },
         "C:\\Program Files\\Browser\\browser.exe", "browser.exe"},
        {"assoc.html", "\"C:\\x y\\v.exe\" %1", [&] { return w(Assoc(L".html", ASSOCSTR_EXECUTABLE)); },
         "C:\\Program Files\\Browser\\browser.exe", "C:\\x y\\v.exe"},
        {"net.startup", "0", [&] { return HostName(); }, "KAM-STATION", ""},
        {"net.host", "ws-7", [&] { return HostName(); }, "KAM-STATION", "ws-7"},
        {"driver.name", "nvoglv64.dll",
         [&] {
             wchar_t base[64] = L"(none)";
             if (HMODULE m = GetModuleHandleW(L"nvoglv64.dll")) GetModuleBaseNameW(GetCurrentProcess(), m, base, 64);
             return w(base) + " " + DriverVersion();
         },
         "(none) 10.18.15.4256", "nvoglv64.dll 10.18.15.4256"},
        {"driver.version", "0.0.0.1", [&] { return DriverVersion(); }, "10.18.15.4256", "0.0.0.1"},
        {"gl", "off", [&] { return n(WinProbedGlAllowed()); }, "1", "0"},
    };
    EXPECT_EQ(cases.size(), WinSystemProbeKeys().size());  // every key has its case
    for (const Case& c : cases) {
        WinResetSystemProbes(4);
        EXPECT_EQ(c.read(), c.before) << c.key;
        Set(c.key, c.value);
        EXPECT_EQ(c.read(), c.after) << c.key;
    }
}

TEST_F(SystemProbes, WrongKeysAndValuesAreRefusedAndChangeNothing) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"os.majr", "1"},
        {"cpu.count", "0"},
        {"cpu.count", "65"},
        {"cpu.count", "four"},
        {"os.build", "1.5"},
        {"os.server_r2", "2"},
        {"os.major", ""},
        {"gl", "maybe"},
        {"driver.version", "1.2.3"},
        {"driver.version", "1.2.3.65536"},
        {"driver.version", "1.2.3.4.5"},
        {"driver.version", "a.b.c.d"},
        {"net.startup", "2"},
    };
    for (const auto& [key, value] : cases) {
        std::string why;
        EXPECT_FALSE(WinSetSystemProbe(key, value, why)) << key << " " << value;
        EXPECT_NE(why.find(key), std::string::npos) << why;
    }
    EXPECT_EQ(Info(false).dwNumberOfProcessors, 4u);
    EXPECT_EQ(Version().dwBuildNumber, 7601u);
    WinResetSystemProbes(7);  // the host's --processors
    EXPECT_EQ(Info(false).dwNumberOfProcessors, 7u);
}

TEST_F(SystemProbes, AdministratorsAnswerEachOfItsThreeValues) {
    for (const char* v : {"1", "0", "-1"}) {
        Set("user.admin", v);
        EXPECT_EQ(std::to_string(InAdminGroup()), v);
    }
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    Set("user.admin", "1");
    // Another process, a short group buffer, another class, a closed token.
    HANDLE token = nullptr;
    EXPECT_FALSE(OpenProcessToken(reinterpret_cast<HANDLE>(static_cast<intptr_t>(1234)), TOKEN_QUERY, &token));
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    DWORD needed = 0;
    BYTE small[16];
    EXPECT_FALSE(GetTokenInformation(token, TokenGroups, small, sizeof small, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_GT(needed, sizeof small);
    EXPECT_FALSE(GetTokenInformation(token, TokenUser, small, sizeof small, &needed));
    EXPECT_TRUE(CloseHandle(token));
    EXPECT_FALSE(GetTokenInformation(token, TokenGroups, small, sizeof small, &needed));
    PSID sid = nullptr;
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    EXPECT_FALSE(AllocateAndInitializeSid(&nt, 0, 0, 0, 0, 0, 0, 0, 0, 0, &sid));
    EXPECT_FALSE(EqualSid(nullptr, nullptr));
}

TEST_F(SystemProbes, ShortBuffersAnswerTheSizeNeeded) {
    // Logical processors: one core record per processor.
    DWORD bytes = 0;
    EXPECT_FALSE(GetLogicalProcessorInformation(nullptr, &bytes));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    ASSERT_EQ(bytes, 5 * sizeof(SYSTEM_LOGICAL_PROCESSOR_INFORMATION));
    std::vector<SYSTEM_LOGICAL_PROCESSOR_INFORMATION> records(5);
    DWORD shorter = bytes - 1;
    EXPECT_FALSE(GetLogicalProcessorInformation(records.data(), &shorter));
    EXPECT_EQ(shorter, bytes);
    ASSERT_TRUE(GetLogicalProcessorInformation(records.data(), &bytes));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(records[static_cast<size_t>(i)].Relationship, RelationProcessorCore);
        EXPECT_EQ(records[static_cast<size_t>(i)].ProcessorMask, uintptr_t{1} << i);
    }
    EXPECT_EQ(records[4].Relationship, RelationProcessorPackage);
    EXPECT_EQ(records[4].ProcessorMask, uintptr_t{15});
    // User name: the size counts the terminator.
    wchar_t name[8];
    DWORD size = 7;
    EXPECT_FALSE(GetUserNameW(name, &size));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(size, 8u);
    EXPECT_TRUE(GetUserNameW(name, &size));
    EXPECT_STREQ(name, L"kamuser");
    // Associations.
    DWORD length = 3;
    wchar_t out[3];
    EXPECT_EQ(AssocQueryStringW(0, ASSOCSTR_COMMAND, L"http", nullptr, out, &length), E_POINTER);
    EXPECT_EQ(length, Assoc(L"http").size() + 1);
    EXPECT_EQ(AssocQueryStringW(0, ASSOCSTR_COMMAND, L"ftp", nullptr, out, &length), KAM_HRESULT_NO_ASSOCIATION);
    EXPECT_EQ(AssocQueryStringW(0, static_cast<ASSOCSTR>(3), L"http", nullptr, out, &length), E_INVALIDARG);
    // The friendly name: the program's file name without its folder and ".exe".
    length = 3;
    EXPECT_EQ(AssocQueryStringW(0, ASSOCSTR_FRIENDLYAPPNAME, L"http", nullptr, out, &length), E_POINTER);
    EXPECT_EQ(length, 8u);
    wchar_t friendly[32];
    length = 32;
    ASSERT_EQ(AssocQueryStringW(0, ASSOCSTR_FRIENDLYAPPNAME, L"mailto", nullptr, friendly, &length), S_OK);
    EXPECT_STREQ(friendly, L"mail");
    // Version records: the plain record is filled without the extended fields; other sizes refused.
    OSVERSIONINFOW plain{};
    plain.dwOSVersionInfoSize = sizeof plain;
    EXPECT_TRUE(GetVersionExW(&plain));
    EXPECT_EQ(plain.dwPlatformId, VER_PLATFORM_WIN32_NT);
    plain.dwOSVersionInfoSize = 12;
    EXPECT_FALSE(GetVersionExW(&plain));
    EXPECT_FALSE(GetVersionExW(nullptr));
}

}  // namespace

namespace {

// The report's host-name probe as the program makes it: start 2.2, read into 128 bytes, stop.
std::string HostName() {
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return "";
    char name[128] = {};
    const bool ok = gethostname(name, static_cast<int>(sizeof name)) == 0;
    (void)WSACleanup();
    return ok ? std::string(name) : std::string();
}

// The driver's version as the report finds it: the first listed ".dll" exporting DrvGetProcAddress,
// its file's fixed record; empty when there is none.
std::string DriverVersion(DWORD room) {
    std::vector<HMODULE> modules(room);
    DWORD needed = 0;
    if (!EnumProcessModules(GetCurrentProcess(), modules.data(), room * sizeof(HMODULE), &needed)) return "none";
    const DWORD listed = std::min<DWORD>(room, needed / sizeof(HMODULE));
    for (DWORD i = 0; i < listed; ++i) {
        char base[256];
        if (!GetModuleBaseNameA(GetCurrentProcess(), modules[i], base, sizeof base)) continue;
        if (!std::strstr(base, ".dll") && !std::strstr(base, ".DLL")) continue;
        if (!GetProcAddress(modules[i], "DrvGetProcAddress")) continue;
        wchar_t path[256];
        if (!GetModuleFileNameW(modules[i], path, 256)) return "";
        DWORD handle = 1;
        const DWORD size = GetFileVersionInfoSizeW(path, &handle);
        if (size == 0) return "";
        std::vector<BYTE> block(size);
        if (!GetFileVersionInfoW(path, handle, size, block.data())) return "";
        void* fixed = nullptr;
        UINT length = 0;
        if (!VerQueryValueW(block.data(), L"\\", &fixed, &length) || length < sizeof(VS_FIXEDFILEINFO)) return "";
        const auto* f = static_cast<const VS_FIXEDFILEINFO*>(fixed);
        if (f->dwSignature != VS_FFI_SIGNATURE) return "";
        return std::to_string(f->dwFileVersionMS >> 16) + "." + std::to_string(f->dwFileVersionMS & 0xFFFF) + "." +
               std::to_string(f->dwFileVersionLS >> 16) + "." + std::to_string(f->dwFileVersionLS & 0xFFFF);
    }
    return "";
}

}  // namespace

TEST_F(SystemProbes, SocketsAnswerTheHostNameFromTheTable) {
    WinResetSockets();
    EXPECT_EQ(HostName(), "KAM-STATION");
    Set("net.host", "caf\xC3\xA9-01");  // a script's UTF-8 é is one ISO-8859-1 byte
    EXPECT_EQ(HostName(), "caf\xE9-01");
    Set("net.host", "");
    EXPECT_EQ(HostName(), "");
    Set("net.host", "box");
    Set("net.startup", "0");
    WSADATA data;
    EXPECT_EQ(WSAStartup(MAKEWORD(2, 2), &data), WSASYSNOTREADY);
    EXPECT_EQ(HostName(), "");
    Set("net.startup", "1");

    // The library's own contract: a name needs a start-up; a cleanup undoes exactly one.
    char name[4];
    EXPECT_EQ(gethostname(name, 4), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
    EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
    EXPECT_EQ(WSAStartup(MAKEWORD(0, 1), &data), WSAVERNOTSUPPORTED);
    EXPECT_EQ(WSAStartup(MAKEWORD(2, 2), nullptr), WSAEFAULT);
    ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
    EXPECT_EQ(data.wVersion, MAKEWORD(1, 1));
    EXPECT_EQ(data.wHighVersion, MAKEWORD(2, 2));
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    EXPECT_EQ(gethostname(name, 3), SOCKET_ERROR);  // "box" needs its terminator
    EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
    EXPECT_EQ(gethostname(name, 4), 0);
    EXPECT_STREQ(name, "box");
    EXPECT_EQ(WSACleanup(), 0);
    EXPECT_EQ(gethostname(name, 4), 0);  // one start-up left
    EXPECT_EQ(WSACleanup(), 0);
    EXPECT_EQ(gethostname(name, 4), SOCKET_ERROR);
}

TEST_F(SystemProbes, ModuleListFindsTheGraphicsDriverAndItsVersion) {
    EXPECT_EQ(DriverVersion(), "10.18.15.4256");
    Set("driver.version", "27.20.100.65535");
    EXPECT_EQ(DriverVersion(), "27.20.100.65535");
    Set("driver.version", "");  // a driver without a version record
    EXPECT_EQ(DriverVersion(), "");
    Set("driver.version", "1.2.3.4");
    Set("driver.name", "ig9icd64.DLL");
    EXPECT_EQ(DriverVersion(), "1.2.3.4");
    Set("driver.name", "");  // no driver loaded
    EXPECT_EQ(DriverVersion(), "");
    Set("driver.name", "kamogl64.dll");

    // The list: the program, kernel32, opengl32, the driver. A short array holds the first ones and
    // still reports the whole list's bytes.
    DWORD needed = 0;
    ASSERT_TRUE(EnumProcessModules(GetCurrentProcess(), nullptr, 0, &needed));
    ASSERT_EQ(needed, 4 * sizeof(HMODULE));
    HMODULE two[2] = {};
    ASSERT_TRUE(EnumProcessModules(GetCurrentProcess(), two, sizeof two, &needed));
    EXPECT_EQ(needed, 4 * sizeof(HMODULE));
    EXPECT_EQ(two[0], GetModuleHandleW(nullptr));
    EXPECT_EQ(two[1], GetModuleHandleW(L"KERNEL32"));
    EXPECT_EQ(DriverVersion(2), "");  // the driver is not among the handles returned
    EXPECT_EQ(DriverVersion(4), "1.2.3.4");
    EXPECT_FALSE(EnumProcessModules(reinterpret_cast<HANDLE>(static_cast<intptr_t>(1234)), two, sizeof two, &needed));

    // Base names, cut to the room given; the system modules' paths and exports.
    char cut[5];
    EXPECT_EQ(GetModuleBaseNameA(GetCurrentProcess(), two[1], cut, sizeof cut), 4u);
    EXPECT_STREQ(cut, "kern");
    wchar_t path[64];
    EXPECT_EQ(GetModuleFileNameW(two[1], path, 64), 32u);
    EXPECT_STREQ(path, L"C:\\Windows\\system32\\kernel32.dll");
    EXPECT_EQ(GetModuleHandleW(L"c:/windows/SYSTEM32/kernel32.dll"), two[1]);
    EXPECT_EQ(GetModuleBaseNameW(GetCurrentProcess(), reinterpret_cast<HMODULE>(cut), path, 64), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    using Lpi = BOOL (*)(PSYSTEM_LOGICAL_PROCESSOR_INFORMATION, DWORD*);
    const FARPROC lpi = GetProcAddress(two[1], "GetLogicalProcessorInformation");
    ASSERT_NE(lpi, nullptr);
    DWORD bytes = 0;
    EXPECT_FALSE(reinterpret_cast<Lpi>(lpi)(nullptr, &bytes));
    EXPECT_EQ(bytes, 5 * sizeof(SYSTEM_LOGICAL_PROCESSOR_INFORMATION));
    EXPECT_NE(GetProcAddress(two[1], "GetNativeSystemInfo"), nullptr);
    EXPECT_EQ(GetProcAddress(two[1], "DrvGetProcAddress"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    EXPECT_EQ(GetProcAddress(GetModuleHandleW(L"opengl32.dll"), "DrvGetProcAddress"), nullptr);

    // Version records: none for the other modules or files, a short copy refused, a foreign block.
    DWORD handle = 0;
    EXPECT_EQ(GetFileVersionInfoSizeW(L"C:\\Windows\\system32\\kernel32.dll", &handle), 0u);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_TYPE_NOT_FOUND);
    EXPECT_EQ(GetFileVersionInfoSizeW(L"C:\\nothing.dll", &handle), 0u);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    const DWORD size = GetFileVersionInfoSizeW(L"kamogl64.dll", &handle);
    ASSERT_GT(size, 0u);
    std::vector<BYTE> block(size);
    EXPECT_FALSE(GetFileVersionInfoW(L"kamogl64.dll", 0, size - 1, block.data()));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    void* fixed = nullptr;
    UINT length = 0;
    EXPECT_FALSE(VerQueryValueW(block.data(), L"\\", &fixed, &length));  // nothing copied yet
    ASSERT_TRUE(GetFileVersionInfoW(L"kamogl64.dll", 0, size, block.data()));
    EXPECT_FALSE(VerQueryValueW(block.data(), L"\\StringFileInfo", &fixed, &length));
    EXPECT_TRUE(VerQueryValueW(block.data(), L"\\", &fixed, &length));
}
