// KAM_FloatBoundingBox: the single-precision box of the display's vertex buffers.
#pragma once

#include <cfloat>

// Single-precision box of the display's vertex buffers: minimum x, y, z, then maximum x, y, z.
// A box made without values is empty (each minimum above each maximum), so the first Union sets it.
struct KAM_FloatBoundingBox {
    float m_min[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
    float m_max[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};

    // Grows the box (not reset first) to hold count points of three floats each; nothing happens
    // for a count below 1 or missing points. NaN coordinates are ignored.
    void Union(int count, const float* points);
};
