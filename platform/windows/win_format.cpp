// WinFormatW and WinVFormatW: the printf-style formatter of wide texts with Windows conventions.
#include "platform/windows/win_format.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

class Output {
public:
    Output(wchar_t* buffer, std::size_t size) : m_buffer(buffer), m_size(buffer ? size : 0) {}

    void Put(wchar_t c) {
        if (m_total + 1 < m_size) m_buffer[m_total] = c;
        ++m_total;
    }
    void Repeat(wchar_t c, int n) {
        for (int i = 0; i < n; ++i) Put(c);
    }
    int Finish() {
        if (m_size > 0) m_buffer[m_total < m_size ? m_total : m_size - 1] = L'\0';
        return m_total > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(m_total);
    }

private:
    wchar_t* m_buffer;
    std::size_t m_size;
    std::size_t m_total = 0;
};

struct Conversion {
    bool left = false, plus = false, space = false, alternate = false, zero = false;
    int width = 0;
    int precision = -1;  // none
};

enum class Size { Default, Char, Short, Long, LongLong, Pointer, Max, LongDouble, Wide, Narrow };

// The narrow C conversion for form followed by suffix ("lld", "Lf", ...).
struct NarrowConversion {
    char text[48];
};

NarrowConversion MakeNarrowConversion(const Conversion& form, const char* suffix) {
    NarrowConversion out;
    char flags[6];
    int n = 0;
    if (form.left) flags[n++] = '-';
    if (form.plus) flags[n++] = '+';
    if (form.space) flags[n++] = ' ';
    if (form.alternate) flags[n++] = '#';
    if (form.zero) flags[n++] = '0';
    flags[n] = 0;
    char width[16] = "";
    char precision[16] = "";
    if (form.width > 0) std::snprintf(width, sizeof width, "%d", form.width);
    if (form.precision >= 0) std::snprintf(precision, sizeof precision, ".%d", form.precision);
    std::snprintf(out.text, sizeof out.text, "%%%s%s%s%s", flags, width, precision, suffix);
    return out;
}

// Formats one number with the C library (the conversion is built here, so its argument type is
// known) and widens the ASCII result.
template <class V>
void EmitNumber(Output& out, const NarrowConversion& form, V value) {
    const char* format = form.text;
    char small[256];
    int n = std::snprintf(small, sizeof small, format, value);
    if (n < 0) return;
    const char* text = small;
    std::string large;
    if (static_cast<std::size_t>(n) >= sizeof small) {
        large.resize(static_cast<std::size_t>(n) + 1);
        std::snprintf(large.data(), large.size(), format, value);
        text = large.data();
    }
    for (int i = 0; i < n; ++i) out.Put(static_cast<wchar_t>(static_cast<unsigned char>(text[i])));
}

template <class CharT>
void EmitText(Output& out, const Conversion& form, const CharT* text) {
    static constexpr char kNull[] = "(null)";
    std::size_t length = 0;
    const std::size_t limit = form.precision >= 0 ? static_cast<std::size_t>(form.precision) : SIZE_MAX;
    if (text) {
        while (length < limit && text[length] != 0) ++length;
    } else {
        length = std::strlen(kNull);
        if (length > limit) length = limit;
    }
    const int pad = form.width > static_cast<int>(length) ? form.width - static_cast<int>(length) : 0;
    if (!form.left) out.Repeat(form.zero ? L'0' : L' ', pad);
    for (std::size_t i = 0; i < length; ++i) {
        if (!text)
            out.Put(static_cast<wchar_t>(kNull[i]));
        else if constexpr (sizeof(CharT) == 1)
            out.Put(static_cast<wchar_t>(static_cast<unsigned char>(text[i])));
        else
            out.Put(static_cast<wchar_t>(text[i]));
    }
    if (form.left) out.Repeat(L' ', pad);
}

int ClampWidth(long long w) { return w > kWinFormatMaxWidth ? kWinFormatMaxWidth : static_cast<int>(w); }

int ReadNumber(const wchar_t*& p) {
    long long value = 0;
    while (*p >= L'0' && *p <= L'9') {
        if (value <= kWinFormatMaxWidth) value = value * 10 + (*p - L'0');
        ++p;
    }
    return ClampWidth(value);
}

}  // namespace

