// The RGBE routines: stb decodes; the sizes are checked first from the header alone.
#include "platform/rhino/rgbe.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <stb_image.h>

#include "platform/rhino/rhino_dib.h"

namespace {

// A header is a few lines; one far longer is not a Radiance file.
constexpr size_t kMaxHeaderBytes = 1 << 16;

// The size from the header alone, the file left where it was.
bool HeaderSize(std::FILE* fp, int& width, int& height) {
    int w = 0, h = 0, n = 0;
    if (!fp || !stbi_is_hdr_from_file(fp) || !stbi_info_from_file(fp, &w, &h, &n)) return false;
    if (!RhinoImageSizeAllowed(w, h)) return false;
    width = w;
    height = h;
    return true;
}

// Everything from fp's position to its end; false past the file limit or on a read error.
bool ReadRest(std::FILE* fp, std::string& bytes) {
    char chunk[65536];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, fp)) > 0;) {
        if (static_cast<int64_t>(bytes.size() + n) > kRhinoDibMaxFileBytes) return false;
        bytes.append(chunk, n);
    }
    return !std::ferror(fp);
}

// Whether the pixel data holds every scanline whole, in the form stb's decoder reads. stb loops for
// ever on a dump count of 0 (which is also what it reads past the end), and fills a short file with
// zeros, so such files are refused before it sees them.
bool PixelDataComplete(const std::string& file, int width, int height) {
    const size_t end_of_header = file.find("\n\n");
    if (end_of_header == std::string::npos) return false;
    const size_t end_of_size = file.find('\n', end_of_header + 2);
    if (end_of_size == std::string::npos) return false;
    const unsigned char* d = reinterpret_cast<const unsigned char*>(file.data());
    size_t at = end_of_size + 1;
    const size_t n = file.size();
    const size_t flat = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    constexpr int kMinRunWidth = 8, kMaxRunWidth = 32767;
    if (width < kMinRunWidth || width > kMaxRunWidth) return n - at >= flat;
    for (int j = 0; j < height; ++j) {
        if (n - at < 4) return false;
        if (d[at] != 2 || d[at + 1] != 2 || (d[at + 2] & 0x80)) return j == 0 && n - at >= flat;  // flat throughout
        if (((d[at + 2] << 8) | d[at + 3]) != width) return false;
        at += 4;
        for (int channel = 0; channel < 4; ++channel) {
            for (int left = width; left > 0;) {
                if (at >= n) return false;
                int count = d[at++];
                const bool run = count > 128;
                if (run) count -= 128;
                if (count == 0 || count > left) return false;
                const size_t bytes = run ? 1 : static_cast<size_t>(count);
                if (n - at < bytes) return false;
                at += bytes;
                left -= count;
            }
        }
    }
    return true;
}

void ReadInfo(std::FILE* fp, rgbe_header_info& info) {
    info = rgbe_header_info();
    std::string line;
    size_t seen = 0;
    for (int c; (c = std::fgetc(fp)) != EOF && ++seen < kMaxHeaderBytes;) {
        if (c != '\n') {
            line += static_cast<char>(c);
            continue;
        }
        if (line.empty()) break;  // the blank line ends the header
        if (line.compare(0, 2, "#?") == 0) {
            std::strncpy(info.programtype, line.c_str() + 2, sizeof info.programtype - 1);
            info.valid |= RGBE_VALID_PROGRAMTYPE;
        } else if (line.compare(0, 6, "GAMMA=") == 0) {
            info.gamma = std::strtof(line.c_str() + 6, nullptr);
            info.valid |= RGBE_VALID_GAMMA;
        } else if (line.compare(0, 9, "EXPOSURE=") == 0) {
            info.exposure = std::strtof(line.c_str() + 9, nullptr);
            info.valid |= RGBE_VALID_EXPOSURE;
        }
        line.clear();
    }
}

}  // namespace

int RGBE_ReadHeader(std::FILE* fp, int* width, int* height, rgbe_header_info* info) {
    int w = 0, h = 0;
    if (!HeaderSize(fp, w, h)) return RGBE_RETURN_FAILURE;
    if (info) {
        const long at = std::ftell(fp);
        if (at < 0) return RGBE_RETURN_FAILURE;
        ReadInfo(fp, *info);
        if (std::fseek(fp, at, SEEK_SET) != 0) return RGBE_RETURN_FAILURE;
    }
    if (width) *width = w;
    if (height) *height = h;
    return RGBE_RETURN_SUCCESS;
}

int RGBE_ReadPixels_RLE(std::FILE* fp, float* data, int scanline_width, int num_scanlines) {
    int w = 0, h = 0;
    if (!data || !HeaderSize(fp, w, h) || w != scanline_width || h != num_scanlines) return RGBE_RETURN_FAILURE;
    std::string file;
    if (!ReadRest(fp, file) || !PixelDataComplete(file, w, h)) return RGBE_RETURN_FAILURE;
    int dw = 0, dh = 0, dn = 0;
    float* pixels = stbi_loadf_from_memory(reinterpret_cast<const unsigned char*>(file.data()),
                                           static_cast<int>(file.size()), &dw, &dh, &dn, 3);
    if (!pixels) return RGBE_RETURN_FAILURE;
    const bool same = dw == w && dh == h;
    if (same) std::memcpy(data, pixels, static_cast<size_t>(w) * static_cast<size_t>(h) * 3 * sizeof(float));
    stbi_image_free(pixels);
    return same ? RGBE_RETURN_SUCCESS : RGBE_RETURN_FAILURE;
}
