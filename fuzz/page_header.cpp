// Fuzz target of the page header read-back: any bytes as a page file. The texts are valid wide
// text, and a picture, when there is one, has one of the two preview sizes.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "display/webgl/page_header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/page_header_fuzz." + std::to_string(::getpid()) + ".html";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return 0;
    (void)std::fwrite(data, 1, size, file);
    std::fclose(file);
    const std::wstring wide(path.begin(), path.end());
    std::wstring text;
    const auto dib = ReadPageHeader(wide.c_str(), text);
    for (wchar_t c : text)
        if (static_cast<uint32_t>(c) > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) std::abort();
    if (dib && !((dib->Width() == kPagePreviewWidth && dib->Height() == kPagePreviewHeight) ||
                 (dib->Width() == kPageFramedWidth && dib->Height() == kPageFramedHeight)))
        std::abort();
    std::remove(path.c_str());
    return 0;
}
