// The stages of the split-loop patches (CreateSplitLoopPatches), each callable on its own: set-up,
// corner values, cross functions, boundary rows, centre, spokes and results.
#pragma once

#include "core/array.h"
#include "core/array_holder.h"
#include "core/object_array.h"
#include "kernel/base/geometry.h"
#include "kernel/base/matrix.h"
#include "kernel/base/point2d.h"
#include "kernel/base/point3d.h"
#include "kernel/base/surface.h"
#include "kernel/base/surface_derivatives.h"
#include "kernel/base/triangular_point_net.h"
#include "kernel/nurbs/knot_vector.h"
#include "kernel/nurbs/nurbs_curve1d.h"
#include "kernel/strips/strip.h"
#include "kernel/strips/triangle_bezier_surface.h"

namespace split_loop {

// Order c, degree n, the domain [t0, t1] and its quarter q, the end records R0 (at t0) and R1 (at
// t1), single-span knot vectors of degree n, n - 1, n - 2 on [0, 1], the n + 3 sample parameters and
// the bending weight of the row fits.
struct SplitSetUp {
    int c = 0, n = 0;
    double t0 = 0, t1 = 0, q = 0;
    KAM_SurfaceDerivatives R0, R1;
    KAM_KnotVector knots[3];
    KAM_Array<double> samples;
    double bending = 0.0;
};

// False for no strip, a negative continuity (the smaller of the strip's order and its active order),
// an invalid strip, a shape factor outside (0, 2), a degree no knot vector allows or an unset or
// empty domain.
[[nodiscard]] bool SetUp(const KAM_ObjectArray<KAM_Strip_ptr>& strips, int degree, double shapeFactor, SplitSetUp& s);

// For c >= 1: the strip leaves its corner away from the hole (into the surrounding surface), where
// the corner patch would have to fold.
bool IsReflexCorner(const KAM_Strip& strip, const SplitSetUp& s);

// The parameter-plane values at the corner (u, w), the derivatives of the corner sections'
// functions there (d1, d2, f1, f2, per side) and the values at the junctions (p, r).
struct CornerValues {
    KAM_Point2d u0, u1, w0, w1, d1_0, d1_1, d2_0, d2_1, f1_0, f1_1, f2_0, f2_1;
    KAM_Point2d p1, pM, p3, r1, rM, r3;
};
CornerValues ComputeCornerValues(const SplitSetUp& s, bool crossVariation);

// One section's cross functions (Su and Sv coefficients of the first and second cross derivatives).
struct SectionFunctions {
    KAM_NurbsCurve1d alpha, beta, gamma, delta;
};
// The functions of the sections Q2, Q3, Q4, Q1, in that order.
void SectionFunctionsFor(const SplitSetUp& s, const CornerValues& v, bool crossVariation, SectionFunctions sf[4]);

// The boundary rows 0 .. c of a section (0 .. 3 for Q2, Q3, Q4, Q1) at its local parameter.
void SectionRows(const KAM_Strip& strip, const SplitSetUp& s, const SectionFunctions sf[4], int section, double at,
                 KAM_Point3d rows[3]);

// The corner patch's net M and the triangles' nets T.
struct Nets {
    KAM_Matrix<KAM_Point3d> M;
    KAM_TriangularPointNet T[2];
};
// The fitted boundary rows of all sections, their end tangents held, written into the nets.
[[nodiscard]] bool BoundaryRows(const KAM_Strip& strip, const SplitSetUp& s, const SectionFunctions sf[4], Nets& nets);

// The centre Z, the junctions J, the inner-edge derivatives D arriving at them, the spoke directions
// E at the centre, the spokes' low-degree polygons and their second derivatives at Z.
struct Spokes {
    KAM_Point3d Z, J[3], D[3], E[3], Zpp[3];
    KAM_ObjectArray<KAM_Point3d> polygons[3];
};
// The junction tangents in the nets, then the centre (given, projected or estimated) and the spoke
// directions, turned to a given or projected normal. False for non-finite values.
[[nodiscard]] bool Centre(const KAM_Strip& strip, const SplitSetUp& s, const KAM_Point3d& starPosition,
                          const KAM_Point3d& starNormal, const KAM_ArrayHolder<KAM_Geometry3d_ptr>& references,
                          double shapeFactor, Nets& nets, Spokes& spokes);
// The spoke polygons and the control points round the centre.
void CentrePoints(const SplitSetUp& s, Nets& nets, Spokes& spokes);
// The three spokes and the points next to them, set for one tangent plane across each.
[[nodiscard]] bool FillSpokes(const SplitSetUp& s, Nets& nets, Spokes& spokes);
// The corner patch and the two triangles, their free interiors recomputed.
[[nodiscard]] bool Results(const SplitSetUp& s, const Nets& nets, KAM_Surface_ptr& cornerPatch,
                           KAM_TriangleSurface_ptr& firstTriangle, KAM_TriangleSurface_ptr& secondTriangle);

// All of the above after the set-up: the three patches at the set-up's degree.
[[nodiscard]] bool BuildPatches(const KAM_Strip& strip, const SplitSetUp& s, const KAM_Point3d& starPosition,
                                const KAM_Point3d& starNormal, const KAM_ArrayHolder<KAM_Geometry3d_ptr>& references,
                                bool crossVariation, double shapeFactor, KAM_Surface_ptr& cornerPatch,
                                KAM_TriangleSurface_ptr& firstTriangle, KAM_TriangleSurface_ptr& secondTriangle);

}  // namespace split_loop
