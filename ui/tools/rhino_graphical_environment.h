// KAM_RhinoGraphicalEnvironment: the graphical environment on the host's active view, and the
// process-wide factory and environment pointers.
#pragma once

#include "ui/tools/tool_display.h"

class KAM_RhinoGraphicalEnvironment : public KAM_AbstractGraphicalEnvironment {
public:
    bool ClosestPointOnPickRay(const float viewPixel[2], const float world[3], float out[3]) override;
    bool WorldToClient(const float world[3], float viewPixel[2]) override;
    bool ClientToScreen(const float viewPixel[2], float desktop[2]) override;
    bool ScreenToClient(const float desktop[2], float viewPixel[2]) override;
    bool ScreenToWorldAtDepth(const double desktop[2], const double world[3], double out[3]) override;
    bool WorldToScreen(const double world[3], double desktop[2]) override;
    bool IsPointInView(const double world[3]) override;
    // 0 without an active view or a scale there: callers then snap to nothing.
    double PixelSizeAt(const double world[3]) override;
    const char* GetLabelFontName() override { return "sans serif"; }
    int GetLabelFontSize() override { return 18; }
};
