// Closest points on 1D, 2D and 3D curves, and the coordinate extrema and box of a plane curve.
#pragma once

#include <cstdint>
#include <vector>

#include "core/array.h"
#include "core/object_array.h"
#include "kernel/base/bounding_box.h"
#include "kernel/base/curve3d.h"
#include "kernel/base/interval.h"
#include "kernel/base/point2d.h"
#include "kernel/base/point3d.h"
#include "kernel/nurbs/curve1d.h"
#include "kernel/nurbs/curve2d.h"

class KAM_NurbsCurveBase;

// The point of a curve nearest to a given point: in space, in a parameter plane, and for a scalar
// law the parameter whose value is nearest to a target. The point (or value) output is required,
// the others may be null. An invalid curve, or a point, value or seed that is not a finite number,
// gives unset outputs and end flag -1.

// Newton refinement from t0 inside a window. The window is in-out: when it is unset or does not
// hold t0 it becomes the smooth span at t0. The end flag is 0 or 1 when the answer is the domain's
// smaller or larger end, else -1.
void RefineClosestPointOnCurve(const KAM_Point3d& p, const KAM_Curve3d& curve, double t0, KAM_Interval& window,
                               KAM_Point3d& q, double* t, double* distance, int* endFlag);
void RefineClosestPointOnCurve(const KAM_Point3d& p, const KAM_Curve3d_ptr& curve, double t0, KAM_Interval& window,
                               KAM_Point3d& q, double* t, double* distance, int* endFlag);
void RefineClosestPointOnCurve2d(const KAM_Point2d& p, const KAM_Curve2d& curve, double t0, KAM_Interval& window,
                                 KAM_Point2d& q, double* t, double* distance, int* endFlag);
void RefineClosestPointOnCurve2d(const KAM_Point2d& p, const KAM_Curve2d_ptr& curve, double t0, KAM_Interval& window,
                                 KAM_Point2d& q, double* t, double* distance, int* endFlag);
void RefineClosestPointOnCurve1d(double y, const KAM_Curve1d& curve, double t0, KAM_Interval& window, double& value,
                                 double* t);
void RefineClosestPointOnCurve1d(double y, const KAM_Curve1d_ptr& curve, double t0, KAM_Interval& window, double& value,
                                 double* t);

// The samples ClosestPointOnCurve seeds on, kept for one curve between calls: parameters, points,
// the ends of the curve's smooth pieces and, per sample segment, a bound on how far the curve
// between the segment's ends can be from its chord. A NURBS curve is resampled when its degree,
// knots, control points or weights change; any other kind on every call. One cache serves one
// thread: threads that query one curve keep one cache each. The cache does not keep the curve
// alive: it recognises a curve by its data, its address and its engine's edit count only speeding
// the test.
class KAM_CurveSampleCache {
public:
    // The samples of curve, taken anew when they may be stale; false when sampling fails.
    [[nodiscard]] bool Update(const KAM_Curve3d_ptr& curve);
    const KAM_Array<double>& Parameters() const { return m_parameters; }
    const KAM_ObjectArray<KAM_Point3d>& Points() const { return m_points; }
    // One bound per sample segment; empty for curves other than NURBS.
    const std::vector<double>& Reach() const { return m_reach; }
    // Ascending, from the domain's start to its end; empty when the pieces are not known.
    const std::vector<double>& PieceEnds() const { return m_pieceEnds; }
    // The Bezier form of each sample segment in the spans it crosses (NURBS curves; else empty):
    // segment i owns pieces PieceStarts()[i] .. PieceStarts()[i + 1] - 1 of Pieces(), each laid out
    // as its parameter range and degree + 1 homogeneous points.
    const std::vector<int>& PieceStarts() const { return m_pieceStarts; }
    const std::vector<double>& Pieces() const { return m_pieces; }
    // How far each piece's Bezier points lie from its chord (space curves whose weights are all
    // positive; else empty).
    const std::vector<double>& PieceReach() const { return m_pieceReach; }
    // How closely the query refines on these samples; unset for curves other than NURBS.
    double FineTolerance() const { return m_fine; }
    // Boxes over runs of sample segments, so that a query passes over whole runs (kept with the
    // Bezier pieces; else empty). Node 0 covers every segment; a node covers segments first ..
    // end - 1, its children follow it (the second at `right`, -1 for a leaf). The chord box holds
    // the samples, and so the chords; the arc box holds the pieces' Bezier points (padded for
    // rounding), and so the curve: each piece lies in the convex hull of its Bezier points.
    struct SegmentNode {
        KAM_Point3d chordMin, chordMax, arcMin, arcMax;
        int first = 0, end = 0, right = -1;
    };
    const std::vector<SegmentNode>& Tree() const { return m_tree; }
    // Per sample segment the reciprocal of its chord's squared length (0 for a chord of one point),
    // kept with the boxes, so that the walks through them project onto chords without dividing.
    const std::vector<double>& InverseChordSquares() const { return m_inverseChord2; }
    void Clear();

private:
    // The same with the curve's NURBS engine already looked up (null for other kinds).
    [[nodiscard]] bool UpdateFor(const KAM_Curve3d_ptr& curve, const KAM_NurbsCurveBase* engine);
    bool Matches(const KAM_Curve3d_ptr& curve, const KAM_NurbsCurveBase* engine) const;
    friend void ClosestPointOnCurve(const KAM_Point3d& p, const KAM_Curve3d_ptr& curve, KAM_Point3d& q, double* t,
                                    double* distance, KAM_CurveSampleCache* cache);

