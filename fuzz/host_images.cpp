// Fuzz target of the host's image readers: the first byte picks the reader, the rest is the file.
// 0: CRhinoDib::ReadFromMemory (PNG, JPEG); 1: the RGBE routines on a Radiance file. A read that
// succeeds must give a readable image of the size its header gave.
//
// Inputs whose header asks for more than 2^20 pixels are left out, and PNG and JPEG bodies past
// 16 KiB: both are legitimate files whose pixels outgrow the fuzz run's allocation limit (a deflate
// stream grows a thousandfold), not faults of the readers.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include <stb_image.h>

#include "platform/rhino/rgbe.h"
#include "platform/rhino/rhino_dib.h"

namespace {
void Check(bool ok) {
    if (!ok) __builtin_trap();
}
constexpr int64_t kFuzzMaxPixels = int64_t(1) << 20;
constexpr size_t kFuzzMaxCompressedBytes = 16384;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const unsigned char* file = data + 1;
    const size_t n = size - 1;
    int w = 0, h = 0, c = 0;
    if (n > 0 && stbi_info_from_memory(file, static_cast<int>(n), &w, &h, &c) && int64_t(w) * h > kFuzzMaxPixels)
        return 0;
    if (data[0] == 0) {
        if (n > kFuzzMaxCompressedBytes) return 0;
        CRhinoDib dib;
        if (dib.ReadFromMemory(file, n)) {
            Check(dib.Width() == w && dib.Height() == h);
            Check(dib.BitsPerPixel() == 24 || dib.BitsPerPixel() == 32);
            unsigned char r, g, b, a;
            Check(dib.GetPixel(w - 1, h - 1, r, g, b, a) && !dib.GetPixel(w, 0, r, g, b));
        }
        return 0;
    }
    std::vector<unsigned char> copy(file, file + n);
    std::FILE* f = fmemopen(copy.empty() ? nullptr : copy.data(), copy.size(), "rb");
    if (!f) return 0;
    rgbe_header_info info;
    int rw = 0, rh = 0;
    if (RGBE_ReadHeader(f, &rw, &rh, &info) == RGBE_RETURN_SUCCESS) {
        Check(RhinoImageSizeAllowed(rw, rh));
        // An allowed size may still pass the fuzzer's 64 MB allocation limit: the pixels of such a
        // header are not read here (the reader's own size rule is what is checked above).
        constexpr size_t kMaxFuzzPixels = size_t(1) << 22;
        if (static_cast<size_t>(rw) * static_cast<size_t>(rh) <= kMaxFuzzPixels) {
            std::vector<float> pixels(static_cast<size_t>(rw) * static_cast<size_t>(rh) * 3);
            (void)RGBE_ReadPixels_RLE(f, pixels.data(), rw, rh);  // either answer is right for damaged data
        }
    }
    std::fclose(f);
    return 0;
}
