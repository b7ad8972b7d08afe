// KAM_TestDump: the value of a JSON file a session wrote (a dialog, document, draw or geometry dump,
// a transcript line) as a tree of plain values, with plain-typed queries. The JSON library stays in
// dump_value.cpp, compiled once: a test object that instantiated it itself spent most of its compile
// time on it. The queries read as the library's (operator[], value, get, size, contains, is_*), with
// its value semantics and references into the tree, so that a check reads the same; operator[] of a
// const value gives a null value for a missing key or index.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <string>
#include <type_traits>
#include <vector>

class KAM_TestDump {
public:
    enum class Kind : unsigned char {
        kNull,
        kBoolean,
        kInteger,
        kUnsigned,
        kFloat,
        kString,
        kArray,
        kObject,
        kDiscarded
    };

    // A null value.
    KAM_TestDump() = default;

    // The text's value; a discarded value (is_discarded) when the text is not JSON.
    static KAM_TestDump Parse(const std::string& text);
    static KAM_TestDump Parse(std::istream& in);
    // Whether the text is JSON.
    static bool Accept(const std::string& text);
    // The file's value; discarded when it cannot be read or is not JSON.
    static KAM_TestDump ReadFile(const std::string& path);
    // Values made by a test, to compare with or to write.
    static KAM_TestDump Numbers(const std::vector<double>& values);
    static KAM_TestDump Integers(const std::vector<long long>& values);
    static KAM_TestDump Strings(const std::vector<std::string>& values);
    static KAM_TestDump String(const std::string& value);
    static KAM_TestDump Number(double value);
    static KAM_TestDump Integer(long long value);
    static KAM_TestDump Boolean(bool value);
    static KAM_TestDump Array();
    static KAM_TestDump Object();

    bool is_discarded() const { return kind_ == Kind::kDiscarded; }
    bool is_null() const { return kind_ == Kind::kNull; }
    bool is_object() const { return kind_ == Kind::kObject; }
    bool is_array() const { return kind_ == Kind::kArray; }
    bool is_string() const { return kind_ == Kind::kString; }
    bool is_number() const { return kind_ == Kind::kInteger || kind_ == Kind::kUnsigned || kind_ == Kind::kFloat; }
    bool is_number_integer() const { return kind_ == Kind::kInteger || kind_ == Kind::kUnsigned; }
    bool is_number_float() const { return kind_ == Kind::kFloat; }
    bool is_boolean() const { return kind_ == Kind::kBoolean; }
    bool is_primitive() const { return !is_array() && !is_object() && !is_discarded(); }
    Kind kind() const { return kind_; }

    // As the library's: an object's members, an array's elements, 0 for null, 1 for anything else.
    size_t size() const;
    bool empty() const { return size() == 0; }
    bool contains(const std::string& key) const;
    size_t count(const std::string& key) const { return contains(key) ? 1 : 0; }
    // The object's keys, in the library's order.
    const std::vector<std::string>& keys() const { return keys_; }

    // A missing key or index: a null value.
    const KAM_TestDump& operator[](const std::string& key) const;
    const KAM_TestDump& operator[](const char* key) const { return (*this)[std::string(key)]; }
    const KAM_TestDump& operator[](size_t index) const;
    const KAM_TestDump& operator[](int index) const { return (*this)[static_cast<size_t>(index)]; }
    // As the library's on a value that is not const: a null member or element made when missing (a
    // null value becomes an object or array first).
    KAM_TestDump& operator[](const std::string& key);
    KAM_TestDump& operator[](const char* key) { return (*this)[std::string(key)]; }
    KAM_TestDump& operator[](size_t index);
    KAM_TestDump& operator[](int index) { return (*this)[static_cast<size_t>(index)]; }
    // std::out_of_range for a missing key or index.
    const KAM_TestDump& at(const std::string& key) const;
    const KAM_TestDump& at(size_t index) const;
    const KAM_TestDump& front() const { return at(size_t{0}); }
    const KAM_TestDump& back() const;
    // Appends to an array (a null value becomes one).
    void push_back(const KAM_TestDump& element);
    // Removes an object's member: how many were removed.
    size_t erase(const std::string& key);

    KAM_TestDump& operator=(double v) { return *this = Number(v); }
    KAM_TestDump& operator=(int v) { return *this = Integer(v); }
    KAM_TestDump& operator=(bool v) { return *this = Boolean(v); }
    KAM_TestDump& operator=(const std::string& v) { return *this = String(v); }
    KAM_TestDump& operator=(const char* v) { return *this = String(v); }

    // As the library's value(key, default): the member as the default's type (std::domain_error for
    // another type, and for a value that is not an object), the default when there is none.
    std::string value(const std::string& key, const std::string& fallback) const;
    std::string value(const std::string& key, const char* fallback) const { return value(key, std::string(fallback)); }
    double value(const std::string& key, double fallback) const;
    int value(const std::string& key, int fallback) const;
    bool value(const std::string& key, bool fallback) const;
    KAM_TestDump value(const std::string& key, const KAM_TestDump& fallback) const;

    // As the library's get<T>: std::domain_error when the value has another type.
    std::string GetString() const;
    double GetDouble() const;
    long long GetInteger() const;
    unsigned long long GetUnsigned() const;
    bool GetBool() const;
    std::vector<double> GetDoubles() const;
    std::vector<int> GetInts() const;
    std::vector<std::string> GetStrings() const;

