// KAM_WString: the wide text, with number parsing and formatting (buffer rules in text_buffer.h).
#include "core/wstring.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "core/text_buffer.h"
#include "platform/windows/win_format.h"

namespace {

constexpr int kMaxDecimals = 18;
constexpr std::size_t kAdaptiveNumberMax = 63;
constexpr std::size_t kFormatBufferSize = 2048;

constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,
                                   1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19};

// The number of decimals that shows the first significant digit of a positive value below 1,
// within [minDecimals, maxDecimals]; minDecimals for every other value.
int AdaptiveDecimals(double value, int minDecimals, int maxDecimals) {
    const double scaledToLimit = std::floor(value * kPowersOfTen[maxDecimals + 1]);
    if (scaledToLimit == 0.0) return minDecimals;
    int d = minDecimals;
    while (d < maxDecimals) {
        const double scaled = std::floor(value * kPowersOfTen[d]);
        if (scaled != 0.0 || std::isnan(scaled)) break;
        ++d;
    }
    return d;
}

}  // namespace

KAM_WString::KAM_WString()
    : m_data(kam_text::NewBuffer<wchar_t>(kam_text::kMinCapacity)), m_capacity(kam_text::kMinCapacity) {}

KAM_WString::KAM_WString(const wchar_t* text) {
    if (text) kam_text::Assign(m_data, m_length, m_capacity, text, kam_text::Length(text));
}

KAM_WString::KAM_WString(const char* text) : KAM_WString() {
    if (!text) {
        kam_text::Free(m_data);
        m_capacity = 0;
        return;
    }
    const std::size_t n = kam_text::Length(text);
    ReserveEmpty(n);
    for (std::size_t i = 0; i < n; ++i) m_data[i] = kam_text::Widen(text[i]);
    m_data[n] = 0;
    m_length = n;
}

KAM_WString::KAM_WString(const KAM_String& text) : KAM_WString(text.c_str()) {}

KAM_WString::KAM_WString(int value) : KAM_WString(KAM_String(value)) {}

KAM_WString::KAM_WString(double value, const char* format) : KAM_WString(KAM_String(value, format)) {}

KAM_WString::KAM_WString(const wchar_t* prefix, double value, int minDecimals, int maxDecimals)
    : KAM_WString(prefix ? prefix : L"") {
    minDecimals = std::clamp(minDecimals, 0, kMaxDecimals);
    maxDecimals = std::clamp(maxDecimals, 0, kMaxDecimals);
    const int decimals = AdaptiveDecimals(value, minDecimals, maxDecimals);
    char number[kAdaptiveNumberMax + 1];
    std::snprintf(number, sizeof number, "%.*f", decimals, value);
    *this += KAM_WString(number);
}

KAM_WString::KAM_WString(const KAM_WString& other) {
    if (other.m_data) kam_text::Assign(m_data, m_length, m_capacity, other.m_data, other.m_length);
}

KAM_WString::KAM_WString(KAM_WString&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)),
      m_length(std::exchange(other.m_length, 0)),
      m_capacity(std::exchange(other.m_capacity, 0)) {}

KAM_WString::~KAM_WString() { kam_text::Free(m_data); }

KAM_WString& KAM_WString::operator=(const wchar_t* text) {
    kam_text::Assign(m_data, m_length, m_capacity, text ? text : L"", kam_text::Length(text));
    return *this;
}

KAM_WString& KAM_WString::operator=(const KAM_WString& other) {
    if (this != &other) kam_text::CopyAssign(m_data, m_length, m_capacity, other.m_data, other.m_length);
    return *this;
}

KAM_WString& KAM_WString::operator=(KAM_WString&& other) noexcept {
    std::swap(m_data, other.m_data);
    std::swap(m_length, other.m_length);
    std::swap(m_capacity, other.m_capacity);
    return *this;
}

KAM_WString& KAM_WString::operator+=(const wchar_t* text) {
    kam_text::Append(m_data, m_length, m_capacity, text ? text : L"", kam_text::Length(text));
    return *this;
}

KAM_WString& KAM_WString::operator+=(const KAM_WString& other) {
    kam_text::Append(m_data, m_length, m_capacity, other.c_str(), other.m_length);
    return *this;
}

bool KAM_WString::operator==(const KAM_WString& other) const {
    return kam_text::Equal(m_data, m_length, other.m_data, other.m_length);
}

bool KAM_WString::operator==(const wchar_t* text) const {
    return kam_text::Equal(m_data, m_length, text, kam_text::Length(text));
}

bool KAM_WString::operator<(const KAM_WString& other) const {
    return kam_text::Compare(m_data, m_length, other.m_data, other.m_length) < 0;
}

KAM_WString KAM_WString::Mid(int start) const {
    return kam_text::Substring(*this, start < 0 ? 0 : static_cast<std::size_t>(start), m_length);
}

KAM_WString KAM_WString::Left(int n) const {
    return kam_text::Substring(*this, 0, n <= 0 ? 0 : static_cast<std::size_t>(n));
}

KAM_WString KAM_WString::Right(int n) const {
    const std::size_t count = n <= 0 ? 0 : std::min(static_cast<std::size_t>(n), m_length);
    return kam_text::Substring(*this, m_length - count, count);
}

bool KAM_WString::ToInt(int& value) const {
    const KAM_String narrow(*this);
    char* end = nullptr;
    errno = 0;
    const long long parsed = std::strtoll(narrow.c_str(), &end, 10);
    if (errno == ERANGE || parsed > INT_MAX || parsed < INT_MIN) {
        value = parsed < 0 ? INT_MIN : INT_MAX;
        return false;
    }
    value = static_cast<int>(parsed);
    return errno != EINVAL;
}

bool KAM_WString::ToDouble(double& value) const {
    const KAM_String narrow(*this);
    char* end = nullptr;
    errno = 0;
    value = std::strtod(narrow.c_str(), &end);
    return errno != ERANGE && errno != EINVAL;
}

void KAM_WString::Reserve(std::size_t n) { kam_text::Reserve(m_data, m_length, m_capacity, n); }

void KAM_WString::Assign(const wchar_t* characters, std::size_t n) {
    kam_text::Assign(m_data, m_length, m_capacity, characters, characters ? n : 0);
}

void KAM_WString::ReserveEmpty(std::size_t n) {
    if (!m_data || n >= m_capacity) {
        kam_text::Free(m_data);
        m_capacity = std::max(kam_text::kMinCapacity, n);
        m_data = kam_text::NewBuffer<wchar_t>(m_capacity);
    }
    m_data[0] = 0;
    m_length = 0;
}

void KAM_WString::Trim() { kam_text::Trim(m_data, m_length); }

void KAM_WString::Format(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void KAM_WString::FormatV(const wchar_t* format, va_list args) {
    wchar_t text[kFormatBufferSize];
    text[0] = 0;
    if (format) WinVFormatW(text, kFormatBufferSize, format, args);
    *this = text;
}

KAM_WString KAM_WStringConcat(const KAM_WString& first, const KAM_WString& second) {
    return kam_text::Concat(first, second);
}

KAM_WString KAM_WStringConcat(const KAM_WString& first, const wchar_t* second) {
    return kam_text::Concat(first, second);
}
