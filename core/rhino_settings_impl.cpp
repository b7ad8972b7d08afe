// KAM_RhinoSettingsImpl: values, lists and sections over the private-profile (INI) functions.
#include "core/rhino_settings_impl.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <string>

#include "platform/windows/shell/shell_folders.h"
#include "platform/windows/win_files.h"
#include "platform/windows/win_profile.h"

namespace {

constexpr const wchar_t* kDefaultSection = L"settings";
constexpr const wchar_t* kListEnd = L";;";
// A value comes back through this many characters, its terminator included.
constexpr DWORD kValueBufferSize = 255;

bool IsEmpty(const wchar_t* text) { return !text || !*text; }

KAM_WString FromStd(const std::wstring& text) {
    KAM_WString out;
    out = text.c_str();
    return out;
}

const wchar_t* SectionOrDefault(const wchar_t* section) { return IsEmpty(section) ? kDefaultSection : section; }

KAM_WString IntText(int value) { return KAM_WString(value); }

// Below this magnitude a double is stored as 0, above the other in "%g" rather than "%f".
constexpr double kDoubleTextZero = 1e-10;
constexpr double kDoubleTextLarge = 1e12;
// "%f" and "%g" both print six digits.
constexpr int kDoubleTextPrecision = 6;

// "%f", or "%g" above 1e12 in magnitude, in the C locale whatever the process's, so that a file
// written under a decimal comma reads back anywhere.
KAM_WString DoubleText(double value) {
    if (std::fabs(value) < kDoubleTextZero) value = 0.0;
    const std::chars_format format =
        std::fabs(value) > kDoubleTextLarge ? std::chars_format::general : std::chars_format::fixed;
    char text[400];  // "%f" of the largest double needs 316 characters
    const std::to_chars_result r = std::to_chars(text, text + sizeof text, value, format, kDoubleTextPrecision);
    std::wstring wide(text, r.ec == std::errc() ? r.ptr : text);
    return FromStd(wide);
}

// The leading number of the text in the C locale, as strtod reads it; false when it is out of range
// or not finite ("nan", "inf").
bool ParseDouble(const KAM_WString& text, double& value) {
    const KAM_String narrow(text);
    const char* first = narrow.c_str();
    while (*first == ' ' || *first == '\t') ++first;
    const char* last = first + std::strlen(first);
    const bool negative = *first == '-';
    if (*first == '+' || *first == '-') ++first;
    double parsed = 0;
    const std::from_chars_result r = std::from_chars(first, last, parsed, std::chars_format::general);
    if (r.ec == std::errc::invalid_argument) {
        value = 0;  // no number at all reads as 0, as it always has
        return true;
    }
    if (r.ec != std::errc() || !std::isfinite(parsed)) return false;
    value = negative ? -parsed : parsed;
    return true;
}

// Narrow texts keep their bytes in the file: each byte goes out as its ISO-8859-1 character and
// comes back as the same byte.
KAM_WString WidenBytes(const KAM_String& text) {
    std::wstring wide;
    const char* data = text.c_str();
    for (size_t i = 0; i < text.GetLength(); ++i) wide += static_cast<wchar_t>(static_cast<unsigned char>(data[i]));
    KAM_WString out;
    out = wide.c_str();
    return out;
}

// The pieces of a list value: each text before a ";;", in order; a rest after the last one is dropped.
template <class Visit>
void ForEachListItem(const KAM_WString& value, Visit visit) {
    const std::wstring text(value.c_str(), value.GetLength());
    size_t start = 0;
    for (size_t end = text.find(kListEnd, start); end != std::wstring::npos; end = text.find(kListEnd, start)) {
        visit(text.substr(start, end - start));
        start = end + 2;
    }
}

template <class T>
void EmptyList(KAM_Array<T>& list) {
    list.SetCount(0);
}
template <class T>
void EmptyList(KAM_ObjectArray<T>& list) {
    list.Clear();
}

// The shared end of the list getters: a failed read gives false, an absent key the default, and
// otherwise the list is emptied and receives each item that parses.
template <class List, class Add>
bool ReadListItems(int found, const KAM_WString& text, List& out, const List& defaultValue, Add add) {
    if (found == KAM_SettingsImpl::kEmptyKey) return false;
    if (found == KAM_SettingsImpl::kDefaulted) {
        out = defaultValue;
        return true;
    }
    EmptyList(out);
    ForEachListItem(text, add);
    return true;
}

// A list value: each item's text followed by ";;".
template <class List, class ItemText>
KAM_WString ListText(const List& values, ItemText itemText) {
    KAM_WString text;
    for (int i = 0; i < values.GetCount(); ++i) {
        text += itemText(values[i]).c_str();
        text += kListEnd;
    }
    return text;
}

}  // namespace

