// Points of a trimmed face nearest to a point in space; KAM_FaceSampleCache.
#pragma once

#include <memory>
#include <vector>

#include "kernel/base/point2d.h"
#include "kernel/base/point3d.h"
#include "kernel/queries/surface_closest_point.h"

class KAM_Face;

// What ClosestPointOnFace works from, kept for one face between calls: the surface's sample grid,
// and for each loop its polygon and its samples carried onto the surface. The loops are taken anew
// when the surface was resampled or any trim differs from what they were taken from; a trim whose
// curve is neither a NURBS curve nor a polyline is taken anew on every call. One cache serves one
// thread.
class KAM_FaceSampleCache {
public:
    KAM_FaceSampleCache();
    ~KAM_FaceSampleCache();
    KAM_FaceSampleCache(const KAM_FaceSampleCache&) = delete;
    KAM_FaceSampleCache& operator=(const KAM_FaceSampleCache&) = delete;
    KAM_SurfaceSampleCache& SurfaceSamples() { return m_surface; }
    void Clear();

    // Empties the loops' data when it may be stale for face (called once a query, after the surface
    // samples were updated).
    void Update(const KAM_Face& face);
    struct Loop;
    // The data of loop k of the face last updated for, taken on first need (the loop's samples only
    // when asked for); null when k names no loop.
    const Loop* LoopData(const KAM_Face& face, int k, bool withSamples);

private:
    KAM_SurfaceSampleCache m_surface;
    const KAM_Surface* m_surfaceSampled = nullptr;
    unsigned m_generation = 0;
    bool m_reusable = false;
    std::vector<double> m_data, m_scratch;
    std::vector<std::unique_ptr<Loop>> m_loops;
};

// The point of a trimmed face nearest to p, with its (u, v) on the face's surface: the surface's
// foot point when it lies inside the face or on a loop, else the nearest point of the loop that
// the foot point violates (the outer loop when it lies outside it, the hole it lies in). An invalid
// face writes the unset point, (u, v) and distance. The cache, when given, keeps the samples of the
// face's surface and loops between calls.
void ClosestPointOnFace(const KAM_Point3d& p, const KAM_Face& face, KAM_Point3d& q, KAM_Point2d* uv, double* distance,
                        KAM_FaceSampleCache* cache = nullptr);
