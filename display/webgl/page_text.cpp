// Escaping and number notation of the WebGL page.
#include "display/webgl/page_text.h"

#include <algorithm>
#include <vector>

#include "platform/windows/win_paths.h"

#include <charconv>
#include <cmath>

std::wstring KAM_HtmlEscape(std::wstring_view text) {
    std::wstring out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        switch (c) {
            case L'&': out += L"&amp;"; break;
            case L'<': out += L"&lt;"; break;
            case L'>': out += L"&gt;"; break;
            case L'"': out += L"&quot;"; break;
            case L'\'': out += L"&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

bool KAM_IsSafeLink(std::wstring_view link) {
    const size_t colon = link.find(L':');
    if (colon == std::wstring_view::npos) return false;
    std::wstring scheme;
    for (size_t i = 0; i < colon; ++i) {
        const wchar_t c = link[i];
        if (c >= L'A' && c <= L'Z')
            scheme += static_cast<wchar_t>(c - L'A' + L'a');
        else if (c >= L'a' && c <= L'z')
            scheme += c;
        else
            return false;
    }
    if (scheme != L"http" && scheme != L"https" && scheme != L"mailto") return false;
    for (wchar_t c : link)
        if (c <= L' ' || c == 0x7F || (c >= 0x80 && c < 0xA0) || c == 0x2028 || c == 0x2029) return false;
    return colon + 1 < link.size();
}

std::wstring KAM_DotFileLabel(std::wstring_view label) {
    std::wstring out(label);
    for (wchar_t& c : out)
        if (c == L'\r' || c == L'\n') c = L' ';
    return out;
}

bool KAM_AppendPageNumber(std::string& out, double value, bool fixed) {
    if (!std::isfinite(value)) return false;
    // "%f" of 1e308 needs 309 digits and the 6 decimals.
    char buffer[400];
    const std::to_chars_result r =
        fixed ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6)
              : std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    if (r.ec != std::errc()) return false;
    out.append(buffer, r.ptr);
    return true;
}

void KAM_AppendPageInteger(std::string& out, long long value) {
    char buffer[24];
    const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, r.ptr);
}

std::string KAM_PageUtf8(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (wchar_t wc : text) WinAppendUtf8(out, static_cast<char32_t>(wc), U'\uFFFD');
    return out;
}

std::wstring KAM_PageWide(std::string_view utf8) {
    std::wstring out;
    out.reserve(utf8.size());
    size_t i = 0;
    const size_t n = utf8.size();
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        int length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        char32_t cp = length == 1 ? c : length == 2 ? (c & 0x1F) : length == 3 ? (c & 0x0F) : (c & 0x07);
        bool ok = length > 0 && i + static_cast<size_t>(length) <= n;
        for (int k = 1; ok && k < length; ++k) {
            const unsigned char d = static_cast<unsigned char>(utf8[i + static_cast<size_t>(k)]);
            ok = (d >> 6) == 2;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are no scalars.
        const char32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
        ok = ok && cp >= least[length] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        if (!ok) {
            out.push_back(L'\uFFFD');
            // Skip the lead byte and the continuation bytes that follow it.
            ++i;
            while (i < n && (static_cast<unsigned char>(utf8[i]) >> 6) == 2) ++i;
            continue;
        }
        out.push_back(static_cast<wchar_t>(cp));
        i += static_cast<size_t>(length);
    }
    return out;
}

namespace {
constexpr size_t kMaxDotLine = 64 * 1024;

int LeadingInteger(std::string_view line) {
    size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    bool negative = false;
    if (i < line.size() && (line[i] == '-' || line[i] == '+')) negative = line[i++] == '-';
    long long v = 0;
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) v = std::min(v * 10 + (line[i] - '0'), 1LL << 31);
    return static_cast<int>(std::max(-(1LL << 31), std::min(negative ? -v : v, (1LL << 31) - 1)));
}
}  // namespace

bool KAM_ReadDotRecords(std::string_view bytes, std::vector<std::wstring>& labels, std::vector<int>& colours) {
    std::vector<std::string_view> lines;
    size_t at = 0;
    while (at < bytes.size()) {
        size_t end = bytes.find('\n', at);
        const bool last = end == std::string_view::npos;
        if (last) end = bytes.size();
        std::string_view line = bytes.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.size() > kMaxDotLine) return false;
        lines.push_back(line);
        at = last ? end : end + 1;
    }
    const size_t records = lines.size() / 4;
    for (size_t r = 0; r < records; ++r) {
        labels.push_back(KAM_PageWide(lines[4 * r]));
        for (size_t c = 1; c <= 3; ++c) colours.push_back(LeadingInteger(lines[4 * r + c]));
    }
    return true;
}
