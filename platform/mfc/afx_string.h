// CString: the class library's wide text. Positions and lengths count wchar_t; a position outside
// the text is clamped, never read past, and a null text reads as empty.
#pragma once

#include <string>

#include "platform/windows/win_api.h"
#include "platform/windows/win_types.h"

class KAM_PLATFORM_API CString {
public:
    CString() = default;
    CString(const wchar_t* text) : m_text(text ? text : L"") {}  // NOLINT: the class library converts
    CString(const wchar_t* text, int length);
    CString(wchar_t c, int repeat = 1) : m_text(repeat > 0 ? static_cast<size_t>(repeat) : 0, c) {}
    // Narrow text is read as ISO-8859-1 (the code page).
    explicit CString(const char* text);
    CString(const std::wstring& text) : m_text(text) {}  // NOLINT

    int GetLength() const { return static_cast<int>(m_text.size()); }
    bool IsEmpty() const { return m_text.empty(); }
    void Empty() { m_text.clear(); }
    const wchar_t* GetString() const { return m_text.c_str(); }
    operator const wchar_t*() const { return m_text.c_str(); }  // NOLINT
    const std::wstring& Str() const { return m_text; }
    // 0 outside the text.
    wchar_t GetAt(int index) const;
    void SetAt(int index, wchar_t c);  // ignored outside the text
    wchar_t operator[](int index) const { return GetAt(index); }

    CString& operator=(const wchar_t* text) { return m_text = text ? text : L"", *this; }
    CString& operator+=(const CString& text) { return m_text += text.m_text, *this; }
    CString& operator+=(const wchar_t* text) { return m_text += text ? text : L"", *this; }
    CString& operator+=(wchar_t c) { return m_text += c, *this; }
    friend CString operator+(const CString& a, const CString& b) { return CString(a.m_text + b.m_text); }
    friend CString operator+(const CString& a, const wchar_t* b) { return a + CString(b); }
    friend CString operator+(const wchar_t* a, const CString& b) { return CString(a) + b; }
    friend CString operator+(const CString& a, wchar_t b) { return CString(a.m_text + b); }
    friend bool operator==(const CString& a, const CString& b) { return a.m_text == b.m_text; }
    friend bool operator==(const CString& a, const wchar_t* b) { return a.m_text == (b ? b : L""); }
    friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }
    friend bool operator!=(const CString& a, const wchar_t* b) { return !(a == b); }
    friend bool operator<(const CString& a, const CString& b) { return a.m_text < b.m_text; }

    // Ordinal comparison; NoCase folds ISO-8859-1 letters. Negative, 0 or positive.
    int Compare(const wchar_t* text) const;
    int CompareNoCase(const wchar_t* text) const;

    // Through WinFormatW (Windows conventions: %s wide, %S narrow, %ld 32-bit).
    void Format(const wchar_t* format, ...);
    void AppendFormat(const wchar_t* format, ...);

    CString Left(int count) const;
    CString Right(int count) const;
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    // -1 when not found.
    int Find(wchar_t c, int start = 0) const;
    int Find(const wchar_t* text, int start = 0) const;
    int ReverseFind(wchar_t c) const;
    CString& MakeUpper();
    CString& MakeLower();
    CString& Trim();
    CString& TrimLeft();
    CString& TrimRight();
    // The number replaced.
    int Replace(const wchar_t* from, const wchar_t* to);
    int Remove(wchar_t c);
    int Insert(int index, const wchar_t* text);
    int Delete(int index, int count = 1);

    // A buffer of at least minLength characters (and a terminator) to write into; ReleaseBuffer
    // takes the text up to its terminator (or newLength characters).
    wchar_t* GetBuffer(int minLength = 0);
    wchar_t* GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);

private:
    std::wstring m_text;
};
