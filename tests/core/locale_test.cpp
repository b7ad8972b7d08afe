// Tests of KAM_Locale: codes, indices and the fixed locales.
#include "core/locale.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int kNone = KAM_Locale::kNoIndex;

TEST(Locale, CodesAndIndices) {
    const struct {
        const char* code;
        int language, country;
    } cases[] = {
        {"en", 0, kNone},
        {"DE", 1, 3},
        {"Fr", 2, 4},
        {"es", 3, 5},
        {"it", 4, 6},
        {"gb", kNone, 0},
        {"us", kNone, 1},
        {"CA", kNone, 2},
        {"pt", kNone, kNone},
        {"", kNone, kNone},
        {"d", kNone, kNone},
        {"dee", kNone, kNone},
        {nullptr, kNone, kNone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code ? c.code : "(absent)");
        EXPECT_EQ(KAM_Locale::LanguageIndexFromCode(c.code), c.language);
        EXPECT_EQ(KAM_Locale::CountryIndexFromCode(c.code), c.country);
    }
    // Every code maps back to its index.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(KAM_Locale::LanguageIndexFromCode(KAM_Locale(i, kNone).GetLanguageCode()), i);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(KAM_Locale::CountryIndexFromCode(KAM_Locale(kNone, i).GetCountryCode()), i);

    EXPECT_STREQ(KAM_Locale(0, 9).GetCountryCode(), "");
    EXPECT_STREQ(KAM_Locale(kNone, kNone).GetLanguageCode(), "");
    EXPECT_STREQ(KAM_Locale(5, 0).GetLanguageCode(), "");
    const KAM_Locale unset;
    EXPECT_EQ(unset.GetLanguageIndex(), kNone);
    EXPECT_EQ(unset.GetCountryIndex(), kNone);
    EXPECT_TRUE(unset.IsKindOf("KAM_Locale"));
}

TEST(Locale, TheFixedLocales) {
    const struct {
        KAM_LocaleId id;
        const char* language;
        const char* country;
    } cases[] = {
        {KAM_LocaleId::Default, "en", "gb"},        {KAM_LocaleId::English, "en", ""},
        {KAM_LocaleId::German, "de", ""},           {KAM_LocaleId::French, "fr", ""},
        {KAM_LocaleId::Spanish, "es", ""},          {KAM_LocaleId::Italian, "it", ""},
        {KAM_LocaleId::EnglishBritain, "en", "gb"}, {KAM_LocaleId::EnglishUnitedStates, "en", "us"},
        {KAM_LocaleId::EnglishCanada, "en", "ca"},  {KAM_LocaleId::FrenchCanada, "fr", "ca"},
        {KAM_LocaleId::GermanGermany, "de", "de"},  {KAM_LocaleId::FrenchFrance, "fr", "fr"},
        {KAM_LocaleId::SpanishSpain, "es", "es"},   {KAM_LocaleId::ItalianItaly, "it", "it"},
    };
    for (const auto& c : cases) {
        const KAM_Locale& locale = KAM_GetLocale(c.id);
        EXPECT_STREQ(locale.GetLanguageCode(), c.language);
        EXPECT_STREQ(locale.GetCountryCode(), c.country);
    }
}

}  // namespace
