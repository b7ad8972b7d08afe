// The Radiance RGBE reading routines, over stb's HDR decoder.
#pragma once

#include <cstdio>

#include "platform/opennurbs/opennurbs_api.h"

constexpr int RGBE_RETURN_SUCCESS = 0;
constexpr int RGBE_RETURN_FAILURE = -1;

// Which fields of the header were present.
constexpr int RGBE_VALID_PROGRAMTYPE = 0x01;
constexpr int RGBE_VALID_GAMMA = 0x02;
constexpr int RGBE_VALID_EXPOSURE = 0x04;

struct rgbe_header_info {
    int valid = 0;
    char programtype[16] = {};  // after "#?": "RADIANCE", "RGBE"
    float gamma = 1.0f;
    float exposure = 1.0f;
};

// Reads the header of the Radiance file at fp's position: its width and height (a side outside 1..
// kRhinoDibMaxSide, or more pixels than kRhinoDibMaxPixels, is refused before anything is decoded)
// and, when info is given, its program type, gamma and exposure. The file is left where it was, and
// RGBE_ReadPixels_RLE reads the pixels from there. RGBE_RETURN_FAILURE for a file that is not one.
KAM_PLATFORM_API int RGBE_ReadHeader(std::FILE* fp, int* width, int* height, rgbe_header_info* info);
// Reads the whole image as float RGB, 3 floats a pixel, top row first, into data, which holds
// scanline_width x num_scanlines pixels: the file's size, as RGBE_ReadHeader gave it. Flat and
// run-length encoded scanlines alike. RGBE_RETURN_FAILURE for another size, a size refused as above,
// pixel data that is short or malformed (checked before stb decodes it: stb would fill a short file
// with zeros, and loops for ever on a run count of 0), or pixels stb cannot decode; data is then left
// as it was. Reads fp to its end.
KAM_PLATFORM_API int RGBE_ReadPixels_RLE(std::FILE* fp, float* data, int scanline_width, int num_scanlines);