int WinVFormatW(wchar_t* buffer, std::size_t size, const wchar_t* format, va_list args) {
    Output out(buffer, size);
    if (!format) return out.Finish();
    va_list ap;
    va_copy(ap, args);
    const wchar_t* p = format;
    while (*p) {
        if (*p != L'%') {
            out.Put(*p++);
            continue;
        }
        const wchar_t* start = p++;
        if (*p == L'%') {
            out.Put(L'%');
            ++p;
            continue;
        }
        Conversion form;
        for (;; ++p) {
            if (*p == L'-')
                form.left = true;
            else if (*p == L'+')
                form.plus = true;
            else if (*p == L' ')
                form.space = true;
            else if (*p == L'#')
                form.alternate = true;
            else if (*p == L'0')
                form.zero = true;
            else
                break;
        }
        if (*p == L'*') {
            int argumentWidth = va_arg(ap, int);
            if (argumentWidth < 0) {
                form.left = true;
                argumentWidth = argumentWidth == INT_MIN ? INT_MAX : -argumentWidth;
            }
            form.width = ClampWidth(argumentWidth);
            ++p;
        } else {
            form.width = ReadNumber(p);
        }
        if (*p == L'.') {
            ++p;
            if (*p == L'*') {
                int prec = va_arg(ap, int);
                form.precision = prec < 0 ? -1 : ClampWidth(prec);
                ++p;
            } else {
                form.precision = ReadNumber(p);
            }
        }
        Size sz = Size::Default;
        if (p[0] == L'h' && p[1] == L'h') {
            sz = Size::Char;
            p += 2;
        } else if (p[0] == L'h') {
            sz = Size::Short;
            ++p;
        } else if (p[0] == L'l' && p[1] == L'l') {
            sz = Size::LongLong;
            p += 2;
        } else if (p[0] == L'l') {
            sz = Size::Long;
            ++p;
        } else if (p[0] == L'w') {
            sz = Size::Wide;
            ++p;
        } else if (p[0] == L'L') {
            sz = Size::LongDouble;
            ++p;
        } else if (p[0] == L'I' && p[1] == L'6' && p[2] == L'4') {
            sz = Size::LongLong;
            p += 3;
        } else if (p[0] == L'I' && p[1] == L'3' && p[2] == L'2') {
            sz = Size::Default;
            p += 3;
        } else if (p[0] == L'I' || p[0] == L'z' || p[0] == L't') {
            sz = Size::Pointer;
            ++p;
        } else if (p[0] == L'j') {
            sz = Size::Max;
            ++p;
        }

        const wchar_t conv = *p;
        if (conv == 0) break;
        ++p;
        switch (conv) {
            case L'd':
            case L'i': {
                long long v;
                switch (sz) {
                    case Size::Char: v = static_cast<signed char>(va_arg(ap, int)); break;
                    case Size::Short: v = static_cast<short>(va_arg(ap, int)); break;
                    case Size::LongLong: v = va_arg(ap, long long); break;
                    case Size::Pointer: v = static_cast<long long>(va_arg(ap, std::ptrdiff_t)); break;
                    case Size::Max: v = static_cast<long long>(va_arg(ap, std::intmax_t)); break;
                    default: v = static_cast<int32_t>(va_arg(ap, int)); break;
                }
                EmitNumber(out, MakeNarrowConversion(form, "lld"), v);
                break;
            }
            case L'u':
            case L'o':
            case L'x':
            case L'X': {
                unsigned long long v;
                switch (sz) {
                    case Size::Char: v = static_cast<unsigned char>(va_arg(ap, unsigned)); break;
                    case Size::Short: v = static_cast<unsigned short>(va_arg(ap, unsigned)); break;
                    case Size::LongLong: v = va_arg(ap, unsigned long long); break;
                    case Size::Pointer: v = static_cast<unsigned long long>(va_arg(ap, std::size_t)); break;
                    case Size::Max: v = static_cast<unsigned long long>(va_arg(ap, std::uintmax_t)); break;
                    default: v = static_cast<uint32_t>(va_arg(ap, unsigned)); break;
                }
                const char suffix[] = {'l', 'l', static_cast<char>(conv), 0};
                EmitNumber(out, MakeNarrowConversion(form, suffix), v);
                break;
            }
            case L'e':
            case L'E':
            case L'f':
            case L'F':
            case L'g':
            case L'G':
            case L'a':
            case L'A': {
                if (sz == Size::LongDouble) {
                    const char suffix[] = {'L', static_cast<char>(conv), 0};
                    EmitNumber(out, MakeNarrowConversion(form, suffix), va_arg(ap, long double));
                } else {
                    const char suffix[] = {static_cast<char>(conv), 0};
                    EmitNumber(out, MakeNarrowConversion(form, suffix), va_arg(ap, double));
                }
                break;
            }
            case L'c':
            case L'C': {
                const bool isNarrow = sz == Size::Short || (conv == L'C' && sz != Size::Long && sz != Size::Wide);
                const int v = va_arg(ap, int);
                const wchar_t c[2] = {
                    isNarrow ? static_cast<wchar_t>(static_cast<unsigned char>(v)) : static_cast<wchar_t>(v), 0};
                Conversion charConversion = form;
                charConversion.precision = -1;
                if (c[0] == 0) {
                    // A zero character is still one character of output.
                    const int pad = form.width > 1 ? form.width - 1 : 0;
                    if (!form.left) out.Repeat(form.zero ? L'0' : L' ', pad);
                    out.Put(L'\0');
                    if (form.left) out.Repeat(L' ', pad);
                } else {
                    EmitText(out, charConversion, c);
                }
                break;
            }
            case L's':
            case L'S': {
                const bool isNarrow = sz == Size::Short || (conv == L'S' && sz != Size::Long && sz != Size::Wide);
                if (isNarrow)
                    EmitText(out, form, va_arg(ap, const char*));
                else
                    EmitText(out, form, va_arg(ap, const wchar_t*));
                break;
            }
            case L'p': {
                const auto v =
                    static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(va_arg(ap, const void*)));
                char digits[17];
                std::snprintf(digits, sizeof digits, "%016llX", v);
                wchar_t wide[17];
                for (int i = 0; i < 17; ++i) wide[i] = static_cast<wchar_t>(digits[i]);
                Conversion pointerConversion;
                pointerConversion.left = form.left;
                pointerConversion.width = form.width;
                EmitText(out, pointerConversion, wide);
                break;
            }
            case L'n': (void)va_arg(ap, void*); break;
            default:
                // Not a conversion: the text stands as written.
                for (const wchar_t* q = start; q < p; ++q) out.Put(*q);
                break;
        }
    }
    va_end(ap);
    return out.Finish();
}

int WinFormatW(wchar_t* buffer, std::size_t size, const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = WinVFormatW(buffer, size, format, args);
    va_end(args);
    return n;
}
