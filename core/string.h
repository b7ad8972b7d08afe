// KAM_String: the narrow (8-bit) text with value semantics; the key-state queries.
#pragma once

#include <cstddef>

class KAM_WString;

// A narrow (8-bit) text: class names, keys, step names, trace texts. Value semantics; a buffer of
// capacity + 1 characters, at least 30 reserved. Only a text built from an absent C text has no
// buffer; it equals only other texts without one.
class KAM_String {
public:
    // Construction
    KAM_String();
    KAM_String(const char* text);              // an absent text gives a text without a buffer
    explicit KAM_String(const wchar_t* text);  // each character narrowed to its low byte
    explicit KAM_String(const KAM_WString& text);
    // A number printed with a printf format for one double ("%.3lf"); without one, or with one that
    // is not a single floating conversion, "%g" above 1e12 in magnitude and "%f" otherwise. Values
    // below 1e-10 in magnitude print as 0; the text is cut at 31 characters.
    explicit KAM_String(double value, const char* format = nullptr);
    explicit KAM_String(int value);  // "%d"
    KAM_String(const KAM_String& other);
    KAM_String(KAM_String&& other) noexcept;
    ~KAM_String();

    // Assignment: a new buffer of exactly max(30, length) only when the text does not fit. An
    // absent text empties the string. The source may lie in the string's own buffer.
    KAM_String& operator=(const char* text);
    KAM_String& operator=(const KAM_String& other);  // copies a missing buffer as missing
    KAM_String& operator=(KAM_String&& other) noexcept;
    KAM_String& operator+=(const char* text);  // an absent text adds nothing
    KAM_String& operator+=(const KAM_String& other);

    // Queries
    std::size_t GetLength() const { return m_length; }
    std::size_t GetCapacity() const { return m_capacity; }
    bool HasBuffer() const { return m_data != nullptr; }
    bool IsEmpty() const { return m_length == 0; }
    const char* GetBuffer() const { return m_data; }  // null without a buffer
    const char* c_str() const { return m_data ? m_data : ""; }
    char operator[](std::size_t i) const { return i < m_length ? m_data[i] : '\0'; }  // 0 past the end

    bool operator==(const KAM_String& other) const;
    bool operator==(const char* text) const;  // an absent text equals only a text without a buffer
    bool operator!=(const KAM_String& other) const { return !(*this == other); }
    bool operator<(const KAM_String& other) const;  // byte order, for ordered keys

    KAM_String Mid(int start) const;  // empty when start is at or beyond the end
    KAM_String Left(int n) const;     // the first min(n, length) characters
    KAM_String LastChar() const;      // empty for an empty text

    // Edits
    // Room for n characters: nothing when n is below the capacity, else n + 30 when n exceeds the
    // capacity by at most 30, and n itself otherwise.
    void Reserve(std::size_t n);
    void Trim();  // white space off both ends
    // Replaces the text by exactly n characters of bytes, NULs included (binary texts).
    void Assign(const char* bytes, std::size_t n);

    // Writes the text to the trace file (nothing while tracing is off).
    void Trace(bool lineEnd) const;

private:
    char* m_data = nullptr;
    std::size_t m_length = 0;
    std::size_t m_capacity = 0;
};

KAM_String KAM_StringConcat(const KAM_String& first, const KAM_String& second);
KAM_String KAM_StringConcat(const KAM_String& first, const char* second);
inline KAM_String operator+(const KAM_String& first, const KAM_String& second) {
    return KAM_StringConcat(first, second);
}
inline KAM_String operator+(const KAM_String& first, const char* second) { return KAM_StringConcat(first, second); }

// True while a Ctrl (Shift) key is held, from the asynchronous key state.
bool IsControlKeyDown();
bool IsShiftKeyDown();
