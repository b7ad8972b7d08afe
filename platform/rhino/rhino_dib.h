// CRhinoDib: the host's image, w x h pixels at 24 or 32 bits, read and written as PNG and JPEG
// through stb; CRhinoUiDib, the user interface's image, adds bitmap resources and greyscale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/opennurbs/opennurbs_api.h"
#include "platform/windows/user/win_user_types.h"

// Sizes an image may have: a side of at most 65535 pixels (what the program accepts) and at most
// 2^25 pixels in all (an 8192 x 4096 environment map), checked before anything of that size is
// allocated.
constexpr int kRhinoDibMaxSide = 65535;
constexpr int64_t kRhinoDibMaxPixels = int64_t(1) << 25;
// Image files larger than this are not read.
constexpr int64_t kRhinoDibMaxFileBytes = int64_t(1) << 28;
// 72 dpi, what an image has when its file says nothing of its resolution.
constexpr int kRhinoDibDefaultPixelsPerMeter = 2835;
// The quality JPEG files are written at.
constexpr int kRhinoDibJpegQuality = 90;

// The part of a bitmap header the program reads.
struct CRhinoDibHeader {
    int32_t biWidth = 0;
    int32_t biHeight = 0;
    int biBitCount = 0;
    int32_t biXPelsPerMeter = kRhinoDibDefaultPixelsPerMeter;
    int32_t biYPelsPerMeter = kRhinoDibDefaultPixelsPerMeter;
};

class KAM_PLATFORM_API CRhinoDib {
public:
    // Construction: an empty image (0 x 0, no pixels). CreateDib makes width x height pixels of 24 or
    // 32 bits, black (alpha 255 at 32 bits), at 72 dpi; false, and the image left empty, for another
    // depth, a size outside 1..kRhinoDibMaxSide or more than kRhinoDibMaxPixels.
    bool CreateDib(int width, int height, int bits_per_pixel);
    void Destroy();

    // Queries
    bool IsValid() const { return m_header.biWidth > 0; }
    int Width() const { return m_header.biWidth; }
    int Height() const { return m_header.biHeight; }
    int BitsPerPixel() const { return m_header.biBitCount; }  // 0 when empty
    const CRhinoDibHeader* BitmapInfoHeader() const { return &m_header; }
    void SetPixelsPerMeter(int32_t x, int32_t y);  // values below 1 leave it unchanged

    // Pixels: x from the left, y from the bottom row (a bitmap's rows are stored bottom up). False
    // outside the image. A 24-bit image ignores the alpha it is given and answers 255.
    bool SetPixel(int x, int y, unsigned char red, unsigned char green, unsigned char blue, unsigned char alpha = 255);
    bool GetPixel(int x, int y, unsigned char& red, unsigned char& green, unsigned char& blue) const;
    bool GetPixel(int x, int y, unsigned char& red, unsigned char& green, unsigned char& blue,
                  unsigned char& alpha) const;

    // Files, by the name's extension (either case): ".png" (24 or 32 bits) or ".jpg"/".jpeg" (at
    // kRhinoDibJpegQuality, without alpha), with the resolution in the file (PNG pHYs, JFIF density).
    // Files open through WinFopen, so a fixed name in the temporary folder is not a link followed.
    // False on any failure; a failed read leaves the image as it was.
    bool WriteToFile(const wchar_t* path) const;
    bool ReadFromFile(const wchar_t* path);
    // A PNG or JPEG file's bytes (any stb reads but Radiance, whose pixels are not 8-bit): 32 bits
    // when the file has alpha, else 24. Refuses sizes beyond the limits above before decoding, and a
    // PNG chunk whose length runs past the file (stb would allocate what it declares).
    bool ReadFromMemory(const unsigned char* data, size_t size);

private:
    CRhinoDibHeader m_header;
    std::vector<uint8_t> m_rgba;  // bottom row first, 4 bytes a pixel
};

class KAM_PLATFORM_API CRhinoUiDib : public CRhinoDib {
public:
    // The module's bitmap resource id (WinRegisterImageResource...) as a 32-bit image with the
    // resource's alpha, its top row at the top. False, and the image left as it was, for a missing
    // resource or one beyond the size limits above.
    bool LoadBitmapResource(HINSTANCE module, UINT id);
    // Each pixel becomes the grey of its luma (Rec. 601 weights, rounded); alpha is kept.
    void ConvertToGreyscale();
};

// Whether a width and height are within the limits above (both sides 1..kRhinoDibMaxSide).
KAM_PLATFORM_API bool RhinoImageSizeAllowed(int64_t width, int64_t height);
