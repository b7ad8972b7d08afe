// Where two surfaces come closest, and how far one strays from the other (the deviation searches).
#pragma once

#include <cstdint>
#include <vector>

#include "core/array.h"
#include "kernel/base/interval.h"
#include "kernel/base/matrix.h"
#include "kernel/base/point2d.h"
#include "kernel/base/point3d.h"
#include "kernel/base/surface.h"

// Every operation returns the distance of its final pair and writes the optional outputs: the two
// points and the two (u, v). An invalid surface, a seed that is not a number, or (deviation searches)
// lists that do not match their grids, or no qualifying projection, write the unset point and the
// unset 2D point and return the unset value. Boxes are in-out: unset, or missing the seed, they
// become the smooth span at the seed. Every evaluation is from below.

// Halved tangent-plane steps that carry both points towards each other; the answer is the largest
// of the refined pair and the two seed projections, which is what a deviation search wants.
double RefineSurfaceSurfaceClosestPoints(const KAM_Surface_ptr& a, const KAM_Surface_ptr& b, double ua, double va,
                                         double ub, double vb, KAM_Interval boxA[2], KAM_Interval boxB[2],
                                         KAM_Point3d* pointA, KAM_Point3d* pointB, KAM_Point2d* uvA, KAM_Point2d* uvB);
// Newton steps in all four parameters; the answer is the smallest of the refined pair and the two
// seed projections, then continued along a box side by iso-curve queries when that is nearer.
double RefineClosestPointsBetweenSurfaces(const KAM_Surface_ptr& a, const KAM_Surface_ptr& b, double ua, double va,
                                          double ub, double vb, KAM_Interval boxA[2], KAM_Interval boxB[2],
                                          KAM_Point3d* pointA, KAM_Point3d* pointB, KAM_Point2d* uvA, KAM_Point2d* uvB);
// Seeded on 30 x 30 sample grids of both surfaces over their whole domains.
double ClosestPointsBetweenSurfaces(const KAM_Surface_ptr& a, const KAM_Surface_ptr& b, KAM_Point3d* pointA,
                                    KAM_Point3d* pointB);

// The deviation searches. Grid X has one row per u-list value and one column per v-list value.
// Grid points whose nearest position on the other grid lies on that grid's boundary, and feet whose
// gap is more than 18 degrees from the other surface's normal, do not seed; with no seed at all the
// refinement starts from the middle of the lists.
double MaxDeviationBetweenSurfaceGrids(const KAM_Surface_ptr& a, const KAM_Surface_ptr& b, const KAM_Array<double>& usA,
                                       const KAM_Array<double>& vsA, const KAM_Array<double>& usB,
                                       const KAM_Array<double>& vsB, const KAM_Matrix<KAM_Point3d>& gridA,
                                       const KAM_Matrix<KAM_Point3d>& gridB, KAM_Point3d* pointA, KAM_Point3d* pointB,
                                       KAM_Point2d* uvA, KAM_Point2d* uvB);
// The two domains correspond by normalized parameter: each grid point is projected from its mapped
// position within a window of 0.05 of the other domain. A list whose ends are equal maps to its start.
double MaxDeviationBetweenSurfacesByDomainMap(const KAM_Surface_ptr& a, const KAM_Surface_ptr& b,
                                              const KAM_Array<double>& usA, const KAM_Array<double>& vsA,
                                              const KAM_Array<double>& usB, const KAM_Array<double>& vsB,
                                              const KAM_Matrix<KAM_Point3d>& gridA,
                                              const KAM_Matrix<KAM_Point3d>& gridB, KAM_Point3d* pointA,
                                              KAM_Point3d* pointB, KAM_Point2d* uvA, KAM_Point2d* uvB);
// Both grids sampled at one u list and one v list; a grid whose size differs from the lists' takes
// no part.
double MaxDeviationBetweenSurfacesOnCommonParameters(const KAM_Surface_ptr& a, const KAM_Surface_ptr& b,
                                                     const KAM_Array<double>& us, const KAM_Array<double>& vs,
                                                     const KAM_Matrix<KAM_Point3d>& gridA,
                                                     const KAM_Matrix<KAM_Point3d>& gridB, KAM_Point3d* pointA,
                                                     KAM_Point3d* pointB, KAM_Point2d* uvA, KAM_Point2d* uvB);

// ClosestPointOnSampleGrid, answered for many points against one grid: the nearest grid point comes
// from a bucket index instead of a scan, then only the cells around it are searched, so each query
// costs about a logarithm of the grid's size. The answers are those of ClosestPointOnSampleGrid but
// where a cell ties exactly with the grid's first point. A grid closed across a seam is scanned.
class KAM_SampleGridIndex {
public:
    // Keeps a reference to grid, which must outlive the index and stay unchanged.
    explicit KAM_SampleGridIndex(const KAM_Matrix<KAM_Point3d>& grid);
    void ClosestPoint(const KAM_Point3d& p, KAM_Point3d& q, double position[2], double* distance);

private:
    int NearestSample(const KAM_Point3d& p) const;
    int64_t CellCoordinate(double x, int axis) const;

    const KAM_Matrix<KAM_Point3d>& m_grid;
    bool m_scan = true;
    double m_low[3] = {0, 0, 0};
    double m_cell = 1.0;
    int64_t m_dims[3] = {1, 1, 1};
    // Grid indices sorted by the key of their bucket.
    std::vector<std::pair<uint64_t, int>> m_buckets;
    KAM_Matrix<KAM_Point3d> m_window;
};
