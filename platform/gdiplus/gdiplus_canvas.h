// Host side of the GDI+ stand-in: the drawing surface each window has, and the record of what was
// drawn on it last, for dumps and tests.
#pragma once

#include <string>
#include <vector>

#include "platform/gdiplus/gdiplus.h"

struct GdipWindowDrawing {
    std::string kind;  // "image" or "fill"; empty when nothing was drawn
    Gdiplus::Rect rect;
    Gdiplus::UINT image_width = 0, image_height = 0;  // an image's own size
    Gdiplus::ARGB colour = 0;                         // a fill's colour
};

// The window's surface: its size and pixels (ARGB, top row first). False when nothing ever drew on it.
KAM_PLATFORM_API bool GdipWindowSurface(HWND window, int& width, int& height, std::vector<Gdiplus::ARGB>& pixels);
KAM_PLATFORM_API GdipWindowDrawing GdipLastDrawing(HWND window);
// A new run: every surface dropped and GDI+ shut down whatever the count.
KAM_PLATFORM_API void GdipResetForRun();
// Start-ups without their shut-down, for the host's shutdown check.
KAM_PLATFORM_API int GdipOpenStartups();
