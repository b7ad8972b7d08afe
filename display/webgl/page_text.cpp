// Escaping and number notation of the WebGL page.
#include "display/webgl/page_text.h"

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