KAM_RhinoSettingsImpl::KAM_RhinoSettingsImpl() = default;

KAM_RhinoSettingsImpl::~KAM_RhinoSettingsImpl() = default;

void KAM_RhinoSettingsImpl::SetLocation(const wchar_t* directory, const wchar_t* subFolder) {
    if (directory) {
        m_directory = directory;
    } else {
        wchar_t appData[MAX_PATH];
        if (SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData) == S_OK)
            m_directory = appData;
    }
    m_subFolder = subFolder ? subFolder : L"";
}

bool KAM_RhinoSettingsImpl::Write(const wchar_t* value, const wchar_t* key, const wchar_t* section,
                                  const wchar_t* file) {
    if (IsEmpty(key)) return false;
    const KAM_WString path = GetFilePath(file);
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) CreateFolderPath(path.c_str());
    return WritePrivateProfileStringW(SectionOrDefault(section), key, value ? value : L"", path.c_str()) != FALSE;
}

int KAM_RhinoSettingsImpl::Read(const wchar_t* key, const wchar_t* defaultValue, const wchar_t* section,
                                KAM_WString& out, const wchar_t* file) {
    if (IsEmpty(key)) {
        out = L"";
        return kEmptyKey;
    }
    const KAM_WString path = GetFilePath(file);
    wchar_t buffer[kValueBufferSize];
    // The system default is the empty text, so that a key with an empty value reads as absent.
    const DWORD n =
        GetPrivateProfileStringW(SectionOrDefault(section), key, L"", buffer, kValueBufferSize, path.c_str());
    if (n > 0) {
        out = buffer;
        return kFound;
    }
    out = defaultValue ? defaultValue : L"";
    return kDefaulted;
}

bool KAM_RhinoSettingsImpl::HasSection(const wchar_t* section, const wchar_t* file) {
    const KAM_WString path = GetFilePath(file);
    return kam_win::ProfileSectionHasKey(section, path.c_str());
}

bool KAM_RhinoSettingsImpl::DeleteSection(const wchar_t* section, const wchar_t* file) {
    if (!section) return false;
    const KAM_WString path = GetFilePath(file);
    return WritePrivateProfileStringW(section, nullptr, nullptr, path.c_str()) != FALSE;
}

bool KAM_RhinoSettingsImpl::GetBool(const wchar_t* key, bool& out, bool defaultValue, const wchar_t* file) {
    int value = 0;
    const bool ok = GetInt(key, value, defaultValue ? 1 : 0, file, kDefaultSection);
    out = value != 0;
    return ok;
}

bool KAM_RhinoSettingsImpl::GetInt(const wchar_t* key, int& out, int defaultValue, const wchar_t* file,
                                   const wchar_t* section) {
    KAM_WString text;
    Read(key, IntText(defaultValue).c_str(), section, text, file);
    int value = 0;
    if (!text.ToInt(value)) {
        out = defaultValue;
        return false;
    }
    out = value;
    return true;
}

bool KAM_RhinoSettingsImpl::GetLong(const wchar_t* key, int32_t& out, int32_t defaultValue, const wchar_t* file) {
    int value = 0;
    const bool ok = GetInt(key, value, defaultValue, file, kDefaultSection);
    out = value;
    return ok;
}

bool KAM_RhinoSettingsImpl::GetDouble(const wchar_t* key, double& out, double defaultValue, const wchar_t* file,
                                      const wchar_t* section) {
    KAM_WString text;
    if (Read(key, DoubleText(defaultValue).c_str(), section, text, file) == kDefaulted) {
        // The default itself, not its six-decimal text, which would turn 1e-7 into 0.
        out = defaultValue;
        return true;
    }
    double value = 0;
    if (!ParseDouble(text, value)) {
        out = defaultValue;
        return false;
    }
    out = value;
    return true;
}

bool KAM_RhinoSettingsImpl::GetString(const wchar_t* key, KAM_String& out, const KAM_String& defaultValue,
                                      const wchar_t* file, const wchar_t* section) {
    KAM_WString text;
    const int found = Read(key, WidenBytes(defaultValue).c_str(), section, text, file);
    out = KAM_String(text);
    return found != kEmptyKey;
}

