// The session tests' dump values against the JSON library they stand in for: the same text back, the
// same equality, the same conversions, on hand-picked texts and on seeded random documents. A fault
// here would let a session test's check pass or fail for the wrong reason.
#include "tests/support/dump_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

const char* const kTexts[] = {
    "null",
    "true",
    "false",
    "0",
    "-7",
    "18446744073709551615",
    "-9223372036854775808",
    "1.0",
    "-0.0",
    "2.5e-300",
    "0.1",
    R"("")",
    R"("a \"quoted\" \\ line\nbreak \u00e9 \ud83d\ude00")",
    "[]",
    "{}",
    "[1, 1.0, true, null, \"1\"]",
    R"({"b": 1, "a": [2, {"c": []}], "": {"x": null}})",
    R"({"children": [{"key": "K", "text": "T", "id": 3}, {"text": "U", "children": [{"key": "L"}]}]})",
};

// A random document of at most `depth` levels: every kind of value, keys that repeat and sort.
json RandomDocument(std::mt19937& rng, int depth) {
    std::uniform_int_distribution<int> kind(0, depth > 0 ? 8 : 5);
    switch (kind(rng)) {
        case 0: return nullptr;
        case 1: return rng() % 2 == 0;
        case 2: return static_cast<int>(rng() % 7) - 3;
        case 3: return static_cast<unsigned>(rng() % 5);
        case 4: return (static_cast<int>(rng() % 9) - 4) * 0.5;
        case 5: return std::string(1, static_cast<char>('a' + rng() % 3));
        case 6:
        case 7: {
            json a = json::array();
            for (unsigned i = rng() % 4; i > 0; --i) a.push_back(RandomDocument(rng, depth - 1));
            return a;
        }
        default: {
            json o = json::object();
            for (unsigned i = rng() % 4; i > 0; --i)
                o[std::string(1, static_cast<char>('a' + rng() % 4))] = RandomDocument(rng, depth - 1);
            return o;
        }
    }
}

TEST(DumpValue, WritesTheTextTheLibraryWrites) {
    for (const char* text : kTexts) {
        SCOPED_TRACE(text);
        const KAM_TestDump d = KAM_TestDump::Parse(text);
        ASSERT_FALSE(d.is_discarded());
        for (int indent : {-1, 0, 1, 4}) EXPECT_EQ(d.dump(indent), json::parse(text).dump(indent));
    }
    std::mt19937 rng(20261229);
    for (int i = 0; i < 300; ++i) {
        const json j = RandomDocument(rng, 4);
        SCOPED_TRACE(j.dump());
        EXPECT_EQ(KAM_TestDump::Parse(j.dump()).dump(1), j.dump(1));
    }
}

TEST(DumpValue, EqualityAndOrderAreTheLibrarys) {
    std::vector<std::string> texts(std::begin(kTexts), std::end(kTexts));
    for (const char* more : {"1", "1.5", "-1", "[1, 2]", "[1, 2.0]", "[2, 1]", R"({"a": 1})", R"({"a": 1.0})",
                             R"({"a": 1, "b": 2})", R"({"b": 2, "a": 1})", R"("1")", "[null]"})
        texts.push_back(more);
    std::mt19937 rng(7);
    for (int i = 0; i < 200; ++i) texts.push_back(RandomDocument(rng, 2).dump());
    for (const std::string& a : texts)
        for (const std::string& b : texts) {
            const json ja = json::parse(a), jb = json::parse(b);
            const KAM_TestDump da = KAM_TestDump::Parse(a), db = KAM_TestDump::Parse(b);
            ASSERT_EQ(da == db, ja == jb) << a << " == " << b;
            ASSERT_EQ(da != db, ja != jb) << a << " != " << b;
            ASSERT_EQ(da < db, ja < jb) << a << " < " << b;
        }
    // Plain values either way round, as the library compares them.
    const KAM_TestDump three = KAM_TestDump::Parse("3"), half = KAM_TestDump::Parse("0.5");
    EXPECT_TRUE(three == 3 && 3 == three && three == 3u && three == 3.0 && three != 4 && three != "3");
    EXPECT_TRUE(half == 0.5 && half != 0 && !(half == true));
    EXPECT_TRUE(KAM_TestDump::Parse(R"("Top")") == "Top" && "Top" == KAM_TestDump::Parse(R"("Top")"));
    EXPECT_TRUE(KAM_TestDump::Parse("[255, 0, 0]") == KAM_TestDump::Numbers({255, 0, 0}));
    EXPECT_TRUE(KAM_TestDump::Parse(R"(["a", "b"])") == KAM_TestDump::Strings({"a", "b"}));
    EXPECT_TRUE(KAM_TestDump() == nullptr && KAM_TestDump() != 0);
    // A NaN, and a text that is no JSON, are unordered: neither equal nor unequal, as in the library.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(KAM_TestDump::Number(nan) == KAM_TestDump::Number(nan), json(nan) == json(nan));
    EXPECT_EQ(KAM_TestDump::Number(nan) != KAM_TestDump::Number(1), json(nan) != json(1));
    const KAM_TestDump bad = KAM_TestDump::Parse("{\"a\": ");
    ASSERT_TRUE(bad.is_discarded());
    EXPECT_FALSE(bad == bad);
    EXPECT_FALSE(bad != bad);
    EXPECT_TRUE(KAM_TestDump::ReadFile("/nonexistent/dump.json").is_discarded());
}

