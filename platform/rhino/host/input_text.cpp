// Outside text: files read whole, lines, UTF-8.
#include "platform/rhino/host/input_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kamhost {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The length of the well-formed UTF-8 sequence at s[i] with its code point, or 0 when none starts
// there (overlong forms, surrogates and values beyond U+10FFFF are ill-formed).
size_t SequenceAt(std::string_view s, size_t i, char32_t& code) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
        code = c;
        return 1;
    }
    size_t length = 0;
    char32_t low = 0;  // the least code point of that length, so that overlong forms fail
    if (c >= 0xC2 && c <= 0xDF)
        length = 2, code = c & 0x1F, low = 0x80;
    else if (c >= 0xE0 && c <= 0xEF)
        length = 3, code = c & 0x0F, low = 0x800;
    else if (c >= 0xF0 && c <= 0xF4)
        length = 4, code = c & 0x07, low = 0x10000;
    else
        return 0;
    if (i + length > s.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        const unsigned char d = static_cast<unsigned char>(s[i + k]);
        if ((d & 0xC0) != 0x80) return 0;
        code = (code << 6) | (d & 0x3F);
    }
    if (code < low || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string TooLarge(uint64_t size, uint64_t limit) {
    return "it holds " + std::to_string(size) + " bytes, more than the limit of " + std::to_string(limit) + " bytes";
}

}  // namespace

std::string FileKindRefusal(mode_t mode) {
    if (S_ISDIR(mode)) return "it is a folder";
    if (S_ISFIFO(mode)) return "it is a FIFO, not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a regular file";
    if (S_ISSOCK(mode)) return "it is a socket, not a regular file";
    return "it is not a regular file";
}

bool ReadInputFile(const std::string& path, std::string& text, std::string& error, uint64_t limit) {
    text.clear();
    // Asked before opening, so that a device or FIFO is never opened; asked again of what was opened.
    struct stat before;
    if (::stat(path.c_str(), &before) != 0) return error = std::strerror(errno), false;
    if (!S_ISREG(before.st_mode)) return error = FileKindRefusal(before.st_mode), false;
    if (static_cast<uint64_t>(before.st_size) > limit)
        return error = TooLarge(static_cast<uint64_t>(before.st_size), limit), false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return error = std::strerror(errno), false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0;
    if (!ok)
        error = std::strerror(errno);
    else if (!S_ISREG(st.st_mode))
        ok = false, error = FileKindRefusal(st.st_mode);
    else if (static_cast<uint64_t>(st.st_size) > limit)
        ok = false, error = TooLarge(static_cast<uint64_t>(st.st_size), limit);
    if (ok) {
        // The size is a hint only: a file may grow while it is read, or report none (/proc).
        text.reserve(static_cast<size_t>(st.st_size));
        char buffer[1 << 16];
        while (true) {
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                ok = false, error = std::strerror(errno);
                break;
            }
            if (got == 0) break;
            if (text.size() + static_cast<size_t>(got) > limit) {
                ok = false, error = TooLarge(text.size() + static_cast<size_t>(got), limit);
                break;
            }
            text.append(buffer, static_cast<size_t>(got));
        }
    }
    (void)::close(fd);  // read only: nothing to lose
    if (!ok) text.clear();
    return ok;
}

std::string_view WithoutByteOrderMark(std::string_view text) {
    return text.substr(0, 3) == "\xEF\xBB\xBF" ? text.substr(3) : text;
}

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r') continue;
        lines.emplace_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

size_t FindInvalidUtf8(std::string_view text) {
    char32_t code = 0;
    for (size_t i = 0; i < text.size();) {
        const size_t n = SequenceAt(text, i, code);
        if (n == 0) return i;
        i += n;
    }
    return std::string_view::npos;
}

std::string EscapeInvalidUtf8(std::string_view text) {
    if (FindInvalidUtf8(text) == std::string_view::npos) return std::string(text);
    std::string out;
    char32_t code = 0;
    for (size_t i = 0; i < text.size();) {
        const size_t n = SequenceAt(text, i, code);
        if (n > 0) {
            out.append(text.substr(i, n));
            i += n;
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(text[i]));
            out += hex;
            ++i;
        }
    }
    return out;
}

std::wstring WideFromUtf8(std::string_view text) {
    std::wstring out;
    out.reserve(text.size());
    char32_t code = 0;
    for (size_t i = 0; i < text.size();) {
        const size_t n = SequenceAt(text, i, code);
        out.push_back(static_cast<wchar_t>(n > 0 ? code : kReplacement));
        i += n > 0 ? n : 1;
    }
    return out;
}

std::string Utf8FromWide(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (const wchar_t w : text) {
        const char32_t c = static_cast<char32_t>(w);
        AppendUtf8(out, c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) ? kReplacement : c);
    }
    return out;
}

}  // namespace kamhost
