// KAM_WString: the wide text, widening narrow bytes as signed 8-bit values.
#pragma once

#include <cstdarg>
#include <cstddef>

#include "core/string.h"

// A wide text: labels, prompts, messages. The same buffer rules as KAM_String. Narrow bytes are
// widened as signed 8-bit values (0xE9 becomes 0xFFE9) and narrowed back to their low byte, so a
// narrow text survives the round trip; no code page is applied.
class KAM_WString {
public:
    // Construction
    KAM_WString();
    KAM_WString(const wchar_t* text);  // an absent text gives a text without a buffer
    explicit KAM_WString(const char* text);
    explicit KAM_WString(const KAM_String& text);
    explicit KAM_WString(int value);  // "%d"
    // The narrow number text of KAM_String (value, format), widened.
    explicit KAM_WString(double value, const char* format = nullptr);
    // prefix followed by value in fixed notation with between minDecimals and maxDecimals
    // decimals (each limited to 0..18): a positive value below 1 gets the decimals that show its
    // first significant digit, within the maximum; every other value gets minDecimals.
    KAM_WString(const wchar_t* prefix, double value, int minDecimals, int maxDecimals);
    KAM_WString(const KAM_WString& other);
    KAM_WString(KAM_WString&& other) noexcept;
    ~KAM_WString();

    // Assignment and appending as KAM_String.
    KAM_WString& operator=(const wchar_t* text);
    KAM_WString& operator=(const KAM_WString& other);  // copies a missing buffer as missing
    KAM_WString& operator=(KAM_WString&& other) noexcept;
    KAM_WString& operator+=(const wchar_t* text);
    KAM_WString& operator+=(const KAM_WString& other);

    // Queries
    std::size_t GetLength() const { return m_length; }
    std::size_t GetCapacity() const { return m_capacity; }
    bool HasBuffer() const { return m_data != nullptr; }
    bool IsEmpty() const { return m_length == 0; }
    const wchar_t* GetBuffer() const { return m_data; }  // null without a buffer
    const wchar_t* c_str() const { return m_data ? m_data : L""; }
    wchar_t operator[](std::size_t i) const { return i < m_length ? m_data[i] : L'\0'; }

    bool operator==(const KAM_WString& other) const;
    bool operator==(const wchar_t* text) const;
    bool operator!=(const KAM_WString& other) const { return !(*this == other); }
    bool operator<(const KAM_WString& other) const;

    KAM_WString Mid(int start) const;
    KAM_WString Left(int n) const;
    KAM_WString Right(int n) const;  // the whole text when n exceeds the length

    // Parsing of the narrowed text with the standard conversions (leading white space, a sign,
    // digits up to the first other character). False on a range error (beyond 32 bits for ToInt)
    // or an invalid argument; a text without digits gives 0 and true.
    bool ToInt(int& value) const;
    bool ToDouble(double& value) const;

    // Edits
    void Reserve(std::size_t n);
    // Makes the text empty; a new buffer of max(30, n) when n is not below the capacity.
    void ReserveEmpty(std::size_t n);
    void Trim();
    // Replaces the text by exactly n characters, NULs included (binary texts).
    void Assign(const wchar_t* characters, std::size_t n);
    // printf-style with the Windows wide conventions (%s wide, %S narrow, %ld 32-bit); at most
    // 2047 characters, longer output is cut. An absent format gives the empty text.
    void Format(const wchar_t* format, ...);
    void FormatV(const wchar_t* format, va_list args);

private:
    friend class KAM_String;
    wchar_t* m_data = nullptr;
    std::size_t m_length = 0;
    std::size_t m_capacity = 0;
};

KAM_WString KAM_WStringConcat(const KAM_WString& first, const KAM_WString& second);
KAM_WString KAM_WStringConcat(const KAM_WString& first, const wchar_t* second);
inline KAM_WString operator+(const KAM_WString& first, const KAM_WString& second) {
    return KAM_WStringConcat(first, second);
}
inline KAM_WString operator+(const KAM_WString& first, const wchar_t* second) {
    return KAM_WStringConcat(first, second);
}
