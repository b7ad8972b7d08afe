// KAM_DegeneracyTest: the one test of a degenerate result the commands share before they commit: a
// surface of zero area, an edge collapsed to a point, consecutive control points on one point, a fold
// (normals turning by more than 90 degrees between neighbouring samples).
#pragma once

#include "kernel/base/geometry.h"

class KAM_ResultCheck;

class KAM_DegeneracyTest {
public:
    // Kinds, as bits of the checks to make
    static constexpr int kNone = 0;
    static constexpr int kZeroArea = 1;          // surfaces
    static constexpr int kCollapsedEdge = 2;     // surfaces: a boundary side shorter than the tolerance
    static constexpr int kCoincidentPoints = 4;  // curves and surfaces: consecutive control points
    static constexpr int kFold = 8;              // surfaces
    static constexpr int kZeroLength = 16;       // curves: every control point on the first
    static constexpr int kAll = kZeroArea | kCollapsedEdge | kCoincidentPoints | kFold | kZeroLength;

    // The first of the checked kinds the geometry shows (in the order of the bits), kNone when it
    // shows none or is neither a curve nor a surface. Two points closer than the tolerance are one; a
    // surface narrower than it has zero area. A geometry that does not evaluate is not judged here.
    static int Find(const KAM_Geometry3d& geometry, double tolerance, int checks = kAll);
    // The cause a failed step's line gives for a kind; empty for kNone.
    static const wchar_t* Cause(int kind);
    // Find, and for a degenerate geometry the step's failure in the check with its cause: true then.
    static bool Refuse(const KAM_Geometry3d& geometry, double tolerance, KAM_ResultCheck& check, int checks = kAll);
};
