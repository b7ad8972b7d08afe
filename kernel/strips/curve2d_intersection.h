// Crossings of two parameter-plane NURBS curves by subdivision of their control polygons, refined by
// Newton on the true curves.
#pragma once

#include "kernel/base/bounding_box.h"
#include "kernel/base/point2d.h"
#include "kernel/nurbs/nurbs_curve2d.h"

// Status bits of the intersection.
inline constexpr int KAM_CROSSING_FOUND = 1;
inline constexpr int KAM_CROSSING_PARALLEL = 2;
inline constexpr int KAM_CROSSING_PARALLEL_EQUAL_SLOPES = 6;  // includes KAM_CROSSING_PARALLEL
inline constexpr int KAM_CROSSING_FAILED = 65536;             // a split or a refinement failed

// A piece of a working copy by index ranges: its parameter range runs from the knot at firstKnot to
// the knot at lastKnot, its control polygon from control point firstCv to lastCv.
struct KAM_CurveSegment2d {
    KAM_NurbsCurve2d* curve = nullptr;
    int firstCv = 0;
    int lastCv = 0;
    int firstKnot = 0;
    int lastKnot = 0;

    // The whole curve.
    static KAM_CurveSegment2d Whole(KAM_NurbsCurve2d& curve);
    KAM_Interval Range() const;
    // The box of the Euclidean control points, from the empty box; false when a weight is 0 (that
    // point left out).
    [[nodiscard]] bool ControlBox(KAM_BoundingBox2d& box) const;
    // Inserts the middle of the range to full multiplicity into the working copy; this segment's last
    // indices grow by the knots added (inserted), left and right are its halves. False when the
    // insertion failed or the copy is no longer valid.
    [[nodiscard]] bool SplitAtMiddle(KAM_CurveSegment2d& left, KAM_CurveSegment2d& right, int& inserted);
};

// One side of the recursion: a segment with its curve's parameter output list and the count of knots
// inserted into that curve so far.
struct KAM_IntersectionSide2d {
    KAM_CurveSegment2d segment;
    KAM_Array<double>* parameters = nullptr;
    int* insertedKnots = nullptr;
};

// The crossings of two curves: points, with the parameters on the first and on the second curve, in
// one order; the outputs are cleared first and the inputs are left as they are. Status bits above;
// KAM_CROSSING_FAILED alone when a refinement failed (the crossing stays in the output).
int IntersectNurbsCurves2d(const KAM_NurbsCurve2d& first, const KAM_NurbsCurve2d& second,
                           KAM_Array<KAM_Point2d>& points, KAM_Array<double>& firstParameters,
                           KAM_Array<double>& secondParameters);

// The recursive step: sides are split in place (their segments' last indices grow with every knot
// inserted into their curves); no segment is split at depth 255.
int IntersectNurbsSegments2d(KAM_IntersectionSide2d& a, KAM_IntersectionSide2d& b, KAM_Array<KAM_Point2d>& points,
                             int depth);

// The segments a0-a1 and b0-b1 (or their lines, with linesOnly): KAM_CROSSING_FOUND with the point,
// KAM_CROSSING_PARALLEL or KAM_CROSSING_PARALLEL_EQUAL_SLOPES for parallel lines, 0 when the segments
// miss each other.
int IntersectSegments2d(const KAM_Point2d& a0, const KAM_Point2d& a1, const KAM_Point2d& b0, const KAM_Point2d& b1,
                        bool linesOnly, KAM_Point2d& point);
