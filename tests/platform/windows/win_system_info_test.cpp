// The system-report probes: each call's default from the table, every key's override reaching its
// call, wrong keys and values refused with the table unchanged, and short buffers answered with the
// size needed.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/windows/win_module.h"
#include "platform/windows/win_security.h"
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
        {"os.majr", "1"},    {"cpu.count", "0"},    {"cpu.count", "65"}, {"cpu.count", "four"},
        {"os.build", "1.5"}, {"os.server_r2", "2"}, {"os.major", ""},    {"gl", "off"},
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
    ASSERT_EQ(bytes, 4 * sizeof(SYSTEM_LOGICAL_PROCESSOR_INFORMATION));
    std::vector<SYSTEM_LOGICAL_PROCESSOR_INFORMATION> records(4);
    DWORD shorter = bytes - 1;
    EXPECT_FALSE(GetLogicalProcessorInformation(records.data(), &shorter));
    EXPECT_EQ(shorter, bytes);
    ASSERT_TRUE(GetLogicalProcessorInformation(records.data(), &bytes));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(records[static_cast<size_t>(i)].Relationship, RelationProcessorCore);
        EXPECT_EQ(records[static_cast<size_t>(i)].ProcessorMask, uintptr_t{1} << i);
    }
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
    EXPECT_EQ(AssocQueryStringW(0, ASSOCSTR_FRIENDLYAPPNAME, L"http", nullptr, out, &length), E_INVALIDARG);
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
