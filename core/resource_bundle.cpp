// KAM_ResourceBundle: finding and loading a locale's "key = value" text file.
#include "core/resource_bundle.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/file_name.h"
#include "core/file_system.h"
#include "platform/windows/win_paths.h"

namespace {

// Narrow paths and file texts are ISO-8859-1.
std::wstring Latin1ToWide(const char* text, std::size_t n) {
    std::wstring wide(n, L'\0');
    for (std::size_t i = 0; i < n; ++i) wide[i] = static_cast<wchar_t>(static_cast<unsigned char>(text[i]));
    return wide;
}

std::wstring PathOf(const KAM_String& name) { return Latin1ToWide(name.c_str(), name.GetLength()); }

// The absolute form of a candidate name, or a text without a buffer when no such file exists.
KAM_String ExistingFile(const KAM_String& name) {
    const KAM_FileName file(name);
    return FileExists(file) ? file.GetPath() : KAM_String(static_cast<const char*>(nullptr));
}

}  // namespace

KAM_String KAM_ResourceBundle::FindFile(const KAM_String& baseName, const KAM_Locale& locale) {
    const KAM_String language(locale.GetLanguageCode());
    const KAM_String country(locale.GetCountryCode());
    if (language.IsEmpty()) return KAM_String(static_cast<const char*>(nullptr));
    const KAM_String withLanguage = baseName + "_" + language;
    if (!country.IsEmpty()) {
        const KAM_String withCountry = ExistingFile(withLanguage + "_" + country);
        if (withCountry.HasBuffer()) return withCountry;
    }
    const KAM_String languageOnly = ExistingFile(withLanguage);
    return languageOnly.HasBuffer() ? languageOnly : ExistingFile(baseName);
}

KAM_ResourceBundle_ptr KAM_ResourceBundle::Load(const KAM_String& baseName, const KAM_Locale& locale) {
    const KAM_String file = FindFile(baseName, locale);
    if (!file.HasBuffer()) return KAM_ResourceBundle_ptr();
    std::FILE* in = std::fopen(WinPathToNative(PathOf(file).c_str()).c_str(), "rb");
    if (!in) return KAM_ResourceBundle_ptr();

    KAM_ResourceBundle_ptr bundle = KAM_ResourceBundle_ptr::Adopt(new KAM_ResourceBundle(locale));
    // A line longer than the limit is cut there; the rest of it is dropped, never read as a line.
    char line[kMaxLineLength + 1];
    int length = 0;
    for (int c = std::fgetc(in);; c = std::fgetc(in)) {
        if (c == EOF || c == '\n') {
            line[length] = 0;
            if (length > 0) bundle->ReadLine(line);
            if (c == EOF) break;
            length = 0;
        } else if (length < kMaxLineLength) {
            line[length++] = static_cast<char>(c);
        }
    }
    const bool failed = std::ferror(in) != 0;
    std::fclose(in);
    if (failed) return KAM_ResourceBundle_ptr();
    return bundle;
}

KAM_ResourceBundle_ptr KAM_ResourceBundle::Load(const KAM_String& baseName) {
    return Load(baseName, KAM_GetLocale(KAM_LocaleId::Default));
}

const KAM_WString* KAM_ResourceBundle::GetValue(const KAM_String& key) const {
    const auto found = m_entries.find(key);
    return found == m_entries.end() ? nullptr : &found->second;
}

void KAM_ResourceBundle::SetValue(const KAM_String& key, const KAM_WString& value) { m_entries[key] = value; }

bool KAM_ResourceBundle::ReadLine(const char* line) {
    if (!line) return false;
    const char* comment = std::strchr(line, '#');
    const std::size_t end = comment ? static_cast<std::size_t>(comment - line) : std::strlen(line);
    const char* equals = static_cast<const char*>(std::memchr(line, '=', end));
    if (!equals) return false;
    const std::string keyText(line, equals);
    KAM_String key(keyText.c_str());
    key.Trim();
    if (key.IsEmpty()) return false;
    const std::wstring valueText = Latin1ToWide(equals + 1, static_cast<std::size_t>(line + end - equals - 1));
    KAM_WString value(valueText.c_str());
    value.Trim();
    SetValue(key, value);
    return true;
}
