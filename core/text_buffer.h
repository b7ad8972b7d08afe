// kam_text: the buffer rules shared by KAM_String and KAM_WString.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

// The buffer rules shared by the narrow and the wide text: a buffer of capacity + 1 characters
// with the terminator right after the text, at least 30 characters reserved, appending growing by
// 30 characters at a time. Not for use outside the two text classes.
namespace kam_text {

constexpr std::size_t kMinCapacity = 30;
constexpr std::size_t kAppendSlack = 30;

template <class C>
std::size_t Length(const C* text) {
    std::size_t n = 0;
    if (text)
        while (text[n] != 0) ++n;
    return n;
}

template <class C>
C* NewBuffer(std::size_t capacity) {
    C* buffer = new C[capacity + 1];
    buffer[0] = 0;
    return buffer;
}

template <class C>
void Free(C*& data) {
    delete[] data;
    data = nullptr;
}

template <class C>
bool Inside(const C* data, std::size_t capacity, const C* p) {
    // Compared as addresses so that unrelated pointers are never ordered directly.
    auto at = reinterpret_cast<std::uintptr_t>(p), first = reinterpret_cast<std::uintptr_t>(data);
    return data && at >= first && at <= first + capacity * sizeof(C);
}

// Makes room for n characters; nothing when n is below the capacity.
template <class C>
void Reserve(C*& data, std::size_t length, std::size_t& capacity, std::size_t n) {
    if (n < capacity) return;
    const std::size_t newCapacity = n - capacity <= kAppendSlack ? n + kAppendSlack : n;
    C* fresh = NewBuffer<C>(newCapacity);
    if (data) std::memcpy(fresh, data, (length + 1) * sizeof(C));
    delete[] data;
    data = fresh;
    capacity = newCapacity;
}

// Replaces the text by n characters of source, which may lie in the text's own buffer. A new
// buffer of exactly max(30, n) characters is taken only when the text does not fit.
template <class C>
void Assign(C*& data, std::size_t& length, std::size_t& capacity, const C* source, std::size_t n) {
    if (!data || n >= capacity) {
        const std::size_t newCapacity = std::max(kMinCapacity, n);
        C* fresh = NewBuffer<C>(newCapacity);
        if (n) std::memcpy(fresh, source, n * sizeof(C));
        delete[] data;
        data = fresh;
        capacity = newCapacity;
    } else if (n) {
        std::memmove(data, source, n * sizeof(C));
    }
    data[n] = 0;
    length = n;
}

template <class C>
void Append(C*& data, std::size_t& length, std::size_t& capacity, const C* source, std::size_t n) {
    const bool own = Inside(data, capacity, source);
    const std::size_t offset = own ? static_cast<std::size_t>(source - data) : 0;
    const std::size_t newLength = length + n;
    Reserve(data, length, capacity, newLength);
    if (own) source = data + offset;
    if (n) std::memmove(data + length, source, n * sizeof(C));
    data[newLength] = 0;
    length = newLength;
}

// The standard white space, each character taken as its unsigned value.
template <class C>
bool IsSpace(C c) {
    const auto u = static_cast<std::make_unsigned_t<C>>(c);
    return u == ' ' || (u >= '\t' && u <= '\r');
}

template <class C>
void Trim(C* data, std::size_t& length) {
    if (!data) return;
    std::size_t i = 0;
    while (i < length && IsSpace(data[i])) ++i;
    if (i == length) {
        length = 0;
        data[0] = 0;
        return;
    }
    std::size_t j = length - 1;
    while (IsSpace(data[j])) --j;
    if (i == 0 && j == length - 1) return;
    length = j - i + 1;
    std::memmove(data, data + i, length * sizeof(C));
    data[length] = 0;
}

// Texts without a buffer equal each other and nothing else.
template <class C>
bool Equal(const C* a, std::size_t aLength, const C* b, std::size_t bLength) {
    if (!a || !b) return !a && !b;
    return aLength == bLength && std::memcmp(a, b, aLength * sizeof(C)) == 0;
}

// Order of characters by unsigned value; a text without a buffer comes first.
template <class C>
int Compare(const C* a, std::size_t aLength, const C* b, std::size_t bLength) {
    if (!a || !b) return (a ? 1 : 0) - (b ? 1 : 0);
    const std::size_t n = std::min(aLength, bLength);
    for (std::size_t k = 0; k < n; ++k) {
        const auto x = static_cast<std::make_unsigned_t<C>>(a[k]), y = static_cast<std::make_unsigned_t<C>>(b[k]);
        if (x != y) return x < y ? -1 : 1;
    }
    return aLength < bLength ? -1 : (aLength > bLength ? 1 : 0);
}

// Copy assignment: the other's text, or no buffer when the other has none.
template <class C>
void CopyAssign(C*& data, std::size_t& length, std::size_t& capacity, const C* other, std::size_t otherLength) {
    if (!other) {
        Free(data);
        length = capacity = 0;
        return;
    }
    Assign(data, length, capacity, other, otherLength);
}

// The count characters of text from start on, cut at the text's end; the empty text when none is
// left. Text is KAM_String or KAM_WString.
template <class Text>
Text Substring(const Text& text, std::size_t start, std::size_t count) {
    Text result;
    if (start < text.GetLength()) {
        count = std::min(count, text.GetLength() - start);
        if (count) result.Assign(text.GetBuffer() + start, count);
    }
    return result;
}

// first followed by second, a text or a C text of the same characters.
template <class Text, class Second>
Text Concat(const Text& first, const Second& second) {
    Text result(first);
    result += second;
    return result;
}

// Narrow to wide widens each byte as a signed 8-bit value into 16 bits (0xE9 -> 0xFFE9);
// wide to narrow keeps the low 8 bits.
inline wchar_t Widen(char c) {
    return static_cast<wchar_t>(static_cast<uint16_t>(static_cast<int16_t>(static_cast<signed char>(c))));
}
inline char Narrow(wchar_t c) {
    return static_cast<char>(static_cast<unsigned char>(static_cast<uint32_t>(c) & 0xFFu));
}

}  // namespace kam_text
