// KAM_ImageLoader: loads texture images as bytes or floats for the page, Radiance ".hdr"/".rgbe"
// files through the RGBE routines (cached by name) and every other image through the host's image.
#pragma once

#include <string>
#include <vector>

#include "platform/rhino/rhino_dib.h"
#include "platform/windows/win_handle.h"

class KAM_TextureLoader {
public:
    virtual ~KAM_TextureLoader() = default;
    // New buffers of 3 or 4 bytes (or 3 floats) a pixel, top row first, freed by the caller with
    // delete[]; null on failure.
    virtual unsigned char* LoadRGB(const wchar_t* fileName, int& width, int& height) = 0;
    virtual unsigned char* LoadRGBA(const wchar_t* fileName, int& width, int& height) = 0;
    virtual float* LoadFloatRGB(const wchar_t* fileName, double gamma, int& width, int& height) = 0;
};

class KAM_ImageLoader : public KAM_TextureLoader {
public:
    KAM_ImageLoader();
    ~KAM_ImageLoader() override;
    KAM_ImageLoader(const KAM_ImageLoader&) = delete;
    KAM_ImageLoader& operator=(const KAM_ImageLoader&) = delete;

    // Each holds the loader's mutex for its whole run and resets the resolution to 72 x 72 first.
    unsigned char* LoadRGB(const wchar_t* fileName, int& width, int& height) override;
    unsigned char* LoadRGBA(const wchar_t* fileName, int& width, int& height) override;
    float* LoadFloatRGB(const wchar_t* fileName, double gamma, int& width, int& height) override;

    static bool IsRadiance(const wchar_t* fileName);
    // The file's float pixels cut to powers of two (cached by name); false for an unreadable file.
    bool ReadRadiance(const wchar_t* fileName, int& width, int& height);
    // Box filter with wrap-around at the edges, 3 floats a pixel.
    static void ResampleFloatImage(int sourceWidth, int sourceHeight, const float* source, int targetWidth,
                                   int targetHeight, float* target);

    int m_dpiX = 72, m_dpiY = 72;  // of the last image loaded

private:
    unsigned char* LoadBytes(const wchar_t* fileName, int channels, int& width, int& height);

    std::wstring m_radianceName;
    std::vector<float> m_radiance;
    int m_radianceWidth = 0, m_radianceHeight = 0;
    CRhinoDib m_dib;
    std::wstring m_dibName;
    HANDLE m_mutex = nullptr;
};

// The largest power of two not above n (n at least 1).
int KAM_FloorPowerOfTwo(int n);
