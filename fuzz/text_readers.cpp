// Fuzz target of the INI reader and writer: any bytes as a settings file. Every listed key must
// read back, and a write of one key must leave every other key's value as it was.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/windows/win_profile.h"

namespace {

// Large enough for every list and value of a fuzz input (at most 64 KB).
constexpr DWORD kBuffer = 1 << 18;

std::wstring g_file;
std::vector<wchar_t> g_buffer(kBuffer);

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

std::vector<std::wstring> List(const wchar_t* section) {
    const DWORD n = GetPrivateProfileStringW(section, nullptr, nullptr, g_buffer.data(), kBuffer, g_file.c_str());
    Check(n + 2 <= kBuffer);
    std::vector<std::wstring> names;
    for (DWORD i = 0; i < n;) {
        names.emplace_back(g_buffer.data() + i);
        i += static_cast<DWORD>(names.back().size()) + 1;
    }
    return names;
}

std::wstring Value(const std::wstring& section, const std::wstring& key, const wchar_t* fallback = L"") {
    const DWORD n = GetPrivateProfileStringW(section.c_str(), key.c_str(), fallback, g_buffer.data(), kBuffer,
                                             g_file.c_str());
    return std::wstring(g_buffer.data(), n);
}

// Any text may be a value, so a key counts as missing only when two different defaults come back.
bool Found(const std::wstring& section, const std::wstring& key) {
    return Value(section, key, L"1") != L"1" || Value(section, key, L"2") != L"2";
}

struct Entry {
    std::wstring section, key, value;
};

std::vector<Entry> ReadAll() {
    std::vector<Entry> entries;
    for (const std::wstring& section : List(nullptr))
        for (const std::wstring& key : List(section.c_str())) {
            Check(Found(section, key));
            entries.push_back({section, key, Value(section, key)});
        }
    return entries;
}

void CheckUnchanged(const std::vector<Entry>& before, const Entry& changed) {
    for (const Entry& e : before) {
        if (e.section == changed.section && e.key == changed.key) continue;
        Check(Value(e.section, e.key) == e.value);
    }
    Check(Value(changed.section, changed.key) == changed.value);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* shm = "/dev/shm";
    const std::string folder = ::access(shm, W_OK) == 0 ? shm : "/tmp";
    const std::string path = folder + "/kam_profile_fuzz_" + std::to_string(::getpid()) + ".ini";
    g_file.assign(path.begin(), path.end());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Names come back from the lists terminated by zeros, so a zero byte cannot be part of one.
    std::string bytes(reinterpret_cast<const char*>(data), size);
    for (char& c : bytes)
        if (c == '\0') c = ' ';
    const std::string path(g_file.begin(), g_file.end());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;

    const std::vector<Entry> before = ReadAll();
    // A new key in a new section, then a change of the first key there was.
    const Entry added{L"fuzz section", L"fuzz key", L"added"};
    Check(WritePrivateProfileStringW(added.section.c_str(), added.key.c_str(), added.value.c_str(), g_file.c_str()));
    CheckUnchanged(before, added);
    if (!before.empty()) {
        const std::vector<Entry> now = ReadAll();
        const Entry changed{before[0].section, before[0].key, L"changed"};
        Check(WritePrivateProfileStringW(changed.section.c_str(), changed.key.c_str(), changed.value.c_str(),
                                         g_file.c_str()));
        CheckUnchanged(now, changed);
    }
    ::unlink(path.c_str());
    return 0;
}
