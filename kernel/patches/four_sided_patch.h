// The four-sided hole patch: one Bezier surface meeting four boundary strips with the continuity
// each asks for, and the side-row machinery it shares with the three-sided patch.
#pragma once

#include <array>

#include "core/array_holder.h"
#include "core/object_array.h"
#include "kernel/base/point2d.h"
#include "kernel/base/point3d.h"
#include "kernel/base/surface.h"
#include "kernel/base/surface_derivatives.h"
#include "kernel/nurbs/knot_vector.h"
#include "kernel/patches/corner_twists.h"
#include "kernel/strips/strip.h"

// The strips form a closed chain (strip k ends where strip k + 1 starts) around the hole, each with
// its working continuity in ActiveOrder() (0 position, 1 tangency, 2 or more curvature, negative
// none) and its cross derivatives pointing away from the hole. The patch runs over [0, 1]^2: side 0
// is v = 0 (u rising), side 1 u = 1, side 2 v = 1 (u falling), side 3 u = 0 (v falling); strip k
// follows side k. A degree of 0 is chosen from the strips and continuity; any degree is raised to
// at least 2c + 1 (c the highest continuity, at most 2). Cross variation lets the cross-derivative
// coefficient, rather than the along one, carry the corner twists.
//
// False, with no surface, for a count other than four, every continuity negative, an empty strip,
// a strip domain that is unset or of zero length, a chain whose ends do not meet, a degree above
// 32, a failed row fit or interior fill, or a net that is not finite.
[[nodiscard]] bool CreateFourSidedPatch(const KAM_ArrayHolder<KAM_Strip_ptr>& strips, KAM_Surface_ptr& surface,
                                        int degreeU, int degreeV, bool crossVariation);
// The patch as the single entry of result, which is emptied first and stays empty on failure.
[[nodiscard]] bool CreateFourSidedPatchSurface(const KAM_ArrayHolder<KAM_Strip_ptr>& strips,
                                               KAM_ObjectArray<KAM_Surface_ptr>& result, int degreeU, int degreeV,
                                               bool crossVariation);

namespace hole_patch {

constexpr int kMaxSides = 4;

// Corner data of a closed chain of three or four strips: the corner records and, per side k and end
// e (0 start, 1 end), the parameter-plane end data of the side's scalar functions: F = (a, b), G =
// (a2, b2) and their derivatives by the side parameter. x is the coefficient of Su (across), y of Sv
// (along).
struct SideFrame {
    int n = 0;  // strips
    int c = 0;  // continuity of the patch, 0 to 2
    bool crossVariation = false;
    int degrees[4] = {0, 0, 0, 0};  // of a, b, a2, b2; 0 when unused
    std::array<int, kMaxSides> cont{};
    std::array<double, kMaxSides> start{}, end{}, length{};
    KAM_SurfaceDerivativesTable table{0};
    KAM_Point2d F[kMaxSides][2], F1[kMaxSides][2], F2[kMaxSides][2];
    KAM_Point2d G[kMaxSides][2], G1[kMaxSides][2], G2[kMaxSides][2];

    int Prev(int k) const { return (k + n - 1) % n; }
    int Next(int k) const { return (k + 1) % n; }
    KAM_Point2d AlongVector(int k) const { return {0.0, length[std::size_t(k)]}; }
};

// Steps shared by the patches. Begin checks the chain (count n, a usable continuity, valid strips,
// set non-empty domains, corners that meet) and fills the degrees, domains, corner table and the
// first- and second-order values F and G; false when the chain is refused. threeSided adds the
// tangent and third-order corner terms of the triangular layout.
[[nodiscard]] bool Begin(const KAM_ArrayHolder<KAM_Strip_ptr>& strips, int n, bool crossVariation, SideFrame& frame);
void BalanceCorners(SideFrame& frame, bool threeSided);

// The degree added to the strips' own for the scalar functions (four-sided form).
int FunctionDegreeAllowance(const SideFrame& frame);

// The fairing weight of side k's fits for patch degree p.
double FairingWeight(const KAM_Strip& strip, int p);

// Fits side k's rows ρ = 0 .. c. Samples are taken at the parameters of `sampleKnots`; row ρ is
// fitted on rowKnots[ρ]; cross is the patch degree across the side. False when a fit fails or a
// sample is not finite.
[[nodiscard]] bool FitSideRows(const SideFrame& frame, const KAM_ArrayHolder<KAM_Strip_ptr>& strips, int k,
                               const KAM_KnotVector& sampleKnots, const KAM_KnotVector* rowKnots, int cross,
                               double fairing, KAM_ArrayHolder<KAM_Point3d>* rows);

// A single-span knot vector of degree p on [0, 1]; false for a degree outside 1 .. 32.
[[nodiscard]] bool BezierKnots(int p, KAM_KnotVector& knots);

// The four-sided patch as built, before CreateFourSidedPatch measures it, with every automatic
// degree raised by `raise`: what a refused fill would have been.
[[nodiscard]] bool BuildFourSidedPatch(const KAM_ArrayHolder<KAM_Strip_ptr>& strips, KAM_Surface_ptr& surface,
                                       int degreeU, int degreeV, bool crossVariation, int raise);

}  // namespace hole_patch
