// KAM_String: the narrow text (buffer rules in text_buffer.h, Trace in trace.cpp).
#include "core/string.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "core/text_buffer.h"
#include "core/wstring.h"
#include "platform/windows/win_keyboard.h"

namespace {

// Magnitudes below this print as 0, so that rounding noise does not show as -0.000000 or 1e-17.
constexpr double kNumberTextZero = 1e-10;
// Above this magnitude "%f" would print a long row of digits; "%g" keeps the text short.
constexpr double kNumberTextLarge = 1e12;
constexpr std::size_t kNumberTextMax = 31;

// True when format holds exactly one conversion and it takes a double, so that printing a double
// with it is defined.
bool IsSingleFloatFormat(const char* format) {
    int conversions = 0;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') continue;
        ++p;
        if (*p == '%') continue;
        while (*p && std::strchr("-+ #0", *p)) ++p;
        while (*p >= '0' && *p <= '9') ++p;
        if (*p == '.') {
            ++p;
            while (*p >= '0' && *p <= '9') ++p;
        }
        if (*p == 'l') ++p;
        if (!*p || !std::strchr("fFeEgGaA", *p)) return false;
        ++conversions;
    }
    return conversions == 1;
}

}  // namespace

KAM_String::KAM_String()
    : m_data(kam_text::NewBuffer<char>(kam_text::kMinCapacity)), m_capacity(kam_text::kMinCapacity) {}

KAM_String::KAM_String(const char* text) {
    if (text) kam_text::Assign(m_data, m_length, m_capacity, text, kam_text::Length(text));
}

KAM_String::KAM_String(const wchar_t* text) {
    if (!text) return;
    const std::size_t n = kam_text::Length(text);
    m_capacity = std::max(kam_text::kMinCapacity, n);
    m_data = kam_text::NewBuffer<char>(m_capacity);
    for (std::size_t i = 0; i < n; ++i) m_data[i] = kam_text::Narrow(text[i]);
    m_data[n] = 0;
    m_length = n;
}

KAM_String::KAM_String(const KAM_WString& text) : KAM_String(text.c_str()) {}

KAM_String::KAM_String(double value, const char* format) : KAM_String() {
    if (std::fabs(value) < kNumberTextZero) value = 0.0;
    if (!format || !IsSingleFloatFormat(format)) format = std::fabs(value) > kNumberTextLarge ? "%g" : "%f";
    char text[kNumberTextMax + 1];
    std::snprintf(text, sizeof text, format, value);
    *this = text;
}

KAM_String::KAM_String(int value) : KAM_String() {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    *this = text;
}

KAM_String::KAM_String(const KAM_String& other) {
    if (other.m_data) kam_text::Assign(m_data, m_length, m_capacity, other.m_data, other.m_length);
}

KAM_String::KAM_String(KAM_String&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)),
      m_length(std::exchange(other.m_length, 0)),
      m_capacity(std::exchange(other.m_capacity, 0)) {}

KAM_String::~KAM_String() { kam_text::Free(m_data); }

KAM_String& KAM_String::operator=(const char* text) {
    kam_text::Assign(m_data, m_length, m_capacity, text ? text : "", kam_text::Length(text));
    return *this;
}

KAM_String& KAM_String::operator=(const KAM_String& other) {
    if (this != &other) kam_text::CopyAssign(m_data, m_length, m_capacity, other.m_data, other.m_length);
    return *this;
}

KAM_String& KAM_String::operator=(KAM_String&& other) noexcept {
    std::swap(m_data, other.m_data);
    std::swap(m_length, other.m_length);
    std::swap(m_capacity, other.m_capacity);
    return *this;
}

KAM_String& KAM_String::operator+=(const char* text) {
    kam_text::Append(m_data, m_length, m_capacity, text ? text : "", kam_text::Length(text));
    return *this;
}

KAM_String& KAM_String::operator+=(const KAM_String& other) {
    kam_text::Append(m_data, m_length, m_capacity, other.c_str(), other.m_length);
    return *this;
}

bool KAM_String::operator==(const KAM_String& other) const {
    return kam_text::Equal(m_data, m_length, other.m_data, other.m_length);
}

bool KAM_String::operator==(const char* text) const {
    return kam_text::Equal(m_data, m_length, text, kam_text::Length(text));
}

bool KAM_String::operator<(const KAM_String& other) const {
    return kam_text::Compare(m_data, m_length, other.m_data, other.m_length) < 0;
}

KAM_String KAM_String::Mid(int start) const {
    return kam_text::Substring(*this, start < 0 ? 0 : static_cast<std::size_t>(start), m_length);
}

KAM_String KAM_String::Left(int n) const {
    return kam_text::Substring(*this, 0, n <= 0 ? 0 : static_cast<std::size_t>(n));
}

KAM_String KAM_String::LastChar() const {
    return m_length ? kam_text::Substring(*this, m_length - 1, 1) : KAM_String();
}

void KAM_String::Reserve(std::size_t n) { kam_text::Reserve(m_data, m_length, m_capacity, n); }

void KAM_String::Trim() { kam_text::Trim(m_data, m_length); }

void KAM_String::Assign(const char* bytes, std::size_t n) {
    kam_text::Assign(m_data, m_length, m_capacity, bytes, bytes ? n : 0);
}

KAM_String KAM_StringConcat(const KAM_String& first, const KAM_String& second) {
    return kam_text::Concat(first, second);
}

KAM_String KAM_StringConcat(const KAM_String& first, const char* second) { return kam_text::Concat(first, second); }

bool IsControlKeyDown() { return (GetAsyncKeyState(VK_CONTROL) & 0x8000) != 0; }
bool IsShiftKeyDown() { return (GetAsyncKeyState(VK_SHIFT) & 0x8000) != 0; }