TEST(DumpValue, QueriesReadAsTheLibrarys) {
    const std::string text = kTexts[std::size(kTexts) - 2];
    const KAM_TestDump d = KAM_TestDump::Parse(text);
    const json j = json::parse(text);
    EXPECT_EQ(d.keys(), (std::vector<std::string>{"", "a", "b"}));
    EXPECT_EQ(d.size(), j.size());
    EXPECT_TRUE(d.contains("a") && !d.contains("z") && d.count("b") == 1);
    EXPECT_EQ(d["a"][1]["c"].size(), 0u);
    EXPECT_TRUE(d["a"][1]["c"].empty() && d[""]["x"].is_null());
    // A missing key or index of a const value: null; of anything but an object or array: an error.
    EXPECT_TRUE(d["z"].is_null() && d["a"][9].is_null() && d["z"]["y"][0].is_null());
    EXPECT_THROW(d["b"]["x"], std::domain_error);
    EXPECT_THROW(d.at("z"), std::out_of_range);
    EXPECT_THROW(d["a"].at(2), std::out_of_range);
    // value(): the member as the fallback's type, the fallback when it is missing.
    EXPECT_EQ(d.value("b", 0), j.value("b", 0));
    EXPECT_EQ(d.value("z", -1), -1);
    EXPECT_EQ(d.value("z", std::string("?")), "?");
    EXPECT_THROW(d.value("b", std::string()), std::domain_error);
    EXPECT_THROW(d["a"].value("b", 0), std::domain_error);
    // get<T> converts numbers as the library does, and nothing else into numbers.
    const KAM_TestDump n = KAM_TestDump::Parse("[-2.75, 7, true, \"7\"]");
    EXPECT_EQ(n[0].get<int>(), json(-2.75).get<int>());
    EXPECT_EQ(n[0].get<float>(), -2.75f);
    EXPECT_EQ(n[1].get<double>(), 7.0);
    EXPECT_EQ(n[2].get<int>(), json(true).get<int>());
    EXPECT_THROW(n[3].get<int>(), std::domain_error);
    EXPECT_THROW(n[1].get<std::string>(), std::domain_error);
    EXPECT_THROW(n[1].get<bool>(), std::domain_error);
    const double x = n[1];
    const std::string s = n[3];
    EXPECT_EQ(x, 7.0);
    EXPECT_EQ(s, "7");
    EXPECT_EQ(KAM_TestDump::Parse("[1, 2.5]").get<std::vector<double>>(), (std::vector<double>{1, 2.5}));
    // Iteration: an array's elements, an object's values in key order, a scalar once, null never.
    std::vector<std::string> seen;
    for (const KAM_TestDump& v : d) seen.push_back(v.dump());
    std::vector<std::string> want;
    for (const json& v : j) want.push_back(v.dump());
    EXPECT_EQ(seen, want);
    int scalars = 0, nulls = 0;
    for (const KAM_TestDump& v : n[1]) scalars += v == 7;
    for (const KAM_TestDump& v : KAM_TestDump()) nulls += v.is_null();
    EXPECT_EQ(scalars, 1);
    EXPECT_EQ(nulls, 0);
}

TEST(DumpValue, DialogAndSceneFinders) {
    const KAM_TestDump dialog = KAM_TestDump::Parse(kTexts[std::size(kTexts) - 1]);
    ASSERT_TRUE(dialog.FindKey("L"));
    EXPECT_EQ(dialog.FindKey("L"), &dialog["children"][1]["children"][0]);
    EXPECT_EQ(dialog.FindText("U"), &dialog["children"][1]);
    EXPECT_EQ(dialog.FindKey("T"), nullptr);
    EXPECT_EQ(dialog.FindText("missing"), nullptr);
    const KAM_TestDump scene =
        KAM_TestDump::Parse(R"({"objects": [{"id": "a", "geometry": {"type": "point"}}, {"id": "b", "geometry": 2}]})");
    ASSERT_TRUE(scene.ObjectGeometry("b"));
    EXPECT_EQ(*scene.ObjectGeometry("b"), 2);
    EXPECT_EQ(scene.ObjectGeometry("c"), nullptr);
}

TEST(DumpValue, BuiltValuesWriteAsTheLibrarysWould) {
    KAM_TestDump o = KAM_TestDump::Object();
    o["name"] = "page.html";
    o["count"] = 3;
    o["scale"] = 0.5;
    o["shown"] = true;
    o["list"] = KAM_TestDump::Strings({"a", "b"});
    o["missing"] = KAM_TestDump();
    o["points"].push_back(KAM_TestDump::Numbers({1, 2}));
    o["grown"][2] = 1;
    json j = json::object();
    j["name"] = "page.html";
    j["count"] = 3;
    j["scale"] = 0.5;
    j["shown"] = true;
    j["list"] = {"a", "b"};
    j["missing"] = nullptr;
    j["points"].push_back({1.0, 2.0});
    j["grown"][2] = 1;
    EXPECT_EQ(o.dump(1), j.dump(1));
    EXPECT_EQ(o.erase("count"), 1u);
    EXPECT_EQ(o.erase("count"), 0u);
    EXPECT_FALSE(o.contains("count"));
    EXPECT_EQ(KAM_TestDump::Integers({1, -2}).dump(), "[1,-2]");
}

}  // namespace