    template <class T>
    T get() const {
        if constexpr (std::is_same_v<T, std::string>) {
            return GetString();
        } else if constexpr (std::is_same_v<T, bool>) {
            return GetBool();
        } else if constexpr (std::is_floating_point_v<T>) {
            return static_cast<T>(GetDouble());
        } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
            return static_cast<T>(GetInteger());
        } else if constexpr (std::is_integral_v<T>) {
            return static_cast<T>(GetUnsigned());
        } else if constexpr (std::is_same_v<T, std::vector<double>>) {
            return GetDoubles();
        } else if constexpr (std::is_same_v<T, std::vector<int>>) {
            return GetInts();
        } else if constexpr (std::is_same_v<T, KAM_TestDump>) {
            return *this;
        } else {
            static_assert(std::is_same_v<T, std::vector<std::string>>, "a plain type");
            return GetStrings();
        }
    }
    // Implicit, as the library's: `double x = dump["x"];`.
    template <class T, std::enable_if_t<std::is_arithmetic_v<T>, int> = 0>
    operator T() const {
        return get<T>();
    }
    operator std::string() const { return GetString(); }

    // Dialog dumps: the first window, depth first from this one through "children", whose "key" (or
    // "text") is the one given; null when there is none.
    const KAM_TestDump* FindKey(const std::string& key) const;
    const KAM_TestDump* FindText(const std::string& text) const;
    // Scenes and document dumps: the "geometry" of the entry of "objects" whose "id" is the one given.
    const KAM_TestDump* ObjectGeometry(const std::string& id) const;

    // The JSON text, as the library's dump(indent).
    std::string dump(int indent = -1) const;

    // An array's elements or an object's values, in order; a value that is neither is its own one
    // element (null has none), as in the library.
    const KAM_TestDump* begin() const;
    const KAM_TestDump* end() const;
    KAM_TestDump* begin();
    KAM_TestDump* end();

    // Equality as the library's: numbers compare by value whatever their kind.
    bool Equals(const KAM_TestDump& other) const;
    // As the library's !=: false, too, when either is discarded or a NaN is compared with a number.
    bool NotEquals(const KAM_TestDump& other) const;
    // The library's order.
    bool Less(const KAM_TestDump& other) const;

private:
    friend struct KAM_TestDumpJson;

    Kind kind_ = Kind::kNull;
    bool boolean_ = false;
    std::int64_t integer_ = 0;
    std::uint64_t unsigned_ = 0;
    double float_ = 0;
    std::string string_;
    std::vector<std::string> keys_;       // an object's, sorted
    std::vector<KAM_TestDump> elements_;  // an array's, or an object's values in the keys' order
};

// Comparisons with plain values, either way round.
namespace kam_test_dump_detail {
template <class T>
KAM_TestDump Of(const T& b) {
    if constexpr (std::is_same_v<T, bool>) {
        return KAM_TestDump::Boolean(b);
    } else if constexpr (std::is_floating_point_v<T>) {
        return KAM_TestDump::Number(b);
    } else if constexpr (std::is_integral_v<T>) {
        return KAM_TestDump::Integer(static_cast<long long>(b));
    } else if constexpr (std::is_same_v<T, std::nullptr_t>) {
        return KAM_TestDump();
    } else if constexpr (std::is_same_v<T, std::vector<double>>) {
        return KAM_TestDump::Numbers(b);
    } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
        return KAM_TestDump::Strings(b);
    } else {
        return KAM_TestDump::String(b);
    }
}
template <class T>
inline constexpr bool kComparable =
    std::is_arithmetic_v<T> || std::is_same_v<T, std::string> || std::is_same_v<T, std::nullptr_t> ||
    std::is_same_v<T, std::vector<double>> || std::is_same_v<T, std::vector<std::string>>;
}  // namespace kam_test_dump_detail

inline bool operator==(const KAM_TestDump& a, const KAM_TestDump& b) { return a.Equals(b); }
inline bool operator!=(const KAM_TestDump& a, const KAM_TestDump& b) { return a.NotEquals(b); }
inline bool operator<(const KAM_TestDump& a, const KAM_TestDump& b) { return a.Less(b); }
template <class T, std::enable_if_t<kam_test_dump_detail::kComparable<T>, int> = 0>
bool operator==(const KAM_TestDump& a, const T& b) {
    return a.Equals(kam_test_dump_detail::Of(b));
}
template <class T, std::enable_if_t<kam_test_dump_detail::kComparable<T>, int> = 0>
bool operator!=(const KAM_TestDump& a, const T& b) {
    return a.NotEquals(kam_test_dump_detail::Of(b));
}
template <class T, std::enable_if_t<kam_test_dump_detail::kComparable<T>, int> = 0>
bool operator==(const T& b, const KAM_TestDump& a) {
    return a.Equals(kam_test_dump_detail::Of(b));
}
template <class T, std::enable_if_t<kam_test_dump_detail::kComparable<T>, int> = 0>
bool operator!=(const T& b, const KAM_TestDump& a) {
    return a.NotEquals(kam_test_dump_detail::Of(b));
}
inline bool operator==(const KAM_TestDump& a, const char* b) { return a.Equals(KAM_TestDump::String(b)); }
inline bool operator!=(const KAM_TestDump& a, const char* b) { return a.NotEquals(KAM_TestDump::String(b)); }
inline bool operator==(const char* b, const KAM_TestDump& a) { return a.Equals(KAM_TestDump::String(b)); }
inline bool operator!=(const char* b, const KAM_TestDump& a) { return a.NotEquals(KAM_TestDump::String(b)); }

std::ostream& operator<<(std::ostream& os, const KAM_TestDump& value);
// How GoogleTest shows a value in a failure message.
void PrintTo(const KAM_TestDump& value, std::ostream* os);