bool KAM_RhinoSettingsImpl::GetIntList(const wchar_t* key, KAM_Array<int>& out, const KAM_Array<int>& defaultValue,
                                       const wchar_t* file) {
    KAM_WString text;
    const int found = Read(key, L"", kDefaultSection, text, file);
    return ReadListItems(found, text, out, defaultValue, [&](const std::wstring& item) {
        int value = 0;
        if (!item.empty() && FromStd(item).ToInt(value)) out.Append(value);
    });
}

bool KAM_RhinoSettingsImpl::GetDoubleList(const wchar_t* key, KAM_Array<double>& out,
                                          const KAM_Array<double>& defaultValue, const wchar_t* file) {
    KAM_WString text;
    const int found = Read(key, L"", kDefaultSection, text, file);
    return ReadListItems(found, text, out, defaultValue, [&](const std::wstring& item) {
        double value = 0;
        if (!item.empty() && ParseDouble(FromStd(item), value)) out.Append(value);
    });
}

bool KAM_RhinoSettingsImpl::GetStringList(const wchar_t* key, KAM_ObjectArray<KAM_String>& out,
                                          const KAM_ObjectArray<KAM_String>& defaultValue, const wchar_t* file) {
    KAM_WString text;
    const int found = Read(key, L"", kDefaultSection, text, file);
    return ReadListItems(found, text, out, defaultValue,
                         [&](const std::wstring& item) { out.Append(KAM_String(FromStd(item))); });
}

bool KAM_RhinoSettingsImpl::GetWStringList(const wchar_t* key, KAM_ObjectArray<KAM_WString>& out,
                                           const KAM_ObjectArray<KAM_WString>& defaultValue, const wchar_t* file) {
    KAM_WString text;
    const int found = Read(key, L"", kDefaultSection, text, file);
    return ReadListItems(found, text, out, defaultValue, [&](const std::wstring& item) { out.Append(FromStd(item)); });
}

bool KAM_RhinoSettingsImpl::SetInt(const wchar_t* key, int value, const wchar_t* file, const wchar_t* section) {
    return Write(IntText(value).c_str(), key, section, file);
}

bool KAM_RhinoSettingsImpl::SetDouble(const wchar_t* key, double value, const wchar_t* file, const wchar_t* section) {
    return Write(DoubleText(value).c_str(), key, section, file);
}

bool KAM_RhinoSettingsImpl::SetIntList(const wchar_t* key, const KAM_Array<int>& values, const wchar_t* file) {
    return Write(ListText(values, IntText).c_str(), key, kDefaultSection, file);
}

bool KAM_RhinoSettingsImpl::SetDoubleList(const wchar_t* key, const KAM_Array<double>& values, const wchar_t* file) {
    return Write(ListText(values, DoubleText).c_str(), key, kDefaultSection, file);
}

bool KAM_RhinoSettingsImpl::SetStringList(const wchar_t* key, const KAM_ObjectArray<KAM_String>& values,
                                          const wchar_t* file) {
    return Write(ListText(values, WidenBytes).c_str(), key, kDefaultSection, file);
}

bool KAM_RhinoSettingsImpl::SetWStringList(const wchar_t* key, const KAM_ObjectArray<KAM_WString>& values,
                                           const wchar_t* file) {
    const auto same = [](const KAM_WString& item) -> const KAM_WString& { return item; };
    return Write(ListText(values, same).c_str(), key, kDefaultSection, file);
}

bool KAM_RhinoSettingsImpl::SetPlyraOption(const wchar_t* key, bool value) {
    return Write(value ? L"1" : L"0", key, kDefaultSection, KAM_kPlyraOptionsFile);
}

bool CreateFolderPath(const wchar_t* path) {
    if (IsEmpty(path)) return false;
    const std::wstring text(path);
    std::wstring last;
    // Every prefix that ends before a separator is a folder; the nearest separator of either kind
    // counts, so that mixed forms such as "/home/u/.config\Norvel\x.ini" are walked in order.
    for (size_t at = text.find_first_of(L"\\/"); at != std::wstring::npos; at = text.find_first_of(L"\\/", at + 1)) {
        if (at == 0) continue;
        last = text.substr(0, at);
        if (last.back() == L'\\' || last.back() == L'/') continue;  // a run of separators
        if (GetFileAttributesW(last.c_str()) == INVALID_FILE_ATTRIBUTES) CreateDirectoryW(last.c_str(), nullptr);
    }
    return !last.empty() && GetFileAttributesW(last.c_str()) != INVALID_FILE_ATTRIBUTES;
}
