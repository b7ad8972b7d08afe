// KAM_ResourceBundle: texts by key from a locale's "key = value" text file.
#pragma once

#include <map>

#include "core/base_unknown.h"
#include "core/locale.h"
#include "core/string.h"
#include "core/wstring.h"

// Texts by key, loaded from a plain text file of "key = value" lines chosen by a base name and a
// locale. Values are read in the ISO-8859-1 code page.
class KAM_ResourceBundle : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_ResourceBundle)
public:
    static constexpr int kMaxLineLength = 2047;

    // Construction
    explicit KAM_ResourceBundle(const KAM_Locale& locale) : m_locale(locale) {}
    // The bundle of the first existing file of base_language_country, base_language and base
    // (relative names in the current folder, no extension added); empty when none exists, when the
    // locale has no language, or when the file cannot be read.
    static KAM_Ptr<KAM_ResourceBundle> Load(const KAM_String& baseName, const KAM_Locale& locale);
    static KAM_Ptr<KAM_ResourceBundle> Load(const KAM_String& baseName);  // the default locale
    // KAM_ResourceBundle_ptr(baseName, locale) and KAM_ResourceBundle_ptr(baseName) construct the
    // pointer through Load.
    // The absolute name of the file Load would read; a text without a buffer when there is none.
    // Files are found through the process-wide file system.
    static KAM_String FindFile(const KAM_String& baseName, const KAM_Locale& locale);

    // Queries
    const KAM_WString* GetValue(const KAM_String& key) const;  // null when the key is absent
    const KAM_Locale& GetLocale() const { return m_locale; }
    int GetCount() const { return static_cast<int>(m_entries.size()); }

    // Edits
    void SetValue(const KAM_String& key, const KAM_WString& value);
    // One line of a bundle file: text after "#" is a comment; the key is what stands before the
    // first "=", the value what follows it, both trimmed. False, and nothing set, for a line
    // without "=" or with an empty key.
    bool ReadLine(const char* line);

private:
    KAM_Locale m_locale;
    std::map<KAM_String, KAM_WString> m_entries;
};
KAM_DECLARE_PTR(KAM_ResourceBundle);
