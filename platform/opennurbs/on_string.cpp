// Narrow and wide texts, with the ISO-8859-1 conversion.
#include "platform/opennurbs/on_string.h"

#include <cstring>
#include <cwchar>

namespace {
template <class C>
C Fold(C c) {
    return (c >= C('A') && c <= C('Z')) ? C(c - C('A') + C('a')) : c;
}

template <class C>
int CompareFolded(const std::basic_string<C>& a, const C* b) {
    size_t i = 0;
    for (;; ++i) {
        const C x = i < a.size() ? Fold(a[i]) : C(0);
        const C y = b ? Fold(b[i]) : C(0);
        if (x != y) return x < y ? -1 : 1;
        if (x == C(0)) return 0;
    }
}
}  // namespace

ON_String::ON_String(const char* s, int length) {
    if (s && length > 0) m_s.assign(s, strnlen(s, static_cast<size_t>(length)));
}
ON_String::ON_String(const wchar_t* s) {
    if (!s) return;
    for (; *s; ++s) m_s.push_back(*s >= 0 && *s <= 0xFF ? static_cast<char>(*s) : '?');
}
int ON_String::CompareNoCase(const char* other) const { return CompareFolded(m_s, other); }

ON_wString::ON_wString(const wchar_t* s, int length) {
    if (s && length > 0) m_s.assign(s, wcsnlen(s, static_cast<size_t>(length)));
}
ON_wString::ON_wString(const char* s) {
    if (!s) return;
    for (; *s; ++s) m_s.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*s)));
}
int ON_wString::CompareNoCase(const wchar_t* other) const { return CompareFolded(m_s, other); }