    const KAM_Curve3d* m_curve = nullptr;
    const KAM_NurbsCurveBase* m_engine = nullptr;
    uint64_t m_generation = 0;
    bool m_reusable = false;
    std::vector<double> m_data;  // what the samples were taken from (NURBS curves)
    KAM_Array<double> m_parameters;
    KAM_ObjectArray<KAM_Point3d> m_points;
    std::vector<double> m_reach;
    std::vector<double> m_pieceEnds;
    std::vector<int> m_pieceStarts;
    std::vector<double> m_pieces;
    std::vector<SegmentNode> m_tree;
    std::vector<double> m_inverseChord2;
    std::vector<double> m_pieceReach;
    double m_fine = KAM_UNSET_VALUE;
};

// The global nearest point: the curve is sampled, the nearest point of the sample polyline seeds a
// refinement inside the smooth pieces around it, a seed on a kink is taken as it stands when the
// distance grows on both sides of it, and every other stretch of the polyline that could hide a
// nearer point is refined as well. A stretch is passed over when even the bound on how far the
// curve strays from its chord cannot bring it nearer than the best answer. The samples come from
// the cache when one is given, else from one kept per thread for NURBS curves.
void ClosestPointOnCurve(const KAM_Point3d& p, const KAM_Curve3d& curve, KAM_Point3d& q, double* t, double* distance);
void ClosestPointOnCurve(const KAM_Point3d& p, const KAM_Curve3d_ptr& curve, KAM_Point3d& q, double* t,
                         double* distance, KAM_CurveSampleCache* cache = nullptr);
void ClosestPointOnCurve2d(const KAM_Point2d& p, const KAM_Curve2d& curve, KAM_Point2d& q, double* t, double* distance);
void ClosestPointOnCurve2d(const KAM_Point2d& p, const KAM_Curve2d_ptr& curve, KAM_Point2d& q, double* t,
                           double* distance);
void ClosestPointOnCurve1d(double y, const KAM_Curve1d& curve, double& value, double* t);
void ClosestPointOnCurve1d(double y, const KAM_Curve1d_ptr& curve, double& value, double* t);

// Coordinate c (0 x, 1 y) at a zero of its derivative found by Newton's method from t0 inside the
// window (in-out as above), stopping when the point moves by at most the tolerance. Unset for an
// invalid curve, a seed that is not finite or a coordinate other than 0 and 1.
double CurveCoordinateExtremum2d(const KAM_Curve2d& curve, double t0, KAM_Interval& window, double tolerance, int c);
// The exact box of a plane curve: sample extremes refined inside their spans. False, with the box
// left empty, for an invalid curve.
[[nodiscard]] bool CurveBoundingBox2d(const KAM_Curve2d& curve, KAM_BoundingBox2d& box);
bool CurveBoundingBox2d(const KAM_Curve2d_ptr& curve, KAM_BoundingBox2d& box);
