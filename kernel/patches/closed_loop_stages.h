// The stages of the closed-loop patch (CreateClosedLoopPatch), each callable on its own: set-up,
// star points, boundary rows, inner edges and the points next to them, surfaces.
#pragma once

#include "core/array.h"
#include "core/array_holder.h"
#include "kernel/base/geometry.h"
#include "kernel/base/matrix.h"
#include "kernel/base/point3d.h"
#include "kernel/base/surface.h"
#include "kernel/nurbs/knot_vector.h"
#include "kernel/strips/strip.h"

namespace closed_loop {

// Order c = min(strip order, 2), degree p, quarter points q[0 .. 4] (q[4] = q[0] + the domain
// length), quarter length L, the patches' knot vector, the p + 3 sample parameters on [0, 1] and the
// bending weight of the row fits.
struct LoopSetUp {
    int c = 0, p = 0;
    double q[5] = {0, 0, 0, 0, 0};
    double L = 0.0;
    KAM_KnotVector knots;
    KAM_Array<double> sigma;
    double bending = 0.0;
};

// False for an invalid strip, a negative order, an unset or empty domain or a degree no knot vector
// allows.
[[nodiscard]] bool SetUp(const KAM_Strip& strip, int degree, LoopSetUp& s);

// Per corner k (the quarter point q[k]): the boundary point Q, the star point E and the tangent
// vectors there, towards E_(k-1) (V0), the boundary (V1) and E_(k+1) (V2), summing to zero.
struct Stars {
    KAM_Point3d Q[4], E[4], V0[4], V1[4], V2[4];
};

// The star points on the blend curves across the hole between opposite quarter points, reaching
// (2 - sqrt 2) shapeFactor of the way to their crossing (held within 0.15 .. 0.85). False when a
// blend curve or their crossing cannot be formed or a value is not finite.
[[nodiscard]] bool StarPoints(const KAM_Strip& strip, const LoopSetUp& s, double shapeFactor, bool invert,
                              Stars& stars);

// Given positions replace the star points, others are projected onto the references; a given
// normal, else the projection's, turns the three tangent vectors into the plane normal to it.
void PlaceStars(const KAM_Point3d starPositions[4], const KAM_Point3d starNormals[4],
                const KAM_ArrayHolder<KAM_Geometry3d_ptr>& references, Stars& stars);

// The inner edge of side k (row 0 of its net, from E_k to E_(k+1)) at sigma in [0, 1].
KAM_Point3d InnerEdgePoint(const Stars& stars, int k, double sigma);

// The boundary rows 0 .. c of side k at sigma: the strip point, and the rows that give the side
// patch the cross derivative from its inner edge to the strip, in the strip's tangent plane (and
// the surface's normal curvature across the strip for c = 2).
void BoundarySamples(const KAM_Strip& strip, const LoopSetUp& s, const Stars& stars, int k, double sigma,
                     KAM_Point3d rows[3]);

// Rows p - c .. p of the four side nets, fitted to the samples with their end tangents held, and
// shared at the quarter points. False when a fit fails.
[[nodiscard]] bool BoundaryRows(const KAM_Strip& strip, const LoopSetUp& s, const Stars& stars,
                                KAM_Matrix<KAM_Point3d> N[4]);

// Row 0 of every side (the inner edges) and the edges from the star points to the boundary, the
// lowest-degree curves with the star points' tangents and the boundary rows' ends.
[[nodiscard]] bool InnerEdges(const LoopSetUp& s, const Stars& stars, KAM_Matrix<KAM_Point3d> N[4]);

// The twist points at the star points of the two sides and of the centre net C.
void CornerTwists(const LoopSetUp& s, const Stars& stars, KAM_Matrix<KAM_Point3d> N[4], KAM_Matrix<KAM_Point3d>& C);

// The columns next to the edges between neighbouring sides, set for one tangent plane across them.
[[nodiscard]] bool SideSeams(const LoopSetUp& s, KAM_Matrix<KAM_Point3d> N[4]);

// The centre's boundary (the sides' inner edges) and the points next to it on both sides.
[[nodiscard]] bool CentreEdges(const LoopSetUp& s, KAM_Matrix<KAM_Point3d> N[4], KAM_Matrix<KAM_Point3d>& C);

// The four side surfaces and the centre, their free interiors recomputed. False for a non-finite
// net or a failed fill.
[[nodiscard]] bool Surfaces(const LoopSetUp& s, const KAM_Matrix<KAM_Point3d> N[4], const KAM_Matrix<KAM_Point3d>& C,
                            KAM_Surface_ptr out[5]);

// All of the above after the star points: the five surfaces at the set-up's degree.
[[nodiscard]] bool BuildPatches(const KAM_Strip& strip, const LoopSetUp& s, const Stars& stars, KAM_Surface_ptr out[5]);

}  // namespace closed_loop
