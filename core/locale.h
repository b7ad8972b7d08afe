// KAM_Locale: a language and a country as indices into small code tables.
#pragma once

#include "core/base_unknown.h"
#include "core/string.h"

// A language and a country, each an index into a small code table; kNoIndex for none.
class KAM_Locale : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_Locale)
public:
    static constexpr int kNoIndex = -1;

    // Construction
    KAM_Locale() = default;
    KAM_Locale(int languageIndex, int countryIndex) : m_language(languageIndex), m_country(countryIndex) {}
    // From two-letter codes, through the index lookups (an unknown or absent code gives kNoIndex).
    KAM_Locale(const char* languageCode, const char* countryCode);

    // Queries: the code of the index, "" when the index is outside the table.
    const char* GetLanguageCode() const;
    const char* GetCountryCode() const;
    int GetLanguageIndex() const { return m_language; }
    int GetCountryIndex() const { return m_country; }

    // The index of a code, compared in lower case; kNoIndex when none matches.
    static int LanguageIndexFromCode(const char* code);
    static int CountryIndexFromCode(const char* code);

private:
    int m_language = kNoIndex;
    int m_country = kNoIndex;
};
KAM_DECLARE_PTR(KAM_Locale);

// The fixed locales that exist while the plug-in is loaded.
enum class KAM_LocaleId {
    Default,  // en, gb
    English,  // the languages alone
    German,
    French,
    Spanish,
    Italian,
    EnglishBritain,  // language and country
    EnglishUnitedStates,
    EnglishCanada,
    FrenchCanada,
    GermanGermany,
    FrenchFrance,
    SpanishSpain,
    ItalianItaly,
};
const KAM_Locale& KAM_GetLocale(KAM_LocaleId id);
