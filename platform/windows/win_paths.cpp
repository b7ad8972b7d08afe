// The mapping of Windows paths onto the Linux file system, and the drive root.
#include "platform/windows/win_paths.h"

#include <mutex>

namespace {

std::mutex g_rootLock;
std::string g_driveRoot = "/";

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool IsDriveLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

}  // namespace

std::string WinPathToNative(const wchar_t* path) {
    std::string out;
    if (!path) return out;
    const wchar_t* rest = path;
    if (IsDriveLetter(path[0]) && path[1] == L':') {
        out = WinGetDriveRoot();
        rest = path + 2;
        while (IsSeparator(*rest)) ++rest;
        if (*rest && (out.empty() || out.back() != '/')) out += '/';
    }
    for (const wchar_t* p = rest; *p; ++p) {
        if (IsSeparator(*p))
            out += '/';
        else
            WinAppendUtf8(out, static_cast<char32_t>(*p), U'?');
    }
    return out;
}

std::wstring WinNativeToPath(const std::string& native) {
    std::wstring out;
    const auto* s = reinterpret_cast<const unsigned char*>(native.c_str());
    const size_t n = native.size();
    for (size_t i = 0; i < n;) {
        unsigned char b = s[i];
        int extra = 0;
        if (b >= 0xC2 && b < 0xE0)
            extra = 1;
        else if (b >= 0xE0 && b < 0xF0)
            extra = 2;
        else if (b >= 0xF0 && b < 0xF5)
            extra = 3;
        char32_t c = b;
        bool valid = b < 0x80 || extra > 0;
        if (extra > 0) {
            c = b & (0x3F >> extra);
            for (int k = 1; valid && k <= extra; ++k) {
                if (i + k >= n || (s[i + k] & 0xC0) != 0x80)
                    valid = false;
                else
                    c = (c << 6) | (s[i + k] & 0x3F);
            }
            // Overlong forms and surrogates are not valid UTF-8.
            if (valid && ((extra == 2 && c < 0x800) || (extra == 3 && (c < 0x10000 || c > 0x10FFFF)) ||
                          (c >= 0xD800 && c <= 0xDFFF)))
                valid = false;
        }
        if (valid) {
            out += static_cast<wchar_t>(c);
            i += 1 + extra;
        } else {
            out += static_cast<wchar_t>(b);
            i += 1;
        }
    }
    return out;
}

void WinSetDriveRoot(const char* root) {
    std::lock_guard<std::mutex> guard(g_rootLock);
    g_driveRoot = (root && *root) ? root : "/";
}

std::string WinGetDriveRoot() {
    std::lock_guard<std::mutex> guard(g_rootLock);
    return g_driveRoot;
}

void WinAppendUtf8(std::string& out, char32_t c, char32_t replacement) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = replacement;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}
