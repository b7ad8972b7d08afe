#pragma once

#include "core/array.h"
#include "kernel/base/interval.h"
#include "kernel/base/matrix.h"
#include "kernel/base/point3d.h"
#include "kernel/base/surface.h"

// The point of a surface nearest to a point in space, with its parameters (uv[0] = u, uv[1] = v),
// the distance and the boundary sides it lies on (flags: per direction 0 at the domain's smaller
// end, 1 at the larger, -1 inside). The point output is required, the others may be null. An
// invalid surface gives unset outputs and flags (-1, -1).

// Newton refinement from (u, v) inside a box (box[0] the u interval, box[1] the v interval,
// in-out: replaced by the smooth span box at the seed unless both intervals are set and hold it).
void RefineClosestPointOnSurface(const KAM_Point3d& p, const KAM_Surface& surface, double u, double v,
                                 KAM_Interval box[2], KAM_Point3d& q, double uv[2], double* distance, int flags[2]);

// The sample grid of a surface that ClosestPointOnSurface seeds on, kept between queries on the
// same, unchanged surface. A NURBS surface is recognised by its knots and control net, so an edit of
// the surface, or another surface, makes the grid be sampled again; other kinds are sampled on
// every query. One grid serves one caller at a time.
class KAM_SurfaceSampleGrid {
public:
    // The grid for the surface, sampled when it does not hold that surface's grid; false when the
    // surface yields no samples.
    bool Prepare(const KAM_Surface_ptr& surface);
    void Invalidate();

    KAM_Array<double> us, vs;
    KAM_Matrix<KAM_Point3d> points;

private:
    const KAM_Surface* m_surface = nullptr;
    uint64_t m_fingerprint = 0;
    bool m_cacheable = false;
};

// The whole surface sampled at least 30 x 30, the nearest grid cell seeding the refinement; an
// answer on one side of the surface is refined once more along that side. With a grid given, its
// samples are reused while they belong to the unchanged surface.
void ClosestPointOnSurface(const KAM_Point3d& p, const KAM_Surface_ptr& surface, KAM_Point3d& q, double uv[2],
                           double* distance, int flags[2], KAM_SurfaceSampleGrid* grid = nullptr);

// As the refinement inside the domain; a seed outside the domain of a NURBS surface is refined on a
// copy extended 1.2 times as far as the seed lies out, inside the added strip. Other kinds with the
// seed outside: unset outputs.
void RefineClosestPointOnExtendedSurface(const KAM_Point3d& p, const KAM_Surface_ptr& surface, double u, double v,
                                         KAM_Interval box[2], KAM_Point3d& q, double uv[2]);
// The nearest point, continued onto the extension of the surface where the foot falls on its boundary.
void ProjectPointOnSurface(const KAM_Point3d& p, const KAM_Surface_ptr& surface, KAM_Point3d& q, double uv[2]);
