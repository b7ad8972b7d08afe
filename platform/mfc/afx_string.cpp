// CString.
#include "platform/mfc/afx_string.h"

#include <algorithm>
#include <cstdarg>
#include <vector>

#include "platform/windows/win_format.h"

namespace {

// ISO-8859-1 letter case, as the code page has it (ß and ÿ have no upper case there).
wchar_t Upper(wchar_t c) {
    if ((c >= L'a' && c <= L'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) return static_cast<wchar_t>(c - 0x20);
    return c;
}
wchar_t Lower(wchar_t c) {
    if ((c >= L'A' && c <= L'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return static_cast<wchar_t>(c + 0x20);
    return c;
}
bool Space(wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r'); }

std::wstring VFormat(const wchar_t* format, va_list args) {
    if (!format) return std::wstring();
    std::vector<wchar_t> buffer(256);
    for (;;) {
        va_list copy;
        va_copy(copy, args);
        const int n = WinVFormatW(buffer.data(), buffer.size(), format, copy);
        va_end(copy);
        if (n < 0) return std::wstring();
        if (static_cast<size_t>(n) < buffer.size()) return std::wstring(buffer.data(), static_cast<size_t>(n));
        buffer.resize(static_cast<size_t>(n) + 1);
    }
}

int Clamp(int value, int low, int high) { return std::max(low, std::min(value, high)); }

}  // namespace

CString::CString(const wchar_t* text, int length) {
    if (text && length > 0) m_text.assign(text, static_cast<size_t>(length));
}

CString::CString(const char* text) {
    for (const char* p = text; p && *p; ++p) m_text += static_cast<wchar_t>(static_cast<unsigned char>(*p));
}

wchar_t CString::GetAt(int index) const {
    return index >= 0 && index < GetLength() ? m_text[static_cast<size_t>(index)] : 0;
}

void CString::SetAt(int index, wchar_t c) {
    if (index >= 0 && index < GetLength()) m_text[static_cast<size_t>(index)] = c;
}

int CString::Compare(const wchar_t* text) const { return m_text.compare(text ? text : L""); }

int CString::CompareNoCase(const wchar_t* text) const {
    std::wstring a = m_text, b = text ? text : L"";
    for (wchar_t& c : a) c = Lower(c);
    for (wchar_t& c : b) c = Lower(c);
    return a.compare(b);
}

void CString::Format(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    m_text = VFormat(format, args);
    va_end(args);
}

void CString::AppendFormat(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    m_text += VFormat(format, args);
    va_end(args);
}

CString CString::Left(int count) const {
    return CString(m_text.substr(0, static_cast<size_t>(Clamp(count, 0, GetLength()))));
}

CString CString::Right(int count) const {
    const int n = Clamp(count, 0, GetLength());
    return CString(m_text.substr(static_cast<size_t>(GetLength() - n)));
}

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

CString CString::Mid(int first, int count) const {
    const int from = Clamp(first, 0, GetLength());
    return CString(m_text.substr(static_cast<size_t>(from), static_cast<size_t>(Clamp(count, 0, GetLength() - from))));
}

int CString::Find(wchar_t c, int start) const {
    if (start < 0 || start > GetLength()) return -1;
    const size_t at = m_text.find(c, static_cast<size_t>(start));
    return at == std::wstring::npos ? -1 : static_cast<int>(at);
}

int CString::Find(const wchar_t* text, int start) const {
    if (!text || start < 0 || start > GetLength()) return -1;
    const size_t at = m_text.find(text, static_cast<size_t>(start));
    return at == std::wstring::npos ? -1 : static_cast<int>(at);
}

int CString::ReverseFind(wchar_t c) const {
    const size_t at = m_text.rfind(c);
    return at == std::wstring::npos ? -1 : static_cast<int>(at);
}

CString& CString::MakeUpper() {
    for (wchar_t& c : m_text) c = Upper(c);
    return *this;
}

CString& CString::MakeLower() {
    for (wchar_t& c : m_text) c = Lower(c);
    return *this;
}

CString& CString::Trim() { return TrimRight().TrimLeft(); }

CString& CString::TrimLeft() {
    size_t n = 0;
    while (n < m_text.size() && Space(m_text[n])) ++n;
    m_text.erase(0, n);
    return *this;
}

CString& CString::TrimRight() {
    while (!m_text.empty() && Space(m_text.back())) m_text.pop_back();
    return *this;
}

int CString::Replace(const wchar_t* from, const wchar_t* to) {
    if (!from || !*from) return 0;
    const std::wstring f(from), t(to ? to : L"");
    int count = 0;
    for (size_t at = m_text.find(f); at != std::wstring::npos; at = m_text.find(f, at + t.size())) {
        m_text.replace(at, f.size(), t);
        ++count;
    }
    return count;
}

int CString::Remove(wchar_t c) {
    const size_t before = m_text.size();
    m_text.erase(std::remove(m_text.begin(), m_text.end(), c), m_text.end());
    return static_cast<int>(before - m_text.size());
}

int CString::Insert(int index, const wchar_t* text) {
    m_text.insert(static_cast<size_t>(Clamp(index, 0, GetLength())), text ? text : L"");
    return GetLength();
}

int CString::Delete(int index, int count) {
    if (index >= 0 && index < GetLength() && count > 0)
        m_text.erase(static_cast<size_t>(index), static_cast<size_t>(count));
    return GetLength();
}

wchar_t* CString::GetBuffer(int minLength) {
    if (minLength > GetLength()) m_text.resize(static_cast<size_t>(minLength));
    return m_text.data();
}

wchar_t* CString::GetBufferSetLength(int length) {
    m_text.resize(static_cast<size_t>(std::max(length, 0)));
    return m_text.data();
}

void CString::ReleaseBuffer(int newLength) {
    if (newLength < 0) {
        const size_t end = m_text.find(L'\0');
        if (end != std::wstring::npos) m_text.resize(end);
    } else {
        m_text.resize(std::min(static_cast<size_t>(newLength), m_text.size()));
    }
}
