// Seams measured from the openNURBS stand-in's own exact derivatives (ON_Surface::Evaluate and
// ON_Curve::Evaluate to order 4), independently of the program's kernel and document layer: two
// surfaces (or faces) across an edge of each, and two curves at an end of each. Each check answers the
// worst values over its stations and where they occur; Verdict reads them against tolerances.
#pragma once

#include <string>

#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_curve.h"
#include "platform/opennurbs/on_surface.h"

namespace continuity {

// One side of a surface seam: a surface and a curve of its parameter plane that runs along the edge.
struct SurfaceSide {
    const ON_Surface* surface = nullptr;
    const ON_Curve* curve = nullptr;  // 2D
};
// The face's surface and the trim itself.
SurfaceSide SideOfTrim(const ON_BrepTrim& trim);

// A worst value and where it occurs: the station's parameter on the curve of the side it was taken
// on (0 for side a, 1 for side b) and its point in space.
struct Worst {
    double value = 0.0;
    int side = 0;
    double t = 0.0;
    ON_3dPoint point = ON_3dPoint(0, 0, 0);
};

struct SurfaceSeamReport {
    bool valid = false;  // false, with failure, when a side does not evaluate
    std::string failure;
    int stations = 0;
    Worst gap;        // distance to the other side's closest point
    Worst angle;      // between the normals, sense ignored, in radians
    Worst curvature;  // relative difference of the normal curvatures across the edge
    Worst g3;         // relative difference of their derivatives by arc length across the edge
};

// Stations on each side: the midpoints between consecutive distinct knots along it (the curve's own
// and the surface's knot lines it crosses) and 50 uniform ones, each moved off a knot it falls on.
// At each, the other side's closest point along its curve; the normals, and the normal curvature
// and its arc-length derivative in the direction across the edge (in the station's tangent plane)
// from exact derivatives to order 3. Values below floor (curvatures in 1/length, their derivatives in
// 1/length^2) count as zero: relative differences are taken against max(|a|, |b|, floor).
SurfaceSeamReport CheckSurfaceSeam(const SurfaceSide& a, const SurfaceSide& b, double floor = 1e-6);

enum class End { start, end };

struct CurveSeamReport {
    bool valid = false;
    std::string failure;
    ON_3dPoint point = ON_3dPoint(0, 0, 0);  // the end of a
    double gap = 0.0;
    double angle = 0.0;      // between the tangents, each curve taken in the sense that runs from a into b
    double curvature = 0.0;  // relative difference of the curvature vectors (second arc-length derivatives)
    double third = 0.0;      // and of the third
    double fourth = 0.0;     // and of the fourth
};
CurveSeamReport CheckCurveSeam(const ON_Curve& a, End end_a, const ON_Curve& b, End end_b, double floor = 1e-6);

// The point and the arc-length derivatives of orders 1 to 4 at t (d[0] the point), by the chain rule
// from the exact parametric ones; side as Evaluate takes it. False where the speed vanishes.
bool ArcLengthDerivatives(const ON_Curve& curve, double t, int side, ON_3dVector d[5]);

struct Tolerances {
    double gap = 0.0;
    double angle = 0.0;     // radians
    double relative = 0.0;  // for orders 2 to 4
};
// The alignment's acceptance from an absolute tolerance: T = min(tolerance / 2, 0.05) for the gap and
// the angle, 10 T relative for orders 2 to 4.
Tolerances DefaultTolerances(double absolute_tolerance);

// Empty when the seam meets G<order> (0 to 4; surfaces to 3) within the tolerances, else what fails
// first, with the worst value and where it is.
std::string Verdict(const SurfaceSeamReport& report, int order, const Tolerances& tolerances);
std::string Verdict(const CurveSeamReport& report, int order, const Tolerances& tolerances);

}  // namespace continuity
