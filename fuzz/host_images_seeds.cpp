// Writes seed inputs of the image fuzz target into the folder given as the argument: a PNG at 24 and
// 32 bits and a JPEG through CRhinoDib, a PNG whose last chunk declares 1 GB with its body cut off
// (stb would allocate it before reading), and a flat and a run-length Radiance file.

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/rhino/rhino_dib.h"
#include "platform/windows/win_paths.h"
#include "tests/support/temp_folder.h"

namespace {

bool Write(const std::string& path, char reader, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << reader << bytes;
    return static_cast<bool>(out);
}

std::string Radiance(int w, int h, bool rle) {
    std::string out = "#?RADIANCE\nEXPOSURE=1.0\nFORMAT=32-bit_rle_rgbe\n\n-Y " + std::to_string(h) + " +X " +
                      std::to_string(w) + "\n";
    for (int y = 0; y < h; ++y) {
        if (!rle) {
            for (int x = 0; x < w; ++x)
                out += {static_cast<char>(128 + x), static_cast<char>(64 + y), 32, static_cast<char>(129)};
            continue;
        }
        out += {2, 2, static_cast<char>(w >> 8), static_cast<char>(w & 0xFF)};
        for (int k = 0; k < 4; ++k) {
            out += static_cast<char>(128 + w / 2);  // a run over the first half
            out += static_cast<char>(100 + k);
            out += static_cast<char>(w - w / 2);  // the rest as literals
            for (int x = w / 2; x < w; ++x) out += static_cast<char>(x * 7 + k);
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 1;
    const std::string folder = argv[1];
    for (int bits : {24, 32}) {
        CRhinoDib dib;
        if (!dib.CreateDib(13, 7, bits)) return 1;
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 13; ++x)
                (void)dib.SetPixel(x, y, static_cast<unsigned char>(x * 19), static_cast<unsigned char>(y * 36), 90,
                                   static_cast<unsigned char>(x * 20));
        for (const char* ext : {".png", ".jpg"}) {
            const std::string path = folder + "/written" + std::to_string(bits) + ext;
            if (!dib.WriteToFile(WinNativeToPath(path).c_str())) return 1;
            const std::string bytes = KAM_TestFolder::ReadAll(path);
            if (!Write(folder + "/seed" + std::to_string(bits) + ext, 0, bytes)) return 1;
            if (bits == 32 && std::string(ext) == ".png" &&
                !Write(folder + "/cut-chunk.png", 0,
                       bytes.substr(0, 33) + std::string("\x44\x00\x00\x1D"
                                                         "IDAT"
                                                         "x`\x82",
                                                         11)))
                return 1;
            std::remove(path.c_str());
        }
    }
    if (!Write(folder + "/flat.hdr", 1, Radiance(5, 3, false)) || !Write(folder + "/rle.hdr", 1, Radiance(16, 4, true)))
        return 1;
    return 0;
}
