// Narrow and wide texts. Narrow texts are ISO-8859-1; converting a wide character outside it gives '?'.
#pragma once

#include <string>
#include <utility>

#include "platform/opennurbs/opennurbs_api.h"

class KAM_PLATFORM_API ON_String {
public:
    ON_String() = default;
    ON_String(const char* s) : m_s(s ? s : "") {}
    ON_String(const char* s, int length);
    ON_String(const wchar_t* s);
    explicit ON_String(const std::string& s) : m_s(s) {}
    explicit ON_String(std::string&& s) : m_s(std::move(s)) {}

    int Length() const { return static_cast<int>(m_s.size()); }
    bool IsEmpty() const { return m_s.empty(); }
    const char* Array() const { return m_s.c_str(); }
    operator const char*() const { return m_s.c_str(); }
    char operator[](int i) const { return m_s[static_cast<size_t>(i)]; }
    void Empty() { m_s.clear(); }
    ON_String& operator+=(const ON_String& s) {
        m_s += s.m_s;
        return *this;
    }
    bool operator==(const ON_String& o) const { return m_s == o.m_s; }
    bool operator!=(const ON_String& o) const { return m_s != o.m_s; }
    bool operator==(const char* o) const { return m_s == (o ? o : ""); }
    int CompareNoCase(const char* other) const;
    const std::string& Std() const { return m_s; }

private:
    std::string m_s;
};

class KAM_PLATFORM_API ON_wString {
public:
    ON_wString() = default;
    ON_wString(const wchar_t* s) : m_s(s ? s : L"") {}
    ON_wString(const wchar_t* s, int length);
    ON_wString(const char* s);  // ISO-8859-1
    explicit ON_wString(const std::wstring& s) : m_s(s) {}
    explicit ON_wString(std::wstring&& s) : m_s(std::move(s)) {}

    int Length() const { return static_cast<int>(m_s.size()); }
    bool IsEmpty() const { return m_s.empty(); }
    const wchar_t* Array() const { return m_s.c_str(); }
    operator const wchar_t*() const { return m_s.c_str(); }
    wchar_t operator[](int i) const { return m_s[static_cast<size_t>(i)]; }
    void Empty() { m_s.clear(); }
    ON_wString& operator+=(const ON_wString& s) {
        m_s += s.m_s;
        return *this;
    }
    bool operator==(const ON_wString& o) const { return m_s == o.m_s; }
    bool operator!=(const ON_wString& o) const { return m_s != o.m_s; }
    bool operator==(const wchar_t* o) const { return m_s == (o ? o : L""); }
    int CompareNoCase(const wchar_t* other) const;  // ASCII letters fold
    const std::wstring& Std() const { return m_s; }

private:
    std::wstring m_s;
};
