// The three-sided hole patch: the four-sided construction over three corners on a triangular net.
#include "kernel/patches/three_sided_patch.h"

#include <algorithm>
#include <cmath>

#include "kernel/base/triangular_point_net.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/patches/four_sided_patch.h"
#include "kernel/patches/patch_measure.h"
#include "kernel/patches/triangle_patch_refinement.h"

namespace {

// The patch with an automatic degree raised by `raise`.
bool BuildThreeSidedPatch(const KAM_ArrayHolder<KAM_Strip_ptr>& strips, KAM_TriangleSurface_ptr& patch, int degree,
                          bool crossVariation, int raise) {
    using namespace hole_patch;
    SideFrame f;
    if (!Begin(strips, 3, crossVariation, f)) return false;
    const int c = f.c;
    int n = degree;
    if (n == 0) {
        for (int k = 0; k < 3; ++k) n = std::max(n, strips[k]->GetKnotVector().Degree());
        if (c >= 1) n += FunctionDegreeAllowance(f) + c;
        n += raise;
    }
    n = std::max(n, 3 * c + 1);
    // Position rows on degree n, first rows on n - 1, second rows on n - 2.
    KAM_KnotVector knots[3];
    for (int r = 0; r <= c; ++r)
        if (!BezierKnots(n - r, knots[r])) return false;
    BalanceCorners(f, true);

    KAM_ArrayHolder<KAM_Point3d> rows[3][3];
    for (int k = 0; k < 3; ++k)
        if (!FitSideRows(f, strips, k, knots[0], knots, n, FairingWeight(*strips[k], n), rows[k])) return false;

    KAM_TriangularPointNet net(n + 1);
    if (net.RowCount() != n + 1) return false;
    for (int i = 0; i < net.PointCount(); ++i) net.Points()[i] = KAM_Point3d(0, 0, 0);  // inner points, rebuilt below
    auto cell = [&](int k, int rho, int m) -> KAM_Point3d& {
        switch (k) {
            case 0: return net.Point(n - m, n - m - rho);
            case 1: return net.Point(m + rho, rho);
            default: return net.Point(n - rho, m);
        }
    };
    for (int k = 0; k < 3; ++k) {
        const int p = (k + 2) % 3;
        for (int rho = 0; rho <= c; ++rho) {
            for (int m = rho + 1; m <= n - 1 - 2 * rho; ++m) cell(k, rho, m) = rows[k][rho][m];
            const KAM_Point3d mine = rows[k][rho][rho], theirs = rows[p][rho][n - 2 * rho];
            KAM_Point3d& shared = cell(k, rho, rho);
            if (rho == 0 || f.cont[std::size_t(p)] == f.cont[std::size_t(k)])
                shared = 0.5 * (mine + theirs);
            else
                shared = f.cont[std::size_t(p)] < f.cont[std::size_t(k)] ? mine : theirs;
        }
    }
    KAM_TriangleBezierSurface_ptr triangle =
        KAM_TriangleBezierSurface_ptr::Adopt(new KAM_TriangleBezierSurface(n, false));
    if (!triangle->SetControlPoints(net)) return false;
    if (!RefineTriangleBezierSurface(triangle, c + 1, c + 1, c + 1)) return false;
    patch = triangle;
    return true;
}

}  // namespace

bool CreateThreeSidedPatch(const KAM_ArrayHolder<KAM_Strip_ptr>& strips, KAM_TriangleSurface_ptr& patch, int degree,
                           bool crossVariation) {
    // An automatic degree rises until the boundary is met as asked; a fill that misses it is no fill.
    const KAM_Array<int> orders = patch_measure::ActiveOrders(*strips, 2);
    const patch_measure::Tolerances tolerances;
    patch_measure::DegreeRaise progress;
    for (int raise = 0; raise <= (degree == 0 ? kPatchAutomaticDegreeRaise : 0); ++raise) {
        KAM_TriangleSurface_ptr triangle;
        if (!BuildThreeSidedPatch(strips, triangle, degree, crossVariation, raise)) return false;
        KAM_ObjectArray<KAM_Surface_ptr> measured;
        if (!patch_measure::AppendTriangleQuads(triangle, measured)) return false;
        const patch_measure::Figures figures = patch_measure::MeasureHole(
            *strips, orders, measured, 1,
            progress.ToMeasure(tolerances, raise == (degree == 0 ? kPatchAutomaticDegreeRaise : 0)));
        if (figures.Meet(tolerances)) {
            patch = triangle;
            return true;
        }
        if (!progress.WorthRaising(figures, tolerances)) break;
    }
    return false;
}

bool CreateThreeSidedPatchSurfaces(const KAM_ArrayHolder<KAM_Strip_ptr>& strips,
                                   KAM_ObjectArray<KAM_Surface_ptr>& result, int degree, bool crossVariation) {
    result.Clear();
    KAM_TriangleSurface_ptr patch;
    if (!CreateThreeSidedPatch(strips, patch, degree, crossVariation)) return false;
    KAM_TriangleBezierSurface_ptr triangle;
    triangle = patch;
    if (!triangle) return false;
    KAM_NurbsSurface_ptr pieces[3];
    const double third = 1.0 / 3.0;
    if (!triangle->SplitIntoQuads(third, third, third, pieces[0], pieces[1], pieces[2])) return false;
    result.SetCount(3);
    for (int i = 0; i < 3; ++i) result[i] = pieces[i];
    return true;
}
