// Tests of KAM_ResourceBundle: file choice by locale, key and value lines, overlong lines.
#include "core/resource_bundle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/file_system.h"
#include "platform/windows/win_files.h"

namespace {

namespace fs = std::filesystem;

class ResourceBundle : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = fs::temp_directory_path() /
                   (std::string("kam_bundle_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        InitFileSystem();
    }
    void TearDown() override {
        ReleaseFileSystem();
        fs::remove_all(m_folder);
    }

    void Write(const char* name, const std::string& contents) {
        std::ofstream out(m_folder / name, std::ios::binary);
        out << contents;
    }
    KAM_String Base(const char* name = "strings") const { return KAM_String((m_folder / name).string().c_str()); }
    static std::wstring Value(const KAM_ResourceBundle_ptr& bundle, const char* key) {
        const KAM_WString* v = bundle->GetValue(KAM_String(key));
        return v ? v->c_str() : L"(absent)";
    }

    fs::path m_folder;
};

TEST_F(ResourceBundle, TheMostSpecificExistingFileIsChosen) {
    Write("strings_de", "which = de\n");
    Write("strings", "which = base\n");
    const struct {
        KAM_LocaleId locale;
        const wchar_t* which;
    } cases[] = {
        {KAM_LocaleId::GermanGermany, L"de"},
        {KAM_LocaleId::German, L"de"},
        {KAM_LocaleId::FrenchFrance, L"base"},
        {KAM_LocaleId::Default, L"base"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.locale));
        const KAM_ResourceBundle_ptr bundle = KAM_ResourceBundle::Load(Base(), KAM_GetLocale(c.locale));
        ASSERT_FALSE(bundle.IsEmpty());
        EXPECT_EQ(Value(bundle, "which"), c.which);
        EXPECT_EQ(bundle->GetLocale().GetLanguageIndex(), KAM_GetLocale(c.locale).GetLanguageIndex());
        const KAM_ResourceBundle_ptr constructed(Base(), KAM_GetLocale(c.locale));
        ASSERT_FALSE(constructed.IsEmpty());
        EXPECT_EQ(Value(constructed, "which"), c.which);
        EXPECT_NE(constructed.Get(), bundle.Get());  // each construction loads its own bundle
    }

    Write("strings_de_de", "which = de_de\n");
    EXPECT_EQ(Value(KAM_ResourceBundle::Load(Base(), KAM_GetLocale(KAM_LocaleId::GermanGermany)), "which"), L"de_de");
    EXPECT_EQ(Value(KAM_ResourceBundle::Load(Base()), "which"), L"base");
    EXPECT_EQ(Value(KAM_ResourceBundle_ptr(Base(), KAM_GetLocale(KAM_LocaleId::GermanGermany)), "which"), L"de_de");
    EXPECT_EQ(Value(KAM_ResourceBundle_ptr(Base()), "which"), L"base");

    // No file, or no language to look for: no bundle.
    EXPECT_TRUE(KAM_ResourceBundle::Load(Base("other")).IsEmpty());
    EXPECT_TRUE(KAM_ResourceBundle::Load(Base(), KAM_Locale(-1, 3)).IsEmpty());
    EXPECT_TRUE(KAM_ResourceBundle_ptr(Base("other")).IsEmpty());
    EXPECT_TRUE(KAM_ResourceBundle_ptr(Base(), KAM_Locale(-1, 3)).IsEmpty());
    EXPECT_FALSE(KAM_ResourceBundle::FindFile(Base("other"), KAM_GetLocale(KAM_LocaleId::Default)).HasBuffer());
}

TEST_F(ResourceBundle, RelativeNamesAreFoundInTheCurrentFolder) {
    Write("labels_fr", "ok = D'accord\n");
    const std::wstring folder = m_folder.wstring();
    ASSERT_TRUE(SetCurrentDirectoryW(folder.c_str()));
    const KAM_ResourceBundle_ptr bundle =
        KAM_ResourceBundle::Load(KAM_String("labels"), KAM_GetLocale(KAM_LocaleId::FrenchCanada));
    ASSERT_TRUE(SetCurrentDirectoryW(fs::temp_directory_path().wstring().c_str()));
    ASSERT_FALSE(bundle.IsEmpty());
    EXPECT_EQ(Value(bundle, "ok"), L"D'accord");
}

TEST_F(ResourceBundle, LinesGiveKeysAndValues) {
    Write("strings",
          "# a comment line\n"
          "title = Main window # the caption\n"
          "a=b=c\n"
          "=no key\n"
          "   = still no key\n"
          "#hidden = x\n"
          "no equals sign\n"
          "\tspaced\t=\t  value with  inner  spaces \t\r\n"
          "empty =\n"
          "Case = upper\n"
          "case = lower\n"
          "twice = first\n"
          "twice = second\n"
          "accent = caf\xE9\n"
          "last = no line end");
    const KAM_ResourceBundle_ptr bundle = KAM_ResourceBundle::Load(Base());
    ASSERT_FALSE(bundle.IsEmpty());
    const struct {
        const char* key;
        const wchar_t* value;
    } cases[] = {
        {"title", L"Main window"},
        {"a", L"b=c"},
        {"spaced", L"value with  inner  spaces"},
        {"empty", L""},
        {"Case", L"upper"},
        {"case", L"lower"},
        {"twice", L"second"},
        {"accent", L"caf\u00E9"},
        {"last", L"no line end"},
        {"", L"(absent)"},
        {"#hidden", L"(absent)"},
        {"hidden", L"(absent)"},
        {"no equals sign", L"(absent)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(Value(bundle, c.key), c.value);
    }
    EXPECT_EQ(bundle->GetCount(), 9);
}

TEST_F(ResourceBundle, OverlongLinesAreCutWithoutMakingNewEntries) {
    const std::string longValue(3000, 'v');
    // The part beyond the limit holds "=": read as a line of its own it would add an entry.
    Write("strings", "long = " + longValue + " tail = x\nnext = 1\n");
    const KAM_ResourceBundle_ptr bundle = KAM_ResourceBundle::Load(Base());
    ASSERT_FALSE(bundle.IsEmpty());
    const KAM_WString* value = bundle->GetValue(KAM_String("long"));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->GetLength(), static_cast<size_t>(KAM_ResourceBundle::kMaxLineLength - 7));
    EXPECT_EQ(Value(bundle, "next"), L"1");
    EXPECT_EQ(bundle->GetCount(), 2);
}

TEST_F(ResourceBundle, WithoutAFileSystemNoFileIsFound) {
    Write("strings", "a = b\n");
    ReleaseFileSystem();
    EXPECT_TRUE(KAM_ResourceBundle::Load(Base()).IsEmpty());
}

TEST_F(ResourceBundle, AFolderInPlaceOfTheFileGivesNoBundle) {
    fs::create_directories(m_folder / "strings");
    EXPECT_TRUE(KAM_ResourceBundle::Load(Base()).IsEmpty());
}

}  // namespace
