// The system code page's conversions.
#include "platform/windows/win_code_page.h"

#include <cwchar>

#include "platform/windows/win_module.h"

namespace {

bool KnownCodePage(uint32_t cp) { return cp == CP_ACP || cp == CP_THREAD_ACP || cp == CP_ISO_8859_1; }

}  // namespace

int WideCharToMultiByte(uint32_t codePage, DWORD, const wchar_t* wide, int wideLength, char* bytes, int byteSize,
                        const char* defaultChar, BOOL* usedDefaultChar) {
    if (!KnownCodePage(codePage) || !wide || wideLength < -1 || wideLength == 0 || byteSize < 0 ||
        (byteSize > 0 && !bytes)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const size_t n = wideLength == -1 ? std::wcslen(wide) + 1 : static_cast<size_t>(wideLength);
    if (n > 0x7FFFFFFF) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const char fallback = defaultChar ? *defaultChar : '?';
    bool used = false;
    for (size_t i = 0; i < n; ++i) {
        const bool inside = wide[i] >= 0 && wide[i] <= 0xFF;
        used = used || !inside;
        if (byteSize == 0) continue;
        if (i >= static_cast<size_t>(byteSize)) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return 0;
        }
        bytes[i] = inside ? static_cast<char>(static_cast<unsigned char>(wide[i])) : fallback;
    }
    if (usedDefaultChar) *usedDefaultChar = used ? TRUE : FALSE;
    return static_cast<int>(n);
}

int MultiByteToWideChar(uint32_t codePage, DWORD, const char* bytes, int byteLength, wchar_t* wide, int wideSize) {
    if (!KnownCodePage(codePage) || !bytes || byteLength < -1 || byteLength == 0 || wideSize < 0 ||
        (wideSize > 0 && !wide)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    size_t n = 0;
    if (byteLength == -1)
        while (bytes[n++] != '\0') {}
    else
        n = static_cast<size_t>(byteLength);
    if (wideSize == 0) return static_cast<int>(n);
    if (n > static_cast<size_t>(wideSize)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    for (size_t i = 0; i < n; ++i) wide[i] = static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]));
    return static_cast<int>(n);
}
