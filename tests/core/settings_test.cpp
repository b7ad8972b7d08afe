// Tests of KAM_RhinoSettingsImpl and KAM_Settings: file locations, scalars, lists, texts and sections.
#include "core/settings.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/rhino_settings_impl.h"
#include "platform/windows/win_profile.h"
#include "tests/support/temp_folder.h"

namespace {

std::wstring Text(const KAM_WString& s) { return std::wstring(s.c_str(), s.GetLength()); }
std::string Text(const KAM_String& s) { return std::string(s.c_str(), s.GetLength()); }

// For traces: ASCII names only.
std::string Narrow(const wchar_t* s) {
    std::string n;
    for (; s && *s; ++s) n += static_cast<char>(*s);
    return n;
}

std::wstring Wide(const std::string& s) {
    std::wstring w;
    for (char c : s) w += static_cast<wchar_t>(static_cast<unsigned char>(c));
    return w;
}

// A store located in a fresh folder of the test: <folder>/config/Norvel/Test/.
struct StoreFixture {
    KAM_TestFolder folder;
    KAM_RhinoSettingsImpl store;
    StoreFixture() { store.SetLocation(nullptr, L"Norvel\\Test\\"); }
    std::string File(const std::string& name) const { return folder.Sub("config/Norvel/Test/" + name); }
    std::optional<std::string> Bytes(const std::string& name) const { return KAM_TestFolder::ReadBytes(File(name)); }
    // Stores one raw value as another program would have left it.
    void Put(const std::string& file, const std::string& bytes) {
        std::filesystem::create_directories(File(""));
        KAM_TestFolder::WriteBytes(File(file), bytes);
    }
};

// A store that records its own destruction.
class CountingStore : public KAM_RhinoSettingsImpl {
public:
    explicit CountingStore(int* deaths) : m_deaths(deaths) {}
    ~CountingStore() override { ++*m_deaths; }

private:
    int* m_deaths;
};

TEST(SettingsStore, FilePathJoinsDirectorySubFolderAndName) {
    struct Case {
        const char* name;
        const wchar_t* directory;
        const wchar_t* subFolder;
        const wchar_t* file;
        std::wstring path;
    };
    const Case cases[] = {
        {"named file", L"C:\\Users\\u\\AppData\\Roaming", L"Norvel\\PlyraPlugInForRhino\\", L"Global",
         L"C:\\Users\\u\\AppData\\Roaming\\Norvel\\PlyraPlugInForRhino\\Global.ini"},
        {"default file", L"C:\\Users\\u\\AppData\\Roaming", L"Norvel\\PlyraPlugInForRhino\\", nullptr,
         L"C:\\Users\\u\\AppData\\Roaming\\Norvel\\PlyraPlugInForRhino\\KAMSettings.ini"},
        {"empty name is the default", L"C:\\d", nullptr, L"", L"C:\\d\\KAMSettings.ini"},
        {"extension compared with its case", L"C:\\d\\", L"s", L"Opts.INI", L"C:\\d\\s\\Opts.INI.ini"},
        {"extension kept", L"C:\\d", L"", L"Opts.ini", L"C:\\d\\Opts.ini"},
        {"slash ends a directory", L"/home/u/.config/", L"Norvel\\P\\", L"G", L"/home/u/.config/Norvel\\P\\G.ini"},
        {"Linux directory completed with a backslash", L"/home/u/.config", L"Norvel/P", L"G",
         L"/home/u/.config\\Norvel/P\\G.ini"},
        {"no directory: the current folder", L"", L"sub", L"G", L".\\sub\\G.ini"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_RhinoSettingsImpl store;
        store.SetLocation(c.directory, c.subFolder);
        EXPECT_EQ(Text(store.GetFilePath(c.file)), c.path);
        // The separator is added once; asking again gives the same path.
        EXPECT_EQ(Text(store.GetFilePath(c.file)), c.path);
    }
    KAM_RhinoSettingsImpl fresh;
    EXPECT_EQ(Text(fresh.GetFilePath(nullptr)), L".\\KAMSettings.ini");
}

TEST(SettingsStore, LocationIsTheApplicationDataFolder) {
    KAM_TestFolder folder;
    KAM_RhinoSettingsImpl store;
    store.SetLocation(nullptr, L"Norvel\\PlyraPlugInForRhino\\");
    EXPECT_EQ(Text(store.GetDirectory()), Wide(folder.Sub("config")));
    EXPECT_EQ(Text(store.GetSubFolder()), L"Norvel\\PlyraPlugInForRhino\\");
    ASSERT_TRUE(store.Write(L"de", L"OnlineHelpLanguage", L"Language", L"Global"));
    EXPECT_EQ(KAM_TestFolder::ReadBytes(folder.Sub("config/Norvel/PlyraPlugInForRhino/Global.ini")),
              "[Language]\r\nOnlineHelpLanguage=de\r\n");

    // Without an application-data folder the directory keeps its value.
    ::setenv("XDG_CONFIG_HOME", ("/" + std::string(400, 'x')).c_str(), 1);
    store.SetLocation(nullptr, L"other\\");
    EXPECT_EQ(Text(store.GetDirectory()), Wide(folder.Sub("config")) + L"\\");
    EXPECT_EQ(Text(store.GetSubFolder()), L"other\\");
}

TEST(SettingsStore, WriteMakesEveryMissingFolder) {
    StoreFixture f;
    f.store.SetLocation(Wide(f.folder.Sub("config")).c_str(), L"a\\b/c\\d\\");
    ASSERT_FALSE(std::filesystem::exists(f.folder.Sub("config/a")));
    ASSERT_TRUE(f.store.SetInt(L"k", 3, L"deep"));
    EXPECT_EQ(KAM_TestFolder::ReadBytes(f.folder.Sub("config/a/b/c/d/deep.ini")), "[settings]\r\nk=3\r\n");

    struct Case {
        const char* name;
        std::string path;  // Windows form
        bool made;
    };
    const std::string root = f.folder.Sub("p");
    const Case cases[] = {
        {"backslashes", root + "\\x\\y\\file.ini", true},
        {"slashes", root + "/s/t/file.ini", true},
        {"mixed, in path order", root + "/m\\n/o\\file.ini", true},
        {"doubled separators", root + "\\\\d\\\\e\\file.ini", true},
        {"under a file", root + "/x/y/file.ini/z/f.ini", false},
    };
    std::filesystem::create_directories(root + "/x/y");
    KAM_TestFolder::WriteBytes(root + "/x/y/file.ini", "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CreateFolderPath(Wide(c.path).c_str()), c.made);
        std::string native = c.path;
        for (char& ch : native)
            if (ch == '\\') ch = '/';
        EXPECT_EQ(std::filesystem::is_directory(std::filesystem::path(native).parent_path()), c.made);
        // The file itself is not made.
        EXPECT_FALSE(std::filesystem::is_directory(native));
    }
}

TEST(SettingsStore, ReadTellsFoundAbsentAndEmptyKey) {
    StoreFixture f;
    f.Put("r.ini", "[settings]\r\nk=v\r\nempty=\r\nlong=" + std::string(300, 'x') + "\r\n[other]\r\nk=w\r\n");
    struct Case {
        const char* name;
        const wchar_t* key;
        const wchar_t* section;
        int result;
        std::wstring out;
    };
    const Case cases[] = {
        {"found", L"k", nullptr, KAM_SettingsImpl::kFound, L"v"},
        {"empty section is settings", L"k", L"", KAM_SettingsImpl::kFound, L"v"},
        {"other section", L"k", L"other", KAM_SettingsImpl::kFound, L"w"},
        {"absent", L"x", nullptr, KAM_SettingsImpl::kDefaulted, L"dflt"},
        {"empty value reads as absent", L"empty", nullptr, KAM_SettingsImpl::kDefaulted, L"dflt"},
        {"cut to 254 characters", L"long", nullptr, KAM_SettingsImpl::kFound, std::wstring(254, L'x')},
        {"empty key", L"", nullptr, KAM_SettingsImpl::kEmptyKey, L""},
        {"null key", nullptr, nullptr, KAM_SettingsImpl::kEmptyKey, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_WString out;
        out = L"junk";
        EXPECT_EQ(f.store.Read(c.key, L"dflt", c.section, out, L"r"), c.result);
        EXPECT_EQ(Text(out), c.out);
    }
    KAM_WString out;
    EXPECT_EQ(f.store.Read(L"k", L"dflt", nullptr, out, L"missing"), KAM_SettingsImpl::kDefaulted);
    EXPECT_EQ(Text(out), L"dflt");
    EXPECT_FALSE(f.store.Write(L"v", L"", nullptr, L"r"));
    EXPECT_FALSE(f.store.Write(L"v", nullptr, nullptr, L"r"));
}

TEST(SettingsStore, ScalarsAreStoredAsText) {
    struct Case {
        const char* name;
        double value;
        const char* text;
        double readBack;
    };
    const Case cases[] = {
        {"half", 0.5, "0.500000", 0.5},
        {"below the zero threshold", 1e-11, "0.000000", 0},
        {"negative below the threshold", -1e-11, "0.000000", 0},
        {"six decimals lose 1e-7", 1e-7, "0.000000", 0},
        {"beyond 1e12 in %g", 2e13, "2e+13", 2e13},
        {"negative beyond 1e12", -3e14, "-3e+14", -3e14},
        {"ordinary", -12.25, "-12.250000", -12.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreFixture f;
        ASSERT_TRUE(f.store.SetDouble(L"d", c.value, L"s", L"sec"));
        EXPECT_EQ(f.Bytes("s.ini"), std::string("[sec]\r\nd=") + c.text + "\r\n");
        double out = -1;
        EXPECT_TRUE(f.store.GetDouble(L"d", out, 99.0, L"s", L"sec"));
        EXPECT_EQ(out, c.readBack);
    }
    StoreFixture f;
    ASSERT_TRUE(f.store.SetInt(L"i", -5, L"s", nullptr));
    ASSERT_TRUE(f.store.SetPlyraOption(L"UseShading", true));
    ASSERT_TRUE(f.store.SetPlyraOption(L"ShineThrough", false));
    EXPECT_EQ(f.Bytes("s.ini"), "[settings]\r\ni=-5\r\n");
    EXPECT_EQ(f.Bytes("KAMPlyraOptions.ini"), "[settings]\r\nUseShading=1\r\nShineThrough=0\r\n");
    EXPECT_FALSE(f.store.SetPlyraOption(L"", true));
}

TEST(SettingsStore, ScalarGettersConvertOrKeepTheDefault) {
    StoreFixture f;
    f.Put("g.ini",
          "[settings]\r\nint=42\r\nneg=-7\r\ntrail=12abc\r\nhuge=99999999999\r\nword=abc\r\nzero=0\r\n"
          "dbl=2.5\r\nexp=1e300\r\nbig=1e999\r\n[sec]\r\nint=9\r\n");
    struct IntCase {
        const wchar_t* key;
        const wchar_t* section;
        bool ok;
        int value;
    };
    const IntCase ints[] = {{L"int", nullptr, true, 42},  {L"neg", nullptr, true, -7}, {L"trail", nullptr, true, 12},
                            {L"huge", nullptr, false, 5}, {L"word", nullptr, true, 0}, {L"missing", nullptr, true, 5},
                            {L"int", L"sec", true, 9},    {L"", nullptr, true, 0}};
    for (const IntCase& c : ints) {
        SCOPED_TRACE(Narrow(c.key) + " in " + Narrow(c.section));
        int out = -1;
        EXPECT_EQ(f.store.GetInt(c.key, out, 5, L"g", c.section), c.ok);
        EXPECT_EQ(out, c.value);
    }
    int32_t asLong = 0;
    EXPECT_TRUE(f.store.GetLong(L"neg", asLong, 1, L"g"));
    EXPECT_EQ(asLong, -7);
    EXPECT_FALSE(f.store.GetLong(L"huge", asLong, 1, L"g"));
    EXPECT_EQ(asLong, 1);

    struct BoolCase {
        const wchar_t* key;
        bool def;
        bool ok;
        bool value;
    };
    const BoolCase bools[] = {{L"int", false, true, true},      {L"zero", true, true, false},
                              {L"neg", false, true, true},      {L"missing", true, true, true},
                              {L"missing", false, true, false}, {L"huge", true, false, true},
                              {L"", true, true, false}};
    for (const BoolCase& c : bools) {
        SCOPED_TRACE(Narrow(c.key) + (c.def ? " default true" : " default false"));
        bool out = !c.value;
        EXPECT_EQ(f.store.GetBool(c.key, out, c.def, L"g"), c.ok);
        EXPECT_EQ(out, c.value);
    }

    struct DoubleCase {
        const wchar_t* key;
        bool ok;
        double value;
    };
    const DoubleCase doubles[] = {{L"dbl", true, 2.5},      {L"exp", true, 1e300}, {L"big", false, 1e-7},
                                  {L"missing", true, 1e-7}, {L"int", true, 42},    {L"", true, 0}};
    for (const DoubleCase& c : doubles) {
        SCOPED_TRACE(Narrow(c.key));
        double out = -1;
        EXPECT_EQ(f.store.GetDouble(c.key, out, 1e-7, L"g"), c.ok);
        EXPECT_EQ(out, c.value);
    }
}

TEST(SettingsStore, ListsAreItemsEachFollowedBySeparators) {
    StoreFixture f;
    KAM_Array<int> ints;
    for (int v : {1, 2, 3}) ints.Append(v);
    ASSERT_TRUE(f.store.SetIntList(L"ints", ints, L"l"));
    KAM_Array<double> doubles;
    for (double v : {0.5, -2.0, 3e13}) doubles.Append(v);
    ASSERT_TRUE(f.store.SetDoubleList(L"doubles", doubles, L"l"));
    KAM_ObjectArray<KAM_WString> wide;
    for (const wchar_t* v : {L"a", L"", L"caf\u00e9"}) {
        KAM_WString item;
        item = v;
        wide.Append(item);
    }
    ASSERT_TRUE(f.store.SetWStringList(L"wide", wide, L"l"));
    KAM_ObjectArray<KAM_String> narrow;
    for (const char* v : {"x", "caf\xe9"}) narrow.Append(KAM_String(v));
    ASSERT_TRUE(f.store.SetStringList(L"narrow", narrow, L"l"));
    ASSERT_TRUE(f.store.SetIntList(L"none", KAM_Array<int>(), L"l"));
    EXPECT_EQ(f.Bytes("l.ini"),
              "[settings]\r\nints=1;;2;;3;;\r\ndoubles=0.500000;;-2.000000;;3e+13;;\r\nwide=a;;;;caf\xe9;;\r\n"
              "narrow=x;;caf\xe9;;\r\nnone=\r\n");

    // Every list reads back as written.
    KAM_Array<int> intsBack;
    ASSERT_TRUE(f.store.GetIntList(L"ints", intsBack, KAM_Array<int>(), L"l"));
    EXPECT_FALSE(intsBack != ints);
    KAM_Array<double> doublesBack;
    ASSERT_TRUE(f.store.GetDoubleList(L"doubles", doublesBack, KAM_Array<double>(), L"l"));
    EXPECT_FALSE(doublesBack != doubles);
    KAM_ObjectArray<KAM_WString> wideBack;
    ASSERT_TRUE(f.store.GetWStringList(L"wide", wideBack, KAM_ObjectArray<KAM_WString>(), L"l"));
    EXPECT_TRUE(wideBack.Equals(wide));
    KAM_ObjectArray<KAM_String> narrowBack;
    ASSERT_TRUE(f.store.GetStringList(L"narrow", narrowBack, KAM_ObjectArray<KAM_String>(), L"l"));
    EXPECT_TRUE(narrowBack.Equals(narrow));
}

TEST(SettingsStore, ListTextsAreCutAtTheSeparators) {
    StoreFixture f;
    f.Put(
        "l.ini",
        "[settings]\r\nints=1;;;;2;;7\r\nbad=4;;x;;99999999999;;5;;\r\ndoubles=;;0.25;;1e999;;2\r\n"
        "texts=a;;;;b;;\r\nrest=a;;b\r\nnone=;\r\nlong=" +
            [] {
                std::string s;
                for (int i = 0; i < 60; ++i) s += "1234;;";
                return s;
            }() +
            "\r\n");
    auto ints = [&](const wchar_t* key) {
        KAM_Array<int> def, out;
        def.Append(-1);
        EXPECT_TRUE(f.store.GetIntList(key, out, def, L"l"));
        std::vector<int> v;
        for (int i = 0; i < out.GetCount(); ++i) v.push_back(out[i]);
        return v;
    };
    EXPECT_EQ(ints(L"ints"), (std::vector<int>{1, 2}));
    EXPECT_EQ(ints(L"bad"), (std::vector<int>{4, 0, 5}));  // a word is 0, an overflow is dropped
    EXPECT_EQ(ints(L"none"), (std::vector<int>{}));
    EXPECT_EQ(ints(L"missing"), (std::vector<int>{-1}));
    // 254 characters hold 42 items of "1234;;" and the start of the 43rd, which is lost.
    EXPECT_EQ(ints(L"long"), std::vector<int>(42, 1234));

    KAM_Array<double> doubles;
    EXPECT_TRUE(f.store.GetDoubleList(L"doubles", doubles, KAM_Array<double>(), L"l"));
    ASSERT_EQ(doubles.GetCount(), 1);
    EXPECT_EQ(doubles[0], 0.25);

    auto texts = [&](const wchar_t* key) {
        KAM_ObjectArray<KAM_WString> def, out;
        KAM_WString d;
        d = L"default";
        def.Append(d);
        EXPECT_TRUE(f.store.GetWStringList(key, out, def, L"l"));
        std::vector<std::wstring> v;
        for (int i = 0; i < out.GetCount(); ++i) v.push_back(Text(out[i]));
        return v;
    };
    EXPECT_EQ(texts(L"texts"), (std::vector<std::wstring>{L"a", L"", L"b"}));
    EXPECT_EQ(texts(L"rest"), (std::vector<std::wstring>{L"a"}));
    EXPECT_EQ(texts(L"missing"), (std::vector<std::wstring>{L"default"}));

    KAM_ObjectArray<KAM_String> narrow;
    EXPECT_TRUE(f.store.GetStringList(L"texts", narrow, KAM_ObjectArray<KAM_String>(), L"l"));
    ASSERT_EQ(narrow.GetCount(), 3);
    EXPECT_EQ(Text(narrow[2]), "b");

    // An empty key reads nothing.
    KAM_Array<int> untouched;
    EXPECT_FALSE(f.store.GetIntList(L"", untouched, KAM_Array<int>(), L"l"));
    KAM_ObjectArray<KAM_WString> untouchedTexts;
    EXPECT_FALSE(f.store.GetWStringList(nullptr, untouchedTexts, KAM_ObjectArray<KAM_WString>(), L"l"));
}

TEST(SettingsStore, StringsKeepTheirBytes) {
    StoreFixture f;
    f.Put("s.ini", "[settings]\r\nname=caf\xe9\r\n[sec]\r\nname=other\r\n");
    struct Case {
        const wchar_t* key;
        const wchar_t* section;
        bool ok;
        std::string out;
    };
    const Case cases[] = {{L"name", nullptr, true, "caf\xe9"},
                          {L"name", L"sec", true, "other"},
                          {L"missing", nullptr, true, "d\xe9"},
                          {L"", nullptr, false, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out);
        KAM_String out("junk");
        EXPECT_EQ(f.store.GetString(c.key, out, KAM_String("d\xe9"), L"s", c.section), c.ok);
        EXPECT_EQ(Text(out), c.out);
    }
}

TEST(SettingsStore, SectionsCanBeTestedAndDeleted) {
    StoreFixture f;
    f.Put("x.ini", "[full]\r\na=1\r\n[empty]\r\n; only a comment\r\n[keep]\r\nb=2\r\n");
    struct Case {
        const wchar_t* section;
        bool has;
    };
    for (const Case& c : {Case{L"full", true}, Case{L"FULL", true}, Case{L"empty", false}, Case{L"none", false}}) {
        SCOPED_TRACE(Narrow(c.section));
        EXPECT_EQ(f.store.HasSection(c.section, L"x"), c.has);
    }
    EXPECT_FALSE(f.store.HasSection(L"full", L"missing"));
    EXPECT_TRUE(f.store.DeleteSection(L"full", L"x"));
    EXPECT_FALSE(f.store.HasSection(L"full", L"x"));
    EXPECT_TRUE(f.store.HasSection(L"keep", L"x"));
    EXPECT_EQ(f.Bytes("x.ini"), "[empty]\r\n; only a comment\r\n[keep]\r\nb=2\r\n");
    EXPECT_FALSE(f.store.DeleteSection(nullptr, L"x"));
    EXPECT_EQ(f.Bytes("x.ini"), "[empty]\r\n; only a comment\r\n[keep]\r\nb=2\r\n");
}

TEST(SettingsHolder, OwnsTheStoreFromLoadToUnload) {
    KAM_TestFolder folder;
    KAM_Settings::DeleteInstance();
    EXPECT_EQ(KAM_Settings::GetInstance(), nullptr);
    EXPECT_EQ(KAM_Settings::GetRhinoStore(), nullptr);

    CreateSettingsStore();
    KAM_Settings* holder = KAM_Settings::GetInstance();
    ASSERT_NE(holder, nullptr);
    KAM_RhinoSettingsImpl* store = KAM_Settings::GetRhinoStore();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(Text(store->GetFilePath(L"Global")),
              Wide(folder.Sub("config")) + L"\\Norvel\\PlyraPlugInForRhino\\Global.ini");

    // A second creation keeps the holder and replaces the store.
    CreateSettingsStore(KAM_kWebGLSettingsFolder);
    EXPECT_EQ(KAM_Settings::GetInstance(), holder);
    EXPECT_EQ(Text(KAM_Settings::GetRhinoStore()->GetSubFolder()), L"Norvel\\WebGLPlugInForRhino\\");

    int deaths = 0;
    holder->SetStore(new CountingStore(&deaths));
    holder->SetStore(new CountingStore(&deaths));
    EXPECT_EQ(deaths, 1);
    KAM_Settings::DeleteInstance();
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(KAM_Settings::GetInstance(), nullptr);
    EXPECT_EQ(KAM_Settings::GetRhinoStore(), nullptr);
    KAM_Settings::DeleteInstance();  // twice is harmless
}

// Switches the process's numbers to a decimal comma for its lifetime: a locale made in the test's
// folder, so that no installed locale is needed. Null name when the locale tool is missing.
class DecimalCommaLocale {
public:
    explicit DecimalCommaLocale(const KAM_TestFolder& folder) {
        const std::string source = folder.Sub("comma.def"), out = folder.Sub("locales");
        KAM_TestFolder::WriteBytes(source,
                                   "LC_CTYPE\ncopy \"POSIX\"\nEND LC_CTYPE\nLC_NUMERIC\ndecimal_point \"<U002C>\"\n"
                                   "thousands_sep \"\"\ngrouping -1\nEND LC_NUMERIC\n");
        std::filesystem::create_directories(out);
        const std::string command =
            "localedef -c -i '" + source + "' -f ANSI_X3.4-1968 '" + out + "/comma' >/dev/null 2>&1";
        (void)std::system(command.c_str());  // a failure shows as the locale missing below
        const char* before = std::getenv("LOCPATH");
        if (before) m_locPath = before;
        m_hadLocPath = before != nullptr;
        ::setenv("LOCPATH", out.c_str(), 1);
        m_active = std::setlocale(LC_ALL, "comma") != nullptr;
    }
    ~DecimalCommaLocale() {
        std::setlocale(LC_ALL, "C");
        if (m_hadLocPath)
            ::setenv("LOCPATH", m_locPath.c_str(), 1);
        else
            ::unsetenv("LOCPATH");
    }
    bool Active() const { return m_active; }

private:
    bool m_active = false;
    bool m_hadLocPath = false;
    std::string m_locPath;
};

TEST(SettingsStore, DoublesIgnoreTheProcessLocale) {
    StoreFixture f;
    f.Put("g.ini", "[settings]\r\nhalf=0.500000\r\nnan=nan\r\ninf=inf\r\nminf=-inf\r\nnanlist=1.5;;nan;;2.5;;\r\n");
    const DecimalCommaLocale comma(f.folder);
    if (!comma.Active()) GTEST_SKIP() << "no decimal-comma locale could be made";
    char printed[32];
    std::snprintf(printed, sizeof printed, "%.1f", 0.5);
    ASSERT_STREQ(printed, "0,5");  // the locale is in force

    double out = -1;
    EXPECT_TRUE(f.store.GetDouble(L"half", out, 9.0, L"g"));
    EXPECT_EQ(out, 0.5);
    for (const wchar_t* key : {L"nan", L"inf", L"minf"}) {
        SCOPED_TRACE(Narrow(key));
        out = -1;
        EXPECT_FALSE(f.store.GetDouble(key, out, 9.0, L"g"));
        EXPECT_EQ(out, 9.0);
    }
    KAM_Array<double> list;
    ASSERT_TRUE(f.store.GetDoubleList(L"nanlist", list, KAM_Array<double>(), L"g"));
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list[0], 1.5);
    EXPECT_EQ(list[1], 2.5);

    ASSERT_TRUE(f.store.SetDouble(L"d", 0.25, L"s", L"sec"));
    ASSERT_TRUE(f.store.SetDouble(L"e", -3e14, L"s", L"sec"));
    KAM_Array<double> values;
    values.Append(0.5);
    values.Append(-1.75);
    ASSERT_TRUE(f.store.SetDoubleList(L"l", values, L"s"));
    EXPECT_EQ(f.Bytes("s.ini"),
              std::string("[sec]\r\nd=0.250000\r\ne=-3e+14\r\n[settings]\r\nl=0.500000;;-1.750000;;\r\n"));
    EXPECT_TRUE(f.store.GetDouble(L"d", out, 9.0, L"s", L"sec"));
    EXPECT_EQ(out, 0.25);
}

}  // namespace
