// KAM_SurfacePlaneIntersection: the sections of one trimmed face with a series of planes, as contours
// of the signed plane distance over a parameter grid.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "analysis/sections/surface_discretization.h"
#include "core/object_array.h"
#include "kernel/base/plane.h"
#include "kernel/base/point2d.h"
#include "kernel/queries/curve_on_surface.h"
#include "kernel/queries/newton_solver.h"
#include "kernel/strips/face.h"

// One face, many planes. Bind the face once (SetFace), then for each plane copy it into `plane` and call
// Intersect; the contours are curves on the face's surface whose parameter curves are polylines with
// vertex parameters 0, 1, 2, ... A context belongs to one thread. Between planes it keeps the grid and
// the signed distances of the last plane normal, so that a parallel plane costs one evaluation more.
class KAM_SurfacePlaneIntersection {
public:
    // One edge of the grid between two neighbouring grid points.
    struct GridEdge {
        uint8_t crossing = 0;  // the plane separates its ends
        uint8_t done = 1;      // taken by a contour, or never to be taken
        uint8_t boundary = 0;  // lies on the grid's border
        int i = 0, j = 0;
        int direction = 0;  // 0 a u-edge from (i, j) to (i + 1, j), 1 a v-edge from (i, j) to (i, j + 1)
        KAM_Point2d start, end;

        // The crossing of the plane on the edge by Newton's method from its midpoint; false when it does
        // not converge.
        bool SolveCrossing(const KAM_Surface& surface, const KAM_Plane& sectionPlane, KAM_Point2d& point) const;
    };

    // The edges of one section: u-edge (i, j) at j + i nv, v-edge (i, j) at j + i (nv - 1).
    struct EdgeGrid {
        EdgeGrid(int nu, int nv);
        GridEdge& UEdge(int i, int j) { return uEdges[static_cast<std::size_t>(j + i * nv)]; }
        GridEdge& VEdge(int i, int j) { return vEdges[static_cast<std::size_t>(j + i * (nv - 1))]; }
        // The edges of the one or two cells beside the edge, each cell's opposite edge first.
        void NeighbourEdges(const GridEdge& edge, std::vector<GridEdge*>& out);

        int nu, nv;
        std::vector<GridEdge> uEdges, vEdges;
    };

    // The plane distance along one grid edge as a function of the edge's varying parameter; value and
    // derivative at one iterate share one surface evaluation.
    class SegmentIntersectionEquation : public KAM_NLEBoundedDifferentiableEquation {
    public:
        SegmentIntersectionEquation(const KAM_Surface& surface, const KAM_Plane& sectionPlane, const GridEdge& edge);
        double Value(double t, int counter) override;
        double Derivative(double t, int counter) override;

    private:
        bool Evaluate(double t, int counter);

        double m_fixed;
        int m_direction;
        const KAM_Plane& m_plane;
        const KAM_Surface& m_surface;
        int m_lastCounter = -2;
        bool m_evaluated = false;
        double m_point[3] = {0, 0, 0};
        double m_derivative[3] = {0, 0, 0};
    };

    // The signed distances of the grid points to the last plane normal's plane.
    struct DistanceCache {
        std::unique_ptr<KAM_Plane> plane;
        std::vector<double> distances;  // nu x nv, j within row i
    };

    // Section tolerances.
    static constexpr double kNewtonTolerance = 1e-6;
    static constexpr int kNewtonIterations = 10;
    static constexpr double kShortSegment = 1.1920928955078125e-7;  // 2^-23
    static constexpr double kEndExtension = 1e-7;
    static constexpr double kEndSnap = 2e-5;
    static constexpr double kCrossingMerge = 1e-7;
    static constexpr double kInsideTolerance = 1e-5;
    static constexpr int kMinimumGridCount = 20;
    static constexpr int kMaximumGridCount = 150;

    explicit KAM_SurfacePlaneIntersection(double gridSpacing = 0.75) : spacing(gridSpacing) {}
    KAM_SurfacePlaneIntersection(const KAM_SurfacePlaneIntersection&) = delete;
    KAM_SurfacePlaneIntersection& operator=(const KAM_SurfacePlaneIntersection&) = delete;

    // Binds the face: lays out the grid over its parameter box and drops the distances of the last face.
    // A face without a surface gets no grid and sections to nothing.
    void SetFace(const KAM_Face_ptr& face);
    // Appends the contours of the face with `plane`, open ones (from the grid's border) first, then
    // closed ones, each closed one repeating its first point at the end. A trimmed face gives the
    // pieces of each contour inside its loops, in contour order.
    void Intersect(KAM_ObjectArray<KAM_CurveOnSurface_ptr>& contours);

    // Grid counts from the average length of two interior iso-lines of each direction over the spacing,
    // held in 20..150; nu counts along u.
    void ComputeGridSize(const KAM_Surface_ptr& surface, const KAM_Interval& u, const KAM_Interval& v, int& nu,
                         int& nv) const;

    const KAM_EquidistantSurfaceDiscretization* Discretization() const { return m_grid.get(); }

    double spacing;
    KAM_Plane plane;  // the plane of the next Intersect; the world XY plane at first

private:
    // Among the neighbours of the edge, the next one a contour takes; null when none is left.
    GridEdge* NextEdge(EdgeGrid& edges, const GridEdge& current) const;
    // The contour from the start edge on; empty when it gave no valid curve.
    KAM_CurveOnSurface_ptr TraceContour(EdgeGrid& edges, GridEdge& start) const;
    // Appends the pieces of the contour inside the face's loops.
    void TrimContour(const KAM_CurveOnSurface_ptr& contour, KAM_ObjectArray<KAM_CurveOnSurface_ptr>& out) const;
    struct TrimCrossing {
        double t;
        KAM_Point2d point;
        bool pointSet;
    };
    // The contour's crossings with every trim, sorted along the contour, close ones merged.
    void FindTrimCrossings(const KAM_PolylineCurve2d& contour, std::vector<TrimCrossing>& out) const;
    KAM_CurveOnSurface_ptr OnSurface(const KAM_ObjectArray<KAM_Point2d>& points) const;

    KAM_Face_ptr m_face;
    KAM_Surface_ptr m_surface;
    std::unique_ptr<KAM_EquidistantSurfaceDiscretization> m_grid;
    DistanceCache m_cache;
};

// Fills the crossing, done and boundary flags of every grid edge for the plane, from the cached signed
// distances: recomputed (one surface evaluation per grid point) when the plane's normal differs from
// the cached plane's, else shifted by the plane's offset measured at grid point (0, 0).
void MarkCrossingEdges(const KAM_Plane& plane, const KAM_Surface& surface,
                       const KAM_EquidistantSurfaceDiscretization& grid,
                       KAM_SurfacePlaneIntersection::DistanceCache& cache,
                       KAM_SurfacePlaneIntersection::EdgeGrid& edges);
