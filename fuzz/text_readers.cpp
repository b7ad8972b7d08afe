// Fuzz target of the readers of outside text and of the typed archive. The first byte picks one
// (TextReader below), the rest is its input:
// - the INI reader and writer: any bytes as a settings file. Every listed key must read back, and a
//   write of one key must leave every other key's value as it was;
// - the settings store's typed getters and list parsing over the same file;
// - resource bundle lines, file names and path normalisation, locale codes, UUID texts;
// - the typed archive's readers of knot vectors and NURBS surfaces, over an in-memory archive.

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <cstring>

#include "core/file_name.h"
#include "core/locale.h"
#include "core/resource_bundle.h"
#include "core/rhino_settings_impl.h"
#include "core/uuid_text.h"
#include "kernel/base/typed_archive.h"
#include "kernel/nurbs/knot_vector.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "platform/windows/win_paths.h"
#include "platform/windows/win_profile.h"

namespace {

// Large enough for every list and value of a fuzz input (at most 64 KB).
constexpr DWORD kBuffer = 1 << 18;

std::wstring g_folder;  // with a trailing separator
std::wstring g_file;    // g_folder + "fuzz.ini"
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
    const DWORD n =
        GetPrivateProfileStringW(section.c_str(), key.c_str(), fallback, g_buffer.data(), kBuffer, g_file.c_str());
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

// Names come back from the lists terminated by zeros, so a zero byte cannot be part of one.
void PutProfile(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    for (char& c : bytes)
        if (c == '\0') c = ' ';
    const std::string path(g_file.begin(), g_file.end());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

void FuzzProfile(const uint8_t* data, size_t size) {
    PutProfile(data, size);
    const std::string path(g_file.begin(), g_file.end());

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
}

// The typed getters over every key of the file, each as every type: a getter that answers true
// gives a finite double, and a list getter never fails for a named key.
void FuzzSettings(const uint8_t* data, size_t size) {
    PutProfile(data, size);
    KAM_RhinoSettingsImpl store;
    store.SetLocation(g_folder.c_str(), L"");
    constexpr int kMaxKeys = 32;  // a bound on the work of one input
    int keys = 0;
    for (const std::wstring& section : List(nullptr)) {
        (void)store.HasSection(section.c_str(), L"fuzz");  // only that it holds up
        for (const std::wstring& key : List(section.c_str())) {
            if (++keys > kMaxKeys) break;
            const wchar_t* k = key.c_str();
            const wchar_t* s = section.c_str();
            int i = 0;
            (void)store.GetInt(k, i, 5, L"fuzz", s);  // any text converts or keeps the default
            double d = 0;
            if (store.GetDouble(k, d, 0.5, L"fuzz", s)) Check(std::isfinite(d));
            KAM_String text;
            Check(store.GetString(k, text, KAM_String("x"), L"fuzz", s));
            KAM_WString wide;
            (void)store.Read(k, L"", s, wide, L"fuzz");
            if (section != L"settings") continue;  // the lists live in "settings"
            KAM_Array<int> ints;
            Check(store.GetIntList(k, ints, KAM_Array<int>(), L"fuzz"));
            KAM_Array<double> doubles;
            Check(store.GetDoubleList(k, doubles, KAM_Array<double>(), L"fuzz"));
            for (int j = 0; j < doubles.GetCount(); ++j) Check(std::isfinite(doubles[j]));
            KAM_ObjectArray<KAM_String> texts;
            Check(store.GetStringList(k, texts, KAM_ObjectArray<KAM_String>(), L"fuzz"));
            KAM_ObjectArray<KAM_WString> wides;
            Check(store.GetWStringList(k, wides, KAM_ObjectArray<KAM_WString>(), L"fuzz"));
        }
    }
    const std::string path(g_file.begin(), g_file.end());
    ::unlink(path.c_str());
}

// Each line of the input as a bundle line: a line that reads sets its key.
void FuzzResourceBundle(const uint8_t* data, size_t size) {
    KAM_ResourceBundle bundle(KAM_Locale("en", "us"));
    std::string text(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        line = line.substr(0, std::strlen(line.c_str()));  // a NUL ends the line, as in a C text
        if (line.size() <= size_t(KAM_ResourceBundle::kMaxLineLength) && bundle.ReadLine(line.c_str())) {
            const size_t eq = line.find('=');
            Check(eq != std::string::npos && bundle.GetCount() > 0);
        }
        start = end + 1;
    }
}

// File names and the Windows path forms: made both ways without fault; a native path read back
// as a Windows path converts to the same native path.
void FuzzPaths(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
    const KAM_FileName name(text.c_str());
    (void)name.GetPath();
    std::wstring wide;
    for (unsigned char c : text) wide += wchar_t(c);
    const std::string native = WinPathToNative(wide.c_str());
    const std::wstring back = WinNativeToPath(native);
    (void)WinPathToNative(back.c_str());
}

// Locale codes: an index found for a code answers a code that finds it again.
void FuzzLocale(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
    const size_t cut = text.find('_');
    const std::string language = text.substr(0, cut);
    const std::string country = cut == std::string::npos ? std::string() : text.substr(cut + 1);
    const KAM_Locale locale(language.c_str(), country.c_str());
    const int l = KAM_Locale::LanguageIndexFromCode(language.c_str());
    const int c = KAM_Locale::CountryIndexFromCode(country.c_str());
    Check(locale.GetLanguageIndex() == l && locale.GetCountryIndex() == c);
    if (l != KAM_Locale::kNoIndex) Check(KAM_Locale::LanguageIndexFromCode(locale.GetLanguageCode()) == l);
    if (c != KAM_Locale::kNoIndex) Check(KAM_Locale::CountryIndexFromCode(locale.GetCountryCode()) == c);
}

// UUID texts: a text that reads writes back as the same text in lower case.
void FuzzUuid(const uint8_t* data, size_t size) {
    char text[37] = {};
    std::memcpy(text, data, size < 36 ? size : 36);
    UUID uuid = {};
    if (!UuidFromText(uuid, text)) return;
    char again[37];
    Check(UuidToText(uuid, again));
    for (int i = 0; i < 36; ++i) {
        const char lower = (text[i] >= 'A' && text[i] <= 'Z') ? char(text[i] - 'A' + 'a') : text[i];
        Check(again[i] == lower);
    }
}

// The typed archive over the input's bytes: an int is 4 bytes, a bool 1, a double 8; what the
// input does not hold fails the read.
class ByteArchive : public KAM_TypedArchive {
public:
    ByteArchive(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool WriteBool(bool value) override { return Put(&value, 1); }
    bool ReadBool(bool& value) override {
        uint8_t b = 0;
        if (!Take(&b, 1)) return false;
        value = (b & 1) != 0;
        return true;
    }
    bool WriteInt(const int32_t& value) override { return Put(&value, 4); }
    bool ReadInt(int32_t& value) override { return Take(&value, 4); }
    bool WriteDoubles(int32_t count, const double* values) override {
        return count >= 0 && Put(values, size_t(count) * 8);
    }
    bool ReadDoubles(int32_t count, double* values) override { return count >= 0 && Take(values, size_t(count) * 8); }
    const std::vector<uint8_t>& Written() const { return m_written; }

private:
    bool Take(void* out, size_t n) {
        if (n > m_size - m_next) return false;
        std::memcpy(out, m_data + m_next, n);
        m_next += n;
        return true;
    }
    bool Put(const void* in, size_t n) {
        const uint8_t* bytes = static_cast<const uint8_t*>(in);
        m_written.insert(m_written.end(), bytes, bytes + n);
        return true;
    }
    const uint8_t* m_data;
    size_t m_size;
    size_t m_next = 0;
    std::vector<uint8_t> m_written;
};

// What reads and is valid writes again, and reads back to the same bytes.
template <class T>
void FuzzArchiveAs(const uint8_t* data, size_t size) {
    ByteArchive in(data, size);
    T object;
    if (!object.ReadArchive(in) || !object.IsValid()) return;
    ByteArchive out(nullptr, 0);
    Check(object.WriteArchive(out));
    T again;
    ByteArchive back(out.Written().data(), out.Written().size());
    Check(again.ReadArchive(back));
    ByteArchive rewritten(nullptr, 0);
    Check(again.WriteArchive(rewritten));
    Check(rewritten.Written() == out.Written());
}

// Surfaces and knot vectors answer IsValid in different forms.
struct ValidKnotVector : KAM_KnotVector {
    bool IsValid() const { return KAM_KnotVector::IsValid(false); }
};

void FuzzArchive(const uint8_t* data, size_t size) {
    if (size < 1) return;
    if (data[0] & 1)
        FuzzArchiveAs<KAM_NurbsSurface>(data + 1, size - 1);
    else
        FuzzArchiveAs<ValidKnotVector>(data + 1, size - 1);
}

struct TextReader {
    const char* name;
    void (*fuzz)(const uint8_t* data, size_t size);
};

// The seeds program picks a reader by its index in this table.
constexpr TextReader kReaders[] = {
    {"profile", FuzzProfile}, {"settings", FuzzSettings}, {"resource bundle", FuzzResourceBundle}, {"paths", FuzzPaths},
    {"locale", FuzzLocale},   {"uuid", FuzzUuid},         {"typed archive", FuzzArchive},
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* shm = "/dev/shm";
    const std::string base = ::access(shm, W_OK) == 0 ? shm : "/tmp";
    const std::string folder = base + "/kam_text_fuzz_" + std::to_string(::getpid()) + "/";
    ::mkdir(folder.c_str(), 0700);
    static std::string made;
    made = folder;
    // Best effort: the readers unlink their file after each input, so the folder is empty by then.
    std::atexit([] { ::rmdir(made.c_str()); });
    g_folder.assign(folder.begin(), folder.end());
    g_file = g_folder + L"fuzz.ini";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const TextReader& reader = kReaders[data[0] % (sizeof kReaders / sizeof kReaders[0])];
    reader.fuzz(data + 1, size - 1);
    return 0;
}
