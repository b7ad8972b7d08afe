#include "display/webgl/page_header.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/base64.h"
#include "display/webgl/page_text.h"
#include "display/webgl/webgl_export.h"
#include "platform/windows/win_stdio.h"

namespace {

constexpr int kPieceBytes = 255;

// The header texts were written with their characters escaped; the preview shows them as typed.
std::wstring DecodeReferences(const std::wstring& in) {
    std::wstring out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size();) {
        if (in[i] == L'&') {
            const size_t end = in.find(L';', i);
            if (end != std::wstring::npos && end - i <= 10) {
                const std::wstring name = in.substr(i + 1, end - i - 1);
                long code = -1;
                if (name == L"amp")
                    code = '&';
                else if (name == L"lt")
                    code = '<';
                else if (name == L"gt")
                    code = '>';
                else if (name == L"quot")
                    code = '"';
                else if (name == L"apos")
                    code = '\'';
                else if (name.size() > 1 && name[0] == L'#') {
                    const bool hex = name[1] == L'x' || name[1] == L'X';
                    const std::wstring digits = name.substr(hex ? 2 : 1);
                    if (!digits.empty() && digits.size() <= 7) {
                        wchar_t* stop = nullptr;
                        const long v = std::wcstol(digits.c_str(), &stop, hex ? 16 : 10);
                        if (stop && *stop == 0 && v > 0 && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF)) code = v;
                    }
                }
                if (code >= 0) {
                    out += static_cast<wchar_t>(code);
                    i = end + 1;
                    continue;
                }
            }
        }
        out += in[i++];
    }
    return out;
}

struct EmbeddedImage {
    bool started = false, complete = false, tooLong = false;
    std::string data;

    // A piece of the image's text: up to the closing character, which completes it.
    void Take(const char* piece, size_t n, char close) {
        const char* end = static_cast<const char*>(std::memchr(piece, close, n));
        const size_t take = end ? static_cast<size_t>(end - piece) : n;
        if (data.size() + take > kPageImageMaxChars) {
            tooLong = true;
            data.clear();
            data.shrink_to_fit();
        } else if (!tooLong) {
            data.append(piece, take);
        }
        if (end) complete = true;
    }
    // The rest of the starting piece after its first comma.
    void Start(const char* piece, size_t n, char close) {
        started = true;
        const char* comma = static_cast<const char*>(std::memchr(piece, ',', n));
        if (!comma) return;
        const size_t skip = static_cast<size_t>(comma - piece) + 1;
        Take(piece + skip, n - skip, close);
    }
    bool Usable() const { return complete && !tooLong; }
};

bool Contains(const char* piece, size_t n, const char* marker) {
    const size_t m = std::strlen(marker);
    if (m > n) return false;
    for (size_t i = 0; i + m <= n; ++i)
        if (std::memcmp(piece + i, marker, m) == 0) return true;
    return false;
}

// The image's bytes decoded and read, at the given size; false for data that is no readable image.
bool DecodeImage(const std::string& data, int width, int height, CRhinoDib& out) {
    std::vector<unsigned char> bytes(data.size() + 3);
    const int n = Base64Decode(data.c_str(), bytes.data(), static_cast<int>(bytes.size()));
    if (n <= 0) return false;
    CRhinoDib image;
    return image.ReadFromMemory(bytes.data(), static_cast<size_t>(n)) && ScaleDib(image, out, width, height);
}

}  // namespace

bool ScaleDib(const CRhinoDib& source, CRhinoDib& target, int width, int height) {
    const int w = source.Width(), h = source.Height();
    if (w < 1 || h < 1 || !RhinoImageSizeAllowed(width, height)) return false;
    std::vector<unsigned char> pixels(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &pixels[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3];
            (void)source.GetPixel(x, y, p[0], p[1], p[2]);
        }
    std::vector<unsigned char> scaled(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    KAM_WebGLExport::ResampleImage(3, w, h, pixels.data(), width, height, scaled.data());
    CRhinoDib made;
    if (!made.CreateDib(width, height, 24)) return false;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned char* p =
                &scaled[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3];
            (void)made.SetPixel(x, y, p[0], p[1], p[2]);
        }
    target = std::move(made);
    return true;
}

std::unique_ptr<CRhinoDib> ReadPageHeader(const wchar_t* path, std::wstring& text) {
    if (!path) return nullptr;
    std::FILE* file = _wfopen(path, L"r");
    if (!file) return nullptr;
    bool inComment = false, inBody = false, iconSeen = false;
    EmbeddedImage snapshot, background;
    std::string header;  // UTF-8 of the texts, decoded once at the end so no sequence is split twice
    char buffer[kPieceBytes + 1];
    while (std::fgets(buffer, sizeof buffer, file)) {
        const char* piece = buffer;
        const size_t n = std::strlen(buffer);
        if (inComment) {
            if (!Contains(piece, n, "-->")) {
                static const struct {
                    const char* marker;
                    const char* label;
                } kMarkers[] = {
                    {"Model (KAM): ", "Title:\n  "}, {"Author: ", "\nAuthor:\n  "}, {"Date: ", "\nDate:\n  "}};
                for (const auto& m : kMarkers) {
                    const char* at = std::strstr(piece, m.marker);
                    if (!at) continue;
                    header += m.label;
                    header.append(at + std::strlen(m.marker));
                    break;
                }
                continue;
            }
            inComment = false;
        } else if (Contains(piece, n, "<!--")) {
            inComment = true;
            continue;
        }
        if (!inBody) {
            if (!Contains(piece, n, "<body")) continue;
            inBody = true;
        }
        if (!snapshot.started) {
            if (Contains(piece, n, "<div id=\"GLPreview\" style=\"back")) snapshot.Start(piece, n, '\'');
        } else if (!snapshot.complete) {
            snapshot.Take(piece, n, '\'');
        }
        if (!background.started) {
            if (Contains(piece, n, "<img style=\"wi")) background.Start(piece, n, '"');
        } else if (!background.complete) {
            background.Take(piece, n, '"');
        }
        if (Contains(piece, n, "<div id=\"Icon\">")) iconSeen = true;
        // Nothing after these three is read: the scripts and scene data of a page run to any size.
        if (iconSeen && snapshot.complete && background.complete) break;
    }
    std::fclose(file);
    text += DecodeReferences(KAM_PageWide(header));

    auto shot = std::make_unique<CRhinoDib>();
    if (!snapshot.Usable() || !DecodeImage(snapshot.data, kPagePreviewWidth, kPagePreviewHeight, *shot)) return nullptr;
    auto framed = std::make_unique<CRhinoDib>();
    if (!background.Usable() || !iconSeen ||
        !DecodeImage(background.data, kPageFramedWidth, kPageFramedHeight, *framed))
        return shot;
    // Rows are counted from the top here, as the page shows them; the host image counts from the bottom.
    const int margin = (kPageFramedWidth - kPagePreviewWidth) / 2;
    for (int y = margin; y < margin + kPagePreviewHeight; ++y)
        for (int x = margin; x < margin + kPagePreviewWidth; ++x) {
            const bool edge = x == margin || x == margin + kPagePreviewWidth - 1 || y == margin ||
                              y == margin + kPagePreviewHeight - 1;
            unsigned char r = 255, g = 255, b = 255;
            if (!edge) (void)shot->GetPixel(x - margin, kPagePreviewHeight - 1 - (y - margin), r, g, b);
            (void)framed->SetPixel(x, kPageFramedHeight - 1 - y, r, g, b);
        }
    return framed;
}
