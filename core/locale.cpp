// KAM_Locale: the language and country code tables and their lookups; KAM_GetLocale.
#include "core/locale.h"

#include <iterator>

namespace {

constexpr const char* kLanguageCodes[] = {"en", "de", "fr", "es", "it"};
constexpr const char* kCountryCodes[] = {"gb", "us", "ca", "de", "fr", "es", "it"};

// True when text, taken in lower case (by hand, so that no C locale takes part), equals code.
bool EqualsLowerCase(const char* text, const char* code) {
    for (; *text && *code; ++text, ++code) {
        const char c = (*text >= 'A' && *text <= 'Z') ? static_cast<char>(*text - 'A' + 'a') : *text;
        if (c != *code) return false;
    }
    return *text == 0 && *code == 0;
}

template <std::size_t N>
int IndexOf(const char* const (&table)[N], const char* code) {
    if (!code) return KAM_Locale::kNoIndex;
    for (std::size_t i = 0; i < N; ++i)
        if (EqualsLowerCase(code, table[i])) return static_cast<int>(i);
    return KAM_Locale::kNoIndex;
}

template <std::size_t N>
const char* CodeOf(const char* const (&table)[N], int index) {
    return index >= 0 && static_cast<std::size_t>(index) < N ? table[index] : "";
}

// Built when the plug-in loads, in the order of KAM_LocaleId.
const KAM_Locale g_locales[] = {
    KAM_Locale("en", "gb"),    KAM_Locale("en", nullptr), KAM_Locale("de", nullptr), KAM_Locale("fr", nullptr),
    KAM_Locale("es", nullptr), KAM_Locale("it", nullptr), KAM_Locale("en", "gb"),    KAM_Locale("en", "us"),
    KAM_Locale("en", "ca"),    KAM_Locale("fr", "ca"),    KAM_Locale("de", "de"),    KAM_Locale("fr", "fr"),
    KAM_Locale("es", "es"),    KAM_Locale("it", "it"),
};

}  // namespace

KAM_Locale::KAM_Locale(const char* languageCode, const char* countryCode)
    : m_language(LanguageIndexFromCode(languageCode)), m_country(CountryIndexFromCode(countryCode)) {}

const char* KAM_Locale::GetLanguageCode() const { return CodeOf(kLanguageCodes, m_language); }
const char* KAM_Locale::GetCountryCode() const { return CodeOf(kCountryCodes, m_country); }

int KAM_Locale::LanguageIndexFromCode(const char* code) { return IndexOf(kLanguageCodes, code); }
int KAM_Locale::CountryIndexFromCode(const char* code) { return IndexOf(kCountryCodes, code); }

const KAM_Locale& KAM_GetLocale(KAM_LocaleId id) {
    const auto i = static_cast<std::size_t>(id);
    return i < std::size(g_locales) ? g_locales[i] : g_locales[0];
}
