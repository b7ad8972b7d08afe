// The buffer rules that the narrow and the wide text share, checked on both.
#include "core/wstring.h"

#include <gtest/gtest.h>

#include <string>

namespace {

template <class Text>
struct Traits;
template <>
struct Traits<KAM_String> {
    using Char = char;
    static KAM_String Make(const std::string& s) { return KAM_String(s.c_str()); }
    static std::string Read(const KAM_String& t) { return t.c_str(); }
    static KAM_String Absent() { return KAM_String(static_cast<const char*>(nullptr)); }
};
template <>
struct Traits<KAM_WString> {
    using Char = wchar_t;
    static KAM_WString Make(const std::string& s) { return KAM_WString(s.c_str()); }
    static std::string Read(const KAM_WString& t) { return KAM_String(t).c_str(); }
    static KAM_WString Absent() { return KAM_WString(static_cast<const wchar_t*>(nullptr)); }
};

template <class Text>
std::basic_string<typename Traits<Text>::Char> Raw(const std::string& s) {
    return std::basic_string<typename Traits<Text>::Char>(s.begin(), s.end());
}

// The terminator always follows the last character and the length never exceeds the capacity.
template <class Text>
void ExpectWellFormed(const Text& t) {
    ASSERT_TRUE(t.HasBuffer());
    EXPECT_LE(t.GetLength(), t.GetCapacity());
    EXPECT_EQ(t.GetBuffer()[t.GetLength()], 0);
}

template <class Text>
class TextBufferRules : public ::testing::Test {};
using TextTypes = ::testing::Types<KAM_String, KAM_WString>;
TYPED_TEST_SUITE(TextBufferRules, TextTypes);

TYPED_TEST(TextBufferRules, AssignmentReallocatesOnlyWhenTheTextDoesNotFit) {
    using T = Traits<TypeParam>;
    const struct {
        const char* name;
        std::size_t before;  // length first assigned to a new text
        std::size_t after;   // length assigned next
        std::size_t capacity;
    } cases[] = {
        {"short text keeps 30", 0, 5, 30},
        {"30 characters do not fit before the terminator", 0, 30, 30},
        {"31 characters", 0, 31, 31},
        {"a shorter text reuses the buffer", 40, 10, 40},
        {"a longer one takes exactly its length", 40, 41, 41},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TypeParam t;
        EXPECT_EQ(t.GetCapacity(), 30u);
        EXPECT_EQ(t.GetLength(), 0u);
        if (c.before) t = Raw<TypeParam>(std::string(c.before, 'a')).c_str();
        const std::string text(c.after, 'b');
        t = Raw<TypeParam>(text).c_str();
        EXPECT_EQ(t.GetCapacity(), c.capacity);
        EXPECT_EQ(T::Read(t), text);
        ExpectWellFormed(t);
    }
}

TYPED_TEST(TextBufferRules, AppendingGrowsByThirtyOrToTheNeededLength) {
    using T = Traits<TypeParam>;
    const struct {
        std::size_t initial, added, capacity;
    } cases[] = {
        {0, 1, 30}, {29, 1, 60}, {30, 1, 61}, {0, 100, 100}, {0, 60, 90}, {0, 61, 61}, {10, 0, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.initial << " + " << c.added);
        TypeParam t = T::Make(std::string(c.initial, 'x'));
        t += Raw<TypeParam>(std::string(c.added, 'y')).c_str();
        EXPECT_EQ(t.GetCapacity(), c.capacity);
        EXPECT_EQ(T::Read(t), std::string(c.initial, 'x') + std::string(c.added, 'y'));
        ExpectWellFormed(t);
    }
    TypeParam t = T::Make("ab");
    t += static_cast<const typename T::Char*>(nullptr);
    EXPECT_EQ(T::Read(t), "ab");
}

TYPED_TEST(TextBufferRules, SourcesInsideTheOwnBufferSurvive) {
    using T = Traits<TypeParam>;
    TypeParam t = T::Make("0123456789");
    t = t.c_str() + 4;  // fits: moved in place
    EXPECT_EQ(T::Read(t), "456789");

    TypeParam grow = T::Make(std::string(29, 'z'));
    grow += grow.c_str();  // the append reallocates while reading itself
    EXPECT_EQ(T::Read(grow), std::string(58, 'z'));
    grow += grow;
    EXPECT_EQ(T::Read(grow), std::string(116, 'z'));
    ExpectWellFormed(grow);

    TypeParam big = T::Make(std::string(50, 'q'));
    big = big.c_str() + 1;
    EXPECT_EQ(T::Read(big), std::string(49, 'q'));
}

TYPED_TEST(TextBufferRules, TextsWithoutBufferEqualOnlyEachOther) {
    using T = Traits<TypeParam>;
    const TypeParam absent = T::Absent(), otherAbsent = T::Absent(), empty;
    EXPECT_FALSE(absent.HasBuffer());
    EXPECT_EQ(absent.GetLength(), 0u);
    EXPECT_EQ(absent.GetCapacity(), 0u);
    EXPECT_TRUE(absent == otherAbsent);
    EXPECT_FALSE(absent == empty);
    EXPECT_FALSE(empty == absent);
    EXPECT_TRUE(absent != empty);
    EXPECT_FALSE(absent != otherAbsent);
    EXPECT_TRUE(absent == static_cast<const typename T::Char*>(nullptr));
    EXPECT_FALSE(empty == static_cast<const typename T::Char*>(nullptr));
    EXPECT_TRUE(empty == Raw<TypeParam>("").c_str());
    EXPECT_TRUE(T::Make("abc") == T::Make("abc"));
    EXPECT_FALSE(T::Make("abc") == T::Make("abd"));
    EXPECT_FALSE(T::Make("abc") == T::Make("ab"));

    // A copy keeps the missing buffer, so that it still equals the original.
    TypeParam copy(absent), assigned = T::Make("x");
    assigned = absent;
    EXPECT_TRUE(copy == absent);
    EXPECT_TRUE(assigned == absent);

    // Assigning an absent text empties with a buffer; a text without one first gets 30.
    TypeParam t = T::Absent();
    t = static_cast<const typename T::Char*>(nullptr);
    EXPECT_TRUE(t.HasBuffer());
    EXPECT_EQ(t.GetCapacity(), 30u);
    EXPECT_TRUE(t == empty);
    TypeParam appended = T::Absent();
    appended += Raw<TypeParam>("ab").c_str();
    EXPECT_EQ(T::Read(appended), "ab");
    ExpectWellFormed(appended);
}

TYPED_TEST(TextBufferRules, TrimRemovesStandardWhiteSpaceAtBothEnds) {
    using T = Traits<TypeParam>;
    const struct {
        std::string in, out;
    } cases[] = {
        {"  ab  ", "ab"},
        {" a ", "a"},
        {"   ", ""},
        {"ab", "ab"},
        {"", ""},
        {"a", "a"},
        {"\t\n\v\f\rab\r\n", "ab"},
        {"a b ", "a b"},
        {"\xA0x\xA0", "\xA0x\xA0"},  // no code page: 0xA0 is not white space
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        TypeParam t = T::Make(c.in);
        t.Trim();
        EXPECT_EQ(T::Read(t), c.out);
        EXPECT_EQ(t.GetLength(), c.out.size());
        ExpectWellFormed(t);
    }
    TypeParam absent = T::Absent();
    absent.Trim();
    EXPECT_FALSE(absent.HasBuffer());
}

TYPED_TEST(TextBufferRules, PiecesAreClampedToTheText) {
    using T = Traits<TypeParam>;
    const TypeParam t = T::Make("abcdef");
    EXPECT_EQ(T::Read(t.Mid(2)), "cdef");
    EXPECT_EQ(T::Read(t.Mid(0)), "abcdef");
    EXPECT_EQ(T::Read(t.Mid(6)), "");
    EXPECT_EQ(T::Read(t.Mid(60)), "");
    EXPECT_EQ(T::Read(t.Mid(-2)), "abcdef");
    EXPECT_EQ(T::Read(t.Left(3)), "abc");
    EXPECT_EQ(T::Read(t.Left(99)), "abcdef");
    EXPECT_EQ(T::Read(t.Left(0)), "");
    EXPECT_EQ(T::Read(t.Left(-1)), "");
    EXPECT_TRUE(t.Mid(60).HasBuffer());
    EXPECT_EQ(T::Read(T::Absent().Mid(0)), "");
}

TYPED_TEST(TextBufferRules, CopiesAreIndependentAndOrdered) {
    using T = Traits<TypeParam>;
    TypeParam a = T::Make("abc");
    TypeParam b(a);
    b += Raw<TypeParam>("d").c_str();
    EXPECT_EQ(T::Read(a), "abc");
    EXPECT_EQ(T::Read(b), "abcd");
    TypeParam moved(std::move(b));
    EXPECT_EQ(T::Read(moved), "abcd");

    EXPECT_TRUE(T::Make("a") < T::Make("b"));
    EXPECT_TRUE(T::Make("a") < T::Make("ab"));
    EXPECT_FALSE(T::Make("ab") < T::Make("ab"));
    EXPECT_TRUE(T::Make("\x7F") < T::Make("\x80"));  // unsigned order
    EXPECT_TRUE(T::Absent() < T::Make(""));
    EXPECT_FALSE(T::Make("") < T::Absent());
}

}  // namespace
